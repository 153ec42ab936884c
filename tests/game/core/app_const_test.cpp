/*
 * Checks the game's static settings: their start values, the channel tests, the version asked from
 * the host and the asset server address. The settings are process-wide, so AppConstTest resets
 * them around each of its tests, and a test that needs a channel or a server host sets it first.
 * The version test runs on the engine fixture instead, because it installs a scripted host and
 * reads back the calls that host received. The last test pins the spelling of a few string
 * constants.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/app_const.h"
#include "game/core/str_const.h"
#include "engine/core/application.h"
#include "engine/host/scripted_host.h"
#include "tests/support/engine_test.h"

using VivoZa::Scripts::AppConst;
using VivoZa::Scripts::StrConst;

namespace {

class AppConstTest : public ::testing::Test {
  protected:
    // Resetting on both sides keeps out what an earlier test set and leaves nothing behind for a
    // later one.
    AppConstTest() { AppConst::ResetForTests(); }
    ~AppConstTest() override { AppConst::ResetForTests(); }
};

TEST_F(AppConstTest, StartValues) {
    EXPECT_EQ(AppConst::AdPosConfigName(), "AdPosConfig.json");
    EXPECT_EQ(AppConst::ChannelMacro(), "Android");
    EXPECT_EQ(AppConst::ShuShuId(), "");
    EXPECT_EQ(AppConst::ReYunId(), "");
    EXPECT_FLOAT_EQ(AppConst::LevelBaseScale0, 0.8f);
    EXPECT_FLOAT_EQ(AppConst::LevelBaseScale1, 1.1f);
    EXPECT_FLOAT_EQ(AppConst::LevelBaseScale2, 1.6575f);
    EXPECT_STREQ(AppConst::NormalCultureInfo::name, "en-US");
}

class AppConstHostTest : public TestSupport::EngineTest {};

// The version is the host's, asked each time; a host without the utility class gives "".
TEST_F(AppConstHostTest, CurVersionIsTheHostsVersionName) {
    auto owned = std::make_unique<Engine::ScriptedHost>();
    // The raw pointer is taken before the move, since InstallHost takes over the unique_ptr; it is
    // how the test goes on scripting the host.
    Engine::ScriptedHost* host = owned.get();
    Engine::InstallHost(std::move(owned));
    // A version that differs from the host's answer shows which source CurVersion reads.
    Engine::Application::SetVersion("9.9.9");
    host->Answer(Engine::HostTarget::Utilities, "getVerName", std::string("2.3.1"));
    EXPECT_EQ(AppConst::CurVersion(), "2.3.1");
    // This has to be an ASSERT, because the next check indexes the first call. The count of one
    // also shows that a single CurVersion asks the host once.
    ASSERT_EQ(host->CallsTo("getVerName").size(), 1u);
    EXPECT_EQ(host->CallsTo("getVerName")[0].args,
              (std::vector<Engine::HostValue>{Engine::HostHandle{"context"}}));
    host->SetTargetPresent(Engine::HostTarget::Utilities, false);
    EXPECT_EQ(AppConst::CurVersion(), "");
    Engine::Application::ResetForTests();
}

// Exactly one test is true for each channel name, and only for the exact spelling.
TEST_F(AppConstTest, ChannelTestsCompareExactly) {
    using Test = bool (*)();
    const std::pair<std::string_view, Test> channels[] = {
        {StrConst::Android, &AppConst::IsAndroid},
        {StrConst::AndroidEcpm, &AppConst::IsAndroidEcpm},
        {StrConst::AndroidYingYong, &AppConst::IsAndroidYingYong},
        {StrConst::GoogleAndroid, &AppConst::IsGoogleAndroid},
        {StrConst::HaiWaiHuaWei, &AppConst::IsHaiWaiHuaWei},
        {StrConst::HaiWaiIOS, &AppConst::IsHaiWaiIOS},
        {StrConst::iOS, &AppConst::IsIOS},
    };
    // Each of the seven names is tried against all seven tests, 49 checks in total. With
    // "GoogleAndroid" set, IsGoogleAndroid must hold and the other six must fail, so a test that
    // looked for "Android" inside the name would be caught.
    for (auto& [name, _] : channels) {
        AppConst::SetChannelMacro(std::string(name));
        for (auto& [other, test] : channels) EXPECT_EQ(test(), other == name) << name << " vs " << other;
    }
    // These differ from real names by case or a trailing space, or are empty; none may count as a
    // channel.
    for (const char* near : {"android", "ios", "IOS", "Android ", ""}) {
        AppConst::SetChannelMacro(near);
        for (auto& [other, test] : channels) EXPECT_FALSE(test()) << "'" << near << "' vs " << other;
    }
}

TEST_F(AppConstTest, AssetServerUrlNeedsAHostAndUsesHttpsExceptOnLoopback) {
    // The fixture's constructor has just reset the settings, so this sees the state before any
    // host is set.
    EXPECT_FALSE(AppConst::AssetServerUrl().has_value()) << "no host set: no server";
    struct Case {
        const char* host;
        const char* url;
    };
    const Case cases[] = {
        {"cdn.example.org", "https://cdn.example.org/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0"},
        {"cdn.example.org:8443", "https://cdn.example.org:8443/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0"},
        {"localhost", "http://localhost/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0"},
        {"[::1]:9000", "http://[::1]:9000/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0"},
        {"127.0.0.1.example.org",
         "https://127.0.0.1.example.org/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0"},
        {"localhost.example.org",
         "https://localhost.example.org/Vuvarizo/ZevaZiZaded/Production/Union/V1.0.0"},
    };
    // The cases share one setting, so each accepted host also has to replace the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ASSERT_TRUE(AppConst::SetAssetServerHost(c.host));
        EXPECT_EQ(AppConst::AssetServerUrl().value_or(""), c.url);
    }
}

TEST_F(AppConstTest, HostsThatCouldChangeTheAddressAreRefused) {
    TestSupport::LogCapture log;
    // A good host goes in first, so that the check after the loop can tell a refusal that keeps
    // the old value from one that clears it.
    ASSERT_TRUE(AppConst::SetAssetServerHost("cdn.example.org"));
    // The list covers what a bare host with an optional port may not contain: a path, user info, a
    // query, a fragment, a space or a scheme. It also has ports that are empty, zero or above
    // 65535, a leading dot, and IPv6 addresses without a full pair of brackets, where "[::1]:9000"
    // is accepted.
    for (const char* bad : {"", "evil.org/x", "user@evil.org", "evil.org?a=1", "evil.org#f", "a b", "host:0",
                            "host:99999", "host:", "http://evil.org", "::1", "[::1", ".evil"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AppConst::SetAssetServerHost(bad));
    }
    EXPECT_EQ(AppConst::assetServerHost().value_or(""), "cdn.example.org")
        << "a refused host changes nothing";
    EXPECT_TRUE(log.Contains("AppConst: refusing asset server host 'evil.org/x'"));
    // Clearing is separate from setting an empty host, which is refused above; only clearing takes
    // the server away again.
    AppConst::ClearAssetServerHost();
    EXPECT_FALSE(AppConst::AssetServerUrl().has_value());
}

// The channel tests compare these values as text, so a changed spelling would alter behaviour
// without failing to compile.
TEST(StrConstTest, ValuesAreTheirNames) {
    EXPECT_EQ(StrConst::KouHong, "KouHong");
    EXPECT_EQ(StrConst::RuShuangMianMoTool, "RuShuangMianMoTool");
    EXPECT_EQ(StrConst::PianMianMo, "PianMianMo");
    EXPECT_EQ(StrConst::iOS, "iOS");
    EXPECT_EQ(StrConst::GoogleAndroid, "GoogleAndroid");
}

}  // namespace

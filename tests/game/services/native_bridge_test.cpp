// The native bridge: host-activity methods with their one array argument, the SDK's utility
// class, the privacy links, haptics, and the service entries installed in the hook tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/common_utils.h"
#include "game/core/game_root.h"
#include "game/core/startup_steps.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/host/scripted_host.h"
#include "engine/io/prefs.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"
#include "game/services/external_method_manager.h"
#include "game/services/pravicy_panel.h"
#include "game/services/service_links.h"
#include "game/services/vibrate_test.h"
#include "game/services/consent_gate.h"
#include "tests/support/engine_test.h"

using Engine::HostHandle;
using Engine::HostTarget;
using Engine::HostValue;

namespace {

// Runs the game's bridge functions against a scripted host that records every call, then compares
// the recorded target, method, arguments and order with what the Android side expects. The fixture
// gives each test a fresh host, a new preferences file with consent stored, and hook tables filled
// by ServiceLinks::Install, so a call through MakeoverLinks or ScreenLinks passes through the real
// service entry before it reaches the host. A test scripts its answers before the call that reads
// them. Hook tables, preferences and the URL handler outlive a single test, so the destructor puts
// them back.
class NativeBridgeTest : public TestSupport::EngineTest {
  protected:
    NativeBridgeTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        // The raw pointer is taken before the move, because InstallHost takes ownership. The
        // fixture only borrows the host and must not delete it.
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        Engine::Prefs::Open(temp.File("prefs.db"));
        Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);  // a player who agreed to the privacy terms
        VibrateTest::ResetForTests();
        MakeoverLinks::ResetForTests();
        ScreenLinks::ResetForTests();
        // Install comes after the three resets, so that it fills the tables last. In the other
        // order a reset could empty the entries that the tests call.
        ServiceLinks::Install();
        Engine::Application::SetUrlHandler([this](const std::string& url) { opened.push_back(url); });
    }
    ~NativeBridgeTest() override {
        // The handler captured this fixture, so it has to be dropped before the fixture and its
        // opened list are destroyed.
        Engine::Application::SetUrlHandler(nullptr);
        Engine::Prefs::Close();
        VibrateTest::ResetForTests();
        MakeoverLinks::ResetForTests();
        ScreenLinks::ResetForTests();
        ServiceLinks::Install();
        // Comes after the final Install, so that the start-up step is left unregistered whatever
        // that call sets up.
        Core::StartupSteps::Unregister(Core::StartupStep::VibrateInit);
    }
    // Counts only the pulses whose arguments are exactly the context handle and this length.
    // Comparing the whole list means that a pulse of another length, or a call with an extra
    // argument, is not counted, so 50 ms and 30 ms pulses can be told apart.
    int Vibrations(int64_t ms) const {
        int n = 0;
        for (const auto& c : host->CallsTo("vibrator"))
            if (c.args == std::vector<HostValue>{HostHandle{"context"}, int64_t{ms}}) ++n;
        return n;
    }
    Engine::ScriptedHost* host = nullptr;
    std::vector<std::string> opened;
};

TEST_F(NativeBridgeTest, HostMethodsGetExactlyOneArrayArgumentEvenWhenEmpty) {
    // An empty list must still arrive as one argument holding an empty array. Spreading the
    // elements would give the host method no argument at all.
    ExternalMethodManager::GetInstance().InvokeAndroidMethod("hideSettingNative", std::vector<std::string>{});
    ExternalMethodManager::GetInstance().InvokeAndroidMethod("showSettingNative",
                                                             std::vector<double>{540, 300});
    ScreenLinks::InvokeAndroidMethod("showScorePop", {std::vector<std::string>{"Lipstick", "90"}});
    ASSERT_EQ(host->calls().size(), 3u);
    EXPECT_EQ(host->calls()[0].call.target, HostTarget::Activity);
    EXPECT_EQ(host->calls()[0].call.args, (std::vector<HostValue>{std::vector<std::string>{}}));
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between the macro's own arguments.
    EXPECT_EQ(host->calls()[1].call.args, (std::vector<HostValue>{std::vector<double>{540, 300}}));
    EXPECT_EQ(host->calls()[2].call.method, "showScorePop");
    EXPECT_EQ(host->calls()[2].call.args,
              (std::vector<HostValue>{std::vector<std::string>{"Lipstick", "90"}}));
    EXPECT_TRUE(log.Contains("invokeAndroidMethod==hideSettingNative"));
    EXPECT_TRUE(log.Contains("invokeAndroidMethod==showScorePop"));
}

TEST_F(NativeBridgeTest, TheUtilityClassGetsItsArgumentsAndAnswersNothingWhenAbsent) {
    host->Answer(HostTarget::Utilities, "checkPermission", true);
    host->Answer(HostTarget::Utilities, "getChannelName", std::string("huawei"));
    host->Answer(HostTarget::Utilities, "getVerName", std::string("1.4.0"));
    EXPECT_TRUE(ZorbSDK::CommonUtils::CheckAndroidPermission("android.permission.CAMERA"));
    ZorbSDK::CommonUtils::RequestAndroidPermission("android.permission.CAMERA");
    ZorbSDK::CommonUtils::ShowToast("hi");
    ZorbSDK::CommonUtils::Vibrator(50);
    EXPECT_EQ(ZorbSDK::CommonUtils::GetChannelName("CHANNEL_NAME"), "huawei");
    EXPECT_EQ(ZorbSDK::CommonUtils::GetVerName(), "1.4.0");
    using V = std::vector<HostValue>;
    // Rows stand in the order of the calls above, since they are matched by index. They also fix
    // which handle each method takes: the permission check, the pulse and the version name get the
    // context, the others the activity.
    const std::vector<std::pair<std::string, V>> expected = {
        {"checkPermission", {HostHandle{"context"}, std::string("android.permission.CAMERA")}},
        {"requestPermission", {HostHandle{"activity"}, std::string("android.permission.CAMERA")}},
        {"showToast", {HostHandle{"activity"}, std::string("hi")}},
        {"vibrator", {HostHandle{"context"}, int64_t{50}}},
        {"getChannelName", {HostHandle{"activity"}, std::string("CHANNEL_NAME")}},
        {"getVerName", {HostHandle{"context"}}},
    };
    // This has to be an ASSERT: with fewer recorded calls the loop below would index past the end.
    ASSERT_EQ(host->calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host->calls()[i].call.target, HostTarget::Utilities);
        EXPECT_EQ(host->calls()[i].call.method, expected[i].first);
        EXPECT_EQ(host->calls()[i].call.args, expected[i].second) << expected[i].first;
    }
    // Placed after the comparison because it adds a seventh recorded call, which would upset the
    // count. The scripted answer for checkPermission serves it too.
    EXPECT_TRUE(MakeoverLinks::CheckAndroidPermission("android.permission.CAMERA"))
        << "the hook table's entry";

    host->ClearCalls();
    // With the utility class gone, queries fall back to false or an empty string and plain calls
    // do nothing. No attempt is recorded, which the empty call list below confirms.
    host->SetTargetPresent(HostTarget::Utilities, false);
    EXPECT_FALSE(ZorbSDK::CommonUtils::CheckAndroidPermission("p"));
    EXPECT_EQ(ZorbSDK::CommonUtils::GetChannelName("CHANNEL_NAME"), "");
    EXPECT_EQ(ZorbSDK::CommonUtils::GetVerName(), "");
    ZorbSDK::CommonUtils::Vibrator(50);
    ZorbSDK::CommonUtils::ShowToast("hi");
    EXPECT_TRUE(host->calls().empty());
    ZorbSDK::CommonUtils::ShowAppleSystemCommentDialog();
    EXPECT_TRUE(log.Contains("当前平台调用无效"));
}

TEST_F(NativeBridgeTest, PrivacyLinksOpenOnlyWebAddressesTheHostGives) {
    struct Case {
        const char* url;
        bool opens;
    };
    // An address opens only with an http or https scheme and without a space, a double quote or a
    // backtick. The seven refused rows cover the empty answer, three other schemes and those three
    // characters.
    for (const Case& c :
         {Case{"https://example.com/privacy", true}, Case{"http://example.com/terms?x=1", true},
          Case{"", false}, Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
          Case{"https://example.com/a b", false}, Case{"https://ex\"ample.com", false},
          Case{"intent://scan#Intent;end", false}, Case{"http://example.com/`rm -rf`", false}}) {
        // The list grows with each opened link, so it is emptied for every row. A good address is
        // then expected exactly twice, once for each of the two links.
        opened.clear();
        host->Answer(HostTarget::Activity, "retrieveUrlForPrivacyPolicy", std::string(c.url));
        host->Answer(HostTarget::Activity, "retrieveUrlForTermOfUse", std::string(c.url));
        ScreenLinks::OpenPrivacyPolicy();
        ScreenLinks::OpenServiceAgreement();
        const std::vector<std::string> expected =
            c.opens ? std::vector<std::string>{c.url, c.url} : std::vector<std::string>{};
        EXPECT_EQ(opened, expected) << c.url;
    }
    // Nine rows with one query each: the host is asked even when its answer is refused, so the
    // filter works on the answer and not on the call.
    EXPECT_EQ(host->CountCalls("retrieveUrlForPrivacyPolicy"), 9);
    EXPECT_EQ(host->CountCalls("retrieveUrlForTermOfUse"), 9);
}

TEST_F(NativeBridgeTest, HapticsFollowTheSwitchAndTheStoredSetting) {
    // The stored switch is read once at start-up: missing = on, 0 = off.
    struct Case {
        int stored;  // -1: no key
        bool on;
    };
    // The row with 7 shows that the stored number is not treated as a plain truth value: a missing
    // key or 1 turns pulses on, while any other number tried here turns them off.
    for (const Case& c : {Case{-1, true}, Case{1, true}, Case{0, false}, Case{7, false}}) {
        if (c.stored < 0)
            Engine::Prefs::DeleteKey("VibrateOn");
        else
            Engine::Prefs::SetInt("VibrateOn", c.stored);
        // Running the step again makes it read the preference again, so each row sees the value
        // that was just stored.
        ASSERT_TRUE(Core::StartupSteps::Run(Core::StartupStep::VibrateInit));
        EXPECT_EQ(VibrateTest::Ins().VibrateOn, c.on) << c.stored;
    }

    ScreenLinks::SetVibrateOn(true);
    MakeoverLinks::VibrateOnce();
    // No engine frame runs inside this loop, so all 60 calls fall at the same engine time. A time
    // limit between drag pulses would lower the count checked below.
    for (int frame = 0; frame < 60; ++frame) MakeoverLinks::VibrateOnDrag();
    EXPECT_EQ(Vibrations(50), 1);
    EXPECT_EQ(Vibrations(30), 60) << "one pulse per frame of a drag";

    // Drops the pulses recorded so far, so that the empty list below speaks only for the
    // switched-off state.
    host->ClearCalls();
    ScreenLinks::SetVibrateOn(false);
    MakeoverLinks::VibrateOnce();
    MakeoverLinks::VibrateOnDrag();
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(NativeBridgeTest, VibrateAutoPulsesEveryFixedStepAndReadsTheSwitchOnceAtItsStart) {
    auto* rootObject = Engine::SceneObject::Create("GameRoot");
    rootObject->Add<GameRoot>();
    struct Case {
        float duration;
        bool on, switchOnWhileRunning;
        int pulses;
    };
    // The counts fit one pulse at once and another every 0.02 s while the elapsed time is below
    // the duration. 0.05 gives pulses at 0, 0.02 and 0.04, so 3; 0.21 gives 0 to 0.20, so 11. Zero
    // and negative durations give none.
    for (const Case& c :
         {Case{0.05f, true, false, 3}, Case{0.0f, true, false, 0}, Case{-1.0f, true, false, 0},
          Case{0.05f, false, true, 0}, Case{0.21f, true, false, 11}}) {
        host->ClearCalls();
        VibrateTest::Ins().VibrateOn = c.on;
        MakeoverLinks::VibrateAuto(c.duration);
        // Turning the switch on after an off start must still give 0 pulses, because the running
        // sequence does not look at it again.
        if (c.switchOnWhileRunning) VibrateTest::Ins().VibrateOn = true;
        // Half a second outlasts the longest row, so no pulse leaks into the next one. Frames of
        // 0.01 s are shorter than the pulse step, so one pulse per frame would give too many.
        FramesFor(0.5, 0.01);
        EXPECT_EQ(Vibrations(30), c.pulses) << c.duration << (c.on ? " on" : " off");
    }
}

TEST_F(NativeBridgeTest, EveryServiceEntryOfTheHookTablesIsInstalled) {
    MakeoverLinks::Hooks& m = MakeoverLinks::hooks();
    EXPECT_TRUE(m.initAds && m.showBanner && m.hideBanner && m.logCustomEvent && m.checkAndroidPermission &&
                m.vibrateOnce && m.vibrateOnDrag && m.vibrateAuto);
    ScreenLinks::Hooks& s = ScreenLinks::hooks();
    EXPECT_TRUE(s.invokeAndroidMethod && s.logCustomEvent && s.setVibrateOn && s.openPrivacyPolicy &&
                s.openServiceAgreement);
    EXPECT_TRUE(Core::StartupSteps::IsRegistered(Core::StartupStep::VibrateInit));

    // Mixed value types go in, and the host gets two strings: the event name and one JSON text in
    // which 2 stays a whole number and 0.5 a fraction.
    MakeoverLinks::LogCustomEvent("change1", {{"charName", std::string("Ava")}, {"n", 2}, {"w", 0.5}});
    ScreenLinks::LogCustomEvent("loading", {{"wait", 1.5}});
    auto events = host->CallsTo("logThinkingDataEvent");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].args, (std::vector<HostValue>{std::string("change1"),
                                                      std::string(R"({"charName":"Ava","n":2,"w":0.5})")}));
    EXPECT_EQ(events[1].args,
              (std::vector<HostValue>{std::string("loading"), std::string(R"({"wait":1.5})")}));
    EXPECT_FALSE(log.Contains("is not available"));
}

TEST_F(NativeBridgeTest, TheAnsweringCallsPassTheirArgumentsAndReadTheHostsAnswer) {
    ExternalMethodManager& ext = ExternalMethodManager::GetInstance();
    host->Answer(HostTarget::Activity, "retrieveFeedbackContent", std::string("thanks"));
    host->Answer(HostTarget::Activity, "isReady", true);
    host->Answer(HostTarget::Activity, "getAndroidCacheValue", int64_t{7});
    EXPECT_EQ((ext.InvokeAndroidMethod<std::string>("retrieveFeedbackContent", std::vector<std::string>{})),
              "thanks");
    EXPECT_TRUE((ext.InvokeAndroidMethod<bool>("isReady", std::vector<double>{1, 2})));
    EXPECT_EQ(ext.InvokeAndroidCacheValue("level_key"), 7);
    ext.InvokeAndroidBtnClickMethod("home");
    using V = std::vector<HostValue>;
    // The generic calls wrap their list as one array argument, while the cache and button calls
    // pass a bare string.
    const std::vector<std::pair<std::string, V>> expected = {
        {"retrieveFeedbackContent", {std::vector<std::string>{}}},
        {"isReady", {std::vector<double>{1, 2}}},
        {"getAndroidCacheValue", {std::string("level_key")}},
        {"onAndroidBtnClick", {std::string("home")}},
    };
    ASSERT_EQ(host->calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host->calls()[i].call.target, HostTarget::Activity);
        EXPECT_EQ(host->calls()[i].call.method, expected[i].first);
        EXPECT_EQ(host->calls()[i].call.args, expected[i].second) << expected[i].first;
        // The first three calls wait for an answer and are recorded as queries; the button click,
        // at index 3, is a plain call.
        EXPECT_EQ(host->calls()[i].query, i < 3) << expected[i].first;
    }
    EXPECT_FALSE(log.Contains("invokeAndroidMethod==retrieveFeedbackContent")) << "only the plain call logs";

    // A cache value beyond an int, or a host without the method, reads as 0.
    host->Answer(HostTarget::Activity, "getAndroidCacheValue", int64_t{1} << 40);
    EXPECT_EQ(ext.InvokeAndroidCacheValue("level_key"), 0);
    host->SetTargetPresent(HostTarget::Activity, false);
    EXPECT_EQ((ext.InvokeAndroidMethod<int64_t>("anything", std::vector<std::string>{})), 0);
    // The handle is still there although the activity target was just marked absent. Comparing
    // addresses on the next line shows that a reference to one stored object is returned, not a
    // new copy.
    EXPECT_EQ(ext.currentActivity(), HostHandle{"activity"});
    EXPECT_EQ(&ext.currentActivity(), &ext.currentActivity()) << "fetched once and kept";
}

}  // namespace

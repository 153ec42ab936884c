#include "engine/host/host_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/host/desktop_host.h"
#include "engine/host/scripted_host.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

struct Receiver : Behaviour {
    std::vector<std::string> got;
    void OnHost(const std::string& payload) { got.push_back("OnHost:" + payload); }
    void Callback(const std::string& payload) { got.push_back(payload); }
};

ENGINE_ON_LOAD {
    MessageTable::Register("OnHost", &Receiver::OnHost);
    MessageTable::Register("Callback", &Receiver::Callback);
}

class HostBridgeTest : public TestSupport::EngineTest {
  protected:
    ScriptedHost* Install() {
        auto h = std::make_unique<ScriptedHost>();
        ScriptedHost* raw = h.get();
        InstallHost(std::move(h));
        return raw;
    }
};

TEST_F(HostBridgeTest, DeliversOnlyAllowedPairsInOrderBetweenFrames) {
    ScriptedHost* host = Install();
    auto* r = SceneObject::Create("PluginMgr")->Add<Receiver>();
    host->AllowMessage("PluginMgr", "OnHost");

    EXPECT_TRUE(host->Post({"PluginMgr", "OnHost", "a"}));
    EXPECT_TRUE(host->Post({"PluginMgr", "Callback", "not allowed"}));
    EXPECT_TRUE(host->Post({"Nobody", "OnHost", "no such object"}));
    EXPECT_TRUE(host->Post({"PluginMgr", "OnHost", "b"}));
    EXPECT_TRUE(r->got.empty()) << "nothing is delivered inside Post";

    Frames(1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"OnHost:a", "OnHost:b"}));
    EXPECT_TRUE(log.Contains("dropped a message nobody may receive: PluginMgr.Callback"));
    EXPECT_EQ(host->queuedCount(), 0u);
}

TEST_F(HostBridgeTest, RefusesOversizedPayloads) {
    ScriptedHost* host = Install();
    EXPECT_FALSE(host->Post({"A", "B", std::string(HostBridge::kMaxPayload + 1, 'x')}));
    EXPECT_TRUE(host->Post({"A", "B", std::string(HostBridge::kMaxPayload, 'x')}));
}

TEST_F(HostBridgeTest, ScriptedHostRecordsCallsAndRepliesAfterFrames) {
    ScriptedHost* host = Install();
    auto* r = SceneObject::Create("Finish")->Add<Receiver>();
    host->AllowMessage("Finish", "OnHost");
    host->ReplyTo(HostTarget::Activity, "showScorePop", {"Finish", "OnHost", "done"}, 3);
    host->Call({HostTarget::Activity, "showScorePop", {std::vector<std::string>{"Lip", "100"}}});

    ASSERT_EQ(host->CountCalls("showScorePop"), 1);
    auto arg = std::get<std::vector<std::string>>(host->CallsTo("showScorePop")[0].args.at(0));
    EXPECT_EQ(arg, (std::vector<std::string>{"Lip", "100"}));
    Frames(3);
    EXPECT_TRUE(r->got.empty());
    Frames(1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"OnHost:done"}));
}

TEST_F(HostBridgeTest, MissingTargetAnswersNothing) {
    ScriptedHost* host = Install();
    host->Answer(HostTarget::AdsManager, "hasRewardVideo", true);
    EXPECT_TRUE(Host().QueryBool({HostTarget::AdsManager, "hasRewardVideo", {}}));
    host->SetTargetPresent(HostTarget::AdsManager, false);
    EXPECT_FALSE(Host().QueryBool({HostTarget::AdsManager, "hasRewardVideo", {}}));
    EXPECT_EQ(Host().QueryString({HostTarget::Utilities, "getVerName", {}}), "");
}

TEST_F(HostBridgeTest, DesktopRewardedVideoCompletesFailsOrIsUnavailable) {
    struct Case {
        DesktopHostSettings::RewardMode mode;
        bool available;
        const char* outcome;
    };
    for (const Case& c : {Case{DesktopHostSettings::RewardMode::Complete, true, "REWARD_COMPLETE"},
                          Case{DesktopHostSettings::RewardMode::Fail, true, "REWARD_FAILED"},
                          Case{DesktopHostSettings::RewardMode::Interrupt, true, "REWARD_CLOSE"},
                          Case{DesktopHostSettings::RewardMode::Unavailable, false, ""}}) {
        DesktopHostSettings s;
        s.rewardMode = c.mode;
        s.rewardSeconds = 0.5;
        auto owned = std::make_unique<DesktopHost>(s);
        DesktopHost* host = owned.get();
        InstallHost(std::move(owned));
        auto* obj = SceneObject::Create("AdsManager");
        auto* r = obj->Add<Receiver>();
        host->AllowMessage("AdsManager", "Callback");

        EXPECT_EQ(Host().QueryBool({HostTarget::AdsManager, "hasRewardVideo", {}}), c.available);
        if (c.available) {
            Host().Call({HostTarget::AdsManager,
                         "showRewardVideo",
                         {HostHandle{"activity"}, std::string("MainGame")}});
            FramesFor(0.4);
            EXPECT_EQ(r->got, (std::vector<std::string>{"REWARD_OPEN"}));
            FramesFor(0.2);
            EXPECT_EQ(r->got, (std::vector<std::string>{"REWARD_OPEN", c.outcome}));
        }
        SceneObject::DestroyImmediate(obj);
    }
}

TEST_F(HostBridgeTest, DesktopSaveToAlbumCopiesAndAnswers) {
    DesktopHostSettings s;
    s.picturesDir = temp.File("Pictures");
    InstallHost(std::make_unique<DesktopHost>(s));
    auto* r = SceneObject::Create("PluginMgr")->Add<Receiver>();
    Host().AllowMessage("PluginMgr", "OnHost");
    std::string photo = temp.File("photo_1.jpg");
    std::ofstream(photo) << "jpeg";

    auto save = [&](const std::string& path) {
        Host().Call(
            {HostTarget::Activity,
             "saveToAlbum",
             {std::string("PluginMgr"), std::string("OnHost"), HostHandle{"context"}, path, int32_t{0}}});
        Frames(1);
    };
    save(photo);
    save(temp.File("missing.jpg"));
    EXPECT_EQ(r->got, (std::vector<std::string>{"OnHost:0", "OnHost:1"}));
    EXPECT_TRUE(std::filesystem::exists(temp.File("Pictures/photo_1.jpg")));

    // A picture of that name in the album stays as it is: later copies take the next free names.
    std::ofstream(temp.File("Pictures/photo_1.jpg"), std::ios::trunc) << "the player's own";
    std::ofstream(photo, std::ios::trunc) << "jpeg 2";
    save(photo);
    std::ofstream(photo, std::ios::trunc) << "jpeg 3";
    save(photo);
    auto text = [&](const std::string& name) {
        std::ifstream in(temp.File("Pictures/" + name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text("photo_1.jpg"), "the player's own");
    EXPECT_EQ(text("photo_1-2.jpg"), "jpeg 2");
    EXPECT_EQ(text("photo_1-3.jpg"), "jpeg 3");
    EXPECT_EQ(r->got.back(), "OnHost:0");
}

}  // namespace

// The ads bridge: the SDK's messages raised as events, the calls forwarded by exact name, and
// one rewarded video from request to its single outcome (complete, failed, closed early, no
// answer), with nothing left subscribed afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/host/scripted_host.h"
#include "game/services/ads_manager.h"
#include "tests/support/engine_test.h"

using Engine::HostHandle;
using Engine::HostTarget;
using ZorbSDK::AdsManager;
using ZorbSDK::RewardOutcome;

namespace {

class AdsManagerTest : public TestSupport::EngineTest {
  protected:
    AdsManagerTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        host->Answer(HostTarget::AdsManager, "hasRewardVideo", true);
        ads = &AdsManager::Ensure();
        owner = Engine::SceneObject::Create("RewardScreen");
    }

    // A request whose outcomes are written into `outcomes`, owned by `owner`.
    bool Request(const std::string& placement = "MainGame") {
        return ads->RequestRewardVideo(
            placement, AdsManager::OutcomeHandler::Keyed(
                           "probe", [this](RewardOutcome o) { outcomes.push_back(o); }, owner));
    }
    void Send(const std::string& message, int frames = 0) {
        host->SendAfterFrames(frames, {AdsManager::kObjectName, AdsManager::kCallbackMethod, message});
    }
    size_t RewardHandlers() const {
        return ads->onRewardComplete.Count() + ads->onRewardLoadFialed.Count() +
               ads->onRewardInterrupt.Count() + ads->onRewardOpen.Count();
    }

    Engine::ScriptedHost* host = nullptr;
    AdsManager* ads = nullptr;
    Engine::SceneObject* owner = nullptr;
    std::vector<RewardOutcome> outcomes;
};

TEST_F(AdsManagerTest, EachRewardMessageRaisesItsOwnEventAndOtherTextsDoNothing) {
    struct Case {
        const char* message;
        AdsManager::Event AdsManager::*event;  // nullptr: no event at all
    };
    const Case cases[] = {
        {"REWARD_REQUESTING", &AdsManager::onRewardRequest},
        {"REWARD_LOADED", &AdsManager::onRewardLoaded},
        {"REWARD_FAILED", &AdsManager::onRewardLoadFialed},
        {"REWARD_OPEN", &AdsManager::onRewardOpen},
        {"REWARD_CLOSE", &AdsManager::onRewardInterrupt},
        {"REWARD_PLAY_ERROR", &AdsManager::onRewardPlayError},
        {"REWARD_COMPLETE", &AdsManager::onRewardComplete},
        {"REWARD_CLICK", &AdsManager::onRewardClick},
        {"NEED_SHOW_GDPR", nullptr},
        {"", nullptr},
        {"reward_complete", nullptr},
        {"REWARD_COMPLETE ", nullptr},
    };
    AdsManager::Event AdsManager::*all[] = {&AdsManager::onRewardRequest,    &AdsManager::onRewardLoaded,
                                            &AdsManager::onRewardLoadFialed, &AdsManager::onRewardOpen,
                                            &AdsManager::onRewardInterrupt,  &AdsManager::onRewardPlayError,
                                            &AdsManager::onRewardComplete,   &AdsManager::onRewardClick,
                                            &AdsManager::onInitAdsSucceed,   &AdsManager::onInitAdsFailed};
    for (const Case& c : cases) {
        std::vector<AdsManager::Event AdsManager::*> raised;
        for (auto event : all) (ads->*event).Add([&raised, event] { raised.push_back(event); });
        ads->Callback(c.message);
        if (c.event) {
            ASSERT_EQ(raised.size(), 1u) << c.message;
            EXPECT_TRUE(raised[0] == c.event) << c.message;
        } else {
            EXPECT_TRUE(raised.empty()) << "'" << c.message << "'";
        }
        for (auto event : all) (ads->*event).Clear();
    }
}

TEST_F(AdsManagerTest, InitMessagesSetTheFlagWithOrWithoutSubscribers) {
    EXPECT_FALSE(ads->IsAdsInitSucceed());
    ads->Callback("INIT_SUCCEED");
    EXPECT_TRUE(ads->IsAdsInitSucceed());
    ads->Callback("init_fail");
    EXPECT_TRUE(ads->IsAdsInitSucceed());
    ads->Callback("INIT_FAIL");
    EXPECT_FALSE(ads->IsAdsInitSucceed());
}

TEST_F(AdsManagerTest, TheHostsMessagesReachTheBridgeObject) {
    int completes = 0;
    ads->onRewardComplete.Add([&completes] { ++completes; });
    Send("REWARD_COMPLETE");
    Frames(2);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(log.Contains("dropped a message nobody may receive"));
}

TEST_F(AdsManagerTest, CallsGoToTheAdsManagerByExactNameWithTheActivity) {
    EXPECT_TRUE(ads->IsAvailableRewardVideo());
    ads->ShowRewardVideo("home_start_char_sel");
    ads->Init();
    auto queries = host->CallsTo("hasRewardVideo");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].target, HostTarget::AdsManager);
    ASSERT_EQ(queries[0].args.size(), 1u);
    EXPECT_EQ(std::get<HostHandle>(queries[0].args[0]).name, "activity");
    auto shows = host->CallsTo("showRewardVideo");
    ASSERT_EQ(shows.size(), 1u);
    ASSERT_EQ(shows[0].args.size(), 2u);
    EXPECT_EQ(std::get<std::string>(shows[0].args[1]), "home_start_char_sel");
    EXPECT_EQ(host->CountCalls("initAds"), 1);
}

TEST_F(AdsManagerTest, WithoutTheSdkNothingIsCalledAndNoVideoIsAvailable) {
    host->SetTargetPresent(HostTarget::AdsManager, false);
    EXPECT_FALSE(ads->IsAvailableRewardVideo());
    ads->ShowRewardVideo("MainGame");
    ads->Init();
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(log.Contains("聚合初始化异常"));
    EXPECT_FALSE(Request());
}

TEST_F(AdsManagerTest, ALaterBridgeDoesNotReplaceTheFirst) {
    auto* second = Engine::SceneObject::Create("AdsManager2")->Add<AdsManager>();
    EXPECT_EQ(AdsManager::instance(), ads);
    EXPECT_EQ(&AdsManager::Ensure(), ads);
    EXPECT_NE(second, ads);
}

TEST_F(AdsManagerTest, EveryOutcomeCallsBackOnceAndLeavesNoHandler) {
    struct Case {
        const char* answer;  // nullptr: the SDK never answers
        bool available;
        bool started;
        std::vector<RewardOutcome> expected;
    };
    const Case cases[] = {
        {"REWARD_COMPLETE", true, true, {RewardOutcome::Complete}},
        {"REWARD_FAILED", true, true, {RewardOutcome::Failed}},
        {"REWARD_CLOSE", true, true, {RewardOutcome::Interrupted}},
        {nullptr, true, true, {RewardOutcome::TimedOut}},
        {"REWARD_COMPLETE", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "no answer");
        outcomes.clear();
        host->ClearCalls();
        host->Answer(HostTarget::AdsManager, "hasRewardVideo", c.available);
        EXPECT_EQ(Request(), c.started);
        EXPECT_EQ(host->CountCalls("showRewardVideo"), c.started ? 1 : 0);
        Send("REWARD_OPEN");
        if (c.answer) Send(c.answer, 3);
        FramesFor(AdsManager::kRewardGuardSeconds + 1);
        EXPECT_EQ(outcomes, c.expected);
        EXPECT_EQ(RewardHandlers(), 0u);
        EXPECT_FALSE(ads->rewardPending());
        // A stray second answer reaches nobody.
        if (c.answer) Send(c.answer);
        Frames(2);
        EXPECT_EQ(outcomes, c.expected);
    }
}

TEST_F(AdsManagerTest, TheGuardCountsUnscaledTimeAndRestartsWhenTheVideoOpens) {
    Engine::Time::SetTimeScale(0);  // a paused game still frees its screen
    ASSERT_TRUE(Request());
    FramesFor(AdsManager::kRewardGuardSeconds - 1);
    EXPECT_TRUE(outcomes.empty());
    ads->Callback("REWARD_OPEN");  // the video is on screen: the player decides from here
    FramesFor(AdsManager::kRewardGuardSeconds - 1);
    EXPECT_TRUE(outcomes.empty());
    FramesFor(2);
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::TimedOut});
    EXPECT_TRUE(log.Contains("no answer for the rewarded video of 'MainGame'"));
    Engine::Time::SetTimeScale(1);
}

TEST_F(AdsManagerTest, ALateCompletionNeverRewardsTheNextRequest) {
    ASSERT_TRUE(Request("first"));
    FramesFor(AdsManager::kRewardGuardSeconds + 1);  // given up
    ASSERT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::TimedOut});
    outcomes.clear();
    ASSERT_TRUE(Request("second"));
    ads->Callback("REWARD_CLOSE");     // the second video closed early
    ads->Callback("REWARD_COMPLETE");  // the first one's late answer
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::Interrupted});
}

TEST_F(AdsManagerTest, ASecondRequestWhileOneIsPendingIsRefused) {
    ASSERT_TRUE(Request("first"));
    EXPECT_FALSE(Request("second"));
    EXPECT_EQ(host->CountCalls("showRewardVideo"), 1);
    ads->Callback("REWARD_COMPLETE");
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::Complete});
    EXPECT_TRUE(Request("third"));
}

TEST_F(AdsManagerTest, ARequestWhoseOwnerIsDestroyedEndsQuietly) {
    ASSERT_TRUE(Request());
    Engine::SceneObject::Destroy(owner);
    Frames(2);
    EXPECT_FALSE(ads->rewardPending());
    EXPECT_EQ(RewardHandlers(), 0u);
    ads->Callback("REWARD_COMPLETE");
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(AdsManagerTest, AHandlerMayRequestTheNextVideoFromItsOutcome) {
    bool again = false;
    ASSERT_TRUE(ads->RequestRewardVideo(
        "first", AdsManager::OutcomeHandler::Keyed(
                     "chain",
                     [&](RewardOutcome) {
                         again = ads->RequestRewardVideo(
                             "second",
                             AdsManager::OutcomeHandler::Keyed(
                                 "probe", [this](RewardOutcome o) { outcomes.push_back(o); }, owner));
                     },
                     owner)));
    ads->Callback("REWARD_FAILED");
    EXPECT_TRUE(again);
    EXPECT_TRUE(outcomes.empty());  // the failure was the first one's only
    ads->Callback("REWARD_COMPLETE");
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::Complete});
}

}  // namespace

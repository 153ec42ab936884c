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
#include "engine/io/prefs.h"
#include "game/services/ads_manager.h"
#include "game/services/consent_gate.h"
#include "tests/support/engine_test.h"

using Engine::HostHandle;
using Engine::HostTarget;
using ZorbSDK::AdsManager;
using ZorbSDK::RewardOutcome;

namespace {

// Exercises the ads bridge in both directions: messages coming in from the host and calls going
// out to it. The fixture installs a recording host, opens preferences with consent given, makes a
// rewarded video available and creates the bridge and an owner object. Request starts a rewarded
// video whose result lands in `outcomes`. Answers arrive either through Send, which queues a host
// message and needs frames to run, or through ads->Callback, which raises the event at once. Most
// reward tests then check the outcome list, and some also check that no handler or pending request
// is left.
class AdsManagerTest : public TestSupport::EngineTest {
  protected:
    AdsManagerTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        // Opened in the test's temporary directory, and before the consent value is written into
        // it.
        Engine::Prefs::Open(temp.File("prefs.db"));
        Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);  // a player who agreed to the privacy terms
        // The default for the tests; one that needs no video scripts another answer over it.
        host->Answer(HostTarget::AdsManager, "hasRewardVideo", true);
        ads = &AdsManager::Ensure();
        // Stands for the screen that asked for the video. Requests are tied to it, so destroying
        // it ends them.
        owner = Engine::SceneObject::Create("RewardScreen");
    }
    ~AdsManagerTest() override { Engine::Prefs::Close(); }

    // A request whose outcomes are written into `outcomes`, owned by `owner`.
    bool Request(const std::string& placement = "MainGame") {
        // Returns whether the request was accepted. A refused request leaves `outcomes` untouched,
        // so the tests check the return value and the list separately.
        return ads->RequestRewardVideo(
            placement, AdsManager::OutcomeHandler::Keyed(
                           "probe", [this](RewardOutcome o) { outcomes.push_back(o); }, owner));
    }
    // Takes the host's route, by object and method name, so it also tests that the bridge is
    // registered as a receiver. Nothing arrives until the test runs frames.
    void Send(const std::string& message, int frames = 0) {
        host->SendAfterFrames(frames, {AdsManager::kObjectName, AdsManager::kCallbackMethod, message});
    }
    // Adds up the handlers on the events that a reward request may listen to. These tests add none
    // of their own there before calling it, so 0 means the request has unsubscribed completely.
    size_t RewardHandlers() const {
        return ads->onRewardComplete.Count() + ads->onRewardLoadFialed.Count() +
               ads->onRewardInterrupt.Count() + ads->onRewardOpen.Count();
    }

    Engine::ScriptedHost* host = nullptr;
    AdsManager* ads = nullptr;
    Engine::SceneObject* owner = nullptr;
    std::vector<RewardOutcome> outcomes;
};

TEST_F(AdsManagerTest, EachMessageRaisesItsOwnEventAndOtherTextsDoNothing) {
    using A = AdsManager;
    // One message and the event it must raise, held as a pointer to member so that the table needs
    // no bridge object.
    struct Case {
        const char* message;
        A::Event A::*event;  // nullptr: no event at all
    };
    // The rows with nullptr at the end include near misses: lower case, a trailing space and a
    // cut-off name. They pin down that a message must match exactly, with no trimming or prefix
    // match.
    const Case cases[] = {
        {"INIT_SUCCEED", &A::onInitAdsSucceed},
        {"INIT_FAIL", &A::onInitAdsFailed},
        {"SPLASH_REQUEST", &A::onSplashRequest},
        {"SPLASH_LOADED", &A::onSplashLoaded},
        {"SPLASH_FAILED", &A::onSplashLoadedFailed},
        {"SPLASH_IMPRESSION", &A::onSplashImpression},
        {"BANNER_IMPRESSION", &A::onBannerImpression},
        {"BANNER_CLICK", &A::onBannerClick},
        {"BANNER_FAILED", &A::onBannerLoadedFailed},
        {"INTERSTITIAL_REQUESTING", &A::onInterstitialRequest},
        {"INTERSTITIAL_LOADED", &A::onInterstitialLoaded},
        {"INTERSTITIAL_FAILED", &A::onInterstitialLoadedFailed},
        {"INTERSTITIAL_OPEN", &A::onInterstitialOpen},
        {"INTERSTITIAL_CLOSE", &A::onInterstitialClose},
        {"INTERSTITIAL_CLICK", &A::onInterstitialClick},
        {"INTERSPAGE_LOADED", &A::onIntersPageLoaded},
        {"INTERSPAGE_FAILED", &A::onIntersPageLoadedFailed},
        {"INTERSPAGE_OPEN", &A::onIntersPageOpen},
        {"INTERSPAGE_CLOSE", &A::onIntersPageClose},
        {"INTERSPAGE_CLICK", &A::onIntersPageClick},
        {"NATIVE_LOADED", &A::onNativeLoaded},
        {"NATIVE_FAILED", &A::onNativeLoadedFailed},
        {"NATIVE_OPEN", &A::onNativeOpen},
        {"NATIVE_CLOSE", &A::onNativeClose},
        {"NATIVE_CLICK", &A::onNativeClick},
        {"REWARD_REQUESTING", &A::onRewardRequest},
        {"REWARD_LOADED", &A::onRewardLoaded},
        {"REWARD_FAILED", &A::onRewardLoadFialed},
        {"REWARD_OPEN", &A::onRewardOpen},
        {"REWARD_CLOSE", &A::onRewardInterrupt},
        {"REWARD_PLAY_ERROR", &A::onRewardPlayError},
        {"REWARD_COMPLETE", &A::onRewardComplete},
        {"REWARD_CLICK", &A::onRewardClick},
        {"NEED_SHOW_GDPR", nullptr},
        {"", nullptr},
        {"init_succeed", nullptr},
        {"reward_complete", nullptr},
        {"REWARD_COMPLETE ", nullptr},
        {"BANNER_IM", nullptr},
    };
    std::vector<A::Event A::*> all;
    for (const Case& c : cases)
        if (c.event) all.push_back(c.event);
    // The table has 39 rows, 6 of them without an event. The count catches a row that loses its
    // event, which would otherwise just be tested as a message that does nothing.
    ASSERT_EQ(all.size(), 33u);
    for (const Case& c : cases) {
        std::vector<A::Event A::*> raised;
        // Every event gets a probe, not only the expected one, so a message that raises a second
        // event gives a size of 2 and fails.
        for (auto event : all) (ads->*event).Add([&raised, event] { raised.push_back(event); });
        ads->Callback(c.message);
        if (c.event) {
            ASSERT_EQ(raised.size(), 1u) << c.message;
            EXPECT_TRUE(raised[0] == c.event) << c.message;
        } else {
            EXPECT_TRUE(raised.empty()) << "'" << c.message << "'";
        }
        // The probes hold a reference to `raised`, which ends with this pass of the loop. Left in
        // place, they would write to a dead vector on the next message.
        for (auto event : all) (ads->*event).Clear();
    }
}

// Every forwarded call with its exact method name and arguments, and every query's answer.
TEST_F(AdsManagerTest, CallsAndQueriesCarryTheirExactNamesAndArguments) {
    // The handle expected as first argument wherever the call needs the Android activity.
    const HostHandle activity{"activity"};
    ads->ShowBanner(true);
    ads->HideBanenr();
    ads->LoadSplash(false);
    ads->ShowSplash();
    ads->ShowInterstitial("x1");
    ads->ShowIntersPage("x2");
    ads->LoadInterstitialAD();
    ads->LoadRewardedAD();
    ads->LoadNative(320.5, 50);
    ads->HideNative();
    ads->AgreeGDPR(true);
    ads->AgreeCOPPA(false);
    ads->SetAdSoundEnable(false);
    ads->SetTopOnChannel("c1");
    ads->SetTopOnSupChannel("c2");
    ads->ShowOpenOrInstallAppDialog();
    ads->SetDownloadDialog(true);
    ads->InvokeMethod("x");
    // Answered here: nothing reaches the host.
    ads->ShowRewardVideoVerify("s");
    // These return without a host call. The size check below proves it, since any call made here
    // would add an entry to the 18 expected ones.
    ads->ShowNative(1, 2);
    ads->ShowNative("s", 1, 2);
    ads->HideNative("s");
    EXPECT_EQ(ads->GetIOSIDFA(), "");
    using V = std::vector<Engine::HostValue>;
    // The host's names are not simply the C++ ones: SetTopOnChannel becomes setChannel and
    // SetDownloadDialog becomes showAppDialog. Argument types count too, so the 50 given to
    // LoadNative must arrive as the double 50.0.
    const std::vector<std::pair<std::string, V>> expected = {
        {"showBanner", {activity, true}},
        {"hideBanner", {}},
        {"loadSplash", {activity, false}},
        {"showSplash", {activity}},
        {"showInterstitial", {activity, std::string("x1")}},
        {"showIntersPage", {activity, std::string("x2")}},
        {"loadInterstitialAd", {activity}},
        {"loadRewardedAd", {activity}},
        {"loadNativeAd", {activity, 320.5, 50.0}},
        {"hideNative", {}},
        {"agreeGDPR", {true}},
        {"agreeCOPPA", {false}},
        {"setAdSoundEnable", {false}},
        {"setChannel", {std::string("c1")}},
        {"setSubChannel", {std::string("c2")}},
        {"showOpenOrInstallAppDialog", {}},
        {"showAppDialog", {true}},
        {"x", {}},
    };
    // Must hold before the loop, which indexes both lists by the same i.
    ASSERT_EQ(host->calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host->calls()[i].call.target, HostTarget::AdsManager) << i;
        EXPECT_EQ(host->calls()[i].call.method, expected[i].first) << i;
        EXPECT_EQ(host->calls()[i].call.args, expected[i].second) << expected[i].first;
    }

    host->ClearCalls();
    // Each answer differs from the false or "" that the bridge returns when the SDK is absent, so
    // a pass shows that the host's answer was really handed back.
    host->Answer(HostTarget::AdsManager, "hasInterstitial", true);
    host->Answer(HostTarget::AdsManager, "hasIntersPage", true);
    host->Answer(HostTarget::AdsManager, "hasNative", true);
    host->Answer(HostTarget::AdsManager, "getGDPRStatus", true);
    host->Answer(HostTarget::AdsManager, "isValidUser", true);
    host->Answer(HostTarget::AdsManager, "getRealCountry", std::string("NZ"));
    EXPECT_TRUE(ads->IsAvailableInterstitial());
    EXPECT_TRUE(ads->IsAvailableIntersPage());
    EXPECT_TRUE(ads->IsAvailableNative());
    EXPECT_TRUE(ads->CheckGdprStatus());
    EXPECT_TRUE(ads->IsValidUser());
    EXPECT_EQ(ads->GetIPAddress(), "NZ");
    // Listed in the order of the calls above. GetIPAddress asks for getRealCountry, so its result
    // here is a country code.
    const std::vector<std::pair<std::string, V>> queries = {
        {"hasInterstitial", {activity}}, {"hasIntersPage", {activity}}, {"hasNative", {}},
        {"getGDPRStatus", {}},           {"isValidUser", {}},           {"getRealCountry", {}},
    };
    ASSERT_EQ(host->calls().size(), queries.size());
    for (size_t i = 0; i < queries.size(); ++i) {
        // The record marks calls that expect an answer, which tells a query from a plain forwarded
        // call.
        EXPECT_TRUE(host->calls()[i].query);
        EXPECT_EQ(host->calls()[i].call.method, queries[i].first);
        EXPECT_EQ(host->calls()[i].call.args, queries[i].second) << queries[i].first;
    }

    // Without the SDK's ads manager: no call at all, every query false or "".
    host->ClearCalls();
    // The scripted answers of true stay in place, so the false results below come from the missing
    // target and not from a missing answer.
    host->SetTargetPresent(HostTarget::AdsManager, false);
    ads->ShowBanner(false);
    ads->LoadSplash(false);
    ads->InvokeMethod("x");
    EXPECT_FALSE(ads->IsAvailableInterstitial());
    EXPECT_FALSE(ads->IsAvailableNative());
    EXPECT_FALSE(ads->CheckGdprStatus());
    EXPECT_FALSE(ads->IsValidUser());
    EXPECT_EQ(ads->GetIPAddress(), "");
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(AdsManagerTest, StringMessagesRaiseTheirEventsAndKeepTheirDataOutOfTheEngineLog) {
    std::vector<std::string> got;
    auto probe = [&got](const char* tag) {
        // The tag is put in front of the payload, so one list shows which event was raised, with
        // what data and in what order.
        return AdsManager::TextEvent::Handler([&got, tag](const std::string& s) { got.push_back(tag + s); });
    };
    ads->onImpressionDataCallback.Add(probe("impression:"));
    ads->onReyunAttributionCallback.Add(probe("attribution:"));
    ads->onAnalyticsCallback.Add(probe("network:"));
    ads->onRewardSecretKeyCallback.Add(probe("secret:"));
    ads->onGetAdvertismentID.Add(probe("id:"));
    // The messages are queued in the order of kStringMessages, and the expected list below follows
    // that order. Reordering the array means reordering the list.
    for (const char* method : AdsManager::kStringMessages) {
        const std::string payload = std::string("payload-of-") + method;
        host->SendAfterFrames(0, {AdsManager::kObjectName, method, payload});
    }
    // Messages due after 0 frames are still delivered only while frames run.
    Frames(2);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "impression:payload-of-ImpressionCallback",
                       "attribution:payload-of-ReyunAttributionCallback",
                       "network:payload-of-AnalyticsCallback",
                       "secret:payload-of-RewardSecretKeyCallback",
                       "id:payload-of-GetIDCallback",
                   }));
    for (const char* line : {"用户级别的数据返回", "热云归因数据返回", "adjustnetwork返回", "激励密钥返回"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // Outside the development environment the data itself is written nowhere; the key never.
    for (const char* method : AdsManager::kStringMessages)
        EXPECT_FALSE(log.Contains(std::string("payload-of-") + method)) << method;

    // Only the registered (object, method) pairs reach the bridge from the host.
    host->SendAfterFrames(0, {AdsManager::kObjectName, "InvokeMethod", "x"});
    // Init is a real method of the bridge, yet the host may not call it by name. Had it run, an
    // initAds call would show up below.
    host->SendAfterFrames(0, {AdsManager::kObjectName, "Init", ""});
    Frames(2);
    EXPECT_EQ(log.Count("dropped a message nobody may receive"), 2);
    EXPECT_EQ(host->CountCalls("x") + host->CountCalls("initAds"), 0);
}

TEST_F(AdsManagerTest, HandlersMayRemoveThemselvesAndOthersWhileAnEventIsRaised) {
    std::vector<std::string> calls;
    using H = AdsManager::Event::Handler;
    // The key gives a handler its identity, so that it can be removed later through another object
    // with the same key.
    H second = H::Keyed("second", [&calls] { calls.push_back("second"); });
    H first = H::Keyed("first", [&] {
        calls.push_back("first");
        // The body is empty because only the key "first" is matched. The handler removes itself
        // while it is still running.
        ads->onInterstitialClose.Remove(H::Keyed("first", [] {}));
        ads->onInterstitialClose.Remove(second);  // not reached yet: skipped this time
    });
    ads->onInterstitialClose.Add(first);
    ads->onInterstitialClose.Add(second);
    ads->onInterstitialClose.Add(H::Keyed("third", [&calls] { calls.push_back("third"); }));
    ads->Callback("INTERSTITIAL_CLOSE");
    ads->Callback("INTERSTITIAL_CLOSE");
    // In the first raise "first" runs and removes itself and "second", then "third" still gets its
    // turn. In the second raise only "third" is left.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
}

TEST_F(AdsManagerTest, InitMessagesSetTheFlagWithOrWithoutSubscribers) {
    EXPECT_FALSE(ads->IsAdsInitSucceed());
    ads->Callback("INIT_SUCCEED");
    EXPECT_TRUE(ads->IsAdsInitSucceed());
    // Lower case does not match, so the flag keeps its value of true.
    ads->Callback("init_fail");
    EXPECT_TRUE(ads->IsAdsInitSucceed());
    ads->Callback("INIT_FAIL");
    EXPECT_FALSE(ads->IsAdsInitSucceed());
}

TEST_F(AdsManagerTest, TheHostsMessagesReachTheBridgeObject) {
    int completes = 0;
    // Subscribed directly, without a reward request, so only the path from the host to the event
    // is tested.
    ads->onRewardComplete.Add([&completes] { ++completes; });
    Send("REWARD_COMPLETE");
    Frames(2);
    EXPECT_EQ(completes, 1);
    // An unregistered receiver would have had its message dropped with this log line.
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
    // Checked before indexing: argument 0 is the activity and argument 1 the placement.
    ASSERT_EQ(shows[0].args.size(), 2u);
    EXPECT_EQ(std::get<std::string>(shows[0].args[1]), "home_start_char_sel");
    EXPECT_EQ(host->CountCalls("initAds"), 1);
}

TEST_F(AdsManagerTest, WithoutTheSdkNothingIsCalledAndNoVideoIsAvailable) {
    host->SetTargetPresent(HostTarget::AdsManager, false);
    EXPECT_FALSE(ads->IsAvailableRewardVideo());
    ads->ShowRewardVideo("MainGame");
    ads->Init();
    // Covers the query as well as the show and the start-up: with the target absent, none of them
    // is even recorded.
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(log.Contains("聚合初始化异常"));
    // Refused at once, because no video counts as available without the SDK.
    EXPECT_FALSE(Request());
}

TEST_F(AdsManagerTest, ALaterBridgeDoesNotReplaceTheFirst) {
    // Adds a second bridge component on another object. The instance must stay the first one, or
    // handlers already subscribed there would stop hearing messages.
    auto* second = Engine::SceneObject::Create("AdsManager2")->Add<AdsManager>();
    EXPECT_EQ(AdsManager::instance(), ads);
    EXPECT_EQ(&AdsManager::Ensure(), ads);
    EXPECT_NE(second, ads);
}

TEST_F(AdsManagerTest, EveryOutcomeCallsBackOnceAndLeavesNoHandler) {
    // One way a request can go: the SDK's answer, whether a video is available, whether the
    // request starts, and the outcomes that must follow.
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
        // Replaces the fixture's answer for this case; the last row uses it to have the request
        // refused.
        host->Answer(HostTarget::AdsManager, "hasRewardVideo", c.available);
        EXPECT_EQ(Request(), c.started);
        EXPECT_EQ(host->CountCalls("showRewardVideo"), c.started ? 1 : 0);
        // Sent in the refused case too, where no request is listening and it must have no effect.
        Send("REWARD_OPEN");
        if (c.answer) Send(c.answer, 3);
        // Runs past the guard time even when an answer came after 3 frames. A guard that was still
        // counting would add TimedOut as a second outcome and fail the comparison.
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
    // One second short of the limit, so the guard must still be waiting.
    FramesFor(AdsManager::kRewardGuardSeconds - 1);
    EXPECT_TRUE(outcomes.empty());
    ads->Callback("REWARD_OPEN");  // the video is on screen: the player decides from here
    // With the first stretch, nearly twice the guard time has passed since the request. No timeout
    // yet means the count began again at REWARD_OPEN.
    FramesFor(AdsManager::kRewardGuardSeconds - 1);
    EXPECT_TRUE(outcomes.empty());
    // One second short plus two puts the clock one second past the restarted limit.
    FramesFor(2);
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::TimedOut});
    EXPECT_TRUE(log.Contains("no answer for the rewarded video of 'MainGame'"));
    // The scale is static state of Time, not of this fixture, so it is put back for whatever runs
    // next.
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
    // REWARD_CLOSE ended the second request and removed its handlers, so the completion that
    // follows finds nobody to reward.
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::Interrupted});
}

TEST_F(AdsManagerTest, ASecondRequestWhileOneIsPendingIsRefused) {
    ASSERT_TRUE(Request("first"));
    EXPECT_FALSE(Request("second"));
    // The refusal happens before the host is asked, so the SDK sees one show call and not two.
    EXPECT_EQ(host->CountCalls("showRewardVideo"), 1);
    ads->Callback("REWARD_COMPLETE");
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::Complete});
    // The outcome frees the slot, so a new request is accepted straight away.
    EXPECT_TRUE(Request("third"));
}

TEST_F(AdsManagerTest, ARequestWhoseOwnerIsDestroyedEndsQuietly) {
    ASSERT_TRUE(Request());
    Engine::SceneObject::Destroy(owner);
    // Gives the bridge frames in which to drop the request after its owner is gone.
    Frames(2);
    EXPECT_FALSE(ads->rewardPending());
    EXPECT_EQ(RewardHandlers(), 0u);
    ads->Callback("REWARD_COMPLETE");
    // The owner gets no outcome at all, not even Failed or TimedOut, because its handler may point
    // into the destroyed screen.
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(AdsManagerTest, AHandlerMayRequestTheNextVideoFromItsOutcome) {
    bool again = false;
    ASSERT_TRUE(ads->RequestRewardVideo(
        "first", AdsManager::OutcomeHandler::Keyed(
                     "chain",
                     [&](RewardOutcome) {
                         // Asked for from inside the first request's outcome. It can succeed only
                         // if the bridge has already ended the first request by then, since a
                         // pending one makes it refuse.
                         again = ads->RequestRewardVideo(
                             "second",
                             AdsManager::OutcomeHandler::Keyed(
                                 "probe", [this](RewardOutcome o) { outcomes.push_back(o); }, owner));
                     },
                     owner)));
    ads->Callback("REWARD_FAILED");
    EXPECT_TRUE(again);
    // The new handlers were added while REWARD_FAILED was being handled, and they must not receive
    // that same failure.
    EXPECT_TRUE(outcomes.empty());  // the failure was the first one's only
    ads->Callback("REWARD_COMPLETE");
    EXPECT_EQ(outcomes, std::vector<RewardOutcome>{RewardOutcome::Complete});
}

}  // namespace

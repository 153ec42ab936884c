// The splash start-up: which calls it makes, and that it hands over to the game scene exactly
// once, from whichever answer comes first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/host/scripted_host.h"
#include "engine/io/prefs.h"
#include "game/services/ads_manager.h"
#include "game/services/splash_ad_sample.h"
#include "game/services/consent_gate.h"
#include "tests/support/engine_test.h"

using Engine::HostHandle;
using Engine::HostTarget;
using Engine::HostValue;
using ZorbSDK::AdsManager;

namespace {

// Runs SplashADSample against a scripted host in place of a real ad SDK and counts how often the
// game scene is loaded. The constructor installs the host, opens a temporary preferences file with
// the consent key set and registers a "Game" scene whose loader raises gameLoads. Tests of the
// flow call Start to load the first scene, pass SDK answers in with Send, then compare gameLoads
// and the calls the host recorded. Where one test starts the splash a second time, it calls
// ResetForTests first, so that a hand-over already made does not count for the new run.
class SplashTest : public TestSupport::EngineTest {
  protected:
    SplashTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // fixture only borrows the host from here on.
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        Engine::Prefs::Open(temp.File("prefs.db"));
        Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);  // a player who agreed to the privacy terms
        SplashADSample::ResetForTests();
        runtime().scenes().Register("Game", [this](Engine::Scene&) {
            ++gameLoads;
            Engine::SceneObject::Create("GameMarker");
            return true;
        });
    }
    // Prefs is closed in this body, which runs before the base part of the fixture is destroyed,
    // so the inherited temp still exists at that point.
    ~SplashTest() override {
        SplashADSample::ResetForTests();
        Engine::Prefs::Close();
    }

    // The first scene with its script, started on the next frame.
    SplashADSample* Start(bool openSplashAd = true, float fallbackSeconds = 8, std::string next = "Game") {
        // The options are captured by value, so the loader does not depend on the parameters of
        // Start still being alive. They are set on the script inside the loader, before the frame
        // on which it starts.
        runtime().scenes().Register("Splash", [=, this](Engine::Scene&) {
            auto* o = Engine::SceneObject::Create("Splash");
            splash = o->Add<SplashADSample>();
            splash->nextSceneName = next;
            splash->openSplashAd = openSplashAd;
            splash->fallbackSeconds = fallbackSeconds;
            return true;
        });
        runtime().scenes().LoadScene("Splash");
        Frames(1);
        return splash.Get();
    }
    // Plays an SDK answer: the message is addressed to the ads manager's object and callback
    // method and queued with no delay. The two frames let it arrive and let a scene load it causes
    // happen, so a test can check gameLoads right after the call.
    void Send(const char* message) {
        host->SendAfterFrames(0, {AdsManager::kObjectName, AdsManager::kCallbackMethod, message});
        Frames(2);
    }
    bool SplashSceneLoaded() { return runtime().scenes().GetSceneByName("Splash") != nullptr; }

    Engine::ScriptedHost* host = nullptr;
    // Turns false once the script's object is gone, which is how the tests see that the splash has
    // left. The plain pointer returned by Start gives no such sign.
    Engine::Ref<SplashADSample> splash;
    int gameLoads = 0;
};

// Follows the whole online path. The recorded calls are not cleared on the way, so each count is a
// total since the start: loadSplash reaches 2 with the repeated INIT_SUCCEED and must still be 2
// at the end.
TEST_F(SplashTest, OnlineTheSplashIsAskedForOnceTheSdkIsReadyAndItsImpressionHandsOver) {
    Start();
    EXPECT_EQ(host->CountCalls("initAds"), 1);
    EXPECT_EQ(host->CountCalls("loadSplash"), 0) << "the SDK is not initialised yet";
    Send("INIT_SUCCEED");
    ASSERT_EQ(host->CountCalls("loadSplash"), 1);
    EXPECT_EQ(host->CallsTo("loadSplash")[0].args, (std::vector<HostValue>{HostHandle{"activity"}, false}));
    ASSERT_EQ(host->CountCalls("preLoadNative"), 1);
    EXPECT_EQ(host->CallsTo("preLoadNative")[0].target, HostTarget::Activity);
    // One argument is expected, and it is an empty list of strings; that differs from a call with
    // no arguments.
    EXPECT_EQ(host->CallsTo("preLoadNative")[0].args, (std::vector<HostValue>{std::vector<std::string>{}}));
    Send("INIT_SUCCEED");  // the SDK reports again while the splash still waits: asked again
    EXPECT_EQ(host->CountCalls("loadSplash"), 2);

    Send("SPLASH_LOADED");
    EXPECT_EQ(host->CountCalls("showSplash"), 1);
    EXPECT_EQ(gameLoads, 0) << "a loaded splash loads nothing";
    Send("SPLASH_IMPRESSION");
    EXPECT_EQ(gameLoads, 1);
    EXPECT_FALSE(SplashSceneLoaded()) << "single mode: the first scene goes";
    EXPECT_FALSE(splash);

    // Everything later does nothing: no second load, no splash ad over the game.
    for (const char* late :
         {"SPLASH_FAILED", "SPLASH_IMPRESSION", "SPLASH_LOADED", "INIT_SUCCEED", "INIT_FAIL"})
        Send(late);
    // Ten seconds is longer than the default fallback of 8 s, so a time-out still running after
    // the hand-over would show up as a second load.
    FramesFor(10);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(host->CountCalls("showSplash"), 1);
    EXPECT_EQ(host->CountCalls("loadSplash"), 2);
}

// Every case sends one answer that hands over and then a second one that must be ignored, so
// gameLoads ends at 1 in each.
TEST_F(SplashTest, EachAnswerHandsOverOnceWhicheverComesFirst) {
    struct Case {
        const char* name;
        std::vector<const char*> messages;
        bool initialisedBefore;
    };
    for (const Case& c : {Case{"failed", {"SPLASH_FAILED", "SPLASH_IMPRESSION"}, false},
                          Case{"impression first", {"SPLASH_IMPRESSION", "SPLASH_FAILED"}, true},
                          Case{"init failure", {"INIT_FAIL", "SPLASH_IMPRESSION"}, false}}) {
        SCOPED_TRACE(c.name);
        gameLoads = 0;
        SplashADSample::ResetForTests();
        host->ClearCalls();
        // With the SDK marked ready beforehand, the splash is requested during Start itself,
        // without an INIT_SUCCEED. That is why loadSplash is expected once here and not at all in
        // the other cases.
        if (c.initialisedBefore) AdsManager::Ensure().isInitAdsSucceed = true;
        Start();
        EXPECT_EQ(host->CountCalls("loadSplash"), c.initialisedBefore ? 1 : 0);
        for (const char* m : c.messages) Send(m);
        EXPECT_EQ(gameLoads, 1);
        // Cleared so that the next case starts with an SDK that is not ready; the init failure
        // case follows the one that sets the flag and expects no loadSplash.
        AdsManager::Ensure().isInitAdsSucceed = false;
    }
}

TEST_F(SplashTest, OfflineTheGameLoadsAtOnceOnTopAndNoListenerIsAdded) {
    host->SetInternetReachable(false);
    Start();
    EXPECT_EQ(host->CountCalls("initAds"), 1) << "the SDK is still initialised";
    Frames(1);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_TRUE(SplashSceneLoaded()) << "additive: the first scene stays beneath";
    EXPECT_FALSE(splash) << "the script's object went on the next frame";
    AdsManager& ads = AdsManager::Ensure();
    // The counts are unsigned, so a sum of zero means that none of the four events has a listener.
    EXPECT_EQ(ads.onSplashLoaded.Count() + ads.onSplashImpression.Count() + ads.onSplashLoadedFailed.Count() +
                  ads.onInitAdsSucceed.Count(),
              0u);
    Send("INIT_SUCCEED");
    EXPECT_EQ(host->CountCalls("loadSplash"), 0);
}

// The two waits close in on the 3 s delay from both sides: nothing at 2.9 s, one load by 3.1 s.
// Being offline changes nothing here, and the first scene is replaced instead of staying beneath.
TEST_F(SplashTest, WithSplashAdsOffTheGameReplacesTheFirstSceneAfterThreeSeconds) {
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        gameLoads = 0;
        SplashADSample::ResetForTests();
        host->SetInternetReachable(online);
        host->ClearCalls();
        Start(false);
        EXPECT_EQ(host->CountCalls("initAds"), 1);
        FramesFor(2.9);
        EXPECT_EQ(gameLoads, 0);
        FramesFor(0.2);
        EXPECT_EQ(gameLoads, 1);
        EXPECT_FALSE(SplashSceneLoaded());
        EXPECT_EQ(host->CountCalls("loadSplash"), 0);
    }
}

TEST_F(SplashTest, TheSkipButtonHandsOverOnce) {
    SplashADSample* s = Start();
    s->OnClickSkipBtn();
    // The second click comes before any frame has run, so it must be refused by the hand-over
    // already made and not by the scene being gone.
    s->OnClickSkipBtn();
    Frames(1);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(host->CountCalls("showSplash"), 0);
    Send("SPLASH_LOADED");
    EXPECT_EQ(host->CountCalls("showSplash"), 0) << "no splash ad once the game runs";
    EXPECT_TRUE(log.Contains("ignored the skip button"));
}

// The game scene's art loads in the background while the splash is up: the hand-over happens
// at once, but the scene is loaded (and the splash goes) only once that art is there, or after
// the longest wait all the same.
TEST_F(SplashTest, TheGameSceneIsLoadedOnceItsArtIsThere) {
    bool ready = false;
    SplashADSample* s = Start();
    // The check reads ready by reference, so the test can let the art arrive later just by
    // changing the variable. It is set before the skip, since the hand-over is what starts the
    // wait.
    s->nextSceneArtReady = [&ready] { return ready; };
    s->OnClickSkipBtn();
    Frames(5);
    EXPECT_TRUE(s->loadover) << "handed over";
    EXPECT_EQ(gameLoads, 0);
    EXPECT_TRUE(splash) << "the splash stays up while the art loads";
    ready = true;
    Frames(2);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_FALSE(splash);

    gameLoads = 0;
    ready = false;
    SplashADSample::ResetForTests();
    s = Start();
    s->nextSceneArtReady = [&ready] { return ready; };
    s->OnClickSkipBtn();
    // ready stays false in this half, so only the time limit can end the wait: no load 0.2 s
    // before it, one load 0.2 s after it.
    FramesFor(SplashADSample::kArtWaitSeconds - 0.2);
    EXPECT_EQ(gameLoads, 0);
    FramesFor(0.4);
    EXPECT_EQ(gameLoads, 1) << "never stuck on the splash";
    EXPECT_TRUE(log.Contains("still loading"));
}

TEST_F(SplashTest, TheFallbackTimeOutLoadsTheGameWhenTheSdkNeverAnswers) {
    // The fallback is 5 s here, and the waits of 4.9 s and 0.2 s end just before and just after
    // it.
    Start(true, 5);
    FramesFor(4.9);
    EXPECT_EQ(gameLoads, 0);
    FramesFor(0.2);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_TRUE(log.Contains("no splash answer within 5 s"));
    Send("SPLASH_IMPRESSION");
    EXPECT_EQ(gameLoads, 1);

    // No fallback at all: the splash waits for the SDK as long as it takes.
    gameLoads = 0;
    SplashADSample::ResetForTests();
    // Zero switches the time-out off; it does not mean that it fires at once. The 60 s wait is far
    // beyond the default of 8 s.
    Start(true, 0);
    FramesFor(60, 0.1);
    EXPECT_EQ(gameLoads, 0);
    Send("SPLASH_FAILED");
    EXPECT_EQ(gameLoads, 1);
}

// An empty scene name stops the script before the SDK is initialised. The 10 s wait outlasts the 8
// s fallback, which must not hand over either, so the splash stays.
TEST_F(SplashTest, WithoutANextSceneNothingStarts) {
    Start(true, 8, "");
    FramesFor(10);
    EXPECT_TRUE(log.Contains("请设置下一个要显示的场景名称"));
    EXPECT_EQ(host->CountCalls("initAds"), 0);
    EXPECT_EQ(gameLoads, 0);
    EXPECT_TRUE(splash);
}

TEST_F(SplashTest, BeforeThePlayersConsentNoSplashIsAskedForAndTheSdkStartsOnlyOnceTheyAgree) {
    // The fixture's constructor stored the agreement, so it has to be removed to get the state of
    // a player who has not answered yet.
    Engine::Prefs::DeleteKey(ConsentGate::kAgreeKey);  // a first start
    ConsentGate::ResetForTests();
    Start();
    EXPECT_EQ(gameLoads, 1) << "the game is handed over at once";
    EXPECT_FALSE(SplashSceneLoaded()) << "single mode";
    EXPECT_TRUE(host->calls().empty()) << "no SDK start and no splash request";
    Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);
    // The stored value alone starts nothing; this call is what lets the held-back SDK start go
    // ahead. By then the game is running, so the later INIT_SUCCEED must not request a splash.
    ConsentGate::Agreed();
    EXPECT_EQ(host->CountCalls("initAds"), 1);
    Send("INIT_SUCCEED");
    Send("SPLASH_LOADED");
    FramesFor(2);
    EXPECT_EQ(host->CountCalls("loadSplash"), 0) << "no splash ad over the game";
    EXPECT_EQ(host->CountCalls("showSplash"), 0);
    EXPECT_EQ(gameLoads, 1);
}

TEST_F(SplashTest, LogWritesItsLineWithTheFixedPrefix) {
    SplashADSample::Log("hello");
    EXPECT_TRUE(log.Contains("SplashADSample: [SplashADSample] hello"));
}

}  // namespace

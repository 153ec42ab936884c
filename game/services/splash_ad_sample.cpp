/*
 * Runs the first scene: asks for a splash ad and moves on to the next scene once, whatever the ad
 * does. Start picks a path by consent, settings and network. Ad events, timers and the skip button
 * then all end in HandOver, where the first caller wins and later ones are merely logged. The
 * scene load may still wait for art, so `loadover` marks the decision and `sceneAsked_` the load
 * request. A process-wide flag also stops the shared initialisation handler.
 */
#include "game/services/splash_ad_sample.h"

#include "game/core/util.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/serial/component_registry.h"
#include "game/services/ads_manager.h"
#include "game/services/consent_gate.h"
#include "game/services/external_method_manager.h"
#include "game/services/timer_schedule.h"

ENGINE_COMPONENT(SplashADSample, "SplashADSample")

namespace {

constexpr const char* kModule = "SplashADSample";
constexpr const char* kInitHandlerKey = "SplashADSample.initSucceed";

// Kept outside the component because OnInitSucceed has no object to ask and may run after the
// splash object is gone.
bool& HandedOver() {
    static bool handedOver = false;
    return handedOver;
}

void RequestSplash() {
    ZorbSDK::AdsManager::Ensure().LoadSplash(false);
    ExternalMethodManager::GetInstance().InvokeAndroidMethod("preLoadNative", std::vector<std::string>{});
}

// Shared by every splash script: a later INIT_SUCCEED asks again while the splash still waits,
// never once the game has been handed over (no splash ad over the game).
void OnInitSucceed() {
    if (HandedOver()) return;
    Engine::Log::Error(kModule, "监听广告初始化完成，直接初始化广告");
    RequestSplash();
}

using Handler = ZorbSDK::AdsManager::Event::Handler;

}  // namespace

// Registers three fields; `nextSceneArtReady` is not among them and has to be set from code.
void SplashADSample::Describe(Engine::TypeBuilder<SplashADSample>& t) {
    t.Base<Engine::Behaviour>()
        .Field("nextSceneName", &SplashADSample::nextSceneName)
        .Field("openSplashAd", &SplashADSample::openSplashAd)
        .Field("fallbackSeconds", &SplashADSample::fallbackSeconds);
}

bool SplashADSample::HandedOverInProcess() {
    return HandedOver();
}

void SplashADSample::ResetForTests() {
    HandedOver() = false;
}

void SplashADSample::Start() {
    Behaviour::Start();
    if (nextSceneName.empty()) {
        Engine::Log::Error(kModule, "请设置下一个要显示的场景名称");
        return;
    }
    ZorbSDK::AdsManager& ads = ZorbSDK::AdsManager::Ensure();
    ads.Init();
    // Comes after Init, so the ad start-up has been requested even on the path that leaves here.
    if (!ConsentGate::Given()) {
        HandOver(false, "no splash ad before the player agrees to the privacy agreement");
        return;
    }
    if (!openSplashAd) {
        TimerSchedule::Schedule(this, kAdsOffDelay, [this] { HandOver(false, "splash ads are off"); });
        // With splash ads off the listeners still count: an ad event arriving earlier hands over
        // before the delay ends, and the timer's later call is ignored.
        AddSplashListeners();
        return;
    }
    if (!Util::NetAvailable()) {
        HandOver(true, "the device is offline");
        return;
    }
    if (ads.isInitAdsSucceed) {
        Engine::Log::Error(kModule, "广告已初始化完成，直接初始化广告");
        RequestSplash();
    } else {
        // The key names the handler and no owner is given, so several splash scripts share one
        // entry and it does not depend on this object.
        ads.onInitAdsSucceed.AddUnique(Handler::Keyed(kInitHandlerKey, &OnInitSucceed));
    }
    if (fallbackSeconds > 0) StartRoutine(Fallback(fallbackSeconds));
    AddSplashListeners();
}

Engine::Routine SplashADSample::Fallback(float seconds) {
    co_await Engine::Wait::SecondsRealtime(seconds);
    // Warns only if the game is still waiting; the call below is harmless after a hand-over, as
    // HandOver just logs it.
    if (!loadover) Engine::Log::Warning(kModule, Engine::Log::Cat("no splash answer within ", seconds, " s"));
    HandOver(false, "the splash time-out");
}

void SplashADSample::Update() {
    // Both flags are needed: while the art is loading `loadover` is already true, and destroying
    // the object then would take away the splash and the routine that is to load the scene.
    if (loadover && sceneAsked_) Engine::SceneObject::Destroy(sceneObject());
}

void SplashADSample::AddSplashListeners() {
    ZorbSDK::AdsManager& ads = ZorbSDK::AdsManager::Ensure();
    ads.onSplashRequest.AddUnique(Handler::Keyed(
        "SplashADSample.request", [] {}, this));
    ads.onSplashLoaded.AddUnique(Handler::Bind(this, &SplashADSample::OnSplashLoaded));
    ads.onSplashLoadedFailed.AddUnique(Handler::Bind(this, &SplashADSample::OnSplashLoadFailed));
    ads.onSplashImpression.AddUnique(Handler::Bind(this, &SplashADSample::OnSplashImpression));
    ads.onInitAdsFailed.AddUnique(Handler::Bind(this, &SplashADSample::OnInitAdsFailed));
}

void SplashADSample::RemoveSplashListeners() {
    // Uses instance(), not Ensure(), so that removal never creates a manager; without one there is
    // nothing to remove.
    ZorbSDK::AdsManager* ads = ZorbSDK::AdsManager::instance();
    if (!ads) return;
    ads->onSplashLoaded.Remove(Handler::Bind(this, &SplashADSample::OnSplashLoaded));
    ads->onSplashLoadedFailed.Remove(Handler::Bind(this, &SplashADSample::OnSplashLoadFailed));
    ads->onSplashImpression.Remove(Handler::Bind(this, &SplashADSample::OnSplashImpression));
    ads->onInitAdsFailed.Remove(Handler::Bind(this, &SplashADSample::OnInitAdsFailed));
}

void SplashADSample::OnSplashLoaded() {
    // Without this check an ad arriving late, say at 9 s after the 8 s time-out, could be shown
    // over the game.
    if (loadover) return;
    ZorbSDK::AdsManager::Ensure().ShowSplash();
}

void SplashADSample::OnSplashLoadFailed() {
    HandOver(false, "the splash failed to load");
}

void SplashADSample::OnSplashImpression() {
    HandOver(false, "the splash was shown");
}

void SplashADSample::OnInitAdsFailed() {
    HandOver(false, "the ad SDK failed to initialise");
}

void SplashADSample::OnClickSkipBtn() {
    HandOver(false, "the skip button");
}

void SplashADSample::Log(const std::string& text) {
    Engine::Log::Info(kModule, Engine::Log::Cat(kLogPrefix, text));
}

void SplashADSample::HandOver(bool additive, const char* reason) {
    if (loadover) {
        Engine::Log::Info(kModule,
                          Engine::Log::Cat("ignored ", reason, ": the game was handed over already (",
                                           handOverReason_, ")"));
        return;
    }
    // Set before anything else, so a call that comes in during the steps below meets the check
    // above and cannot load a second scene.
    loadover = true;
    HandedOver() = true;
    handOverReason_ = reason;
    RemoveSplashListeners();
    Engine::Log::Info(kModule, Engine::Log::Cat("loads '", nextSceneName, "' (", reason, ")"));
    // An unset function is tested first, since calling an empty std::function throws.
    if (!nextSceneArtReady || nextSceneArtReady())
        LoadNextScene(additive);
    else
        StartRoutine(LoadWhenArtReady(additive));
}

void SplashADSample::LoadNextScene(bool additive) {
    // From here on Update may destroy this object.
    sceneAsked_ = true;
    Engine::Runtime::Current().scenes().LoadScene(
        nextSceneName, additive ? Engine::LoadSceneMode::Additive : Engine::LoadSceneMode::Single);
}

// The splash stays while the next scene's art decodes and goes to the GPU, so that scene's
// first frames only build and draw.
Engine::Routine SplashADSample::LoadWhenArtReady(bool additive) {
    double waited = 0;
    // Unscaled time keeps the limit real even when game time is paused. At a steady 60 frames a
    // second the wait ends after about 300 frames; a single 6 s frame ends it at once.
    while (!nextSceneArtReady() && waited < kArtWaitSeconds) {
        co_await Engine::Wait::Frame();
        waited += Engine::Time::unscaledDeltaTime();
    }
    if (waited >= kArtWaitSeconds)
        Engine::Log::Warning(kModule,
                             "the next scene's art is still loading: loading the scene all the same");
    LoadNextScene(additive);
}

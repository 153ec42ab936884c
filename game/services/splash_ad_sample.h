#pragma once
// SplashADSample: the script of the first scene, the entry point of the whole application. It
// initialises the ad SDK, shows a splash ad when one can be had, and then hands over to the
// game scene (`nextSceneName`), in which all game content lives.
//
// Start:
//   1. No nextSceneName: error log "请设置下一个要显示的场景名称"; nothing else happens.
//   2. AdsManager::Init() on the bridge ("initAds"; held until the player agrees to the
//      privacy agreement, see ConsentGate).
//   2a. The player has not agreed yet (a first start): no splash is asked for; hand over at
//      once (single load), no listener is added.
//   3. openSplashAd false: after 3 s of game time, hand over (single load). Then step 6.
//   4. The device offline (Util::NetAvailable): hand over at once with an ADDITIVE load (this
//      scene stays beneath the game); no listener is added.
//   5. Online: when the SDK is initialised already, error log "广告已初始化完成，直接初始化广告",
//      LoadSplash(false) ("loadSplash") and the host's "preLoadNative" with an empty string
//      array; otherwise one shared handler on onInitAdsSucceed does the same (its log line
//      "监听广告初始化完成，直接初始化广告") on every INIT_SUCCEED until the hand-over, and
//      nothing after it. The fallback time-out starts (fallbackSeconds, unscaled; 0 or less:
//      none): when it runs out before the hand-over, the game is loaded all the same.
//   6. Listeners on the bridge: onSplashRequest (nothing), onSplashLoaded -> ShowSplash
//      ("showSplash"), onSplashLoadedFailed, onSplashImpression and onInitAdsFailed (the SDK
//      cannot start, so no splash will come) -> hand over.
//
// The hand-over happens EXACTLY ONCE, from whichever comes first: the splash ad's impression
// or failure, an SDK initialisation failure, the 3 s wait with splash ads off, going offline at start,
// a start without the player's consent, the fallback time-out or the skip button (OnClickSkipBtn: the player
// does not want to wait; it loads the game). It sets loadover, removes the three splash listeners and loads
// nextSceneName (single mode but for the offline case). Every later splash event does nothing: a second
// impression, a failure after the impression, a SPLASH_LOADED after the hand-over (no ad is shown over the
// game) and a second skip. With loadover set, the script's object destroys itself on the next
// frame (the splash picture with it).
//
// The scene is loaded once `nextSceneArtReady` says the art its first frames show is there (the
// splash started loading it in the background; the splash stays up meanwhile, at most
// kArtWaitSeconds of unscaled time): at once when it is there already or no check is set.
//
// Log(text): the engine log line kLogPrefix + text.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class SplashADSample : public Engine::Behaviour {
  public:
    static constexpr float kAdsOffDelay = 3.0f;
    static constexpr const char* kLogPrefix = "[SplashADSample] ";

    std::string nextSceneName;  // scene value; required
    bool loadover = false;      // the hand-over happened; the object goes on the next frame
    bool openSplashAd = true;   // try a splash ad
    float fallbackSeconds = 8;  // longest wait for the SDK's answers (unscaled seconds); <= 0: none
    static constexpr float kArtWaitSeconds = 5.0f;
    std::function<bool()> nextSceneArtReady;  // none: the scene is loaded at the hand-over

    void Start() override;
    void Update() override;
    void OnClickSkipBtn();
    void OnSplashLoaded();
    void OnSplashLoadFailed();
    void OnSplashImpression();
    void OnInitAdsFailed();
    static void Log(const std::string& text);

    // How the game scene was loaded, once it was: "" before the hand-over.
    const std::string& handOverReason() const { return handOverReason_; }
    // Whether any splash has handed over in this process (the shared INIT_SUCCEED handler asks).
    static bool HandedOverInProcess();
    static void ResetForTests();

    static void Describe(Engine::TypeBuilder<SplashADSample>& t);

  private:
    void HandOver(bool additive, const char* reason);
    void AddSplashListeners();
    void RemoveSplashListeners();
    Engine::Routine Fallback(float seconds);
    void LoadNextScene(bool additive);
    Engine::Routine LoadWhenArtReady(bool additive);
    std::string handOverReason_;
    bool sceneAsked_ = false;
};

#pragma once
// ZorbSDK::AdsManager: the game's side of the client SDK's ads manager. It forwards requests to
// the host's ads manager (Engine::HostTarget::AdsManager) by exact method name with plain
// arguments, and hears the SDK's answers as host messages to its object, which it raises as the
// public events below. It holds no ad logic: when to show what is the splash start-up's, the
// ad rules' (AdMgr) and the reward screens'.
//
// Object and instance: the bridge is a behaviour on a root object named "AdsManager" (the name
// the SDK addresses), kept across scene changes. `instance()` is the FIRST bridge that woke;
// a later one does not replace it. Ensure() makes the object when no bridge exists yet. Waking
// allows exactly the SDK's message pairs ("AdsManager", Callback / ImpressionCallback /
// ReyunAttributionCallback / AnalyticsCallback / RewardSecretKeyCallback / GetIDCallback) on
// Engine::Host(); nothing else reaches it from the host.
//
// Calls (host method, arguments; "the activity" is AndroidManager::currentlyActivity()):
//   Init()                    "initAds" (activity); first the error-log line "初始化广告"; without
//                             an ads manager "聚合初始化异常" and nothing else. Before the
//                             player has agreed to the privacy agreement the call is held
//                             (ConsentGate): the SDK starts once the player agrees
//   ShowBanner(isTop)         "showBanner" (activity, isTop)      HideBanenr()  "hideBanner" ()
//   LoadSplash(isTop)         "loadSplash" (activity, isTop)      ShowSplash()  "showSplash" (activity)
//   IsAvailableRewardVideo()  "hasRewardVideo" (activity) -> bool
//   ShowRewardVideo(tag)      "showRewardVideo" (activity, tag)
//   IsAvailableInterstitial() "hasInterstitial" (activity) -> bool
//   ShowInterstitial(tag)     "showInterstitial" (activity, tag)
//   IsAvailableIntersPage()   "hasIntersPage" (activity) -> bool
//   ShowIntersPage(tag)       "showIntersPage" (activity, tag)
//   LoadInterstitialAD()      "loadInterstitialAd" (activity)     LoadRewardedAD() "loadRewardedAd"
//   (activity) LoadNative(w, h)          "loadNativeAd" (activity, w, h as doubles) IsAvailableNative()
//   "hasNative" () -> bool              HideNative()  "hideNative" () AgreeGDPR(b)              "agreeGDPR"
//   (b)                     AgreeCOPPA(b) "agreeCOPPA" (b) CheckGdprStatus()         "getGDPRStatus" () ->
//   bool          GetIPAddress() "getRealCountry" () -> string SetAdSoundEnable(b)       "setAdSoundEnable"
//   (b) SetTopOnChannel(c)        "setChannel" (c)                    SetTopOnSupChannel(c) "setSubChannel"
//   (c) ShowOpenOrInstallAppDialog() "showOpenOrInstallAppDialog" ()  SetDownloadDialog(b) "showAppDialog"
//   (b) IsValidUser()             "isValidUser" () -> bool InvokeMethod(name)        `name` ()
// Answered here without a call: IsAdsInitSucceed() (isInitAdsSucceed), GetIOSIDFA() (""),
// ShowRewardVideoVerify, ShowNative(x, y), ShowNative(scene, x, y), HideNative(scene) (nothing).
// With no ads manager on the host side every call is skipped and a query answers false / "".
//
// Callback(message): the SDK's one-word answers, matched exactly (case matters), each raising
// the event of its row (see kMessages in the source); INIT_SUCCEED / INIT_FAIL first set
// isInitAdsSucceed to true / false, subscribed or not. Any other text (NEED_SHOW_GDPR, "",
// lower case) does nothing.
// The string messages: ImpressionCallback, ReyunAttributionCallback and AnalyticsCallback write
// their engine log line ("用户级别的数据返回", "热云归因数据返回", "adjustnetwork返回") and
// the data itself only to the development log, then raise their event with the data;
// RewardSecretKeyCallback writes "激励密钥返回" and never the key; GetIDCallback raises
// onGetAdvertismentID.
// Events are multicast lists raised from a snapshot: handlers may remove themselves (or add
// others) while an event is raised. Handlers run synchronously inside the message, on the main
// thread, between frames.
//
// RequestRewardVideo: one rewarded video from request to outcome, for the reward screens.
//   - not available (no host ads manager, "hasRewardVideo" false) or another request still
//     pending: returns false at once and never calls back (the caller frees itself);
//   - otherwise it adds its own handlers to onRewardComplete / onRewardLoadFialed /
//     onRewardInterrupt (once), calls ShowRewardVideo(placement) and returns true; the first
//     outcome removes all three handlers and calls `outcome` exactly once:
//       REWARD_COMPLETE -> Complete, REWARD_FAILED -> Failed, REWARD_CLOSE -> Interrupted,
//       no answer within kRewardGuardSeconds -> TimedOut.
//   The guard counts unscaled seconds and restarts at REWARD_OPEN (the video is on screen, the
//   player decides when it ends). It is checked in Update, after the frame's host messages,
//   so an answer that arrived during a long stall still wins over the guard. An answer that
//   comes after the guard reaches nobody: a late REWARD_COMPLETE never rewards a later request.
//   `outcome` bound to an engine Object (Delegate::Bind / Keyed with owner) is dropped with its
//   owner: the request ends quietly when the owner is destroyed.
#include <string>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

namespace ZorbSDK {

enum class RewardOutcome { Complete, Failed, Interrupted, TimedOut };
const char* ToString(RewardOutcome outcome);

class AdsManager : public Engine::Behaviour {
  public:
    static constexpr const char* kObjectName = "AdsManager";
    static constexpr const char* kCallbackMethod = "Callback";
    // Longest wait, in unscaled seconds, for a rewarded video's outcome (from the request, and
    // again from REWARD_OPEN).
    static constexpr double kRewardGuardSeconds = 60.0;

    // Message names (the SDK's exact texts).
    static constexpr const char* INIT_SUCCEED = "INIT_SUCCEED";
    static constexpr const char* INIT_FAIL = "INIT_FAIL";
    static constexpr const char* NEED_SHOW_GDPR = "NEED_SHOW_GDPR";
    static constexpr const char* SPLASH_REQUEST = "SPLASH_REQUEST";
    static constexpr const char* SPLASH_LOADED = "SPLASH_LOADED";
    static constexpr const char* SPLASH_FAILED = "SPLASH_FAILED";
    static constexpr const char* SPLASH_IMPRESSION = "SPLASH_IMPRESSION";
    static constexpr const char* BANNER_IM = "BANNER_IMPRESSION";
    static constexpr const char* BANNER_CLICK = "BANNER_CLICK";
    static constexpr const char* BANNER_FAILED = "BANNER_FAILED";
    static constexpr const char* INTERSTITIAL_REQUESTING = "INTERSTITIAL_REQUESTING";
    static constexpr const char* INTERSTITIAL_LOADED = "INTERSTITIAL_LOADED";
    static constexpr const char* INTERSTITIAL_FAILED = "INTERSTITIAL_FAILED";
    static constexpr const char* INTERSTITIAL_OPEN = "INTERSTITIAL_OPEN";
    static constexpr const char* INTERSTITIAL_CLOSE = "INTERSTITIAL_CLOSE";
    static constexpr const char* INTERSTITIAL_CLICK = "INTERSTITIAL_CLICK";
    static constexpr const char* INTERSPAGE_LOADED = "INTERSPAGE_LOADED";
    static constexpr const char* INTERSPAGE_FAILED = "INTERSPAGE_FAILED";
    static constexpr const char* INTERSPAGE_OPEN = "INTERSPAGE_OPEN";
    static constexpr const char* INTERSPAGE_CLOSE = "INTERSPAGE_CLOSE";
    static constexpr const char* INTERSPAGE_CLICK = "INTERSPAGE_CLICK";
    static constexpr const char* NATIVE_LOADED = "NATIVE_LOADED";
    static constexpr const char* NATIVE_FAILED = "NATIVE_FAILED";
    static constexpr const char* NATIVE_OPEN = "NATIVE_OPEN";
    static constexpr const char* NATIVE_CLOSE = "NATIVE_CLOSE";
    static constexpr const char* NATIVE_CLICK = "NATIVE_CLICK";
    static constexpr const char* REWARD_REQUESTING = "REWARD_REQUESTING";
    static constexpr const char* REWARD_LOADED = "REWARD_LOADED";
    static constexpr const char* REWARD_FAILED = "REWARD_FAILED";
    static constexpr const char* REWARD_OPEN = "REWARD_OPEN";
    static constexpr const char* REWARD_CLOSE = "REWARD_CLOSE";
    static constexpr const char* REWARD_PLAY_ERROR = "REWARD_PLAY_ERROR";
    static constexpr const char* REWARD_COMPLETE = "REWARD_COMPLETE";
    static constexpr const char* REWARD_CLICK = "REWARD_CLICK";

    // The string messages' methods.
    static constexpr const char* kStringMessages[] = {"ImpressionCallback", "ReyunAttributionCallback",
                                                      "AnalyticsCallback", "RewardSecretKeyCallback",
                                                      "GetIDCallback"};

    using Event = Engine::MulticastDelegate<void()>;
    using TextEvent = Engine::MulticastDelegate<void(const std::string&)>;

    // The bridge in use (the first that woke), or nullptr.
    static AdsManager* instance();
    // instance(), making a root object "AdsManager" with a bridge first when there is none.
    static AdsManager& Ensure();

    bool isInitAdsSucceed = false;

    Event onInitAdsSucceed, onInitAdsFailed;
    Event onSplashRequest, onSplashLoaded, onSplashLoadedFailed, onSplashImpression;
    Event onBannerImpression, onBannerClick, onBannerLoadedFailed;
    Event onInterstitialRequest, onInterstitialLoaded, onInterstitialLoadedFailed, onInterstitialOpen,
        onInterstitialClose, onInterstitialClick;
    Event onIntersPageLoaded, onIntersPageLoadedFailed, onIntersPageOpen, onIntersPageClose,
        onIntersPageClick;
    Event onNativeLoaded, onNativeLoadedFailed, onNativeOpen, onNativeClose, onNativeClick;
    Event onRewardRequest, onRewardLoaded, onRewardLoadFialed, onRewardOpen, onRewardInterrupt,
        onRewardPlayError, onRewardComplete, onRewardClick;
    TextEvent onGetAdvertismentID, onImpressionDataCallback, onAnalyticsCallback, onReyunAttributionCallback,
        onRewardSecretKeyCallback;

    void Init();
    bool IsAdsInitSucceed() const { return isInitAdsSucceed; }
    std::string GetIOSIDFA() const { return ""; }
    void ShowBanner(bool isTop);
    void HideBanenr();
    void LoadSplash(bool isTop);
    void ShowSplash();
    bool IsAvailableRewardVideo();
    void ShowRewardVideo(const std::string& scenes);
    void ShowRewardVideoVerify(const std::string&) {}
    bool IsAvailableInterstitial();
    void ShowInterstitial(const std::string& scenes);
    bool IsAvailableIntersPage();
    void ShowIntersPage(const std::string& scenes);
    void LoadInterstitialAD();
    void LoadRewardedAD();
    void LoadNative(double weight, double height);
    bool IsAvailableNative();
    void ShowNative(float, float) {}
    void ShowNative(const std::string&, float, float) {}
    void HideNative();
    void HideNative(const std::string&) {}
    void AgreeGDPR(bool isAuthorization);
    void AgreeCOPPA(bool state);
    bool CheckGdprStatus();
    std::string GetIPAddress();
    void SetAdSoundEnable(bool isEnable);
    void SetTopOnChannel(const std::string& channel);
    void SetTopOnSupChannel(const std::string& channel);
    void ShowOpenOrInstallAppDialog();
    void SetDownloadDialog(bool isShow);
    bool IsValidUser();
    void InvokeMethod(const std::string& methodName);

    // The SDK's messages (above).
    void Callback(const std::string& message);
    void ImpressionCallback(const std::string& data);
    void ReyunAttributionCallback(const std::string& attribution);
    void AnalyticsCallback(const std::string& network);
    void RewardSecretKeyCallback(const std::string& secretKey);
    void GetIDCallback(const std::string& id);

    using OutcomeHandler = Engine::Delegate<void(RewardOutcome)>;
    bool RequestRewardVideo(const std::string& placement, OutcomeHandler outcome);
    // A request is waiting for its outcome.
    bool rewardPending() const { return pending_.active; }
    // Ends the pending request without calling it back (its owner gave up), removing its handlers.
    void CancelRewardRequest();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Describe(Engine::TypeBuilder<AdsManager>& t);

  private:
    void Subscribe();
    void Unsubscribe();
    void Finish(RewardOutcome outcome);
    void OnPendingComplete();
    void OnPendingFailed();
    void OnPendingInterrupt();
    void OnPendingOpen();

    struct Pending {
        bool active = false;
        std::string placement;
        OutcomeHandler outcome;
        double deadline = 0;  // unscaled time
    } pending_;
};

}  // namespace ZorbSDK

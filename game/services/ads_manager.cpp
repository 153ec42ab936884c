/*
 * Carries ad requests from the game to the host's ads manager and turns the host's text messages
 * back into events. Requests go through Forward or Ask, which first check that the host has an ads
 * manager. Answers arrive at the message methods registered at load and allowed in Awake, and
 * Callback picks the event by exact text. RequestRewardVideo builds on both directions: it records
 * one pending request, listens to the reward events, and ends through Finish, CancelRewardRequest
 * or OnDestroy. Update watches that request for a lost owner or a passed deadline.
 */
#include "game/services/ads_manager.h"

#include "game/core/android_manager.h"
#include "game/core/fun.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/host/host_bridge.h"
#include "engine/serial/component_registry.h"
#include "game/services/consent_gate.h"

ENGINE_COMPONENT(ZorbSDK::AdsManager, "AdsManager")

ENGINE_ON_LOAD {
    using ZorbSDK::AdsManager;
    // These six names must agree with those Awake allows on the host, namely kCallbackMethod and
    // the entries of kStringMessages. A new message needs an entry in both places.
    Engine::MessageTable::Register("Callback", &AdsManager::Callback);
    Engine::MessageTable::Register("ImpressionCallback", &AdsManager::ImpressionCallback);
    Engine::MessageTable::Register("ReyunAttributionCallback", &AdsManager::ReyunAttributionCallback);
    Engine::MessageTable::Register("AnalyticsCallback", &AdsManager::AnalyticsCallback);
    Engine::MessageTable::Register("RewardSecretKeyCallback", &AdsManager::RewardSecretKeyCallback);
    Engine::MessageTable::Register("GetIDCallback", &AdsManager::GetIDCallback);
}

namespace ZorbSDK {
namespace {

// A function-local static is built on first use, so the reference does not depend on the order in
// which globals are initialised. Awake and Ensure write it only while instance() is null, which
// keeps the first bridge in place.
Engine::Ref<AdsManager>& InstanceRef() {
    static Engine::Ref<AdsManager> ref;
    return ref;
}

// Takes the arguments by value and moves them on, so a braced list at the call site is handed over
// without a second copy of the vector. Their order is the order the host method receives.
Engine::HostCall AdsCall(const char* method, std::vector<Engine::HostValue> args) {
    return Engine::HostCall{Engine::HostTarget::AdsManager, method, std::move(args)};
}

// Asked anew for each call rather than stored, so a request carries the activity that is current
// when it is made.
Engine::HostValue Activity() {
    return ZorbSDK::AndroidManager::currentlyActivity();
}

bool Present() {
    return Engine::Host().HasTarget(Engine::HostTarget::AdsManager);
}

// Without an ads manager the call is dropped silently. Nothing is queued for later, so the caller
// gets no sign that it was skipped.
void Forward(const char* method, std::vector<Engine::HostValue> args) {
    if (Present()) Engine::Host().Call(AdsCall(method, std::move(args)));
}

// The && stops before the query when there is no ads manager. A false answer can therefore mean
// either "no" from the host or no host to ask.
bool Ask(const char* method, std::vector<Engine::HostValue> args) {
    return Present() && Engine::Host().QueryBool(AdsCall(method, std::move(args)));
}

// Keys of the pending request's handlers: one set, so each request subscribes once.
constexpr const char* kCompleteKey = "AdsManager.pending.complete";
constexpr const char* kFailedKey = "AdsManager.pending.failed";
constexpr const char* kInterruptKey = "AdsManager.pending.interrupt";
constexpr const char* kOpenKey = "AdsManager.pending.open";

}  // namespace

// The switch has no default, which lets a compiler warn when a new outcome lacks a case. The
// return after it covers a value outside the enum.
const char* ToString(RewardOutcome outcome) {
    switch (outcome) {
        case RewardOutcome::Complete:
            return "complete";
        case RewardOutcome::Failed:
            return "failed";
        case RewardOutcome::Interrupted:
            return "interrupted";
        case RewardOutcome::TimedOut:
            return "timed out";
    }
    return "?";
}

void AdsManager::Describe(Engine::TypeBuilder<AdsManager>& t) {
    t.Base<Engine::Behaviour>();
}

AdsManager* AdsManager::instance() {
    return InstanceRef().Get();
}

AdsManager& AdsManager::Ensure() {
    if (AdsManager* existing = instance()) return *existing;
    auto object = Engine::SceneObject::NewDetached(kObjectName);
    // The raw pointer is kept because the next line moves the object away, and the fallback below
    // still needs to reach the bridge.
    auto* bridge = object->Add<AdsManager>();
    Engine::SceneObject::Attach(std::move(object), nullptr);
    // Attaching wakes it, and the first bridge becomes the instance; should it not have woken
    // (no scene to wake in), it is the instance all the same.
    if (!instance()) InstanceRef() = Engine::Ref<AdsManager>(bridge);
    return *instance();
}

// Runs for each bridge that wakes, including later ones: they do not become the instance, yet they
// still allow the messages for their own object.
void AdsManager::Awake() {
    if (!instance()) InstanceRef() = Engine::Ref<AdsManager>(this);
    // Only a root object is marked to survive scene changes; a bridge placed under a parent is
    // left as it is. Ensure attaches with a null parent, so its object takes this path.
    if (sceneObject() && !sceneObject()->parent())
        Engine::Runtime::Current().scenes().DontDestroyOnLoad(sceneObject());
    // Permission is given for the object's actual name, not for kObjectName. An object called
    // anything else would listen under that other name.
    Engine::Host().AllowMessage(objectName(), kCallbackMethod);
    for (const char* method : kStringMessages) Engine::Host().AllowMessage(objectName(), method);
}

void AdsManager::OnDestroy() {
    // The request's owner hears nothing more; the events die with this object.
    Unsubscribe();
    pending_ = Pending{};
}

void AdsManager::Init() {
    Engine::Log::Error("AdsManager", "初始化广告");
    if (!Present()) {
        Engine::Log::Error("AdsManager", "聚合初始化异常");
        return;
    }
    if (!ConsentGate::Given())
        Engine::Log::Info("AdsManager", "the ad SDK starts once the player agrees to the privacy agreement");
    // Activity() is evaluated here, so a call held by the gate keeps the activity that was current
    // when Init ran.
    ConsentGate::Send(AdsCall("initAds", {Activity()}));
}

void AdsManager::ShowBanner(bool isTop) {
    Forward("showBanner", {Activity(), isTop});
}
void AdsManager::HideBanenr() {
    Forward("hideBanner", {});
}
void AdsManager::LoadSplash(bool isTop) {
    Forward("loadSplash", {Activity(), isTop});
}
void AdsManager::ShowSplash() {
    Forward("showSplash", {Activity()});
}
bool AdsManager::IsAvailableRewardVideo() {
    return Ask("hasRewardVideo", {Activity()});
}
// Shows the video without tracking it: the answers come only as the shared reward events.
// RequestRewardVideo calls this once its own handlers are in place.
void AdsManager::ShowRewardVideo(const std::string& scenes) {
    Forward("showRewardVideo", {Activity(), scenes});
}
bool AdsManager::IsAvailableInterstitial() {
    return Ask("hasInterstitial", {Activity()});
}
void AdsManager::ShowInterstitial(const std::string& scenes) {
    Forward("showInterstitial", {Activity(), scenes});
}
bool AdsManager::IsAvailableIntersPage() {
    return Ask("hasIntersPage", {Activity()});
}
void AdsManager::ShowIntersPage(const std::string& scenes) {
    Forward("showIntersPage", {Activity(), scenes});
}
void AdsManager::LoadInterstitialAD() {
    Forward("loadInterstitialAd", {Activity()});
}
void AdsManager::LoadRewardedAD() {
    Forward("loadRewardedAd", {Activity()});
}
void AdsManager::LoadNative(double weight, double height) {
    Forward("loadNativeAd", {Activity(), weight, height});
}
bool AdsManager::IsAvailableNative() {
    return Ask("hasNative", {});
}
void AdsManager::HideNative() {
    Forward("hideNative", {});
}
void AdsManager::AgreeGDPR(bool isAuthorization) {
    Forward("agreeGDPR", {isAuthorization});
}
void AdsManager::AgreeCOPPA(bool state) {
    Forward("agreeCOPPA", {state});
}
bool AdsManager::CheckGdprStatus() {
    return Ask("getGDPRStatus", {});
}
// Returns the host's text for "getRealCountry" unchanged. An empty result may simply mean that
// there is no ads manager.
std::string AdsManager::GetIPAddress() {
    return Present() ? Engine::Host().QueryString(AdsCall("getRealCountry", {})) : std::string();
}
void AdsManager::SetAdSoundEnable(bool isEnable) {
    Forward("setAdSoundEnable", {isEnable});
}
void AdsManager::SetTopOnChannel(const std::string& channel) {
    Forward("setChannel", {channel});
}
void AdsManager::SetTopOnSupChannel(const std::string& channel) {
    Forward("setSubChannel", {channel});
}
void AdsManager::ShowOpenOrInstallAppDialog() {
    Forward("showOpenOrInstallAppDialog", {});
}
void AdsManager::SetDownloadDialog(bool isShow) {
    Forward("showAppDialog", {isShow});
}
bool AdsManager::IsValidUser() {
    return Ask("isValidUser", {});
}
// Builds the HostCall directly because AdsCall takes a C string. The argument list is empty and no
// result comes back, so this suits host methods that need neither.
void AdsManager::InvokeMethod(const std::string& methodName) {
    if (!methodName.empty() && Present())
        Engine::Host().Call(Engine::HostCall{Engine::HostTarget::AdsManager, methodName, {}});
}

// Each row pairs a text with a pointer to one of the event members, so a new message needs only a
// new row. The comparison uses the constant's value, not its identifier: "BANNER_IMPRESSION"
// raises onBannerImpression, while "BANNER_IM" matches no row.
void AdsManager::Callback(const std::string& message) {
    struct Row {
        const char* name;
        Event AdsManager::*event;
    };
    static const Row rows[] = {
        {INIT_SUCCEED, &AdsManager::onInitAdsSucceed},
        {INIT_FAIL, &AdsManager::onInitAdsFailed},
        {SPLASH_REQUEST, &AdsManager::onSplashRequest},
        {SPLASH_LOADED, &AdsManager::onSplashLoaded},
        {SPLASH_FAILED, &AdsManager::onSplashLoadedFailed},
        {SPLASH_IMPRESSION, &AdsManager::onSplashImpression},
        {BANNER_IM, &AdsManager::onBannerImpression},
        {BANNER_CLICK, &AdsManager::onBannerClick},
        {BANNER_FAILED, &AdsManager::onBannerLoadedFailed},
        {INTERSTITIAL_REQUESTING, &AdsManager::onInterstitialRequest},
        {INTERSTITIAL_LOADED, &AdsManager::onInterstitialLoaded},
        {INTERSTITIAL_FAILED, &AdsManager::onInterstitialLoadedFailed},
        {INTERSTITIAL_OPEN, &AdsManager::onInterstitialOpen},
        {INTERSTITIAL_CLOSE, &AdsManager::onInterstitialClose},
        {INTERSTITIAL_CLICK, &AdsManager::onInterstitialClick},
        {INTERSPAGE_LOADED, &AdsManager::onIntersPageLoaded},
        {INTERSPAGE_FAILED, &AdsManager::onIntersPageLoadedFailed},
        {INTERSPAGE_OPEN, &AdsManager::onIntersPageOpen},
        {INTERSPAGE_CLOSE, &AdsManager::onIntersPageClose},
        {INTERSPAGE_CLICK, &AdsManager::onIntersPageClick},
        {NATIVE_LOADED, &AdsManager::onNativeLoaded},
        {NATIVE_FAILED, &AdsManager::onNativeLoadedFailed},
        {NATIVE_OPEN, &AdsManager::onNativeOpen},
        {NATIVE_CLOSE, &AdsManager::onNativeClose},
        {NATIVE_CLICK, &AdsManager::onNativeClick},
        {REWARD_REQUESTING, &AdsManager::onRewardRequest},
        {REWARD_LOADED, &AdsManager::onRewardLoaded},
        {REWARD_FAILED, &AdsManager::onRewardLoadFialed},
        {REWARD_OPEN, &AdsManager::onRewardOpen},
        {REWARD_CLOSE, &AdsManager::onRewardInterrupt},
        {REWARD_PLAY_ERROR, &AdsManager::onRewardPlayError},
        {REWARD_COMPLETE, &AdsManager::onRewardComplete},
        {REWARD_CLICK, &AdsManager::onRewardClick},
    };
    // The flag changes before the event is raised, so handlers that call IsAdsInitSucceed()
    // already see the new state. A later INIT_FAIL turns it back to false.
    if (message == INIT_SUCCEED) isInitAdsSucceed = true;
    if (message == INIT_FAIL) isInitAdsSucceed = false;
    for (const Row& row : rows)
        if (message == row.name) {
            (this->*row.event).Invoke();
            return;
        }
}

// Impression and attribution data describe the player's ad revenue and install source: the
// engine log (every build) names the message, only the development log holds the data.
void AdsManager::ImpressionCallback(const std::string& data) {
    Engine::Log::Info("AdsManager", "用户级别的数据返回");
    Fun::Log(Engine::Log::Cat("用户级别的数据返回", data));
    onImpressionDataCallback.Invoke(data);
}

void AdsManager::ReyunAttributionCallback(const std::string& attribution) {
    Engine::Log::Info("AdsManager", "热云归因数据返回");
    Fun::Log(Engine::Log::Cat("热云归因数据返回", attribution));
    onReyunAttributionCallback.Invoke(attribution);
}

void AdsManager::AnalyticsCallback(const std::string& network) {
    Engine::Log::Info("AdsManager", "adjustnetwork返回");
    Fun::Log(Engine::Log::Cat("adjustnetwork返回", network));
    onAnalyticsCallback.Invoke(network);
}

void AdsManager::RewardSecretKeyCallback(const std::string& secretKey) {
    // The key itself is never written anywhere.
    Engine::Log::Info("AdsManager", "激励密钥返回");
    onRewardSecretKeyCallback.Invoke(secretKey);
}

// Unlike the other string messages this writes no log line; the id goes to the event's handlers
// alone.
void AdsManager::GetIDCallback(const std::string& id) {
    onGetAdvertismentID.Invoke(id);
}

// The pending check comes before the host query, so a refusal leaves the first request untouched.
// A false return means that the outcome handler was not kept and will not be called.
bool AdsManager::RequestRewardVideo(const std::string& placement, OutcomeHandler outcome) {
    if (pending_.active) {
        Engine::Log::Warning("AdsManager", Engine::Log::Cat("a rewarded video for '", pending_.placement,
                                                            "' is still pending; '", placement, "' refused"));
        return false;
    }
    if (!IsAvailableRewardVideo()) return false;
    pending_.active = true;
    pending_.placement = placement;
    pending_.outcome = std::move(outcome);
    pending_.deadline = Engine::Time::unscaledTime() + kRewardGuardSeconds;
    // The request is recorded and its handlers added before the show call, so an answer raised
    // during that call would still find them. The method then returns true even if the outcome has
    // already been delivered.
    Subscribe();
    ShowRewardVideo(placement);
    return true;
}

// Later answers still raise the public events, but this request no longer listens. Update uses the
// same path when the handler's owner is gone.
void AdsManager::CancelRewardRequest() {
    if (!pending_.active) return;
    Unsubscribe();
    pending_ = Pending{};
}

// Three of the handlers end the request, and the one on onRewardOpen only moves the deadline.
// AddUnique with fixed keys and this object as owner keeps a repeated call from doubling them.
void AdsManager::Subscribe() {
    using H = Engine::Delegate<void()>;
    onRewardComplete.AddUnique(H::Keyed(
        kCompleteKey, [this] { OnPendingComplete(); }, this));
    onRewardLoadFialed.AddUnique(H::Keyed(
        kFailedKey, [this] { OnPendingFailed(); }, this));
    onRewardInterrupt.AddUnique(H::Keyed(
        kInterruptKey, [this] { OnPendingInterrupt(); }, this));
    onRewardOpen.AddUnique(H::Keyed(
        kOpenKey, [this] { OnPendingOpen(); }, this));
}

// The empty lambdas never run: each delegate is built only to carry the key and owner by which
// Remove finds its counterpart. Keys and events must stay paired as in Subscribe.
void AdsManager::Unsubscribe() {
    using H = Engine::Delegate<void()>;
    onRewardComplete.Remove(H::Keyed(
        kCompleteKey, [] {}, this));
    onRewardLoadFialed.Remove(H::Keyed(
        kFailedKey, [] {}, this));
    onRewardInterrupt.Remove(H::Keyed(
        kInterruptKey, [] {}, this));
    onRewardOpen.Remove(H::Keyed(
        kOpenKey, [] {}, this));
}

// Single exit for the outcomes that are reported. The first answer wins: once REWARD_COMPLETE has
// finished a request, a following REWARD_CLOSE cannot report that same request as interrupted.
void AdsManager::Finish(RewardOutcome outcome) {
    if (!pending_.active) return;
    // Unsubscribe and clear before calling out: the handler may request the next video.
    Unsubscribe();
    Pending done = std::move(pending_);
    // Moving a struct copies its bool, so `active` would still be true here. The fresh Pending is
    // what frees the slot for a request made inside the handler.
    pending_ = Pending{};
    Engine::Log::Info("AdsManager",
                      Engine::Log::Cat("rewarded video for '", done.placement, "': ", ToString(outcome)));
    // An exception stops here, so it does not spread into the event being raised or into Update.
    try {
        done.outcome(outcome);
    } catch (const std::exception& e) {
        Engine::Log::Error("AdsManager", Engine::Log::Cat("a reward handler threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("AdsManager", "a reward handler threw");
    }
}

void AdsManager::OnPendingComplete() {
    Finish(RewardOutcome::Complete);
}
void AdsManager::OnPendingFailed() {
    Finish(RewardOutcome::Failed);
}
void AdsManager::OnPendingInterrupt() {
    Finish(RewardOutcome::Interrupted);
}
// Restarts the guard in full. A request made at 100 s has its deadline at 160; if the video opens
// at 130, the deadline becomes 190.
void AdsManager::OnPendingOpen() {
    if (pending_.active) pending_.deadline = Engine::Time::unscaledTime() + kRewardGuardSeconds;
}

void AdsManager::Update() {
    if (!pending_.active) return;
    // Tested before the deadline, so a request whose owner is gone ends quietly instead of being
    // logged as timed out.
    if (!pending_.outcome.IsAlive()) {  // its owner is gone: nobody to tell
        CancelRewardRequest();
        return;
    }
    // Reaching the deadline exactly counts as timed out: with a deadline of 160, an Update at
    // 159.9 keeps waiting and one at 160 finishes.
    if (Engine::Time::unscaledTime() >= pending_.deadline) {
        Engine::Log::Warning("AdsManager",
                             Engine::Log::Cat("no answer for the rewarded video of '", pending_.placement,
                                              "' within ", kRewardGuardSeconds, " s; given up"));
        Finish(RewardOutcome::TimedOut);
    }
}

}  // namespace ZorbSDK

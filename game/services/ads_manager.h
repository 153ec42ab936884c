#pragma once
// ZorbSDK::AdsManager: the game's side of the client SDK's ads manager (the rewarded-video
// path). It forwards requests to the host's ads manager (Engine::HostTarget::AdsManager) by
// exact method name, and hears the SDK's answers as host messages ("AdsManager", "Callback",
// <name>) which it raises as the public events below.
//
// Object and instance: the bridge is a behaviour on a root object named "AdsManager" (the name
// the SDK addresses), kept across scene changes. `instance()` is the FIRST bridge that woke;
// a later one does not replace it. Ensure() makes the object when no bridge exists yet, so a
// screen can call AdsManager::Ensure().ShowRewardVideo(...) at any time after the game scene
// is loaded. Waking allows the message pair ("AdsManager", "Callback") on Engine::Host().
//
// Calls (host method, arguments):
//   IsAvailableRewardVideo()   "hasRewardVideo" (the activity)        -> bool
//   ShowRewardVideo(tag)       "showRewardVideo" (the activity, tag)
//   Init()                     "initAds" (the activity)
// With no ads manager on the host side every call is skipped and the query answers false.
//
// Callback(message): the SDK's one-word answers, matched exactly (case matters):
//   INIT_SUCCEED / INIT_FAIL   isInitAdsSucceed = true / false, then onInitAdsSucceed / onInitAdsFailed
//   REWARD_REQUESTING onRewardRequest, REWARD_LOADED onRewardLoaded, REWARD_FAILED onRewardLoadFialed,
//   REWARD_OPEN onRewardOpen, REWARD_CLOSE onRewardInterrupt, REWARD_PLAY_ERROR onRewardPlayError,
//   REWARD_COMPLETE onRewardComplete, REWARD_CLICK onRewardClick.
// Any other text (NEED_SHOW_GDPR, "", lower case) does nothing. Handlers run synchronously
// inside Callback, on the main thread, between frames; they may remove themselves.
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
    static constexpr const char* REWARD_REQUESTING = "REWARD_REQUESTING";
    static constexpr const char* REWARD_LOADED = "REWARD_LOADED";
    static constexpr const char* REWARD_FAILED = "REWARD_FAILED";
    static constexpr const char* REWARD_OPEN = "REWARD_OPEN";
    static constexpr const char* REWARD_CLOSE = "REWARD_CLOSE";
    static constexpr const char* REWARD_PLAY_ERROR = "REWARD_PLAY_ERROR";
    static constexpr const char* REWARD_COMPLETE = "REWARD_COMPLETE";
    static constexpr const char* REWARD_CLICK = "REWARD_CLICK";

    using Event = Engine::MulticastDelegate<void()>;

    // The bridge in use (the first that woke), or nullptr.
    static AdsManager* instance();
    // instance(), making a root object "AdsManager" with a bridge first when there is none.
    static AdsManager& Ensure();

    bool isInitAdsSucceed = false;

    Event onInitAdsSucceed, onInitAdsFailed;
    Event onRewardRequest, onRewardLoaded, onRewardLoadFialed, onRewardOpen, onRewardInterrupt,
        onRewardPlayError, onRewardComplete, onRewardClick;

    void Init();
    bool IsAdsInitSucceed() const { return isInitAdsSucceed; }
    bool IsAvailableRewardVideo();
    void ShowRewardVideo(const std::string& scenes);

    // The SDK's message (above).
    void Callback(const std::string& message);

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

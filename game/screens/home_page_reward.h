#pragma once
// HomePageReward: one rewarded video asked for by the home screen, with the screen's handlers
// for its outcomes. Showing subscribes once to all of the video's outcomes (the ad service's
// RequestRewardVideo: completed, failed, interrupted, timed out); the first outcome ends the
// subscription before its handler runs, so a handler runs at most once and nothing is left
// subscribed. Completed runs onComplete; every other outcome runs onInterrupt. Cancel() (the
// owner going away) ends the subscription without running anything. While one video is
// pending a second Show is refused.
//
// The ad service is reached through Source, which defaults to ZorbSDK::AdsManager
// (services/ads_manager.h); tests install their own. Handler exceptions are logged and
// swallowed. Main thread only.
#include <functional>
#include <memory>
#include <string>

class HomePageReward {
  public:
    using Outcome = std::function<void()>;

    // What the home screen needs of the ad service.
    struct Source {
        std::function<bool()> isAvailable;
        // Shows a video; `done(completed)` runs at most once, later. False: nothing was shown
        // and `done` never runs.
        std::function<bool(const std::string& tag, std::function<void(bool completed)> done)> request;
        // Ends the pending request without calling it back.
        std::function<void()> cancel;
    };
    // Replaces the source (an empty Source restores the default).
    static void SetSource(Source source);
    static Source DefaultSource();

    HomePageReward() = default;
    HomePageReward(const HomePageReward&) = delete;
    HomePageReward& operator=(const HomePageReward&) = delete;
    ~HomePageReward() { Cancel(); }

    // A rewarded video can be shown now.
    bool IsAvailable() const;
    // Subscribes (see above) and shows the video; false, with nothing subscribed, when no
    // video could be shown or one is pending already.
    bool Show(const std::string& tag, Outcome onComplete, Outcome onInterrupt);
    // Drops the pending subscription, running nothing.
    void Cancel();
    // A video was shown and has not reported yet.
    bool pending() const { return static_cast<bool>(pending_); }

  private:
    struct Pending {
        Outcome onComplete, onInterrupt;
        bool live = true;
    };
    std::shared_ptr<Pending> pending_;
};

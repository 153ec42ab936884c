/*
 * Routes a rewarded video request through a replaceable Source and brings back at most one
 * outcome. Show parks both handlers in a shared Pending record, which the source's callback holds
 * only weakly, so dropping pending_ makes a late report do nothing. The installed Source is static
 * state shared by all HomePageReward objects.
 */
#include "game/screens/home_page_reward.h"

#include <exception>

#include "engine/core/log.h"
#include "game/services/ads_manager.h"

namespace {

HomePageReward::Source& Installed() {
    static HomePageReward::Source source;
    return source;
}

// A source counts as installed only with both isAvailable and request set; otherwise the whole
// default is used, even if the other members were given. The fallback is refilled on each such
// call.
const HomePageReward::Source& Current() {
    static HomePageReward::Source fallback;
    const HomePageReward::Source& installed = Installed();
    if (installed.isAvailable && installed.request) return installed;
    fallback = HomePageReward::DefaultSource();
    return fallback;
}

// Exceptions stop here so that they do not unwind into the ad service's callback. An empty handler
// is legal.
void RunGuarded(const HomePageReward::Outcome& handler, const char* which) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        Engine::Log::Error("HomePageUI",
                           Engine::Log::Cat("the rewarded video's ", which, " handler threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("HomePageUI", Engine::Log::Cat("the rewarded video's ", which, " handler threw"));
    }
}

}  // namespace

void HomePageReward::SetSource(Source source) {
    Installed() = std::move(source);
}

HomePageReward::Source HomePageReward::DefaultSource() {
    Source s;
    s.isAvailable = [] { return ZorbSDK::AdsManager::Ensure().IsAvailableRewardVideo(); };
    s.request = [](const std::string& tag, std::function<void(bool)> done) {
        return ZorbSDK::AdsManager::Ensure().RequestRewardVideo(
            tag, [done = std::move(done)](ZorbSDK::RewardOutcome outcome) {
                if (done) done(outcome == ZorbSDK::RewardOutcome::Complete);
            });
    };
    s.cancel = [] {
        if (ZorbSDK::AdsManager* ads = ZorbSDK::AdsManager::instance()) ads->CancelRewardRequest();
    };
    return s;
}

bool HomePageReward::IsAvailable() const {
    const Source& source = Current();
    return source.isAvailable && source.isAvailable();
}

bool HomePageReward::Show(const std::string& tag, Outcome onComplete, Outcome onInterrupt) {
    if (pending_) {
        Engine::Log::Warning("HomePageUI",
                             Engine::Log::Cat("a rewarded video is pending; '", tag, "' refused"));
        return false;
    }
    const Source& source = Current();
    auto pending = std::make_shared<Pending>();
    pending->onComplete = std::move(onComplete);
    pending->onInterrupt = std::move(onInterrupt);
    // Stored before the request is made, so that a callback arriving inside request() finds the
    // record it has to clear.
    pending_ = pending;
    // The outcome reaches the handlers only while this subscription is the live one; the
    // subscription ends before the handler runs (the handler may ask for the next video).
    std::weak_ptr<Pending> weak = pending;
    HomePageReward* self = this;
    const bool shown = source.request && source.request(tag, [weak, self](bool completed) {
        std::shared_ptr<Pending> p = weak.lock();
        if (!p || !p->live) return;
        p->live = false;
        // The local p keeps the handlers alive after this reset, even if the handler itself calls
        // Show.
        if (self->pending_ == p) self->pending_.reset();
        RunGuarded(completed ? p->onComplete : p->onInterrupt, completed ? "complete" : "interrupt");
    });
    if (!shown) {
        pending->live = false;
        if (pending_ == pending) pending_.reset();
        return false;
    }
    return true;
}

void HomePageReward::Cancel() {
    if (!pending_) return;
    // The record is dead before the source is told, so a source that reports from inside cancel()
    // reaches no handler.
    pending_->live = false;
    pending_.reset();
    const Source& source = Current();
    if (source.cancel) source.cancel();
}

/*
 * Keeps a runtime's top-level tweens in one list and advances them from a hook in the Animation
 * phase of the frame. New tweens are appended by Adopt, Update ticks them in list order, and a
 * killed tween is only marked until Sweep frees it at the start of a later Update. Group actions
 * by id or target all pass through ForEachLive, which tolerates callbacks that add or kill tweens
 * while it runs. The Tweens functions forward to the current runtime's manager, except for safe
 * mode and the default ease, which are process-wide.
 */
#include "engine/anim/tween_manager.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace Engine {
namespace {

bool& SafeModeFlag() {
    static bool on = true;
    return on;
}

EaseSettings& DefaultEase() {
    static EaseSettings ease;
    return ease;
}

}  // namespace

namespace detail {
Tween* AdoptTween(std::unique_ptr<Tween> tween) {
    return TweenManager::Current().Adopt(std::move(tween));
}
const EaseSettings& DefaultEaseSettings() {
    return DefaultEase();
}
}  // namespace detail

TweenManager& TweenManager::Of(Runtime& runtime) {
    TweenManager& m = runtime.Service<TweenManager>();
    // A null runtime_ marks the first call, so the hook is added once however often Of is called.
    // The hook holds a reference to this manager, which is why the destructor has to remove it.
    if (!m.runtime_) {
        m.runtime_ = &runtime;
        runtime.AddFrameHook(FramePhase::Animation, "anim.tweens", [&m] {
            const TimeState& t = m.runtime_->time();
            m.Update(t.deltaTime, t.unscaledDeltaTime);
        });
    }
    return m;
}

TweenManager::~TweenManager() {
    if (runtime_) runtime_->RemoveFrameHook("anim.tweens");
    // Handles to the remaining tweens read absent from here on.
    for (auto& t : tweens_)
        if (t) t->KillNow();
}

// Appending sets the update order: of two tweens on one property, the later one writes last and
// wins. The returned pointer survives growth of the list because only the unique_ptr moves, not
// the tween.
Tween* TweenManager::Adopt(std::unique_ptr<Tween> tween) {
    Tween* raw = tween.get();
    tweens_.push_back(std::move(tween));
    return raw;
}

// Hands ownership to the caller and leaves a null slot instead of erasing, so the indexes of a
// loop in progress stay right. That is why the loops here test for null; Sweep drops the slot
// later.
std::unique_ptr<Tween> TweenManager::Release(Tween* tween) {
    // New tweens are at the back: the search is short in the usual build-then-append pattern.
    for (size_t i = tweens_.size(); i-- > 0;)
        if (tweens_[i].get() == tween) return std::move(tweens_[i]);
    return nullptr;
}

void TweenManager::Sweep() {
    // Erasing during Update's walk would shift the elements under its index and free a tween that
    // may still be running.
    if (walking_) return;
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t || t->killed_; });
}

void TweenManager::Update(double scaledDelta, double unscaledDelta) {
    Sweep();
    walking_ = true;
    // Tweens made during this walk (by callbacks) get their first update next time.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // Looked up by index each time, since a callback in Tick may append a tween and reallocate
        // the list.
        Tween* t = tweens_[i].get();
        if (!t || t->killed_) continue;
        try {
            t->Tick(t->unscaled_ ? unscaledDelta : scaledDelta);
        } catch (const std::exception& e) {
            Log::Error("Tween", Log::Cat("a tween failed and was killed: ", e.what()));
            // The exception may have skipped the code that lowers the pass depth. No pass is
            // running any more, so it is cleared before the kill.
            t->busy_ = 0;
            t->KillNow();
        } catch (...) {
            Log::Error("Tween", "a tween failed with an unknown exception and was killed");
            t->busy_ = 0;
            t->KillNow();
        }
    }
    walking_ = false;
}

// Calls f on each tween that is live when its turn comes and returns how many times f said true.
// With three matches, if the first one's callback kills the third, the result is 2.
template <class F>
int TweenManager::ForEachLive(F&& f) {
    // Actions may run callbacks that make new tweens: those are not part of this action.
    int n = 0;
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (t && !t->killed_ && f(*t)) ++n;
    }
    return n;
}

int TweenManager::Kill(const TweenId& id, bool complete) {
    if (id.empty()) return 0;
    return ForEachLive([&](Tween& t) {
        if (!(t.id_ == id)) return false;
        t.Kill(complete);
        return true;
    });
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    return ForEachLive([&](Tween& t) {
        // The address alone is not enough: a new object may occupy the memory of a destroyed
        // target, and TargetAlive rules out tweens bound to the old one.
        if (t.targetPtr_ != target || !t.TargetAlive()) return false;
        t.Kill(complete);
        return true;
    });
}

// Paused tweens and completed ones kept without auto-kill are included.
int TweenManager::KillAll(bool complete) {
    return ForEachLive([&](Tween& t) {
        t.Kill(complete);
        return true;
    });
}

int TweenManager::Pause(const TweenId& id) {
    if (id.empty()) return 0;
    return ForEachLive([&](Tween& t) {
        if (!(t.id_ == id)) return false;
        t.Pause();
        return true;
    });
}

int TweenManager::Play(const TweenId& id) {
    if (id.empty()) return 0;
    return ForEachLive([&](Tween& t) {
        if (!(t.id_ == id)) return false;
        t.Play();
        return true;
    });
}

// The count is of matching tweens, so an endless one is counted although completing has no effect
// on it.
int TweenManager::Complete(const TweenId& id, bool withCallbacks) {
    if (id.empty()) return 0;
    return ForEachLive([&](Tween& t) {
        if (!(t.id_ == id)) return false;
        t.Complete(withCallbacks);
        return true;
    });
}

int TweenManager::Restart(const TweenId& id) {
    if (id.empty()) return 0;
    return ForEachLive([&](Tween& t) {
        if (!(t.id_ == id)) return false;
        t.Restart();
        return true;
    });
}

// A paused or completed tween does not count, but one still waiting out its delay does.
bool TweenManager::IsTweening(const TweenId& id) const {
    if (id.empty()) return false;
    for (const auto& t : tweens_)
        if (t && t->id_ == id && t->IsPlaying()) return true;
    return false;
}

bool TweenManager::IsTweeningTarget(const Object* target) const {
    if (!target) return false;
    for (const auto& t : tweens_)
        if (t && t->targetPtr_ == target && t->TargetAlive() && t->IsPlaying()) return true;
    return false;
}

// Broader than IsTweening: paused and completed tweens count until they are killed.
int TweenManager::ActiveCount() const {
    int n = 0;
    for (const auto& t : tweens_)
        if (t && !t->killed_) ++n;
    return n;
}

// ---- Tweens ---------------------------------------------------------------------------------

namespace Tweens {
int Kill(const TweenId& id, bool complete) {
    return TweenManager::Current().Kill(id, complete);
}
int Pause(const TweenId& id) {
    return TweenManager::Current().Pause(id);
}
int Play(const TweenId& id) {
    return TweenManager::Current().Play(id);
}
int Complete(const TweenId& id, bool withCallbacks) {
    return TweenManager::Current().Complete(id, withCallbacks);
}
int Restart(const TweenId& id) {
    return TweenManager::Current().Restart(id);
}
bool IsTweening(const TweenId& id) {
    return TweenManager::Current().IsTweening(id);
}
int KillTarget(const Object* target, bool complete) {
    return TweenManager::Current().KillTarget(target, complete);
}
bool IsTweeningTarget(const Object* target) {
    return TweenManager::Current().IsTweeningTarget(target);
}
int KillAll(bool complete) {
    return TweenManager::Current().KillAll(complete);
}
int ActiveCount() {
    return TweenManager::Current().ActiveCount();
}
void SetCapacity(size_t tweens) {
    TweenManager::Current().Reserve(tweens);
}
void SetSafeMode(bool on) {
    SafeModeFlag() = on;
}
bool safeMode() {
    return SafeModeFlag();
}
void SetDefaultEase(Ease ease) {
    // Resetting everything first keeps settings of an earlier default from leaking into the new
    // one.
    DefaultEase() = EaseSettings{};
    DefaultEase().ease = ease;
}
Ease defaultEase() {
    return DefaultEase().ease;
}
}  // namespace Tweens

}  // namespace Engine

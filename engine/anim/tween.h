#pragma once
// Tweens: a value moved from a start to an end over a duration through an ease, and the
// options every tween shares (delay, loops, ease, id, callbacks, clock). Sequences
// (engine/anim/sequence.h) are tweens made of other tweens; both are driven by the
// TweenManager (engine/anim/tween_manager.h) in the Animation phase of the frame.
//
// Timing, exactly:
// - A new tween touches nothing when it is made. Its first update is the next tween update
//   (the Animation phase of the frame it was made in, or of the next frame when it was made
//   during that phase), and that update spends the whole frame's time: a linear 1 s tween made
//   before the first frame reads 0.5 after 30 frames of 1/60 s and completes on frame 60.
// - The delay is spent first; what is left of the frame goes into the tween.
// - elapsed/duration goes through the ease; the value is start + (end - start) * eased.
// - Zero duration: the first update applies the end value (and completes).
// - Loops: SetLoops(n) plays n times in all (OnStepComplete n times, OnComplete once);
//   -1 plays forever; 0 is taken as 1. Restart jumps back to the start value, Yoyo plays
//   back and forth (the way back is the way forth in reverse, ease included), Incremental
//   adds the change again each loop. The delay is spent once, before the first loop.
//   The frame that ends a loop shows its end value; the next loop starts on the next update
//   unless the frame had time left over, which goes into the next loop.
// - Start values are read when the tween starts (after its delay), so a tween queued behind
//   another one on the same property starts where the first one ended. From() tweens read
//   the current value as their end and jump to their start at their first update, before
//   any delay.
// - Two tweens on one property: both run; the one made later is updated later and wins.
// - A tween whose target was destroyed dies silently at its next update: no callback runs.
//   A sequence dies the same way when a tween inside it finds its target gone.
// - An exception from a callback is logged and the tween goes on; one from a getter or a
//   setter is logged and kills that tween. The manager and the frame always go on.
//
// Ownership: the manager owns every tween (a sequence owns the tweens put into it). The
// pointers the factories return are valid until the tween is killed or completes with
// auto-kill (the memory goes at the next tween update); hold a Ref<Tween> across frames:
// it reads absent from the moment the tween dies.
//
// Callbacks are Delegate<void()>: a lambda, or Delegate::Bind(object, &Class::Method), which
// does nothing once that object is destroyed.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/anim/ease.h"
#include "engine/core/color.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {

enum class LoopType { Restart, Yoyo, Incremental };

// A name for a group of tweens to kill, pause or play together: an int or a string.
// An empty id (the default) matches nothing.
class TweenId {
  public:
    TweenId() = default;
    TweenId(int id) : value_(id) {}                     // NOLINT: ids convert like the values they are
    TweenId(std::string id) : value_(std::move(id)) {}  // NOLINT
    TweenId(const char* id) : value_(std::string(id ? id : "")) {}  // NOLINT
    bool empty() const { return std::holds_alternative<std::monostate>(value_); }
    bool operator==(const TweenId& o) const { return !empty() && value_ == o.value_; }
    std::string ToString() const;

  private:
    std::variant<std::monostate, int, std::string> value_;
};

using TweenCallback = Delegate<void()>;

class Sequence;
class TweenManager;
class Tween;
template <class T>
class TweenerOf;
namespace detail {
void BindTarget(Tween& tween, const Object* target);
}

class Tween : public Object {
  public:
    ~Tween() override;

    // ---- number tweens and delayed calls (made in the current runtime) ----
    // Moves whatever `getter` reads to `end` through `setter`: T is float, int, Vector2,
    // Vector3 or Color (the getter's type). No target: bind one with SetTarget to let the
    // tween die with an object.
    template <class G, class S>
    static auto To(G getter, S setter, std::type_identity_t<std::decay_t<std::invoke_result_t<G&>>> end,
                   float duration) -> TweenerOf<std::decay_t<std::invoke_result_t<G&>>>*;
    // A float from `from` to `to`, handed to `onValue` on every update.
    static TweenerOf<float>* Float(float from, float to, float duration, std::function<void(float)> onValue);
    // Calls `callback` once `seconds` have passed (a sequence of an interval and a callback;
    // Kill(true) calls it at once). Zero seconds: at the next tween update, never inside this call.
    static Sequence* Delay(float seconds, TweenCallback callback, bool ignoreTimeScale = false);

    // ---- state ----
    bool IsActive() const { return !killed_; }  // not killed
    bool IsPlaying() const { return !killed_ && playing_ && !complete_; }
    bool IsComplete() const { return complete_; }
    bool IsInSequence() const { return parent_ != nullptr; }
    bool IsStarted() const { return started_; }
    // Seconds of one loop, or of all loops (infinity for endless loops); the delay excluded.
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;  // 0..1
    int CompletedLoops() const { return completedLoops_; }
    int Loops() const { return loops_; }
    float delay() const { return static_cast<float>(delay_); }
    const TweenId& id() const { return id_; }
    bool ignoresTimeScale() const { return unscaled_; }

    // ---- control (a tween inside a sequence is controlled through its sequence) ----
    // Kill(true) first completes the tween (end values, remaining sequence callbacks, OnComplete);
    // endless loops are just killed.
    void Kill(bool complete = false);
    void Pause();
    void Play();
    void TogglePause();
    // Jumps to the end: end values, OnComplete (and the kill, with auto-kill). withCallbacks
    // also runs the sequence callbacks, OnStepComplete and OnUpdate passed on the way.
    // No effect on endless loops.
    void Complete(bool withCallbacks = true);
    // Goes to `seconds` of the whole timeline (loops included, delay skipped) without callbacks;
    // reaching the end completes. Pauses unless andPlay.
    void Goto(float seconds, bool andPlay = false);
    // Back to the start values and paused (Restart plays again).
    void Rewind(bool includeDelay = true);
    void Restart(bool includeDelay = true);

    // ---- options; Tweener and Sequence repeat them returning their own type ----
    Tween* SetEase(Ease ease);
    Tween* SetEase(Ease ease, float overshoot);                // Back: overshoot; Elastic: amplitude
    Tween* SetEase(Ease ease, float amplitude, float period);  // Elastic
    Tween* SetEase(EaseFunction curve);
    Tween* SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween* SetDelay(float seconds);
    Tween* SetId(TweenId id);
    // The tween dies silently once `target` is destroyed (shortcuts set their target themselves).
    Tween* SetTarget(const Object* target);
    Tween* SetUpdate(bool ignoreTimeScale);
    Tween* SetAutoKill(bool autoKill);
    Tween* OnStart(TweenCallback cb);
    Tween* OnUpdate(TweenCallback cb);
    Tween* OnStepComplete(TweenCallback cb);
    Tween* OnComplete(TweenCallback cb);

    const Object* target() const { return targetPtr_; }
    bool hasTarget() const { return static_cast<bool>(targetToken_); }
    // False once the target bound to this tween was destroyed.
    bool TargetAlive() const { return !targetToken_ || targetToken_->object; }

  protected:
    Tween();

    // What a pass of time may run: internal = sequence callbacks, OnUpdate, OnStepComplete
    // and the callbacks of tweens inside a sequence.
    struct Pass {
        bool internal = true;
    };

    // Hooks for the two kinds of tween. Each returns false when a target turned out dead.
    virtual bool Prime() { return true; }         // first update: From tweens jump to their start
    virtual bool CaptureStart() { return true; }  // start: read start values
    // Shows loop `loopIndex_` going from local time `from` to `to` (seconds within the loop).
    // `fresh`: the loop has not shown anything yet (its time 0 counts as reached).
    virtual bool Render(double from, double to, bool fresh, const Pass& pass) = 0;
    virtual void BeginLoop(const Pass&) {}  // a new loop starts (after loopIndex_ moved on)
    virtual void RewindContent() {}         // back to the state at time 0, silently
    virtual void Lock() {}                  // no more changes (sequences compute their timeline)
    virtual void OnKilled() {}              // sequences take their tweens down with them

    // Root: one frame of `dt` seconds.
    void Tick(double dt);
    // Inside a sequence: go to `t` seconds of this tween's own timeline (delay included).
    bool SeekAsChild(double t, const Pass& pass);
    void RewindAsChild();
    bool PrimeAsChild();
    double ChildTime() const;
    double ChildLength() const;  // delay + duration * loops (one loop for endless ones)

    bool Forward(double amount, const Pass& pass);
    bool Backward(double target, const Pass& pass);
    bool Start(const Pass& pass);
    bool StartAtOnce(const Pass& pass);  // Complete/Goto: begin and start now, delay skipped
    double Position() const { return loopIndex_ * duration_ + local_; }
    bool Halted() const;  // this tween or its sequence was killed
    void FireCallback(const TweenCallback& cb, const char* what, bool internal, const Pass& pass);
    void KillNow();
    void DieSilently();
    void ResetTime(bool includeDelay);
    bool Busy() const;
    void RunPending();
    void Complete(bool withCallbacks, bool fromKill);
    Tween* Root();
    const Tween* Root() const;
    bool Controllable(const char* action) const;
    void SetOwnTarget(const Object* target);

    // Callbacks live apart: most tweens have none or one, and the update touches less memory.
    struct Callbacks {
        TweenCallback onStart, onUpdate, onStepComplete, onComplete;
    };
    Callbacks& callbacks();
    void Fire(TweenCallback Callbacks::*which, const char* what, bool internal, const Pass& pass);

    // state and settings read on every update
    bool killed_ = false;
    bool playing_ = true;
    bool complete_ = false;
    bool unscaled_ = false;
    bool begun_ = false;      // had its first update (From values applied)
    bool started_ = false;    // delay spent, start values read, OnStart run
    bool fresh_ = true;       // the current loop has not been shown yet
    bool atLoopEnd_ = false;  // the current loop ended; the next one starts with the next time spent
    bool autoKill_ = true;
    bool pendingComplete_ = false;
    bool pendingCompleteCallbacks_ = true;
    bool pendingKill_ = false;
    LoopType loopType_ = LoopType::Restart;
    int loops_ = 1;
    int loopIndex_ = 0;
    int completedLoops_ = 0;
    int busy_ = 0;  // depth of passes running on this root
    double duration_ = 0;
    double delay_ = 0;
    double delayElapsed_ = 0;
    double local_ = 0;  // seconds into the current loop
    Sequence* parent_ = nullptr;
    std::shared_ptr<detail::LifeToken> targetToken_;
    const Object* targetPtr_ = nullptr;
    EaseSettings ease_;
    TweenId id_;
    std::unique_ptr<Callbacks> callbacks_;

    friend class Sequence;
    friend class TweenManager;
    friend void detail::BindTarget(Tween&, const Object*);
};

// A tween of one value. Options return the typed tweener so they chain:
//   Tweens::Move(t, {1, 2, 0}, 0.5f)->SetEase(Ease::OutBack)->From()->OnComplete(done);
class Tweener : public Tween {
  protected:
    Tweener() = default;
    bool isFrom_ = false;
    bool hasFromValue_ = false;
    bool relative_ = false;
    bool captured_ = false;
    // The eased fraction at local time `local` of the current loop (Yoyo and Incremental applied:
    // Incremental gives loopIndex + eased).
    float FractionAt(double local) const;
};

// Value arithmetic of the tweenable types.
template <class T>
struct TweenValue {
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static T Add(const T& a, const T& b) { return a + b; }
};
template <>
struct TweenValue<int> {
    static int Lerp(int a, int b, float t) {
        return a + static_cast<int>(std::lround(static_cast<double>(b - a) * static_cast<double>(t)));
    }
    static int Add(int a, int b) { return a + b; }
};

template <class T>
concept Tweenable = std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vector2> ||
    std::is_same_v<T, Vector3> || std::is_same_v<T, Color>;

template <class T>
class TweenerOf final : public Tweener {
    static_assert(Tweenable<T>, "tweens move float, int, Vector2, Vector3 or Color values");

  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    TweenerOf(Getter getter, Setter setter, T end, float duration);

    // The given end becomes the start and the current value the end.
    TweenerOf* From() {
        if (Editable("From")) isFrom_ = true, hasFromValue_ = false;
        return this;
    }
    // Starts at `from` and goes to the given end.
    TweenerOf* From(T from) {
        if (Editable("From")) isFrom_ = true, hasFromValue_ = true, fromArg_ = from;
        return this;
    }
    // The given values are offsets from the value at the start.
    TweenerOf* SetRelative(bool relative = true) {
        if (Editable("SetRelative")) relative_ = relative;
        return this;
    }
    // Start and end as read at the start (meaningful once IsStarted()).
    T startValue() const { return start_; }
    T endValue() const { return end_; }

    TweenerOf* SetEase(Ease e) {
        Tween::SetEase(e);
        return this;
    }
    TweenerOf* SetEase(Ease e, float overshoot) {
        Tween::SetEase(e, overshoot);
        return this;
    }
    TweenerOf* SetEase(Ease e, float amplitude, float period) {
        Tween::SetEase(e, amplitude, period);
        return this;
    }
    TweenerOf* SetEase(EaseFunction curve) {
        Tween::SetEase(std::move(curve));
        return this;
    }
    TweenerOf* SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return this;
    }
    TweenerOf* SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return this;
    }
    TweenerOf* SetId(TweenId id) {
        Tween::SetId(std::move(id));
        return this;
    }
    TweenerOf* SetTarget(const Object* target) {
        Tween::SetTarget(target);
        return this;
    }
    TweenerOf* SetUpdate(bool ignoreTimeScale) {
        Tween::SetUpdate(ignoreTimeScale);
        return this;
    }
    TweenerOf* SetAutoKill(bool autoKill) {
        Tween::SetAutoKill(autoKill);
        return this;
    }
    TweenerOf* OnStart(TweenCallback cb) {
        Tween::OnStart(std::move(cb));
        return this;
    }
    TweenerOf* OnUpdate(TweenCallback cb) {
        Tween::OnUpdate(std::move(cb));
        return this;
    }
    TweenerOf* OnStepComplete(TweenCallback cb) {
        Tween::OnStepComplete(std::move(cb));
        return this;
    }
    TweenerOf* OnComplete(TweenCallback cb) {
        Tween::OnComplete(std::move(cb));
        return this;
    }

  protected:
    bool Prime() override {
        if (!isFrom_ || captured_) return true;
        if (!TargetAlive()) return false;
        Capture();
        setter_(start_);
        return true;
    }
    bool CaptureStart() override {
        if (captured_) return true;
        if (!TargetAlive()) return false;
        Capture();
        return true;
    }
    bool Render(double, double to, bool, const Pass&) override {
        if (!TargetAlive()) return false;
        setter_(TweenValue<T>::Lerp(start_, end_, FractionAt(to)));
        return true;
    }
    void RewindContent() override {
        if (captured_ && TargetAlive()) setter_(start_);
    }

  private:
    bool Editable(const char* what);
    void Capture() {
        captured_ = true;
        T current = getter_();
        auto abs = [&](const T& v) { return relative_ ? TweenValue<T>::Add(current, v) : v; };
        if (isFrom_ && !hasFromValue_) {
            start_ = abs(endArg_);
            end_ = current;
        } else if (isFrom_) {
            start_ = abs(fromArg_);
            end_ = abs(endArg_);
        } else {
            start_ = current;
            end_ = abs(endArg_);
        }
    }

    Getter getter_;
    Setter setter_;
    T endArg_{};
    T fromArg_{};
    T start_{};
    T end_{};
};

using FloatTween = TweenerOf<float>;
using IntTween = TweenerOf<int>;
using Vector2Tween = TweenerOf<Vector2>;
using Vector3Tween = TweenerOf<Vector3>;
using ColorTween = TweenerOf<Color>;

namespace detail {
// Shortcuts bind their target here; a null target gives a tween that dies at its first update.
void BindTarget(Tween& tween, const Object* target);
// The same for a shortcut's result: `tween`, bound to `target`.
template <class Tw>
Tw* Bind(const Object* target, Tw* tween) {
    BindTarget(*tween, target);
    return tween;
}
// Hands a new top-level tween to the current runtime's manager (last in update order).
Tween* AdoptTween(std::unique_ptr<Tween> tween);
const EaseSettings& DefaultEaseSettings();
void LogTweenWarning(const std::string& message);
}  // namespace detail

template <class T>
TweenerOf<T>::TweenerOf(Getter getter, Setter setter, T end, float duration)
    : getter_(std::move(getter)), setter_(std::move(setter)), endArg_(end) {
    duration_ = duration > 0 ? duration : 0.0;
}

template <class T>
bool TweenerOf<T>::Editable(const char* what) {
    if (!begun_) return true;
    detail::LogTweenWarning(std::string(what) + " ignored: the tween already started");
    return false;
}

template <class G, class S>
auto Tween::To(G getter, S setter, std::type_identity_t<std::decay_t<std::invoke_result_t<G&>>> end,
               float duration) -> TweenerOf<std::decay_t<std::invoke_result_t<G&>>>* {
    using T = std::decay_t<std::invoke_result_t<G&>>;
    auto tween = std::make_unique<TweenerOf<T>>(std::function<T()>(std::move(getter)),
                                                std::function<void(T)>(std::move(setter)), end, duration);
    return static_cast<TweenerOf<T>*>(detail::AdoptTween(std::move(tween)));
}

}  // namespace Engine

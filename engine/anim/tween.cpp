/*
 * Runs a tween's life: first-tick setup, delay, start, loops, completion and death. Tick,
 * Complete, Goto and SeekAsChild work out how much time to spend and hand it to Forward, which
 * renders and fires callbacks loop by loop. While a pass runs, busy_ is raised, so Complete, or
 * Kill with completion, called from a callback is queued for RunPending, and Goto and Rewind are
 * refused. Steps that return false mean the tween died, and the caller then ends it through
 * DieSilently. Tweens inside a sequence refuse direct control and are moved through the child
 * methods.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <exception>

#include "engine/anim/sequence.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"

namespace Engine {
namespace {

// Times closer than this count as equal: frame times summed in floating point must still end
// a 1 s tween on frame 60, not 61.
constexpr double kEps = 1e-6;
// An endless loop of a tiny duration must not spin a frame away.
constexpr int kMaxLoopsPerPass = 100000;
// More time than the finite loops can use up: subtracting a loop's length leaves it practically
// unchanged, so Forward runs until complete_.
constexpr double kForever = 1e300;

}  // namespace

std::string TweenId::ToString() const {
    if (const int* i = std::get_if<int>(&value_)) return std::to_string(*i);
    if (const std::string* s = std::get_if<std::string>(&value_)) return *s;
    return "(none)";
}

namespace detail {
void LogTweenWarning(const std::string& message) {
    Log::Warning("Tween", message);
}
// Lets shortcuts reach SetOwnTarget, where a null target means a dead tween rather than no target.
void BindTarget(Tween& tween, const Object* target) {
    tween.SetOwnTarget(target);
}
}  // namespace detail

Tween::Tween() : ease_(detail::DefaultEaseSettings()) {}
Tween::~Tween() = default;

TweenerOf<float>* Tween::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    // The getter and setter share this value, so the tween starts from `from` and reads back what
    // it last wrote, with no outside variable to outlive it.
    auto value = std::make_shared<float>(from);
    return To([value] { return *value; },
              [value, onValue = std::move(onValue)](float v) {
                  *value = v;
                  if (onValue) onValue(v);
              },
              to, duration);
}

Sequence* Tween::Delay(float seconds, TweenCallback callback, bool ignoreTimeScale) {
    Sequence* s = Sequence::Create();
    // The empty interval is the whole wait; the callback sits at its end.
    s->AppendInterval(seconds);
    s->AppendCallback(std::move(callback));
    s->SetUpdate(ignoreTimeScale);
    return s;
}

// ---- state -----------------------------------------------------------------------------------

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return static_cast<float>(duration_);
    // The delay is not counted here, with or without loops; ChildLength is the sum that includes
    // it.
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(duration_ * loops_);
}

float Tween::Elapsed(bool includeLoops) const {
    return static_cast<float>(includeLoops ? Position() : local_);
}

float Tween::ElapsedPercentage(bool includeLoops) const {
    // An endless tween has no total to divide by, so the current loop's share is given instead.
    if (includeLoops && loops_ < 0) includeLoops = false;
    double total = includeLoops ? duration_ * loops_ : duration_;
    // With no length the share is 1 once a loop has ended and 0 before, which avoids dividing by
    // zero.
    if (total <= 0) return complete_ || atLoopEnd_ ? 1.0f : 0.0f;
    double e = includeLoops ? Position() : local_;
    return static_cast<float>(std::clamp(e / total, 0.0, 1.0));
}

// Climbs to the outermost sequence. Halted and Busy ask there, since a pass started by the root
// runs through its nested tweens.
Tween* Tween::Root() {
    Tween* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}
const Tween* Tween::Root() const {
    const Tween* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A nested tween's callback may kill the sequence around it. Code that goes on after a callback
// checks this so it doesn't keep animating.
bool Tween::Halted() const {
    return Root()->killed_;
}
bool Tween::Busy() const {
    return Root()->busy_ > 0;
}

// A killed tween refuses quietly; one inside a sequence refuses with a warning, as moving it alone
// would put it out of step with its parent.
bool Tween::Controllable(const char* action) const {
    if (killed_) return false;
    if (parent_) {
        Log::Warning(
            "Tween",
            Log::Cat(action, " ignored: a tween inside a sequence is controlled through its sequence"));
        return false;
    }
    return true;
}

// ---- options -----------------------------------------------------------------------------------

Tween* Tween::SetEase(Ease ease) {
    // The settings are replaced whole, so a custom curve or overshoot from an earlier SetEase does
    // not linger.
    ease_ = EaseSettings{};
    ease_.ease = ease;
    return this;
}
Tween* Tween::SetEase(Ease ease, float overshoot) {
    ease_ = EaseSettings{};
    ease_.ease = ease;
    ease_.overshoot = overshoot;
    // The single number is stored under both names, so it reaches an ease that reads either one.
    ease_.amplitude = overshoot;
    return this;
}
Tween* Tween::SetEase(Ease ease, float amplitude, float period) {
    ease_ = EaseSettings{};
    ease_.ease = ease;
    ease_.amplitude = amplitude;
    ease_.period = period;
    return this;
}
Tween* Tween::SetEase(EaseFunction curve) {
    ease_ = EaseSettings{};
    ease_.ease = Ease::Linear;
    ease_.custom = std::move(curve);
    return this;
}
Tween* Tween::SetLoops(int loops, LoopType type) {
    // Loops and delay feed ChildLength, so neither may change once the tween has a parent.
    if (parent_) {
        Log::Warning("Tween", "SetLoops ignored: the tween is already inside a sequence");
        return this;
    }
    // Zero becomes one loop and a negative count becomes -1, so loops_ < 0 is the test for endless
    // elsewhere.
    loops_ = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    loopType_ = type;
    return this;
}
Tween* Tween::SetDelay(float seconds) {
    if (parent_) {
        Log::Warning("Tween", "SetDelay ignored: the tween is already inside a sequence");
        return this;
    }
    delay_ = seconds > 0 ? seconds : 0.0;
    return this;
}
Tween* Tween::SetId(TweenId id) {
    id_ = std::move(id);
    return this;
}
Tween* Tween::SetTarget(const Object* target) {
    targetPtr_ = target;
    // A null target leaves a null token, unlike the expired one SetOwnTarget makes.
    targetToken_ = target ? target->lifeToken() : nullptr;
    return this;
}
void Tween::SetOwnTarget(const Object* target) {
    targetPtr_ = target;
    // A shortcut given no target holds a handle that is already dead, so it dies at its first
    // update instead of touching a null object.
    targetToken_ = target ? target->lifeToken() : std::make_shared<detail::LifeToken>();
}
Tween* Tween::SetUpdate(bool ignoreTimeScale) {
    unscaled_ = ignoreTimeScale;
    return this;
}
Tween* Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return this;
}
Tween::Callbacks& Tween::callbacks() {
    // Allocated at the first callback set; Fire treats a null block as no callbacks.
    if (!callbacks_) callbacks_ = std::make_unique<Callbacks>();
    return *callbacks_;
}
Tween* Tween::OnStart(TweenCallback cb) {
    callbacks().onStart = std::move(cb);
    return this;
}
Tween* Tween::OnUpdate(TweenCallback cb) {
    callbacks().onUpdate = std::move(cb);
    return this;
}
Tween* Tween::OnStepComplete(TweenCallback cb) {
    callbacks().onStepComplete = std::move(cb);
    return this;
}
Tween* Tween::OnComplete(TweenCallback cb) {
    callbacks().onComplete = std::move(cb);
    return this;
}

// ---- control -----------------------------------------------------------------------------------

void Tween::KillNow() {
    // The flag is set before OnKilled runs, so a second kill, even from inside it, does nothing.
    if (killed_) return;
    killed_ = true;
    playing_ = false;
    MarkDestroyed();
    OnKilled();
}

void Tween::DieSilently() {
    KillNow();
}

void Tween::Kill(bool complete) {
    if (!Controllable("Kill")) return;
    // An endless or already complete tween skips completion and is just killed. A kill without
    // completion works at once even in a callback: the running pass sees it through Halted.
    if (complete && loops_ >= 0 && !complete_) {
        if (Busy()) {
            // Inside one of its own callbacks: finish the pass first.
            pendingComplete_ = true;
            pendingCompleteCallbacks_ = true;
            pendingKill_ = true;
            return;
        }
        Complete(true, true);
    }
    KillNow();
}

void Tween::Pause() {
    // A pass already under way goes on to its end; playing_ is read at the next Tick.
    if (Controllable("Pause")) playing_ = false;
}
void Tween::Play() {
    if (Controllable("Play")) playing_ = true;
}
void Tween::TogglePause() {
    if (Controllable("TogglePause")) playing_ = !playing_;
}

// Complete and Goto jump past the delay: a tween that has not begun is locked and primed, one
// that has not started runs its start, inside the caller's pass. False when the tween died.
bool Tween::StartAtOnce(const Pass& pass) {
    bool alive = true;
    if (!begun_) {
        begun_ = true;
        Lock();
        alive = Prime();
    }
    if (alive && !started_) {
        delayElapsed_ = delay_;
        alive = Start(pass);
    }
    // Also covers a tween that started earlier and was rewound with its delay: the delay counts as
    // served.
    delayElapsed_ = delay_;
    return alive;
}

void Tween::Complete(bool withCallbacks) {
    Complete(withCallbacks, false);
}

void Tween::Complete(bool withCallbacks, bool fromKill) {
    // Endless loops have no end to jump to, so the call is ignored for them.
    if (!Controllable("Complete") || complete_ || loops_ < 0) return;
    if (Busy()) {
        pendingComplete_ = true;
        pendingCompleteCallbacks_ = withCallbacks;
        return;
    }
    if (!TargetAlive()) {
        DieSilently();
        return;
    }
    // Without callbacks, those fired as internal are suppressed, while the OnStart and OnComplete
    // of a tween outside a sequence still fire.
    Pass pass{withCallbacks};
    bool alive = true;
    ++busy_;
    try {
        alive = StartAtOnce(pass);
        if (alive && !Halted()) alive = Forward(kForever, pass);
    } catch (const std::exception& e) {
        Log::Error("Tween", Log::Cat("a tween failed while completing and was killed: ", e.what()));
        alive = false;
    }
    // Set to zero rather than decremented, so the tween is free again whether the pass ended
    // normally or threw.
    busy_ = 0;
    if (!alive) {
        DieSilently();
        return;
    }
    // When Kill is the caller, it does the killing itself after this returns.
    if (complete_ && autoKill_ && !fromKill) KillNow();
    RunPending();
}

void Tween::Goto(float seconds, bool andPlay) {
    if (!Controllable("Goto")) return;
    if (Busy()) {
        Log::Warning("Tween", "Goto ignored inside the tween's own callback");
        return;
    }
    if (!TargetAlive()) {
        DieSilently();
        return;
    }
    Pass silent{false};
    bool alive = true;
    ++busy_;
    try {
        alive = StartAtOnce(silent);
        double target = std::max(0.0, static_cast<double>(seconds));
        // The target counts loops but not the delay, and is held between 0 and the end of the last
        // loop.
        if (loops_ >= 0) target = std::min(target, duration_ * loops_);
        if (alive && !Halted()) {
            // Forward does nothing on a complete tween, so that case replays from the start, like
            // a step back. Going ahead spends just the difference: with duration 1 and 3 loops,
            // 0.5 to 2.25 spends 1.75 and ends in loop index 2 at 0.25.
            if (target < Position() - kEps || complete_) {
                RewindContent();
                ResetTime(false);
            }
            alive = Forward(std::max(0.0, target - Position()), silent);
        }
    } catch (const std::exception& e) {
        Log::Error("Tween", Log::Cat("a tween failed in Goto and was killed: ", e.what()));
        alive = false;
    }
    busy_ = 0;
    if (!alive) {
        DieSilently();
        return;
    }
    playing_ = andPlay;
    if (complete_ && autoKill_) KillNow();
    RunPending();
}

// started_ stays set, so a replay keeps the captured start and does not fire OnStart again. fresh_
// makes the next Forward render even with no time to spend.
void Tween::ResetTime(bool includeDelay) {
    local_ = 0;
    loopIndex_ = 0;
    completedLoops_ = 0;
    fresh_ = true;
    atLoopEnd_ = false;
    complete_ = false;
    if (includeDelay) delayElapsed_ = 0;
}

void Tween::Rewind(bool includeDelay) {
    if (!Controllable("Rewind")) return;
    if (Busy()) {
        Log::Warning("Tween", "Rewind ignored inside the tween's own callback");
        return;
    }
    try {
        // A tween that has not started has shown nothing, so there is no content to put back.
        if (started_ && TargetAlive()) RewindContent();
    } catch (const std::exception& e) {
        Log::Error("Tween", Log::Cat("a tween failed while rewinding and was killed: ", e.what()));
        DieSilently();
        return;
    }
    ResetTime(includeDelay);
    playing_ = false;
}

void Tween::Restart(bool includeDelay) {
    if (!Controllable("Restart")) return;
    Rewind(includeDelay);
    // Rewind stops playback, so this has to follow it; Rewind may also have killed the tween on an
    // exception.
    if (!killed_) playing_ = true;
}

void Tween::RunPending() {
    if (busy_ > 0 || killed_ || !pendingComplete_) return;
    // The flags are cleared first because Complete calls RunPending again at its end, and would
    // otherwise repeat the request.
    pendingComplete_ = false;
    bool kill = pendingKill_;
    pendingKill_ = false;
    Complete(pendingCompleteCallbacks_, kill);
    if (kill) KillNow();
}

// ---- time ----------------------------------------------------------------------------------

void Tween::Fire(TweenCallback Callbacks::*which, const char* what, bool internal, const Pass& pass) {
    if (!callbacks_ || !((*callbacks_).*which)) return;
    // A copy: the callback may replace itself (OnComplete(...) from inside OnComplete).
    TweenCallback cb = (*callbacks_).*which;
    FireCallback(cb, what, internal, pass);
}

void Tween::FireCallback(const TweenCallback& cb, const char* what, bool internal, const Pass& pass) {
    // Internal callbacks are dropped in a silent pass. OnUpdate and OnStepComplete are passed as
    // internal; OnStart and OnComplete are so just for a tween inside a sequence.
    if (!cb || (internal && !pass.internal)) return;
    try {
        cb();
    } catch (const std::exception& e) {
        // The exception stops here: a failing callback is logged and the tween goes on.
        Log::Error("Tween", Log::Cat(what, " callback threw: ", e.what()));
    } catch (...) {
        Log::Error("Tween", Log::Cat(what, " callback threw an unknown exception"));
    }
}

bool Tween::Start(const Pass& pass) {
    // Set before the capture and the callback, so code run from OnStart sees a started tween.
    started_ = true;
    if (!CaptureStart()) return false;
    Fire(&Callbacks::onStart, "OnStart", parent_ != nullptr, pass);
    return true;
}

void Tween::Tick(double dt) {
    if (killed_ || !playing_ || complete_) return;
    if (!TargetAlive()) {
        DieSilently();
        return;
    }
    Pass pass;
    bool alive = true;
    ++busy_;  // an exception from here on is caught by the manager, which resets it
    // Lock and Prime run at the first tick, even if a delay follows. The start is captured after
    // the delay, so it reflects that later moment.
    if (!begun_) {
        begun_ = true;
        Lock();
        alive = Prime();
    }
    bool waiting = false;
    if (alive && delayElapsed_ < delay_) {
        // Time left over from the delay moves the tween in the same frame: delay 0.1 and dt 0.25
        // leave 0.15 for Forward.
        double use = std::min(dt, delay_ - delayElapsed_);
        delayElapsed_ += use;
        dt -= use;
        if (delay_ - delayElapsed_ > kEps)
            waiting = true;
        else
            delayElapsed_ = delay_;
    }
    if (alive && !waiting) {
        if (!started_) alive = Start(pass);
        // Runs even with no time left, so a tween that has just started shows its first value in
        // this frame.
        if (alive && !Halted()) alive = Forward(std::max(0.0, dt), pass);
    }
    busy_ = 0;
    if (!alive) {
        DieSilently();
        return;
    }
    if (complete_ && autoKill_) KillNow();
    RunPending();
}

// Spends `amount` seconds going forward, loop by loop. The frame that ends a loop shows that
// loop's end; the next loop begins only when there is time to spend in it (or it has no length).
bool Tween::Forward(double amount, const Pass& pass) {
    // With duration 1, local_ 0.75 and amount 0.5, the first turn spends 0.25 and renders the
    // loop's end, and the second opens the next loop and stops at 0.25.
    const double d = duration_;
    bool rendered = false;
    for (int guard = 0; !complete_; ++guard) {
        if (atLoopEnd_) {
            if (amount <= kEps && d > 0) break;
            atLoopEnd_ = false;
            ++loopIndex_;
            local_ = 0;
            fresh_ = true;
            BeginLoop(pass);
            // The new loop may have run callbacks, which can kill the tween or its root.
            if (Halted()) return true;
        }
        const double room = d - local_;
        if (d > 0 && amount < room - kEps) {
            const double from = local_;
            local_ += amount;
            // No movement means no render, except at a fresh start, where the first value still
            // has to be shown.
            if (from != local_ || fresh_) {
                const bool fresh = fresh_;
                fresh_ = false;
                if (!Render(from, local_, fresh, pass)) return false;
                rendered = true;
            }
            break;
        }
        const double from = local_;
        // Assigned rather than added up, so the end is rendered at exactly the duration.
        local_ = d;
        amount = std::max(0.0, amount - room);
        const bool fresh = fresh_;
        fresh_ = false;
        if (!Render(from, d, fresh, pass)) return false;
        if (Halted()) return true;
        rendered = true;
        ++completedLoops_;
        if (loops_ >= 0 && completedLoops_ >= loops_) {
            // Marked before the callbacks, so they see a finished tween. OnUpdate goes first here
            // and the return skips the one below, which keeps it to once a pass.
            complete_ = true;
            Fire(&Callbacks::onUpdate, "OnUpdate", true, pass);
            if (Halted()) return true;
            Fire(&Callbacks::onStepComplete, "OnStepComplete", true, pass);
            if (Halted()) return true;
            Fire(&Callbacks::onComplete, "OnComplete", parent_ != nullptr, pass);
            return true;
        }
        atLoopEnd_ = true;
        Fire(&Callbacks::onStepComplete, "OnStepComplete", true, pass);
        if (Halted()) return true;
        if (d <= 0 && loops_ < 0) break;  // endless loops of no length: one a frame
        // Time still unspent at this limit is dropped.
        if (guard >= kMaxLoopsPerPass) break;
    }
    if (rendered) Fire(&Callbacks::onUpdate, "OnUpdate", true, pass);
    return true;
}

// Back to `target` seconds (loops included). Within the current loop the content is shown at
// the earlier time; across loops it is rebuilt from the start without callbacks.
bool Tween::Backward(double target, const Pass& pass) {
    const double d = duration_;
    // Without length there is no earlier moment to show.
    if (d <= 0) return true;
    // The loop that just ended was already counted. Stepping back into it takes that back: at the
    // end of loop index 1, completedLoops_ goes from 2 to 1.
    if (complete_ || atLoopEnd_) {
        complete_ = false;
        atLoopEnd_ = false;
        completedLoops_ = loopIndex_;
    }
    const double loopStart = loopIndex_ * d;
    // With duration 1 and loop index 2, target 2.2 renders 0.2 of this loop directly, while 1.3
    // rewinds and replays 1.3 s silently.
    if (target >= loopStart - kEps) {
        const double from = local_;
        local_ = std::max(0.0, target - loopStart);
        fresh_ = false;
        return Render(from, local_, false, pass);
    }
    RewindContent();
    ResetTime(false);
    return Forward(target, Pass{false});
}

// ---- inside a sequence -------------------------------------------------------------------------

double Tween::ChildLength() const {
    // An endless child counts as one loop, as a sequence position needs a finite length. Delay
    // 0.5, duration 1 and 3 loops give 3.5.
    return delay_ + duration_ * std::max(loops_, 1);
}

double Tween::ChildTime() const {
    // Measured on the same scale SeekAsChild takes, with the delay in front.
    return started_ ? delay_ + Position() : delayElapsed_;
}

// The setup a root tween gets in its first Tick, without touching delay or start.
bool Tween::PrimeAsChild() {
    begun_ = true;
    Lock();
    return Prime();
}

bool Tween::SeekAsChild(double t, const Pass& pass) {
    if (!started_) {
        // Still inside the delay: the time is noted and nothing is captured or rendered yet.
        if (t < delay_ - kEps) {
            delayElapsed_ = std::max(0.0, t);
            return true;
        }
        delayElapsed_ = delay_;
        if (!Start(pass)) return false;
        if (Halted()) return true;
        return Forward(std::max(0.0, t - delay_), pass);
    }
    // Once started, a time inside the delay is held at 0, so seeking back there shows the start
    // value.
    const double pos = std::max(0.0, t - delay_);
    const double cur = Position();
    // Equal times go forward too, so a child that was just rewound still renders its first value.
    if (pos >= cur) return Forward(pos - cur, pass);
    return Backward(pos, pass);
}

void Tween::RewindAsChild() {
    // The delay is reset even for a child that has not started, since part of it may have been
    // noted.
    if (started_) RewindContent();
    ResetTime(true);
}

// ---- typed tweeners --------------------------------------------------------------------------

float Tweener::FractionAt(double local) const {
    // A tween without length is at its end at once.
    const float f = duration_ > 0 ? static_cast<float>(local / duration_) : 1.0f;
    switch (loopType_) {
        case LoopType::Yoyo:
            // Odd loops run back along the same curve: f = 0.25 evaluates the ease at 0.75.
            return loopIndex_ % 2 == 1 ? ease_.Evaluate(1.0f - f) : ease_.Evaluate(f);
        case LoopType::Incremental:
            // The whole loops are added on top, so results pass 1: halfway through loop index 2 a
            // linear ease gives 2.5. Clamping this would stop the build-up.
            return static_cast<float>(loopIndex_) + ease_.Evaluate(f);
        case LoopType::Restart:
            break;
    }
    return ease_.Evaluate(f);
}

}  // namespace Engine

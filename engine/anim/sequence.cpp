/*
 * Keeps child tweens and callbacks as items sorted by start time and plays them by moving one time
 * value along that list. While building, Take moves a tween out of the manager, and AddTween or
 * AddCallback places it and stretches the duration. Lock then freezes the list and collects the
 * item boundaries. During play, Render maps loop time through yoyo and ease, and Move walks from
 * boundary to boundary, letting StepForward or StepBackward seek children and fire callbacks. A
 * false result means a child failed, while a halt ends the walk early but still returns true.
 */
#include "engine/anim/sequence.h"

#include <algorithm>

#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"

namespace Engine {
namespace {
// Tolerance in seconds for matching item times to step ends, so rounding in Map does not skip a
// callback.
constexpr double kEps = 1e-6;
}

Sequence::Sequence() {
    // The whole timeline stays linear unless the caller names an ease.
    ease_ = EaseSettings{};
    ease_.ease = Ease::Linear;
}

Sequence* Sequence::Create() {
    return static_cast<Sequence*>(detail::AdoptTween(std::unique_ptr<Sequence>(new Sequence())));
}

// ---- building ----------------------------------------------------------------------------------

bool Sequence::Editable(const char* what) {
    if (killed_) return false;
    if (locked_ || begun_ || parent_) {
        Log::Warning(
            "Tween",
            Log::Cat(what,
                     " ignored: a sequence takes no items once it has started or joined another sequence"));
        return false;
    }
    return true;
}

// Every check before Release leaves a refused tween with its current owner. After Release the
// sequence owns it, and its parent link makes a second Take refuse it.
std::unique_ptr<Tween> Sequence::Take(Tween* tween, const char* what) {
    if (!Editable(what)) return nullptr;
    const char* problem = nullptr;
    if (!tween)
        problem = "no tween";
    else if (tween == this)
        problem = "a sequence cannot hold itself";
    else if (!tween->IsActive())
        problem = "the tween was killed";
    else if (tween->parent_)
        problem = "the tween is already in a sequence";
    else if (tween->begun_)
        problem = "the tween already had its first update";
    if (problem) {
        Log::Warning("Tween", Log::Cat(what, " ignored: ", problem));
        return nullptr;
    }
    std::unique_ptr<Tween> owned = TweenManager::Current().Release(tween);
    if (!owned) {
        Log::Warning("Tween", Log::Cat(what, " ignored: the tween belongs to another runtime"));
        return nullptr;
    }
    // Has to happen before the callers read ChildLength, because an endless tween has no finite
    // end to place on the timeline.
    if (owned->loops_ < 0) {
        Log::Warning("Tween", "an endless tween inside a sequence plays one loop");
        owned->loops_ = 1;
    }
    owned->parent_ = this;
    owned->playing_ = true;
    owned->Lock();
    return owned;
}

void Sequence::SortItems() {
    std::stable_sort(items_.begin(), items_.end(), [](const Item& x, const Item& y) {
        return x.at != y.at ? x.at < y.at : x.order < y.order;
    });
}

// The duration grows only when the item ends past it: 0.2 s inserted at 0.1 leaves a 0.75 s
// timeline unchanged. Negative times are moved to 0.
void Sequence::AddTween(double at, std::unique_ptr<Tween> tween) {
    Item item;
    item.at = std::max(0.0, at);
    item.length = tween->ChildLength();
    item.tween = std::move(tween);
    item.order = nextOrder_++;
    duration_ = std::max(duration_, item.at + item.length);
    lastStart_ = item.at;
    items_.push_back(std::move(item));
    SortItems();
}

// Leaves lastStart_ alone, so a Join after a callback still lines up with the last tween.
// Prepended callbacks take orders -1, -2 and so on, which puts the newest first among items at
// time 0.
void Sequence::AddCallback(double at, TweenCallback callback, bool first) {
    Item item;
    item.at = std::max(0.0, at);
    item.callback = std::move(callback);
    item.order = first ? --prependOrder_ : nextOrder_++;
    duration_ = std::max(duration_, item.at);
    items_.push_back(std::move(item));
    SortItems();
}

// All items move by the same amount, so their sorted order holds without another sort.
void Sequence::Shift(double seconds) {
    for (auto& item : items_) item.at += seconds;
    duration_ += seconds;
    lastStart_ += seconds;
}

Sequence* Sequence::Append(Tween* tween) {
    if (auto owned = Take(tween, "Append")) AddTween(duration_, std::move(owned));
    return this;
}

Sequence* Sequence::Join(Tween* tween) {
    if (auto owned = Take(tween, "Join")) AddTween(lastStart_, std::move(owned));
    return this;
}

Sequence* Sequence::Insert(float atSeconds, Tween* tween) {
    if (auto owned = Take(tween, "Insert")) AddTween(atSeconds, std::move(owned));
    return this;
}

Sequence* Sequence::Prepend(Tween* tween) {
    if (auto owned = Take(tween, "Prepend")) {
        // Makes room first: prepending 0.5 s to items at 0 and 0.3 moves them to 0.5 and 0.8. With
        // a zero-length tween nothing moves, and the negative order alone puts it in front.
        Shift(owned->ChildLength());
        // Before everything that was at time 0.
        Item item;
        item.length = owned->ChildLength();
        item.tween = std::move(owned);
        item.order = --prependOrder_;
        items_.push_back(std::move(item));
        lastStart_ = 0;
        SortItems();
    }
    return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
    // A gap is not an item; it only moves the end, which is where the next Append starts.
    if (Editable("AppendInterval") && seconds > 0) duration_ += seconds;
    return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
    if (Editable("PrependInterval") && seconds > 0) Shift(seconds);
    return this;
}

Sequence* Sequence::AppendCallback(TweenCallback callback) {
    if (Editable("AppendCallback")) AddCallback(duration_, std::move(callback), false);
    return this;
}

Sequence* Sequence::PrependCallback(TweenCallback callback) {
    if (Editable("PrependCallback")) AddCallback(0, std::move(callback), true);
    return this;
}

Sequence* Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    if (Editable("InsertCallback")) AddCallback(atSeconds, std::move(callback), false);
    return this;
}

// ---- playing -----------------------------------------------------------------------------------

void Sequence::Lock() {
    if (locked_) return;
    locked_ = true;
    // Items spanning 0 to 0.5 and 0.5 to 0.75 give the boundaries 0, 0.5 and 0.75, the shared one
    // kept once.
    boundaries_.clear();
    for (const auto& item : items_) {
        boundaries_.push_back(item.at);
        if (item.tween) boundaries_.push_back(item.at + item.length);
    }
    std::sort(boundaries_.begin(), boundaries_.end());
    boundaries_.erase(std::unique(boundaries_.begin(), boundaries_.end()), boundaries_.end());
}

void Sequence::OnKilled() {
    for (auto& item : items_)
        if (item.tween) item.tween->KillNow();
}

bool Sequence::Prime() {
    for (auto& item : items_)
        if (item.tween && !item.tween->PrimeAsChild()) return false;
    return true;
}

void Sequence::BeginLoop(const Pass&) {
    // A yoyo loop continues from where the last one ended, so its items must keep their state.
    // Callbacks can still fire again because the loop index has changed.
    if (loopType_ != LoopType::Yoyo) RewindContent();
}

// Goes from last to first, so when two tweens drive the same value, the earlier one's start is
// written last and remains.
void Sequence::RewindContent() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->tween)
            it->tween->RewindAsChild();
        else
            it->firedLoop = -1;
    }
}

// In a 2 s yoyo sequence, local time 0.5 in loop 1 gives f = 0.25, flipped to 0.75, so the
// timeline stands at 1.5. The clamp keeps an overshooting ease within the timeline, and an empty
// one stays at 0.
double Sequence::Map(double local) const {
    const double d = duration_;
    if (d <= 0) return 0;
    double f = local / d;
    if (loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1) f = 1.0 - f;
    const bool linear = !ease_.custom && ease_.ease == Ease::Linear;
    const double eased = linear ? f : static_cast<double>(ease_.Evaluate(static_cast<float>(f)));
    return std::clamp(eased * d, 0.0, d);
}

bool Sequence::Render(double from, double to, bool, const Pass& pass) {
    // The direction comes from the mapped times, so an ease that dips back runs items backwards
    // even in a forward loop.
    return Move(Map(from), Map(to), pass);
}

// Moves the timeline from a to b, stopping at every item boundary in between so each item
// is finished (or started) before the next one sees the time.
bool Sequence::Move(double a, double b, const Pass& pass) {
    if (b >= a) {
        double prev = a;
        // Going from 0.4 to 0.8 over boundaries 0, 0.5 and 0.75 steps to 0.5, 0.75 and then 0.8. A
        // boundary equal to b is left to the final step.
        for (auto it = std::upper_bound(boundaries_.begin(), boundaries_.end(), a);
             it != boundaries_.end() && *it < b; ++it) {
            if (!StepForward(prev, *it, pass)) return false;
            if (Halted()) return true;
            prev = *it;
        }
        return StepForward(prev, b, pass);
    }
    double prev = a;
    // Finds the boundaries strictly below a, then walks down to b: from 0.8 to 0.4 the stops are
    // 0.75, 0.5 and 0.4.
    auto it = std::lower_bound(boundaries_.begin(), boundaries_.end(), a);
    while (it != boundaries_.begin()) {
        --it;
        if (*it <= b) break;
        if (!StepBackward(prev, *it, pass)) return false;
        if (Halted()) return true;
        prev = *it;
    }
    return StepBackward(prev, b, pass);
}

bool Sequence::StepForward(double a, double b, const Pass& pass) {
    for (auto& item : items_) {
        if (item.at > b + kEps) break;
        if (!item.tween) {
            // Both ends of a step count, so a callback at 0 fires on a step starting at 0. The
            // loop mark stops it firing again when the next step starts at the same boundary.
            if (item.firedLoop == loopIndex_ || item.at < a - kEps) continue;
            item.firedLoop = loopIndex_;
            FireCallback(item.callback, "Sequence", true, pass);
            if (Halted()) return true;
            continue;
        }
        Tween& child = *item.tween;
        const double t = std::clamp(b - item.at, 0.0, item.length);
        // Skips a child already at or past its target, such as a finished one. A child not yet
        // started, or still fresh, is sought even at time 0 so that it begins.
        if (child.started_ && !child.fresh_ && t <= child.ChildTime()) continue;
        if (!child.SeekAsChild(t, pass)) return false;
        if (Halted()) return true;
    }
    return true;
}

// Mirrors StepForward with items taken last to first, so later changes are undone before earlier
// ones. Children that never started have nothing to undo.
bool Sequence::StepBackward(double a, double b, const Pass& pass) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Item& item = *it;
        if (!item.tween) {
            if (item.firedLoop == loopIndex_ || item.at > a + kEps || item.at < b - kEps) continue;
            item.firedLoop = loopIndex_;
            FireCallback(item.callback, "Sequence", true, pass);
            if (Halted()) return true;
            continue;
        }
        Tween& child = *item.tween;
        if (!child.started_) continue;
        // A time before the item clamps to 0, which takes the child back to its start.
        const double t = std::clamp(b - item.at, 0.0, item.length);
        if (t >= child.ChildTime()) continue;
        if (!child.SeekAsChild(t, pass)) return false;
        if (Halted()) return true;
    }
    return true;
}

}  // namespace Engine

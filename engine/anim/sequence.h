#pragma once
// Sequence: a timeline of tweens, intervals and callbacks, itself a tween (delay, loops, ease,
// callbacks, ids all apply to the whole).
//
//   Sequence* s = Sequence::Create();
//   s->Append(Tweens::LocalMoveY(t, 2, 0.5f))        // 0.0 .. 0.5
//    ->Join(Tweens::Fade(group, 1, 0.5f))            // 0.0 .. 0.5, with the one before
//    ->AppendInterval(0.25f)                         // 0.5 .. 0.75
//    ->AppendCallback([] { ... })                    // at 0.75
//    ->Insert(0.1f, Tweens::Scale(t, 2, 0.2f))       // 0.1 .. 0.3
//    ->SetLoops(2, LoopType::Yoyo);
//
// Building: Append puts an item at the current end; Join at the start of the item added
// last (by Append, Join, Insert or Prepend); Insert at a given time; Prepend and
// PrependInterval push everything later. A tween put into a sequence must be fresh (never
// updated, not in another sequence); it leaves the manager's list and belongs to the sequence,
// its own delay and loops count in its length (endless loops play once). A sequence takes no
// more items once it has had its first update or has gone into another sequence.
//
// Playing, exactly:
// - The sequence's time is linear unless SetEase names an ease; with one, the whole timeline
//   is eased (the items keep their own eases inside).
// - A frame that crosses the end of one item and the start of the next ends the first (end
//   value, its OnComplete) and hands the rest of the frame to the next: items are taken to each
//   boundary in timeline order before going on, so callbacks and completions run in time order.
// - A tween in a sequence reads its start values when the sequence reaches it; From tweens
//   jump to their start at the sequence's first update.
// - Callbacks run during tween updates only, never inside the call that adds them: a sequence
//   of callbacks at time 0 runs them at the next tween update. Each callback runs once per loop
//   of the sequence, when the (eased) timeline reaches its time, going either way.
// - Restart loops rewind every item to its start; Yoyo loops play the timeline backwards.
#include <memory>
#include <vector>

#include "engine/anim/tween.h"

namespace Engine {

class Sequence final : public Tween {
  public:
    // A new empty sequence in the current runtime (updated after every tween made before it).
    static Sequence* Create();

    Sequence* Append(Tween* tween);
    Sequence* Join(Tween* tween);
    Sequence* Insert(float atSeconds, Tween* tween);
    Sequence* Prepend(Tween* tween);
    Sequence* AppendInterval(float seconds);
    Sequence* PrependInterval(float seconds);
    Sequence* AppendCallback(TweenCallback callback);
    Sequence* PrependCallback(TweenCallback callback);
    Sequence* InsertCallback(float atSeconds, TweenCallback callback);

    size_t itemCount() const { return items_.size(); }

    Sequence* SetEase(Ease e) {
        Tween::SetEase(e);
        return this;
    }
    Sequence* SetEase(Ease e, float overshoot) {
        Tween::SetEase(e, overshoot);
        return this;
    }
    Sequence* SetEase(Ease e, float amplitude, float period) {
        Tween::SetEase(e, amplitude, period);
        return this;
    }
    Sequence* SetEase(EaseFunction curve) {
        Tween::SetEase(std::move(curve));
        return this;
    }
    Sequence* SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return this;
    }
    Sequence* SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return this;
    }
    Sequence* SetId(TweenId id) {
        Tween::SetId(std::move(id));
        return this;
    }
    Sequence* SetTarget(const Object* target) {
        Tween::SetTarget(target);
        return this;
    }
    Sequence* SetUpdate(bool ignoreTimeScale) {
        Tween::SetUpdate(ignoreTimeScale);
        return this;
    }
    Sequence* SetAutoKill(bool autoKill) {
        Tween::SetAutoKill(autoKill);
        return this;
    }
    Sequence* OnStart(TweenCallback cb) {
        Tween::OnStart(std::move(cb));
        return this;
    }
    Sequence* OnUpdate(TweenCallback cb) {
        Tween::OnUpdate(std::move(cb));
        return this;
    }
    Sequence* OnStepComplete(TweenCallback cb) {
        Tween::OnStepComplete(std::move(cb));
        return this;
    }
    Sequence* OnComplete(TweenCallback cb) {
        Tween::OnComplete(std::move(cb));
        return this;
    }

  protected:
    bool Prime() override;
    bool Render(double from, double to, bool fresh, const Pass& pass) override;
    void BeginLoop(const Pass& pass) override;
    void RewindContent() override;
    void Lock() override;
    void OnKilled() override;

  private:
    Sequence();
    struct Item {
        double at = 0;
        double length = 0;
        std::unique_ptr<Tween> tween;  // null for a callback
        TweenCallback callback;
        int firedLoop = -1;  // the loop in which the callback last ran
        long order = 0;      // ties at one time keep the order items were added
    };
    bool Editable(const char* what);
    std::unique_ptr<Tween> Take(Tween* tween, const char* what);
    void AddTween(double at, std::unique_ptr<Tween> tween);
    void AddCallback(double at, TweenCallback callback, bool first);
    void Shift(double seconds);
    void SortItems();
    double Map(double local) const;
    bool Move(double a, double b, const Pass& pass);
    bool StepForward(double a, double b, const Pass& pass);
    bool StepBackward(double a, double b, const Pass& pass);

    std::vector<Item> items_;
    std::vector<double> boundaries_;  // item starts and ends, sorted
    double lastStart_ = 0;
    long nextOrder_ = 0;
    long prependOrder_ = 0;
    bool locked_ = false;
};

}  // namespace Engine

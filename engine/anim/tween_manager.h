#pragma once
// TweenManager: the runtime service that owns and updates every tween of one runtime, in the
// Animation phase of the frame (after LateUpdate, before layout and render).
//
// The update walks the top-level tweens (sequences hold their own) in the order they were
// made. A tween made during the walk (from a callback) waits for the next update; one killed
// during the walk is skipped from then on and its memory goes at the start of the next update.
// Scaled tweens advance by Time::deltaTime, unscaled ones (SetUpdate(true)) by
// Time::unscaledDeltaTime.
//
// Tweens: group actions by id or target, and the global settings. Counts returned are the
// numbers of top-level tweens acted on.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/core/runtime.h"

namespace Engine {

class TweenManager : public RuntimeService {
  public:
    // The runtime's manager; the first call adds its frame hook ("anim.tweens", Animation phase).
    static TweenManager& Of(Runtime& runtime);
    static TweenManager& Current() { return Of(Runtime::Current()); }

    // One tween update of the given frame times (the frame hook passes the frame's).
    void Update(double scaledDelta, double unscaledDelta);

    Tween* Adopt(std::unique_ptr<Tween> tween);
    // Takes a top-level tween out of the update list (a sequence taking it in). Null when the
    // tween is not this manager's.
    std::unique_ptr<Tween> Release(Tween* tween);

    int Kill(const TweenId& id, bool complete);
    int KillTarget(const Object* target, bool complete);
    int KillAll(bool complete);
    int Pause(const TweenId& id);
    int Play(const TweenId& id);
    int Complete(const TweenId& id, bool withCallbacks);
    int Restart(const TweenId& id);
    bool IsTweening(const TweenId& id) const;
    bool IsTweeningTarget(const Object* target) const;
    // Live top-level tweens (not killed), sequences counting once.
    int ActiveCount() const;
    void Reserve(size_t count) { tweens_.reserve(count); }

    ~TweenManager() override;

  private:
    template <class F>
    int ForEachLive(F&& f);
    void Sweep();
    Runtime* runtime_ = nullptr;
    std::vector<std::unique_ptr<Tween>> tweens_;
    bool walking_ = false;
};

namespace Tweens {
// By id (int or string): the top-level tweens with that id.
int Kill(const TweenId& id, bool complete = false);
int Pause(const TweenId& id);
int Play(const TweenId& id);
int Complete(const TweenId& id, bool withCallbacks = true);
int Restart(const TweenId& id);
bool IsTweening(const TweenId& id);  // a live tween with the id is playing
// By target: the tweens bound to `target` (shortcuts bind theirs; SetTarget for others).
int KillTarget(const Object* target, bool complete = false);
bool IsTweeningTarget(const Object* target);
int KillAll(bool complete = false);
int ActiveCount();
// Room for this many tweens before the list grows (a hint; never a limit).
void SetCapacity(size_t tweens);

// The safe-mode switch the game sets at start-up. Tweens whose targets die are always
// killed silently; the flag is kept so the game can set and read it.
void SetSafeMode(bool on);
bool safeMode();
// The ease of every tween that names none (OutQuad unless changed; sequences stay linear).
void SetDefaultEase(Ease ease);
Ease defaultEase();
}  // namespace Tweens

}  // namespace Engine

#pragma once
// StoryLevelKeeper: makes every opening of a story level from the menu start from the level's
// first state. When the story scene is built it keeps a pristine copy of every level root
// (taken before the level ever wakes); once a level that has been open is hidden again (left
// by the HUD's back, its win panel or any other way), the keeper puts a fresh copy of its
// pristine one in its place, at the end of that frame's LateUpdate. Everything that named the
// old level (its menu icon, the step that hides the levels) names the fresh one
// (Engine::ReplaceWithCopy), so the next opening wakes and starts a level whose objects,
// steps, bar tables and task line are as in its file — a won level plays again from its start.
//
// Keeping a level also makes it catch the taps its objects do not take
// (StoryLevelStuff::CatchStrayTaps), so nothing under an open level hears them.
//
// A level that is open again before the swap (hidden and shown in one frame) keeps running and
// is renewed the next time it is hidden. Main thread only; one keeper per game scene.
#include <memory>
#include <vector>

#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"

namespace Engine {
class Prefab;
class Scene;
class SceneObject;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StoryLevelKeeper : public ZuSingleMono<StoryLevelKeeper> {
  public:
    // Keeps `levelRoot` (a level root that has not woken yet) and its pristine copy.
    void Keep(Engine::SceneObject* levelRoot);
    // Renews every kept level that has been open and is hidden now; returns how many.
    int RenewLeftLevels();
    void LateUpdate() override;
    size_t keptCount() const { return kept_.size(); }

    // Adds a keeper to `scene` that keeps every level root among the scene's roots.
    static StoryLevelKeeper* AddTo(Engine::Scene& scene);

    static void Describe(Engine::TypeBuilder<StoryLevelKeeper>& t);

  private:
    struct Kept {
        Engine::Ref<Engine::SceneObject> live;
        std::shared_ptr<Engine::Prefab> pristine;
    };
    std::vector<Kept> kept_;
};

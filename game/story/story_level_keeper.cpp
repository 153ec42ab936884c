/*
 * Pairs each level root that starts hidden with a prefab copy of it, and swaps in a new object
 * made from that copy once the level has been opened and hidden. AddTo has to run before the
 * levels wake, because Keep copies a root as it stands at that moment. From then on LateUpdate
 * goes through the pairs every frame.
 */
#include "game/story/story_level_keeper.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/prefab.h"
#include "engine/serial/retarget.h"
#include "game/story/story_level_stuff.h"

ENGINE_COMPONENT(StoryLevelKeeper, "StoryLevelKeeper")

void StoryLevelKeeper::Describe(Engine::TypeBuilder<StoryLevelKeeper>& t) {
    t.Base<Engine::Behaviour>();
}

namespace {
constexpr const char* kModule = "Story";
}

void StoryLevelKeeper::Keep(Engine::SceneObject* levelRoot) {
    if (!levelRoot) return;
    for (const Kept& k : kept_)
        if (k.live.Get() == levelRoot) return;
    // Done before the copy is taken, so the tap catcher is part of the first state and every
    // renewed level has it too.
    StoryLevelStuff::CatchStrayTaps(*levelRoot);
    kept_.push_back({Engine::Ref<Engine::SceneObject>(levelRoot),
                     Engine::Prefab::FromObject(*levelRoot, levelRoot->name())});
}

int StoryLevelKeeper::RenewLeftLevels() {
    int renewed = 0;
    for (Kept& k : kept_) {
        Engine::SceneObject* live = k.live.Get();
        if (!live || !k.pristine || live->activeInHierarchy() || live->destroyRequested()) continue;
        StoryLevelStuff* root = live->Get<StoryLevelStuff>();
        // The flag is not a described field, so a fresh copy starts unopened: a hidden level is
        // swapped once after a visit, not again every frame.
        if (!root || !root->opened()) continue;
        Engine::SceneObject* fresh = Engine::ReplaceWithCopy(*live, *k.pristine);
        if (!fresh) continue;
        // The pair now follows the new object, while the copy stays as it was for the next
        // renewal.
        k.live = Engine::Ref<Engine::SceneObject>(fresh);
        Engine::Log::Info(kModule, "story level '" + fresh->name() + "' is back to its first state");
        ++renewed;
    }
    return renewed;
}

void StoryLevelKeeper::LateUpdate() {
    RenewLeftLevels();
}

StoryLevelKeeper* StoryLevelKeeper::AddTo(Engine::Scene& scene) {
    auto object = Engine::SceneObject::NewDetached("StoryLevelKeeper");
    auto* keeper = object->Add<StoryLevelKeeper>();
    for (Engine::SceneObject* root : scene.GetRootObjects())
        if (root->Get<StoryLevelStuff>() && !root->activeInHierarchy()) keeper->Keep(root);
    Engine::SceneObject::Attach(std::move(object), nullptr, &scene);
    return keeper;
}

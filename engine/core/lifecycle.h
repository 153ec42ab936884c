#pragma once
// The lifecycle lists of one runtime and the walks that call the hooks (see component.h for
// the order). Engine-internal: game code never calls this.
#include <vector>

#include "engine/core/object.h"

namespace Engine {

class Component;
class SceneObject;

class Lifecycle {
public:
    // The object just became active in the hierarchy (or was attached active): wake and
    // enable its subtree, parents first.
    void ActivateTree(SceneObject* root);
    // The object is leaving the hierarchy's active part: disable children first, stop routines.
    void DeactivateTree(SceneObject* root);
    void ComponentAdded(Component* c);
    void BehaviourEnabledChanged(Component* c);

    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    void RequestDestroy(SceneObject* o);
    void RequestDestroy(Component* c);
    void DestroyNow(SceneObject* o);
    void DestroyNow(Component* c);
    void RunDeferredDestroys();
    size_t liveCount() const;

    // Calls a hook with the exception guard and the "executing" stack used to keep
    // DestroyImmediate from freeing a component whose code is on the stack.
    template <class F>
    void Call(Component* c, const char* hook, F&& f);

private:
    static void MarkActive(SceneObject* o);
    void WakeAndEnable(SceneObject* o);
    void DisableAll(SceneObject* o);
    void Enable(Component* c);
    void Disable(Component* c);
    void DestroyComponents(SceneObject* o);
    bool ExecutingInside(const SceneObject* root) const;
    void Unlink(Component* c);
    void CompactLive();
    std::vector<Component*> live_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<Component*> executing_;
    int liveHoles_ = 0;
    int updating_ = 0;
};

}  // namespace Engine

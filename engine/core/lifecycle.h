#pragma once
// Lifecycle: the per-runtime lists behind the component hooks (who gets Start, who gets
// Update) and the walks that wake, enable, disable and destroy. Game code never calls it;
// SceneObject, Behaviour, Transform and the frame loop do. The hook order is in component.h.
//
// Walks are safe against the hooks they call: children and components are walked from a
// snapshot of handles, so a hook may destroy, reparent or add objects in the middle of a walk
// (anything gone is skipped, anything moved away is left to where it went).
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace Engine {

class Component;
class SceneObject;

class Lifecycle {
  public:
    Lifecycle();
    ~Lifecycle();

    // The object just became active in the hierarchy (or was attached active): wake and
    // enable its subtree, parents first.
    void ActivateTree(SceneObject* root);
    // The object is leaving the hierarchy's active part: disable children first, stop routines.
    void DeactivateTree(SceneObject* root);
    void ComponentAdded(Component* c);
    void BehaviourEnabledChanged(Component* c);
    // The component leaves its object without hooks (a transform replaced by a subclass).
    void Forget(Component* c);

    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    void RequestDestroy(SceneObject* o);
    void RequestDestroy(Component* c);
    void DestroyNow(SceneObject* o);
    void DestroyNow(Component* c);
    // Destroys everything requested so far, and whatever those destroys request in turn.
    void RunDeferredDestroys();
    // Keeps an object that lost its owner while its own code runs; freed after the destroy pass.
    void Bury(std::unique_ptr<SceneObject> object);
    size_t liveCount() const;

    // Calls a hook with the exception guard and the "executing" mark that keeps
    // DestroyImmediate from freeing a component whose code is on the stack.
    template <class F>
    void Call(Component* c, const char* hook, F&& f);
    // The same guard for callers outside the lifecycle (messages by name): `module` starts the
    // log line. Returns false when `f` threw.
    bool Guarded(Component* c, std::string_view module, std::string_view what,
                 const std::function<void()>& f);
    // Marks `c` as running code (a routine step) without the exception guard.
    class ExecutingScope {
      public:
        ExecutingScope(Lifecycle& lc, Component* c) : lc_(lc) { lc_.executing_.push_back(c); }
        ~ExecutingScope() { lc_.executing_.pop_back(); }
        ExecutingScope(const ExecutingScope&) = delete;
        ExecutingScope& operator=(const ExecutingScope&) = delete;

      private:
        Lifecycle& lc_;
    };
    // True while any component's code runs (a hook, a routine step, a message).
    bool IsExecuting() const { return !executing_.empty(); }
    bool ExecutingInside(const SceneObject* root) const;

  private:
    static void MarkActive(SceneObject* o);
    void WakeAndEnable(SceneObject* o);
    void DisableAll(SceneObject* o);
    void Enable(Component* c);
    void Disable(Component* c);
    void StopRoutines(Component* c);
    void DestroyComponents(SceneObject* o);
    void Unlink(Component* c);
    void CompactLive();
    void CompactStarts();
    std::vector<Component*> live_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<std::unique_ptr<SceneObject>> buried_;
    std::vector<Component*> executing_;
    int liveHoles_ = 0;
    int updating_ = 0;
    int startCursor_ = -1;  // index RunStarts is at, -1 outside it
    int destroyPass_ = 0;
};

}  // namespace Engine

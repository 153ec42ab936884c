#pragma once
// Component: a piece of behaviour or data on a SceneObject. Behaviour: a component that can be
// enabled and disabled and that runs routines.
//
// Lifecycle, driven by the engine (overrides need no base call):
//   Awake      once, when the object is first active in the hierarchy (also for a disabled
//              behaviour). For a copy of an active template: inside the copy call, after the
//              whole copied tree exists. Objects pre-order, components in order.
//   OnEnable   each time the component becomes active and enabled (right after Awake the first time).
//   Start      once, before the component's first Update; deferred while it is inactive or disabled.
//              In the frame's Start phase: a component enabled during that phase (by another's
//              Start) starts in it too; one enabled later in the frame starts in the next frame.
//   FixedUpdate / Update / LateUpdate   every fixed step / frame while active and enabled, and
//              only once Start has run. One enabled during an Update walk joins the next frame's.
//   OnDisable  each time it stops being active and enabled, and just before an active component
//              is destroyed. Children before parents; the whole subtree already reads inactive.
//   OnDestroy  once, when a component that woke is destroyed. Children before parents.
// An exception escaping any hook is logged and the frame goes on. While a component's hook,
// routine step or message runs, DestroyImmediate of its own object (or an ancestor) is turned
// into a Destroy at the end of the frame, so the code on the stack never loses its object.
//
// Getters read like the properties they stand for (camelCase); actions are PascalCase.
#include <string>

#include "engine/core/messages.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {

class SceneObject;
class Transform;

class Component : public Object {
  public:
    ~Component() override;

    SceneObject* sceneObject() const { return owner_; }
    Transform* transform() const;
    // The owning object's name (components share it).
    const std::string& objectName() const;

    template <class T>
    T* Get() const;

    // Active in the hierarchy and, for a behaviour, enabled.
    bool isActiveAndEnabled() const;
    virtual bool enabledSelf() const { return true; }

    void SendMessage(const std::string& method, const MessageArg& arg = {}) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  protected:
    Component() = default;

  private:
    friend class SceneObject;
    friend class Lifecycle;
    SceneObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNotified_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyRequested_ = false;
    int liveIndex_ = -1;  // slot in the runtime's update list while active and enabled
    int startIndex_ = -1;
};

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool enabledSelf() const override { return enabled_; }

    // Runs `routine` to its first wait now; it lives until it ends, is stopped, or this
    // object is deactivated or destroyed (disabling the behaviour stops nothing). Starting on
    // an inactive object logs and returns none. See routine.h for the rules of waits.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

  private:
    bool enabled_ = true;
};

}  // namespace Engine

#include "engine/core/scene_object.h"

namespace Engine {
template <class T>
T* Component::Get() const {
    return owner_ ? owner_->template Get<T>() : nullptr;
}
}  // namespace Engine

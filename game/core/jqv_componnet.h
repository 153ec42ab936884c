#pragma once
// JQV__Componnet: the base of every puzzle-step component. Its step (the JQV_Base on the same
// object) calls ActiveStuff(obj) when the event or state named by activeState is fired; obj is
// the caller for OnCall, the other collider's object for contacts, and null otherwise.
//
// Waking on an object that has no step adds one with autoStart set, so a component placed on a
// bare object turns it into a step that starts when the object starts.
//
// Subclasses override ActiveStuff and call the base first (it sets `active`); those that
// override Awake call JQV__Componnet::Awake() first.
#include "game/core/game_state.h"
#include "engine/core/component.h"

namespace Engine {
template <class C>
class TypeBuilder;
class SceneObject;
}  // namespace Engine

class JQV_Base;

class JQV__Componnet : public Engine::Behaviour {
  public:
    // False until the component is first fired (other components read it).
    bool active = false;
    // The state or event of its step that fires this component (scene value).
    GameState activeState = GameState::Start;

    void Awake() override;
    virtual void ActiveStuff(Engine::SceneObject* obj);

    // The step on this component's own object (null when there is none).
    JQV_Base* ownStep() const;

    static void Describe(Engine::TypeBuilder<JQV__Componnet>& t);
};

// A step component without behaviour of its own (a marker the scenes use).
class JQV__Componnet_Tap : public JQV__Componnet {
  public:
    void ActiveStuff(Engine::SceneObject* obj) override;
    void OnTap() {}

    static void Describe(Engine::TypeBuilder<JQV__Componnet_Tap>& t);
};

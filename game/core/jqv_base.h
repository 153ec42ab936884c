#pragma once
// JQV_Base: a puzzle step of the story scenes. A small state (Wait -> Start -> End, and Start
// again) plus a fan-out: every event that reaches the step — pointer presses on its object,
// relayed taps, 2D trigger and collision contacts, calls from other steps and judges — fires
// the step components (JQV__Componnet) on the same object whose activeState names that event.
//
// Dispatch contract (the component families rely on it):
// - Component walk for event S with argument A: the components of `jqv__Componnets` in array
//   order; ActiveStuff(A) on each whose activeState is S. The walk keeps the array it began
//   with even when the step re-reads its components meanwhile; a component destroyed meanwhile
//   is skipped. A component that throws is logged and the walk goes on.
// - ActJqvCmp(): a walk for the step's own gameState, read anew before each component, with no
//   argument. A component that ends the step in the middle therefore makes the rest of the walk
//   compare against End (so End components after it fire twice: once in JQV_End's own walk,
//   once more here).
// - Only a running step (gameState Start when the event arrives) fires anything:
//     entry                        extra condition        fires            argument  also
//     OnPointerDown(e)             -                      (see below)      -         isTaping = true
//     OnPointerUp(e)               -                      via OnTapThenReleaseCallBack
//     OnPointerClick(e)            -                      Click            none
//     OnTapCallBack(obj)           array read             Tap              none      lastActiveState = Tap
//     OnTap2CallBack(obj)          -                      Tap2             none
//     OnMultiTapCallBack(obj)      array read             MultiTap         none      lastActiveState =
//     MultiTap OnTapThenReleaseCallBack()   array read, isTaping   TapThenRelease   none      lastActiveState
//     = TapThenRelease OnCall(obj)                  -                      OnCall           obj OnRight() /
//     OnWrong()        array read             OnRight/OnWrong  none      lastActiveState = same 2D trigger
//     stay              -                      TriggerStay      other object 2D trigger / collision enter -
//     TriggerEnter     other object 2D trigger / collision exit  -                      TriggerExit other
//     object
//   A press (OnPointerDown) calls OnTap2CallBack when the secondary mouse button went down this
//   frame, else OnTapCallBack, then always OnMultiTapCallBack. So one press on a running step
//   fires Tap (or Tap2) then MultiTap; the release fires TapThenRelease; a press and release on
//   the same object then fires Click (the event system's click comes after the up).
//   lastActiveState is written before the walk, so the components it fires can read it.
// - "The other object" of a contact is null when the other collider no longer exists.
//
// Lifecycle: waking reads the components and runs ActJqvCmp() (a fresh step fires its Wait
// components); starting calls JQV_Start() when autoStart is set. JQV_Start() on an inactive
// object does nothing; otherwise it re-reads the components and, from Wait or End only, moves
// to Start and fires the Start components. JQV_End() moves to End and fires the End components
// unless already ended.
//
// Subclasses that override Awake, Start, JQV_Start or OnPointerDown call the base first.
// Main thread only; every walk runs to completion inside the call that caused it.
#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "game/core/game_state.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collision_handler.h"
#include "engine/ui/event_handlers.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class JQV__Componnet;

class JQV_Base : public Engine::Behaviour,
                 public Engine::IPointerDownHandler,
                 public Engine::IPointerUpHandler,
                 public Engine::IPointerClickHandler,
                 public Engine::ICollisionHandler2D {
  public:
    using ComponentArray = std::vector<Engine::Ref<JQV__Componnet>>;

    // Set in the scene (or by a component placed on a bare object): start when the object starts.
    bool autoStart = false;
    // Scratch list shared by the step's components (judges collect into it, flow components call
    // the steps it lists). Empty unless the scene or a component fills it.
    std::vector<Engine::Ref<Engine::SceneObject>> storeObjs;
    // A value slot shared by the step's components (a counter keeps its int here).
    std::any var;
    GameState gameState = GameState::Wait;
    // The last of Tap, MultiTap, TapThenRelease, OnRight, OnWrong dispatched; none until then.
    std::optional<GameState> lastActiveState;
    // The step components of this object, in component order; none until the step woke.
    std::shared_ptr<const ComponentArray> jqv__Componnets;
    // Set by the first press, never cleared.
    bool isTaping = false;

    void Awake() override;
    void Start() override;

    virtual void JQV_Start();
    virtual void JQV_End();

    void OnPointerDown(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) final;
    void OnPointerClick(Engine::PointerEventData& e) final;

    virtual void OnMultiTapCallBack(Engine::SceneObject* obj);
    virtual void OnTapCallBack(Engine::SceneObject* obj);
    virtual void OnTap2CallBack(Engine::SceneObject* obj);
    virtual void OnTapThenReleaseCallBack(Engine::SceneObject* obj);

    // Fires the components of the current state (see above).
    void ActJqvCmp();
    // Re-reads the component array one frame from now (after components were added at run time).
    void RefreshComponent();
    void OnCall(Engine::SceneObject* obj);
    void OnRight();
    void OnWrong();
    void TriggerEnter(Engine::SceneObject* obj);
    void TriggerExit(Engine::SceneObject* obj);

    // Contacts from the physics module (2D triggers and solid collisions).
    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnTriggerStay2D(Engine::Collider2D* other) override;
    void OnTriggerExit2D(Engine::Collider2D* other) override;
    void OnCollisionEnter2D(const Engine::Collision2D& collision) override;
    void OnCollisionExit2D(const Engine::Collision2D& collision) override;

    bool isRunning() const { return gameState == GameState::Start; }

    static void Describe(Engine::TypeBuilder<JQV_Base>& t);

  protected:
    // The components of this object, read now.
    void ReadComponents();

  private:
    // Component walk for `state` with `arg` (see above).
    void Fire(GameState state, Engine::SceneObject* arg);
    Engine::Routine RefreshNextFrame();
};

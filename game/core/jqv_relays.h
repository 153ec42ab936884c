#pragma once
// Input relays: small components that pass taps, presses and trigger contacts from a child
// object to a puzzle step (JQV_Base).
//
//   TapCallBack     press on its object -> target.OnTapCallBack(relay's object). The target is
//                   `callBack` when set, else the step on its own object; when there is none,
//                   or it has ended, the step on its parent object. The choice is remembered in
//                   `callBack`. The relay moves itself under the target's object when that is
//                   another object (world position kept). PointerDown() does the same 0.1 s
//                   later (bound to a scene event).
//   Tap2CallBack    press on its object -> like TapCallBack, but it never moves, and the target
//                   is its own step unless that is missing or ended, else its parent's step.
//                   It forwards a plain tap (OnTapCallBack), not a secondary-button tap.
//   JQV__Componnet_TapCallBack  a step component: when fired, forwards a tap the way
//                   Tap2CallBack does (so any event of a step can become a tap on it or, once
//                   it has ended, on the parent's step).
//   PointDownPass   press on its object -> the parent's step gets OnPointerDown with the same
//                   event data (the whole press handling runs there).
//   Collider2DCallBack  another collider enters its 2D trigger -> the message "TriggerEnter2D"
//                   (argument: that collider) to its own object and every ancestor; a missing
//                   receiver is written to the engine log.
//
// The relays look one level up only: a relay whose parent's step has ended still reaches that
// step, which ignores the tap.
#include "game/core/jqv_componnet.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collision_handler.h"
#include "engine/ui/event_handlers.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class JQV_Base;

class TapCallBack : public Engine::Behaviour, public Engine::IPointerDownHandler {
  public:
    // The step taps go to (found on demand and remembered).
    Engine::Ref<JQV_Base> callBack;

    void OnPointerDown(Engine::PointerEventData& e) override;
    // The same as a press, 0.1 s of game time from now.
    void PointerDown();

    static void Describe(Engine::TypeBuilder<TapCallBack>& t);

  private:
    void Forward();
};

class Tap2CallBack : public Engine::Behaviour, public Engine::IPointerDownHandler {
  public:
    Engine::Ref<JQV_Base> callBack;

    void OnPointerDown(Engine::PointerEventData& e) override;

    static void Describe(Engine::TypeBuilder<Tap2CallBack>& t);
};

class JQV__Componnet_TapCallBack : public JQV__Componnet {
  public:
    Engine::Ref<JQV_Base> callBack;

    void ActiveStuff(Engine::SceneObject* obj) override;

    static void Describe(Engine::TypeBuilder<JQV__Componnet_TapCallBack>& t);
};

class PointDownPass : public Engine::Behaviour, public Engine::IPointerDownHandler {
  public:
    void OnPointerDown(Engine::PointerEventData& e) override;

    static void Describe(Engine::TypeBuilder<PointDownPass>& t);
};

class Collider2DCallBack : public Engine::Behaviour, public Engine::ICollisionHandler2D {
  public:
    static constexpr const char* kMessage = "TriggerEnter2D";

    void OnTriggerEnter2D(Engine::Collider2D* other) override;

    static void Describe(Engine::TypeBuilder<Collider2DCallBack>& t);
};

/*
 * Relays that pass a press or contact on one object to a puzzle step, usually on another object.
 * The tap relays choose among a scene-set step, the object's own and the parent's, then call
 * OnTapCallBack on it. PointDownPass hands the press event itself to the parent's step, and
 * Collider2DCallBack sends the contact up the hierarchy as a message.
 */
#include "game/core/jqv_relays.h"

#include "game/core/jqv_base.h"
#include "engine/anim/tween.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(TapCallBack, "TapCallBack")
ENGINE_COMPONENT(Tap2CallBack, "Tap2CallBack")
ENGINE_COMPONENT(JQV__Componnet_TapCallBack, "JQV__Componnet_TapCallBack")
ENGINE_COMPONENT(PointDownPass, "PointDownPass")
ENGINE_COMPONENT(Collider2DCallBack, "Collider2DCallBack")

// Scene events reach the delayed press by name.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("PointerDown", &TapCallBack::PointerDown);
}

namespace {

// Only End counts. A step still in Wait can be chosen as target, though JQV_Base::OnTapCallBack
// then fires nothing. The step must not be null.
bool Ended(const JQV_Base* step) {
    return step->gameState == GameState::End;
}

// Looks one level up only; null for a root object or a parent without a step.
JQV_Base* ParentStep(const Engine::SceneObject* o) {
    Engine::SceneObject* parent = o ? o->parent() : nullptr;
    return parent ? parent->Get<JQV_Base>() : nullptr;
}

// The target of a plain forwarded tap: `preferred` (a scene-set step), else the step on `o`,
// as long as it is there and not ended; otherwise the parent's step (ended or not).
JQV_Base* TapTarget(const Engine::SceneObject* o, JQV_Base* preferred) {
    // With `preferred` ended and the own step in Start, the own step is taken; with both ended,
    // the parent's.
    if (preferred && !Ended(preferred)) return preferred;
    if (JQV_Base* own = o ? o->Get<JQV_Base>() : nullptr; own && !Ended(own)) return own;
    return ParentStep(o);
}

}  // namespace

// ---- TapCallBack ----

void TapCallBack::Describe(Engine::TypeBuilder<TapCallBack>& t) {
    t.Base<Engine::Behaviour>().Field("callBack", &TapCallBack::callBack);
}

void TapCallBack::OnPointerDown(Engine::PointerEventData&) {
    Forward();
}

// Each call starts its own tween, so two messages in quick succession forward two taps.
void TapCallBack::PointerDown() {
    // A tween of a dummy value times the delay, so it follows the game's time scale and dies
    // with the relay.
    Engine::Tween::Float(0.0f, 1.0f, 0.1f, [](float) {})
        ->SetTarget(this)
        ->OnComplete(Engine::TweenCallback::Bind(this, &TapCallBack::Forward));
}

// Unlike TapTarget, this writes its choice back to callBack, so the next tap begins from it. An
// ended callBack leads straight to the parent's step, without trying the object's own.
void TapCallBack::Forward() {
    Engine::SceneObject* self = sceneObject();
    if (!self) return;
    JQV_Base* target = callBack.Get();
    if (!target) {
        target = self->Get<JQV_Base>();
        callBack = target;
    }
    if (!target || Ended(target)) {
        target = ParentStep(self);
        callBack = target;
    }
    if (!target) return;
    Engine::Ref<TapCallBack> keep(this);
    // Moves the object under the step that takes the tap, unless the step is on this object or
    // already its parent. This comes before the call, so the step's components find the object in
    // its new place, and ParentStep will return this step from then on.
    if (target->sceneObject() != self && target->transform() != transform()->parent())
        transform()->SetParent(target->transform(), true);
    target->OnTapCallBack(self);
}

// ---- Tap2CallBack ----

void Tap2CallBack::Describe(Engine::TypeBuilder<Tap2CallBack>& t) {
    t.Base<Engine::Behaviour>().Field("callBack", &Tap2CallBack::callBack);
}

void Tap2CallBack::OnPointerDown(Engine::PointerEventData&) {
    // Fires the target's Tap components, not its Tap2 ones, and neither moves the object nor
    // changes callBack.
    if (JQV_Base* target = TapTarget(sceneObject(), callBack.Get())) target->OnTapCallBack(sceneObject());
}

// ---- JQV__Componnet_TapCallBack ----

void JQV__Componnet_TapCallBack::Describe(Engine::TypeBuilder<JQV__Componnet_TapCallBack>& t) {
    t.Base<JQV__Componnet>().Field("callBack", &JQV__Componnet_TapCallBack::callBack);
}

void JQV__Componnet_TapCallBack::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // With activeState End the own step has already ended when this runs, so the tap goes to
    // callBack or to the parent's step.
    if (JQV_Base* target = TapTarget(sceneObject(), callBack.Get())) target->OnTapCallBack(sceneObject());
}

// ---- PointDownPass ----

void PointDownPass::Describe(Engine::TypeBuilder<PointDownPass>& t) {
    t.Base<Engine::Behaviour>();
}

void PointDownPass::OnPointerDown(Engine::PointerEventData& e) {
    // The parent does its full press handling, isTaping included, so Tap or Tap2 and then MultiTap
    // can fire there.
    if (JQV_Base* step = ParentStep(sceneObject())) step->OnPointerDown(e);
}

// ---- Collider2DCallBack ----

void Collider2DCallBack::Describe(Engine::TypeBuilder<Collider2DCallBack>& t) {
    t.Base<Engine::Behaviour>();
}

void Collider2DCallBack::OnTriggerEnter2D(Engine::Collider2D* other) {
    // The argument refers to the collider, not its scene object, and is typed as Engine::Object,
    // which receivers must expect.
    if (Engine::SceneObject* self = sceneObject())
        self->SendMessageUpwards(kMessage, Engine::MessageArg(Engine::Ref<Engine::Object>(other)));
}

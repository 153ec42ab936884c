#include "game/core/jqv_componnet.h"

#include "game/core/jqv_base.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(JQV__Componnet, "JQV__Componnet")
ENGINE_COMPONENT(JQV__Componnet_Tap, "JQV__Componnet_Tap")

void JQV__Componnet::Describe(Engine::TypeBuilder<JQV__Componnet>& t) {
    t.Base<Engine::Behaviour>()
        .Field("active", &JQV__Componnet::active)
        .Field("activeState", &JQV__Componnet::activeState);
}

void JQV__Componnet::Awake() {
    Engine::SceneObject* o = sceneObject();
    if (!o || o->Get<JQV_Base>()) return;
    // The new step wakes inside Add (the object is active) and reads this component with the
    // others; it starts with the object.
    o->Add<JQV_Base>()->autoStart = true;
}

void JQV__Componnet::ActiveStuff(Engine::SceneObject*) {
    active = true;
}

JQV_Base* JQV__Componnet::ownStep() const {
    return Get<JQV_Base>();
}

void JQV__Componnet_Tap::Describe(Engine::TypeBuilder<JQV__Componnet_Tap>& t) {
    t.Base<JQV__Componnet>();
}

void JQV__Componnet_Tap::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
}

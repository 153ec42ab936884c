/*
 * Turns the firing of a story step into effects on other steps or objects: each component reacts
 * in ActiveStuff, which starts or ends steps, forwards a call, or sends a message. The start and
 * end components pass their lists through EachStep, either inside the firing call or from a Later
 * routine after a wait. The forwarders share one ActiveStuff and leave the choice of call to the
 * virtual Tell. Calls made here can change lists or destroy objects, so lists are copied before
 * they are walked and references are tested again before use.
 */
#include "game/story/flow_components.h"

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(JQV__Component_StartJQV, "JQV__Component_StartJQV")
ENGINE_COMPONENT(JQV__Component_EndJQV, "JQV__Component_EndJQV")
ENGINE_COMPONENT(JQV__Component_DelayStartJQV, "JQV__Component_DelayStartJQV")
ENGINE_ABSTRACT_COMPONENT(JQV__Componnet_Forwarder, "JQV__Componnet_Forwarder")
ENGINE_COMPONENT(JQV__Componnet_OnCall, "JQV__Componnet_OnCall")
ENGINE_COMPONENT(JQV__Componnet_OnRight, "JQV__Componnet_OnRight")
ENGINE_COMPONENT(JQV__Componnet_OnWrong, "JQV__Componnet_OnWrong")
ENGINE_COMPONENT(JQV__Componnet_OnRightGameObj, "JQV__Componnet_OnRightGameObj")
ENGINE_COMPONENT(JQV__Componnet_OnUse, "JQV__Componnet_OnUse")

void JQV__Component_StartJQV::Describe(Engine::TypeBuilder<JQV__Component_StartJQV>& t) {
    t.Base<JQV__Componnet>()
        .Field("startJQV_Arr", &JQV__Component_StartJQV::startJQV_Arr)
        .Field("delay", &JQV__Component_StartJQV::delay);
}
void JQV__Component_EndJQV::Describe(Engine::TypeBuilder<JQV__Component_EndJQV>& t) {
    t.Base<JQV__Componnet>()
        .Field("endJQV_Arr", &JQV__Component_EndJQV::endJQV_Arr)
        .Field("delay", &JQV__Component_EndJQV::delay);
}
void JQV__Component_DelayStartJQV::Describe(Engine::TypeBuilder<JQV__Component_DelayStartJQV>& t) {
    t.Base<JQV__Componnet>()
        .Field("startJQV_Arr", &JQV__Component_DelayStartJQV::startJQV_Arr)
        .Field("delay", &JQV__Component_DelayStartJQV::delay);
}
// The fields shared by the three forwarders are described once here; the subclasses inherit them
// through Base and add none.
void JQV__Componnet_Forwarder::Describe(Engine::TypeBuilder<JQV__Componnet_Forwarder>& t) {
    t.Base<JQV__Componnet>()
        .Field("onCallJqv", &JQV__Componnet_Forwarder::onCallJqv)
        .Field("callStoreObjs", &JQV__Componnet_Forwarder::callStoreObjs);
}
void JQV__Componnet_OnCall::Describe(Engine::TypeBuilder<JQV__Componnet_OnCall>& t) {
    t.Base<JQV__Componnet_Forwarder>();
}
void JQV__Componnet_OnRight::Describe(Engine::TypeBuilder<JQV__Componnet_OnRight>& t) {
    t.Base<JQV__Componnet_Forwarder>();
}
void JQV__Componnet_OnWrong::Describe(Engine::TypeBuilder<JQV__Componnet_OnWrong>& t) {
    t.Base<JQV__Componnet_Forwarder>();
}
void JQV__Componnet_OnRightGameObj::Describe(Engine::TypeBuilder<JQV__Componnet_OnRightGameObj>& t) {
    t.Base<JQV__Componnet>().Field("onCallObj", &JQV__Componnet_OnRightGameObj::onCallObj);
}
void JQV__Componnet_OnUse::Describe(Engine::TypeBuilder<JQV__Componnet_OnUse>& t) {
    t.Base<JQV__Componnet>().Field("onUseObj", &JQV__Componnet_OnUse::onUseObj);
}

namespace {
// Calls `fn` on every step of `steps` that still exists, in order, on a copy of the list (a
// step's walk may change the component's array).
template <class F>
void EachStep(const std::vector<Engine::Ref<JQV_Base>>& steps, F fn) {
    // Each reference is resolved only when its turn comes, so a step destroyed by an earlier fn
    // call in the same walk is skipped.
    auto copy = steps;
    for (auto& s : copy)
        if (JQV_Base* step = s.Get()) fn(*step);
}
}  // namespace

void JQV__Component_StartJQV::ActiveStuff(Engine::SceneObject*) {
    Fun::Log("Start JQV");
    // Filled in before the delay is looked at, so StartAll finds the entry on both the immediate
    // and the delayed path.
    if (startJQV_Arr.empty()) startJQV_Arr.emplace_back(ownStep());
    // No handle is kept, so a second firing does not cancel a pending one: with delay 2, firings
    // at 0 s and 1 s start the steps at 2 s and 3 s.
    if (delay <= 0)
        StartAll();
    else
        StartRoutine(Later());
}

void JQV__Component_StartJQV::StartAll() {
    EachStep(startJQV_Arr, [](JQV_Base& s) { s.JQV_Start(); });
}

Engine::Routine JQV__Component_StartJQV::Later() {
    co_await Engine::Wait::Seconds(delay);
    // The list is read after the wait, so changes made to startJQV_Arr in the meantime count.
    StartAll();
}

void JQV__Component_EndJQV::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (endJQV_Arr.empty()) endJQV_Arr.emplace_back(ownStep());
    if (delay <= 0)
        EndAll();
    else
        StartRoutine(Later());
}

void JQV__Component_EndJQV::EndAll() {
    EachStep(endJQV_Arr, [](JQV_Base& s) { s.JQV_End(); });
}

Engine::Routine JQV__Component_EndJQV::Later() {
    co_await Engine::Wait::Seconds(delay);
    EndAll();
}

void JQV__Component_DelayStartJQV::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    StartRoutine(Later());
}

Engine::Routine JQV__Component_DelayStartJQV::Later() {
    // Both branches suspend, so the steps are not started inside the call that fired this
    // component, even with a zero or negative delay.
    if (delay > 0)
        co_await Engine::Wait::Seconds(delay);
    else
        co_await Engine::Wait::Frame();
    EachStep(startJQV_Arr, [](JQV_Base& s) { s.JQV_Start(); });
}

void JQV__Componnet_Forwarder::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // OnCall on the target may destroy this component, so self is tested first in the condition
    // below, before callStoreObjs or any other member is read.
    Engine::Ref<JQV__Componnet_Forwarder> self(this);
    Engine::SceneObject* own = sceneObject();
    if (JQV_Base* target = onCallJqv.Get()) target->OnCall(own);
    if (!self || !callStoreObjs) return;
    JQV_Base* step = ownStep();
    if (!step) return;
    // A copy, because a stored step's reaction may change the list being walked.
    auto stored = step->storeObjs;
    for (auto& o : stored) {
        // Tested on every pass: the previous Tell may have destroyed this component, and Tell is a
        // virtual call on it.
        if (!self) return;
        if (!o) continue;
        if (JQV_Base* s = o->Get<JQV_Base>()) Tell(*s);
    }
}

void JQV__Componnet_OnCall::Tell(JQV_Base& stored) {
    // The stored step receives the forwarder's own object, not the one that came with the event.
    stored.OnCall(sceneObject());
}
void JQV__Componnet_OnRight::Tell(JQV_Base& stored) {
    stored.OnRight();
}
void JQV__Componnet_OnWrong::Tell(JQV_Base& stored) {
    stored.OnWrong();
}

void JQV__Componnet_OnRightGameObj::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // The null test comes first because an event without an object would otherwise equal an unset
    // onCallObj and count as a match.
    if (!obj || obj != onCallObj.Get()) return;
    if (JQV_Base* step = ownStep()) step->OnCall(sceneObject());
}

void JQV__Componnet_OnUse::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    Engine::SceneObject* target = onUseObj.Get();
    if (target && target->activeInHierarchy()) target->SendMessage("OnUse");
}

// Buttons of a story scene start and end steps by name.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("JQV_Start", &JQV_Base::JQV_Start);
    Engine::MessageTable::Register("JQV_End", &JQV_Base::JQV_End);
}

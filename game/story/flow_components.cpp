#include "game/story/flow_components.h"

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "engine/core/messages.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(JQV__Component_StartJQV, "JQV__Component_StartJQV")
ENGINE_COMPONENT(JQV__Component_EndJQV, "JQV__Component_EndJQV")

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

void JQV__Component_StartJQV::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    Fun::Log("Start JQV");
    if (startJQV_Arr.empty()) startJQV_Arr.emplace_back(ownStep());
    if (delay <= 0)
        StartAll();
    else
        StartRoutine(Later());
}

void JQV__Component_StartJQV::StartAll() {
    auto steps = startJQV_Arr;
    for (auto& s : steps)
        if (JQV_Base* step = s.Get()) step->JQV_Start();
}

Engine::Routine JQV__Component_StartJQV::Later() {
    co_await Engine::Wait::Seconds(delay);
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
    auto steps = endJQV_Arr;
    for (auto& s : steps)
        if (JQV_Base* step = s.Get()) step->JQV_End();
}

Engine::Routine JQV__Component_EndJQV::Later() {
    co_await Engine::Wait::Seconds(delay);
    EndAll();
}

// Buttons of a story scene start and end steps by name.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("JQV_Start", &JQV_Base::JQV_Start);
    Engine::MessageTable::Register("JQV_End", &JQV_Base::JQV_End);
}

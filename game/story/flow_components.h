#pragma once
// Step components that chain a level's steps:
//   JQV__Component_StartJQV   JQV_Start on every step of startJQV_Arr (empty: its own step,
//                             kept for later firings), in order; at once when delay <= 0,
//                             else after `delay` seconds (a routine on the component)
//   JQV__Component_EndJQV     the same with JQV_End (and active = true)
#include <vector>

#include "game/core/jqv_componnet.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class JQV__Component_StartJQV : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    float delay = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StartJQV>& t);

  private:
    void StartAll();
    Engine::Routine Later();
};

class JQV__Component_EndJQV : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<JQV_Base>> endJQV_Arr;
    float delay = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_EndJQV>& t);

  private:
    void EndAll();
    Engine::Routine Later();
};

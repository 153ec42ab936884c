#pragma once
// Step components that chain a level's steps (each fired by its own step, see jqv_base.h):
//   JQV__Component_StartJQV       JQV_Start on every step of startJQV_Arr (empty: its own step,
//                                 kept for later firings), in order; at once when delay <= 0,
//                                 else after `delay` seconds (a routine on the component)
//   JQV__Component_EndJQV         active = true; the same with JQV_End
//   JQV__Component_DelayStartJQV  active = true; always waits in a routine (delay 0: the next
//                                 frame), then JQV_Start on every step of startJQV_Arr (empty:
//                                 nothing)
//   JQV__Componnet_OnCall /       active = true; onCallJqv.OnCall(own object) when set; then,
//   JQV__Componnet_OnRight /      with callStoreObjs, for each object of its step's storeObjs
//   JQV__Componnet_OnWrong        that carries a step, in list order: OnCall(own object) /
//                                 OnRight() / OnWrong() on that step
//   JQV__Componnet_OnRightGameObj active = true; when the event's object is onCallObj: OnCall(own
//                                 object) on its own step
//   JQV__Componnet_OnUse          active = true; the message "OnUse" to onUseObj when it is active
// Delayed calls are routines: they stop when the component's object is disabled or destroyed.
// Steps and objects destroyed meanwhile are skipped.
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

class JQV__Component_DelayStartJQV : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    float delay = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_DelayStartJQV>& t);

  private:
    Engine::Routine Later();
};

// The three forwarders share their fields and differ in what the stored steps hear.
class JQV__Componnet_Forwarder : public JQV__Componnet {
  public:
    Engine::Ref<JQV_Base> onCallJqv;
    bool callStoreObjs = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_Forwarder>& t);

  protected:
    virtual void Tell(JQV_Base& stored) = 0;
};

class JQV__Componnet_OnCall : public JQV__Componnet_Forwarder {
  public:
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnCall>& t);

  protected:
    void Tell(JQV_Base& stored) override;
};

class JQV__Componnet_OnRight : public JQV__Componnet_Forwarder {
  public:
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnRight>& t);

  protected:
    void Tell(JQV_Base& stored) override;
};

class JQV__Componnet_OnWrong : public JQV__Componnet_Forwarder {
  public:
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnWrong>& t);

  protected:
    void Tell(JQV_Base& stored) override;
};

class JQV__Componnet_OnRightGameObj : public JQV__Componnet {
  public:
    Engine::Ref<Engine::SceneObject> onCallObj;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnRightGameObj>& t);
};

class JQV__Componnet_OnUse : public JQV__Componnet {
  public:
    Engine::Ref<Engine::SceneObject> onUseObj;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnUse>& t);
};

#pragma once
// Step components that act on the scene when their step fires them:
//   JQV__Componnet_CallFunction           active = true; functionObj empty: the makeover
//                                         controller's object (kept); selfFunction: its own
//                                         object; then, when the object exists and is active and
//                                         functionName is not empty, the message functionName to
//                                         it (argument: its own object with selfAsParameter)
//   JQV__Componnet_CallFunctionWithValue  the same without self options; argument: `value`
//   JQV__Componnet_GetPrefInt             active = true; reads the int `key` (missing: 0):
//                                         OnRight on its step when it is rightValue, else OnWrong
//   JQV__Componnet_SetPrefInt             active = true; stores `value` under `key`, then ends its
//                                         step
//   JQV__Component_PlaySound              SoundController.PlaySound(soundType)
//   JQV__Component_PlaySoundClip          SoundController.PlaySound(soundClip) when set
//   JQV__Componnet_ColliderOn             active = true; enables (isOn) or disables every collider
//   JQV__Componnet_RaycastOn              active = true; at once or after `delay` s: every text,
//                                         then every image becomes a raycast target, and so does
//                                         the text / image of each one's first child
//   JQV__Componnet_RaycastOff             active = true; every text (empty: the text on its own
//                                         object, kept) and image stops taking hits, while the
//                                         text / image of each one's first child takes them
//   JQV__Componnet_RigSimulateOn          active = true; the body simulated, velocity (0, -30)
//   JQV__Component_SetParent              childT under parentT (world position kept), first child
//   JQV__Component_DestroyComponent       destroys the component of the registered class named
//                                         componentName on target (never its transform)
//   JQV__Component_DoKill                 stops the routines of target's first behaviour and kills
//                                         the tweens bound to target (killAll: every tween);
//                                         killed tweens run no completion
//   JQV__Component_ToolLauncher           makes the Tool template under the object "Tools" at the
//                                         world origin and calls its tool's InitTool(parameters)
//   JQV__Component_AutoStart, _DebugKey, _Template, _DestroyObj   nothing
//
// Calls by name reach only methods a component class registered (engine/core/messages.h): an
// unknown name is logged by the engine and nothing else happens. Empty keys, names and targets
// make a component do nothing, without a message; targets destroyed meanwhile are skipped.
#include <memory>
#include <string>
#include <vector>

#include "game/core/jqv_componnet.h"
#include "game/core/sound_controller.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class AudioClip;
class Collider2D;
class Image;
class Prefab;
class Rigidbody2D;
class Text;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV__Componnet_CallFunction : public JQV__Componnet {
  public:
    Engine::Ref<Engine::SceneObject> functionObj;
    std::string functionName;
    bool selfFunction = false;
    bool selfAsParameter = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_CallFunction>& t);
};

class JQV__Componnet_CallFunctionWithValue : public JQV__Componnet {
  public:
    Engine::Ref<Engine::SceneObject> functionObj;
    std::string functionName;
    int value = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_CallFunctionWithValue>& t);
};

class JQV__Componnet_GetPrefInt : public JQV__Componnet {
  public:
    std::string key;
    int rightValue = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_GetPrefInt>& t);
};

class JQV__Componnet_SetPrefInt : public JQV__Componnet {
  public:
    std::string key;
    int value = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_SetPrefInt>& t);
};

class JQV__Component_PlaySound : public JQV__Componnet {
  public:
    SoundType soundType = SoundType::Buton;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_PlaySound>& t);
};

class JQV__Component_PlaySoundClip : public JQV__Componnet {
  public:
    std::shared_ptr<Engine::AudioClip> soundClip;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_PlaySoundClip>& t);
};

class JQV__Componnet_ColliderOn : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Collider2D>> targets;
    bool isOn = true;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_ColliderOn>& t);
};

class JQV__Componnet_RaycastOn : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Image>> targets;
    std::vector<Engine::Ref<Engine::Text>> targets_text;
    float delay = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_RaycastOn>& t);

  private:
    void SwitchOn();
    Engine::Routine Later();
};

class JQV__Componnet_RaycastOff : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Image>> targets;
    std::vector<Engine::Ref<Engine::Text>> targets_text;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_RaycastOff>& t);
};

class JQV__Componnet_RigSimulateOn : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Rigidbody2D> rigidbody2;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_RigSimulateOn>& t);
};

class JQV__Component_SetParent : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> childT, parentT;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_SetParent>& t);
};

class JQV__Component_DestroyComponent : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> target;
    std::string componentName;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_DestroyComponent>& t);
};

class JQV__Component_DoKill : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> target;
    bool killAll = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_DoKill>& t);
};

class JQV__Component_ToolLauncher : public JQV__Componnet {
  public:
    std::shared_ptr<Engine::Prefab> Tool;  // a tool template ("Tool:<name>")
    std::vector<Engine::Ref<Engine::SceneObject>> parameters;
    Engine::Ref<Engine::Transform> ToolParent;  // filled when fired
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ToolLauncher>& t);
};

// Kept for scenes that carry them; they do nothing when fired.
class JQV__Component_AutoStart : public JQV__Componnet {
  public:
    bool autoActive = false;  // not used
    void ActiveStuff(Engine::SceneObject*) override {}
    static void Describe(Engine::TypeBuilder<JQV__Component_AutoStart>& t);
};

class JQV__Component_DebugKey : public JQV__Componnet {
  public:
    void ActiveStuff(Engine::SceneObject*) override {}
    static void Describe(Engine::TypeBuilder<JQV__Component_DebugKey>& t);
};

class JQV__Component_Template : public JQV__Componnet {
  public:
    void ActiveStuff(Engine::SceneObject*) override {}
    static void Describe(Engine::TypeBuilder<JQV__Component_Template>& t);
};

class JQV__Component_DestroyObj : public JQV__Componnet {
  public:
    std::shared_ptr<Engine::Prefab> Tool;  // not used
    std::vector<Engine::Ref<Engine::SceneObject>> parameters;
    Engine::Ref<Engine::Transform> ToolParent;
    void ActiveStuff(Engine::SceneObject*) override {}
    static void Describe(Engine::TypeBuilder<JQV__Component_DestroyObj>& t);
};

/*
 * Implements small actions that a flow step fires through ActiveStuff, from messages, preferences
 * and sounds to hit targets, reparenting, destruction and tool launching. Their settings are
 * serialized fields bound in the Describe functions. Several run the base ActiveStuff first and
 * then act, and the preference actions also report the outcome to their own step. Message sending
 * and hit switching go through shared helpers, so a change there affects more than one action.
 */
#include "game/story/flow_action_components.h"

#include <any>
#include <exception>

#include "game/core/jqv_base.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/tool_base.h"
#include "engine/anim/tween_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// JQV__Component_DestroyComponent compares its componentName with registered names like these, so
// changing a string here also changes what that action can find.
ENGINE_COMPONENT(JQV__Componnet_CallFunction, "JQV__Componnet_CallFunction")
ENGINE_COMPONENT(JQV__Componnet_CallFunctionWithValue, "JQV__Componnet_CallFunctionWithValue")
ENGINE_COMPONENT(JQV__Componnet_GetPrefInt, "JQV__Componnet_GetPrefInt")
ENGINE_COMPONENT(JQV__Componnet_SetPrefInt, "JQV__Componnet_SetPrefInt")
ENGINE_COMPONENT(JQV__Component_PlaySound, "JQV__Component_PlaySound")
ENGINE_COMPONENT(JQV__Component_PlaySoundClip, "JQV__Component_PlaySoundClip")
ENGINE_COMPONENT(JQV__Componnet_ColliderOn, "JQV__Componnet_ColliderOn")
ENGINE_COMPONENT(JQV__Componnet_RaycastOn, "JQV__Componnet_RaycastOn")
ENGINE_COMPONENT(JQV__Componnet_RaycastOff, "JQV__Componnet_RaycastOff")
ENGINE_COMPONENT(JQV__Componnet_RigSimulateOn, "JQV__Componnet_RigSimulateOn")
ENGINE_COMPONENT(JQV__Component_SetParent, "JQV__Component_SetParent")
ENGINE_COMPONENT(JQV__Component_DestroyComponent, "JQV__Component_DestroyComponent")
ENGINE_COMPONENT(JQV__Component_DoKill, "JQV__Component_DoKill")
ENGINE_COMPONENT(JQV__Component_ToolLauncher, "JQV__Component_ToolLauncher")
ENGINE_COMPONENT(JQV__Component_AutoStart, "JQV__Component_AutoStart")
ENGINE_COMPONENT(JQV__Component_DebugKey, "JQV__Component_DebugKey")
ENGINE_COMPONENT(JQV__Component_Template, "JQV__Component_Template")
ENGINE_COMPONENT(JQV__Component_DestroyObj, "JQV__Component_DestroyObj")

namespace {
constexpr const char* kModule = "Story";
}

// Each key ties a name in the saved data to a member; the member may be renamed freely, but a
// changed key no longer matches data saved under the old one.
void JQV__Componnet_CallFunction::Describe(Engine::TypeBuilder<JQV__Componnet_CallFunction>& t) {
    t.Base<JQV__Componnet>()
        .Field("functionObj", &JQV__Componnet_CallFunction::functionObj)
        .Field("functionName", &JQV__Componnet_CallFunction::functionName)
        .Field("selfFunction", &JQV__Componnet_CallFunction::selfFunction)
        .Field("selfAsParameter", &JQV__Componnet_CallFunction::selfAsParameter);
}
void JQV__Componnet_CallFunctionWithValue::Describe(
    Engine::TypeBuilder<JQV__Componnet_CallFunctionWithValue>& t) {
    t.Base<JQV__Componnet>()
        .Field("functionObj", &JQV__Componnet_CallFunctionWithValue::functionObj)
        .Field("functionName", &JQV__Componnet_CallFunctionWithValue::functionName)
        .Field("value", &JQV__Componnet_CallFunctionWithValue::value);
}
void JQV__Componnet_GetPrefInt::Describe(Engine::TypeBuilder<JQV__Componnet_GetPrefInt>& t) {
    t.Base<JQV__Componnet>()
        .Field("key", &JQV__Componnet_GetPrefInt::key)
        .Field("rightValue", &JQV__Componnet_GetPrefInt::rightValue);
}
void JQV__Componnet_SetPrefInt::Describe(Engine::TypeBuilder<JQV__Componnet_SetPrefInt>& t) {
    t.Base<JQV__Componnet>()
        .Field("key", &JQV__Componnet_SetPrefInt::key)
        .Field("value", &JQV__Componnet_SetPrefInt::value);
}
void JQV__Component_PlaySound::Describe(Engine::TypeBuilder<JQV__Component_PlaySound>& t) {
    t.Base<JQV__Componnet>().Field("soundType", &JQV__Component_PlaySound::soundType);
}
void JQV__Component_PlaySoundClip::Describe(Engine::TypeBuilder<JQV__Component_PlaySoundClip>& t) {
    t.Base<JQV__Componnet>().Field("soundClip", &JQV__Component_PlaySoundClip::soundClip);
}
void JQV__Componnet_ColliderOn::Describe(Engine::TypeBuilder<JQV__Componnet_ColliderOn>& t) {
    t.Base<JQV__Componnet>()
        .Field("targets", &JQV__Componnet_ColliderOn::targets)
        .Field("isOn", &JQV__Componnet_ColliderOn::isOn);
}
void JQV__Componnet_RaycastOn::Describe(Engine::TypeBuilder<JQV__Componnet_RaycastOn>& t) {
    t.Base<JQV__Componnet>()
        .Field("targets", &JQV__Componnet_RaycastOn::targets)
        .Field("targets_text", &JQV__Componnet_RaycastOn::targets_text)
        .Field("delay", &JQV__Componnet_RaycastOn::delay);
}
void JQV__Componnet_RaycastOff::Describe(Engine::TypeBuilder<JQV__Componnet_RaycastOff>& t) {
    t.Base<JQV__Componnet>()
        .Field("targets", &JQV__Componnet_RaycastOff::targets)
        .Field("targets_text", &JQV__Componnet_RaycastOff::targets_text);
}
void JQV__Componnet_RigSimulateOn::Describe(Engine::TypeBuilder<JQV__Componnet_RigSimulateOn>& t) {
    t.Base<JQV__Componnet>().Field("rigidbody2", &JQV__Componnet_RigSimulateOn::rigidbody2);
}
void JQV__Component_SetParent::Describe(Engine::TypeBuilder<JQV__Component_SetParent>& t) {
    t.Base<JQV__Componnet>()
        .Field("childT", &JQV__Component_SetParent::childT)
        .Field("parentT", &JQV__Component_SetParent::parentT);
}
void JQV__Component_DestroyComponent::Describe(Engine::TypeBuilder<JQV__Component_DestroyComponent>& t) {
    t.Base<JQV__Componnet>()
        .Field("target", &JQV__Component_DestroyComponent::target)
        .Field("componentName", &JQV__Component_DestroyComponent::componentName);
}
void JQV__Component_DoKill::Describe(Engine::TypeBuilder<JQV__Component_DoKill>& t) {
    t.Base<JQV__Componnet>()
        .Field("target", &JQV__Component_DoKill::target)
        .Field("killAll", &JQV__Component_DoKill::killAll);
}
void JQV__Component_ToolLauncher::Describe(Engine::TypeBuilder<JQV__Component_ToolLauncher>& t) {
    t.Base<JQV__Componnet>()
        .Field("Tool", &JQV__Component_ToolLauncher::Tool)
        .Field("parameters", &JQV__Component_ToolLauncher::parameters)
        .Field("ToolParent", &JQV__Component_ToolLauncher::ToolParent);
}
void JQV__Component_AutoStart::Describe(Engine::TypeBuilder<JQV__Component_AutoStart>& t) {
    t.Base<JQV__Componnet>().Field("autoActive", &JQV__Component_AutoStart::autoActive);
}
void JQV__Component_DebugKey::Describe(Engine::TypeBuilder<JQV__Component_DebugKey>& t) {
    t.Base<JQV__Componnet>();
}
void JQV__Component_Template::Describe(Engine::TypeBuilder<JQV__Component_Template>& t) {
    t.Base<JQV__Componnet>();
}
// The fields are bound although ActiveStuff is empty, so scene data that carries them still has
// members to load into.
void JQV__Component_DestroyObj::Describe(Engine::TypeBuilder<JQV__Component_DestroyObj>& t) {
    t.Base<JQV__Componnet>()
        .Field("Tool", &JQV__Component_DestroyObj::Tool)
        .Field("parameters", &JQV__Component_DestroyObj::parameters)
        .Field("ToolParent", &JQV__Component_DestroyObj::ToolParent);
}

namespace {

// Fallback receiver for the two message actions; it is null while no controller exists, and Send
// then drops the message.
Engine::SceneObject* ControllerObject() {
    CanvasController* c = CanvasController::Ins();
    return c ? c->sceneObject() : nullptr;
}

// The message goes only to an active object under a non-empty name; the engine's message
// table lets it reach only the methods that component classes registered for calls by name.
void Send(Engine::SceneObject* to, const std::string& name, const Engine::MessageArg& arg) {
    if (!to || name.empty() || !to->activeInHierarchy()) return;
    to->SendMessage(name, arg);
}

// Looks at child 0 only and returns null when that child has no graphic of type G, so a text under
// an image is not found.
template <class G>
G* FirstChildGraphic(const G* g) {
    Engine::Transform* t = g->sceneObject()->transform();
    if (t->childCount() == 0) return nullptr;
    return t->GetChild(0)->sceneObject()->template Get<G>();
}

// The child is switched after its parent, so order matters when a list holds both and on is false:
// [parent, child] leaves the child off, while [child, parent] leaves it on.
template <class G>
void SetRaycast(const std::vector<Engine::Ref<G>>& list, bool on) {
    // Iterating over a copy keeps the loop valid even if a call below leads to a change in the
    // component's own list.
    auto copy = list;
    for (auto& ref : copy) {
        G* g = ref.Get();
        if (!g) continue;
        g->SetRaycastTarget(on);
        // The first child takes the hits whichever way the parent was switched.
        if (G* child = FirstChildGraphic(g)) child->SetRaycastTarget(true);
    }
}

}  // namespace

void JQV__Componnet_CallFunction::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!functionObj) functionObj = ControllerObject();
    // Comes after the fallback so that selfFunction wins over both an assigned object and the
    // controller.
    if (selfFunction) functionObj = sceneObject();
    Engine::MessageArg arg;
    // Without this option the argument stays a default-made MessageArg.
    if (selfAsParameter) arg = Engine::Ref<Engine::Object>(sceneObject());
    Send(functionObj.Get(), functionName, arg);
}

void JQV__Componnet_CallFunctionWithValue::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!functionObj) functionObj = ControllerObject();
    // The int is turned into a MessageArg for the call, so a value of 0 is still sent as an
    // argument.
    Send(functionObj.Get(), functionName, value);
}

void JQV__Componnet_GetPrefInt::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (key.empty()) return;
    // With no step to receive the outcome, the preference is not even read.
    JQV_Base* step = ownStep();
    if (!step) return;
    // A key that was never stored reads as 0, so with rightValue 0 it counts as right, and with
    // rightValue 1 as wrong.
    if (Engine::Prefs::GetInt(key, 0) == rightValue)
        step->OnRight();
    else
        step->OnWrong();
}

void JQV__Componnet_SetPrefInt::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // An empty key also returns before JQV_End, so this action does not end the step in that case.
    if (key.empty()) return;
    // Stored before the step ends, so anything that runs from JQV_End already reads the new value.
    Engine::Prefs::SetInt(key, value);
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

// Does not call the base, so its work is left out here; the same holds for the clip, parent,
// destroy, kill and launcher actions.
void JQV__Component_PlaySound::ActiveStuff(Engine::SceneObject*) {
    if (SoundController* sound = SoundController::Ins()) sound->PlaySound(soundType);
}

void JQV__Component_PlaySoundClip::ActiveStuff(Engine::SceneObject*) {
    if (!soundClip) return;
    if (SoundController* sound = SoundController::Ins()) sound->PlaySound(soundClip);
}

void JQV__Componnet_ColliderOn::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    auto copy = targets;
    for (auto& c : copy)
        if (c) c->SetEnabled(isOn);
}

void JQV__Componnet_RaycastOn::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // A zero or negative delay switches within this call; a positive one leaves the targets as
    // they are until the routine resumes.
    if (delay <= 0)
        SwitchOn();
    else
        StartRoutine(Later());
}

// Everything is switched to true here, so the order of the lists and of their entries does not
// affect the result.
void JQV__Componnet_RaycastOn::SwitchOn() {
    SetRaycast(targets_text, true);
    SetRaycast(targets, true);
}

// The lists are read after the wait, so entries added or destroyed meanwhile are taken as they are
// then. Firing again during the wait starts a second routine beside the first.
Engine::Routine JQV__Componnet_RaycastOn::Later() {
    co_await Engine::Wait::Seconds(delay);
    SwitchOn();
}

void JQV__Componnet_RaycastOff::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // Only an empty list falls back to the object's own text. A list whose entries have all been
    // destroyed is not empty and gets no fallback, and the image list has none at all.
    if (targets_text.empty())
        if (auto* own = sceneObject()->Get<Engine::Text>()) targets_text.emplace_back(own);
    SetRaycast(targets_text, false);
    SetRaycast(targets, false);
}

void JQV__Componnet_RigSimulateOn::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    Engine::Rigidbody2D* body = rigidbody2.Get();
    if (!body) return;
    body->SetSimulated(true);
    // Replaces whatever velocity the body had, so firing again restarts the fall at the same
    // speed.
    body->SetVelocity({0, -30});
}

void JQV__Component_SetParent::ActiveStuff(Engine::SceneObject*) {
    Engine::Transform* child = childT.Get();
    Engine::Transform* parent = parentT.Get();
    if (!child || !parent) return;
    // A parent inside the child's own subtree would cut the subtree loose; the engine refuses.
    if (parent->IsChildOf(child)) {
        Engine::Log::Warning(kModule, Engine::Log::Cat("SetParent: '", child->objectName(),
                                                       "' cannot go under its own child"));
        return;
    }
    child->SetParent(parent, true);
    // Must follow SetParent, because the sibling position belongs to the new parent's list of
    // children.
    child->SetAsFirstSibling();
}

void JQV__Component_DestroyComponent::ActiveStuff(Engine::SceneObject*) {
    Engine::Transform* t = target.Get();
    if (!t || componentName.empty()) return;
    // The scan stops at the first match, so with two components of the same class one fire removes
    // only the earlier one.
    for (auto& c : t->sceneObject()->components()) {
        const Engine::ComponentType* type = Engine::ComponentRegistry::FindFor(*c);
        // A component whose class is not registered has no name to compare and is passed over.
        if (!type || type->name() != componentName) continue;
        // An object never loses its transform.
        if (dynamic_cast<Engine::Transform*>(c.get())) return;
        Engine::SceneObject::Destroy(c.get());
        // Leaving at once matters: the loop must not go on over a list that the destruction may
        // have changed.
        return;
    }
}

void JQV__Component_DoKill::ActiveStuff(Engine::SceneObject*) {
    if (Engine::Transform* t = target.Get()) {
        // Routines on the object's other behaviours keep running, since Get yields a single one.
        if (auto* b = t->sceneObject()->Get<Engine::Behaviour>()) b->StopAllRoutines();
        Engine::Tweens::KillTarget(t, false);
    }
    // Stands outside the target test, so killAll works without a target; with both set, the
    // target's routines are stopped as well.
    if (killAll) Engine::Tweens::KillAll(false);
}

void JQV__Component_ToolLauncher::ActiveStuff(Engine::SceneObject*) {
    Engine::SceneObject* tools = Engine::SceneObject::Find("Tools");
    // Overwrites any ToolParent set in the scene on each fire, with null when the lookup fails, so
    // the field shows the result of the latest attempt.
    ToolParent = tools ? tools->transform() : nullptr;
    if (!tools) {
        Engine::Log::Error(kModule, "ToolLauncher: the scene has no object named \"Tools\"");
        return;
    }
    // The pointer is tested before isValid, so an unset template and an invalid one end in the
    // same error.
    if (!Tool || !Tool->isValid()) {
        Engine::Log::Error(kModule,
                           Engine::Log::Cat("ToolLauncher on '", objectName(), "' has no tool template"));
        return;
    }
    Engine::SceneObject* made = Engine::Instantiate(*Tool, tools->transform());
    if (!made) return;
    // Placed after the object has its parent, so an offset of "Tools" or of the template does not
    // move the tool away from the origin. The scale is not touched.
    made->transform()->SetPosition({0, 0, 0});
    made->transform()->SetRotation(Engine::Quaternion::identity());
    ToolBase* tool = made->Get<ToolBase>();
    if (!tool) {
        Engine::Log::Error(
            kModule, Engine::Log::Cat("ToolLauncher: the template '", made->name(), "' carries no tool"));
        // Removes the new object again, so a template without a tool leaves nothing behind in the
        // scene.
        Engine::SceneObject::Destroy(made);
        return;
    }
    ToolBase::ToolInfo info;
    // Entries keep their list order, and empty ones are passed on too, so a parameter's position
    // does not shift when an earlier one is missing.
    for (auto& p : parameters) info.emplace_back(p);
    try {
        // The tool gets the address of a local, which is valid only until this function returns.
        tool->InitTool(&info);
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Engine::Log::Cat("the story tool '", made->name(),
                                                     "' threw while starting: ", e.what()));
    }
}

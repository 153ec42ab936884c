/*
 * Carries out the item steps of a story level when they fire. Two of them send an object to the
 * item bar through the HUD's MovingItem: one its own object, the other the object it names. Only
 * the first waits for the HUD's doing flag, in a routine on the component, and then strips its
 * object and ends the step; the third adds nothing to the base firing.
 */
#include "game/story/story_item_components.h"

#include <vector>

#include "game/core/jqv_base.h"
#include "game/core/sound_controller.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "game/story/gamming_ui.h"
#include "game/story/jqv_tap.h"

ENGINE_COMPONENT(JQV__Component_StoryItem, "JQV__Component_StoryItem")
ENGINE_COMPONENT(JQV__Componnet_Find, "JQV__Componnet_Find")
ENGINE_COMPONENT(JQV__Component_StoryItemUser, "JQV__Component_StoryItemUser")

void JQV__Component_StoryItem::Describe(Engine::TypeBuilder<JQV__Component_StoryItem>& t) {
    t.Base<JQV__Componnet>()
        .Field("itemIcon", &JQV__Component_StoryItem::itemIcon)
        .Field("canUseOnDrag", &JQV__Component_StoryItem::canUseOnDrag);
}
void JQV__Componnet_Find::Describe(Engine::TypeBuilder<JQV__Componnet_Find>& t) {
    t.Base<JQV__Componnet>().Field("tapFind", &JQV__Componnet_Find::tapFind);
}
void JQV__Component_StoryItemUser::Describe(Engine::TypeBuilder<JQV__Component_StoryItemUser>& t) {
    t.Base<JQV__Componnet>().Field("itemIcon", &JQV__Component_StoryItemUser::itemIcon);
}

void JQV__Component_StoryItem::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // One collection per item: a second firing while it waits would send it twice.
    if (collecting_) return;
    // Collect never clears this flag, since it ends by destroying the component; only OnDisable
    // makes the item ready to fire again.
    collecting_ = true;
    StartRoutine(Collect());
}

void JQV__Component_StoryItem::OnDisable() {
    JQV__Componnet::OnDisable();
    collecting_ = false;  // its routine stopped with the object
}

Engine::Routine JQV__Component_StoryItem::Collect() {
    // From the frame it was fired in: wait while another item flies.
    while (GammingUI::Ins() && GammingUI::Ins()->doing) co_await Engine::Wait::Frame();
    if (SoundController* sound = SoundController::Ins()) sound->PlaySound(SoundType::Right1);
    co_await Engine::Wait::Frame();
    Engine::SceneObject* o = sceneObject();
    // The HUD is looked up afresh because the routine was suspended since the loop. Without one
    // the object does not fly, but it is still stripped and its step ended.
    if (GammingUI* hud = GammingUI::Ins()) hud->MovingItem(o->transform(), itemIcon, canUseOnDrag);
    JQV_Base* step = o->Get<JQV_Base>();
    // This component is among those destroyed. Destruction waits for the end of the frame, so the
    // routine can still end the step below and the End components are still there to fire.
    for (JQV__Componnet* c : o->GetAll<JQV__Componnet>()) Engine::SceneObject::Destroy(c);
    if (step) {
        step->JQV_End();
        step->RefreshComponent();
    }
}

void JQV__Componnet_Find::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (GammingUI* hud = GammingUI::Ins()) hud->MovingItem(tapFind.Get());
}

void JQV__Component_StoryItemUser::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
}

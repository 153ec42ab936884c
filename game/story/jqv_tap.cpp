/*
 * Handles taps on puzzle steps. TapFindBtn turns a press into OnTap of the step it finds, and each
 * subclass first asks JQV_Tap::OnTap whether the tap counts. The find, finish and move steps then
 * call their own JQV_End, which adds any effect of its own and passes on to JQV_Base, while the
 * two show steps open a window and leave the step running.
 */
#include "game/story/jqv_tap.h"

#include "engine/anim/transform_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "game/story/gamming_ui.h"

ENGINE_COMPONENT(JQV_Tap, "JQV_Tap")
ENGINE_COMPONENT(JQV_TapFind, "JQV_TapFind")
ENGINE_COMPONENT(JQV_TapFinish, "JQV_TapFinish")
ENGINE_COMPONENT(JQV_TapMove, "JQV_TapMove")
ENGINE_COMPONENT(JQV_TapShow, "JQV_TapShow")
ENGINE_COMPONENT(JQV_TapUIShow, "JQV_TapUIShow")
ENGINE_COMPONENT(TapFindBtn, "TapFindBtn")

void JQV_Tap::Describe(Engine::TypeBuilder<JQV_Tap>& t) {
    t.Base<JQV_Base>();
}
void JQV_TapFind::Describe(Engine::TypeBuilder<JQV_TapFind>& t) {
    t.Base<JQV_Tap>();
}
void JQV_TapFinish::Describe(Engine::TypeBuilder<JQV_TapFinish>& t) {
    t.Base<JQV_Tap>();
}
void JQV_TapMove::Describe(Engine::TypeBuilder<JQV_TapMove>& t) {
    t.Base<JQV_Tap>().Field("targetPos", &JQV_TapMove::targetPos);
}
void JQV_TapShow::Describe(Engine::TypeBuilder<JQV_TapShow>& t) {
    t.Base<JQV_Tap>().Field("targetWindow", &JQV_TapShow::targetWindow);
}
void JQV_TapUIShow::Describe(Engine::TypeBuilder<JQV_TapUIShow>& t) {
    t.Base<JQV_Tap>().Field("targetWindow", &JQV_TapUIShow::targetWindow);
}
void TapFindBtn::Describe(Engine::TypeBuilder<TapFindBtn>& t) {
    t.Base<Engine::Behaviour>();
}

bool JQV_Tap::OnTap() {
    // Taps are dropped while the HUD is busy; without a HUD only the step's running state decides.
    if (GammingUI* hud = GammingUI::Ins(); hud && hud->doing) return false;
    return isRunning();
}

bool JQV_TapFind::OnTap() {
    if (!JQV_Tap::OnTap()) return false;
    JQV_End();
    return true;
}

void JQV_TapFind::JQV_End() {
    // Placed in JQV_End rather than OnTap, so the flight also starts when other code ends the
    // step.
    if (GammingUI* hud = GammingUI::Ins()) hud->MovingItem(this);
    JQV_Base::JQV_End();
}

bool JQV_TapFinish::OnTap() {
    if (!JQV_Tap::OnTap()) return false;
    JQV_End();
    return true;
}

void JQV_TapFinish::JQV_End() {
    JQV_Base::JQV_End();
}

bool JQV_TapMove::OnTap() {
    if (!JQV_Tap::OnTap()) return false;
    JQV_End();
    return true;
}

void JQV_TapMove::JQV_End() {
    if (targetPos) Engine::Tweens::Move(transform(), targetPos->position(), kMoveSeconds);
    JQV_Base::JQV_End();
    // Destroys the component, not its object, so the object being tweened stays. It comes last
    // because the calls above still use this step.
    Engine::SceneObject::Destroy(this);
}

bool JQV_TapShow::OnTap() {
    if (!JQV_Tap::OnTap()) return false;
    if (targetWindow) targetWindow->SetActive(true);
    return true;
}

bool JQV_TapUIShow::OnTap() {
    if (!JQV_Tap::OnTap()) return false;
    if (Engine::CanvasGroup* g = targetWindow.Get()) {
        // Changes only alpha and raycasts; a window whose object is inactive stays inactive.
        g->SetAlpha(1.0f);
        g->SetBlocksRaycasts(true);
    }
    return true;
}

void TapFindBtn::OnPointerDown(Engine::PointerEventData&) {
    Engine::SceneObject* o = sceneObject();
    JQV_Tap* tap = o->Get<JQV_Tap>();
    if (!tap && o->parent()) tap = o->parent()->Get<JQV_Tap>();
    if (tap) tap->OnTap();
}

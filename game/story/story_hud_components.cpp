/*
 * Scene steps that drive the story HUD: when fired, a component runs the base ActiveStuff and then
 * passes its own settings to the GammingUI instance. That instance is looked up at the moment of
 * use and never kept, so a firing without a HUD does nothing to it. The win step alone can put its
 * HUD call off, through a routine whose handle it keeps so that a new firing or StopWaiting can
 * cancel it.
 */
#include "game/story/story_hud_components.h"

#include "engine/anim/tween.h"
#include "engine/input/keyboard_sensors.h"
#include "engine/serial/component_registry.h"
#include "game/story/gamming_ui.h"

ENGINE_COMPONENT(JQV__Component_StoryTaskMsg, "JQV__Component_StoryTaskMsg")
ENGINE_COMPONENT(JQV__Component_StoryTaskShow, "JQV__Component_StoryTaskShow")
ENGINE_COMPONENT(JQV__Component_StoryBannerVisible, "JQV__Component_StoryBannerVisible")
ENGINE_COMPONENT(JQV__Component_StoryMainUIVisible, "JQV__Component_StoryMainUIVisible")
ENGINE_COMPONENT(JQV__Component_StoryTopButtonInteractable, "JQV__Component_StoryTopButtonInteractable")
ENGINE_COMPONENT(JQV__Component_StoryLevelWin, "JQV__Component_StoryLevelWin")
ENGINE_COMPONENT(JQV__Component_ShowLostDelay, "JQV__Component_ShowLostDelay")
ENGINE_COMPONENT(JQV__Component_StartStoryHint, "JQV__Component_StartStoryHint")
ENGINE_COMPONENT(JQV__Component_StoryHint, "JQV__Component_StoryHint")

void JQV__Component_StoryTaskMsg::Describe(Engine::TypeBuilder<JQV__Component_StoryTaskMsg>& t) {
    t.Base<JQV__Componnet>()
        .Field("msg", &JQV__Component_StoryTaskMsg::msg)
        .Field("desktopMsg", &JQV__Component_StoryTaskMsg::desktopMsg);
}
void JQV__Component_StoryTaskShow::Describe(Engine::TypeBuilder<JQV__Component_StoryTaskShow>& t) {
    t.Base<JQV__Componnet>();
}
void JQV__Component_StoryBannerVisible::Describe(Engine::TypeBuilder<JQV__Component_StoryBannerVisible>& t) {
    t.Base<JQV__Componnet>().Field("visible", &JQV__Component_StoryBannerVisible::visible);
}
void JQV__Component_StoryMainUIVisible::Describe(Engine::TypeBuilder<JQV__Component_StoryMainUIVisible>& t) {
    t.Base<JQV__Componnet>().Field("visible", &JQV__Component_StoryMainUIVisible::visible);
}
void JQV__Component_StoryTopButtonInteractable::Describe(
    Engine::TypeBuilder<JQV__Component_StoryTopButtonInteractable>& t) {
    t.Base<JQV__Componnet>();
}
void JQV__Component_StoryLevelWin::Describe(Engine::TypeBuilder<JQV__Component_StoryLevelWin>& t) {
    t.Base<JQV__Componnet>().Field("delay", &JQV__Component_StoryLevelWin::delay);
}
void JQV__Component_ShowLostDelay::Describe(Engine::TypeBuilder<JQV__Component_ShowLostDelay>& t) {
    t.Base<JQV__Componnet>().Field("delay", &JQV__Component_ShowLostDelay::delay);
}
void JQV__Component_StartStoryHint::Describe(Engine::TypeBuilder<JQV__Component_StartStoryHint>& t) {
    t.Base<JQV__Componnet>();
}
void JQV__Component_StoryHint::Describe(Engine::TypeBuilder<JQV__Component_StoryHint>& t) {
    t.Base<JQV__Componnet>()
        .Field("index", &JQV__Component_StoryHint::index)
        .Field("theHint", &JQV__Component_StoryHint::theHint);
}

void JQV__Component_StoryTaskMsg::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // The desktop text needs both a non-empty desktopMsg and keyboard sensors; with either
    // missing, msg is shown, so a step that fills in only msg works everywhere.
    const bool desktop = !desktopMsg.empty() && Engine::Input::keyboardSensors();
    if (GammingUI* hud = GammingUI::Ins()) hud->SetTaskMsg(desktop ? desktopMsg : msg);
}

void JQV__Component_StoryTaskShow::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (GammingUI* hud = GammingUI::Ins()) hud->ShowTask();
}

void JQV__Component_StoryBannerVisible::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (GammingUI* hud = GammingUI::Ins()) hud->BannerVisible(visible);
}

void JQV__Component_StoryMainUIVisible::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    GammingUI* hud = GammingUI::Ins();
    if (!hud) return;
    hud->MainUI_Visible(visible);
    // Showing the main UI also makes the top buttons usable again, which undoes an earlier
    // StoryTopButtonInteractable step. Hiding it leaves their state as it was.
    if (visible) hud->TopBtnInteractable(true);
}

void JQV__Component_StoryTopButtonInteractable::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // Despite its name this step only switches the buttons off; in these steps, switching them on
    // again is left to StoryMainUIVisible with visible set.
    if (GammingUI* hud = GammingUI::Ins()) hud->TopBtnInteractable(false);
}

void JQV__Component_StoryLevelWin::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // A zero or negative delay shows the win within this call, without a routine and without
    // announcing a wait to the HUD.
    if (delay <= 0) {
        if (GammingUI* hud = GammingUI::Ins()) hud->ShowWin();
        return;
    }
    // A new firing restarts the wait instead of adding a second one: with delay 2, firings at 0 s
    // and 1.5 s give one win at 3.5 s, not one at 2 s as well.
    StopRoutine(waiting_);
    waiting_ = StartRoutine(WinLater());
}

void JQV__Component_StoryLevelWin::StopWaiting() {
    // Ends the routine during its wait, so the ShowWin after it is not reached.
    StopRoutine(waiting_);
}

Engine::Routine JQV__Component_StoryLevelWin::WinLater() {
    // The HUD is told before the wait begins and is given this component, through which it can
    // reach StopWaiting while the win is pending.
    if (GammingUI* hud = GammingUI::Ins()) hud->WinWaiting(this);
    co_await Engine::Wait::Seconds(delay);
    // Looked up again because the HUD found before the wait may be gone once the delay has passed.
    if (GammingUI* hud = GammingUI::Ins()) hud->ShowWin();
}

void JQV__Component_ShowLostDelay::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    Engine::Tween::Float(0, 1, delay, [](float) {})->SetTarget(this);
}

void JQV__Component_StartStoryHint::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
}

void JQV__Component_StoryHint::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // Only stores the text on the HUD, replacing the previous hint; this step itself does not ask
    // for it to be shown.
    if (GammingUI* hud = GammingUI::Ins()) hud->hintMsg = theHint;
}

/*
 * Shows short timed messages on a shared layer and switches an end panel on or off. A fired
 * component calls GamingMsgCtr::ShowMsg, at once or after its delay, and the controller's Play
 * routine fades the text in, holds it and fades it out. The running_ handle lets a new message
 * replace the one in progress.
 */
#include "game/story/gaming_msg.h"

#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/story/story_text.h"

ENGINE_COMPONENT(GamingMsgCtr, "GamingMsgCtr")
ENGINE_COMPONENT(JQV__Component_ShowGamingMsg, "JQV__Component_ShowGamingMsg")
ENGINE_COMPONENT(GameEndUI, "GameEndUI")
ENGINE_COMPONENT(FailurePanel, "FailurePanel")

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("ShowPanelUI", &GameEndUI::ShowPanelUI);
    // Bound to the component's ShowMsg, so a message sent by this name shows msg immediately,
    // without the delay.
    Engine::MessageTable::Register("ShowMsg", &JQV__Component_ShowGamingMsg::ShowMsg);
}

void GamingMsgCtr::Describe(Engine::TypeBuilder<GamingMsgCtr>& t) {
    t.Base<Engine::Behaviour>();
}
void JQV__Component_ShowGamingMsg::Describe(Engine::TypeBuilder<JQV__Component_ShowGamingMsg>& t) {
    t.Base<JQV__Componnet>()
        .Field("msg", &JQV__Component_ShowGamingMsg::msg)
        .Field("delay", &JQV__Component_ShowGamingMsg::delay)
        .Field("showColor", &JQV__Component_ShowGamingMsg::showColor)
        .Field("showing", &JQV__Component_ShowGamingMsg::showing);
}
void GameEndUI::Describe(Engine::TypeBuilder<GameEndUI>& t) {
    t.Base<Engine::Behaviour>()
        .Field("word_text", &GameEndUI::word_text)
        .Field("pinyin_text", &GameEndUI::pinyin_text)
        .Field("explanation_text", &GameEndUI::explanation_text)
        .Field("canvasGroup", &GameEndUI::canvasGroup);
}
void FailurePanel::Describe(Engine::TypeBuilder<FailurePanel>& t) {
    t.Base<Engine::Behaviour>().Field("restartBtn", &FailurePanel::restartBtn);
}

void GamingMsgCtr::Start() {
    // Describe lists no fields for this class, so its text and canvas group are looked up here.
    gamingMsg = sceneObject()->GetInChildren<Engine::Text>(true);
    canvasGroup = sceneObject()->Get<Engine::CanvasGroup>();
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

void GamingMsgCtr::ShowMsg(const std::string& msg, Engine::Color) {
    StopRoutine(running_);
    running_ = StartRoutine(Play(msg));
}

void GamingMsgCtr::HideMsg() {
    // The routine is stopped before the alpha is set; otherwise its next stage could fade the
    // layer back in.
    StopRoutine(running_);
    if (Engine::CanvasGroup* g = canvasGroup.Get()) {
        Engine::Tweens::KillTarget(g);
        g->SetAlpha(0.0f);
    }
}

Engine::Routine GamingMsgCtr::Play(std::string msg) {
    Engine::CanvasGroup* g = canvasGroup.Get();
    if (g) {
        // Ends a fade left by a replaced message, then hides the old text before it is swapped
        // below.
        Engine::Tweens::KillTarget(g);
        Engine::Tweens::Fade(g, 0.0f, kOutSeconds);
    }
    co_await Engine::Wait::Seconds(kOutSeconds);
    SetStoryText(gamingMsg.Get(), msg);
    // The group is fetched again after each wait, since a raw pointer could outlive it.
    if ((g = canvasGroup.Get())) Engine::Tweens::Fade(g, 1.0f, kInSeconds);
    co_await Engine::Wait::Seconds(kInSeconds);
    co_await Engine::Wait::Seconds(kHoldSeconds);
    if ((g = canvasGroup.Get())) Engine::Tweens::Fade(g, 0.0f, kFadeSeconds);
    co_await Engine::Wait::Seconds(kFadeSeconds);
}

void JQV__Component_ShowGamingMsg::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // Firings during a pending delay are dropped: with delay 3, firings at 0 s and 1 s give one
    // message at 3 s.
    if (showing) return;
    if (delay <= 0) {
        ShowMsg();
        return;
    }
    showing = true;
    StartRoutine(ShowLater());
}

Engine::Routine JQV__Component_ShowGamingMsg::ShowLater() {
    co_await Engine::Wait::Seconds(delay);
    ShowMsg();
}

// Without the reset, showing would stay true after an interrupted delay and ActiveStuff would
// ignore later firings.
void JQV__Component_ShowGamingMsg::OnDisable() {
    JQV__Componnet::OnDisable();
    // The delayed call was a routine on this object: it is gone.
    showing = false;
}

void JQV__Component_ShowGamingMsg::ShowMsg() {
    showing = false;
    if (GamingMsgCtr* layer = GamingMsgCtr::Ins()) layer->ShowMsg(msg, showColor);
}

void GameEndUI::ShowPanelUI(bool state) {
    Engine::CanvasGroup* g = canvasGroup.Get();
    if (!g) return;
    // All three change together: at alpha 0 alone, an invisible panel could still catch clicks
    // meant for what lies behind it.
    g->SetAlpha(state ? 1.0f : 0.0f);
    g->SetInteractable(state);
    g->SetBlocksRaycasts(state);
}

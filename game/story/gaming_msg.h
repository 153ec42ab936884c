#pragma once
// Floating messages and the two plain story panels.
//
// GamingMsgCtr (scene singleton; when it starts it takes the first text among its children and
// its own canvas group, which goes to alpha 0):
//   ShowMsg(msg, color)   stops the running message and plays: fade to 0 in 0.15 s; the text
//                         becomes msg (a language key or a plain text) and fades to 1 in 0.3 s;
//                         2 s; fade to 0 in 0.6 s. About 3.05 s in all. `color` is passed on
//                         and not used: the message keeps the layer's own colour. The layer's
//                         raycast blocking is never changed.
//   HideMsg()             the running message stops and the layer goes to alpha 0 at once
//                         (its level was left: it does not float over the menu)
// JQV__Component_ShowGamingMsg: when fired and not showing: delay <= 0 shows at once; else
//   showing = true and ShowMsg() follows after `delay` seconds (fired again meanwhile:
//   nothing). ShowMsg() clears showing and calls GamingMsgCtr::ShowMsg(msg, showColor).
//   Deactivated while its message waits, the wait is dropped and showing clears, so the
//   component answers its next firing.
// GameEndUI.ShowPanelUI(state): its canvas group alpha 1, interactable and blocking when
//   state, else alpha 0, not interactable, not blocking (bound in the scene).
// FailurePanel: a restart button; does nothing when it starts.
#include <string>

#include "game/core/jqv_componnet.h"
#include "game/core/zu_single_mono.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class Button;
class CanvasGroup;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class GamingMsgCtr : public ZuSingleMono<GamingMsgCtr> {
  public:
    static constexpr float kOutSeconds = 0.15f;
    static constexpr float kInSeconds = 0.3f;
    static constexpr float kHoldSeconds = 2.0f;
    static constexpr float kFadeSeconds = 0.6f;

    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::Ref<Engine::Text> gamingMsg;

    void Start() override;
    void ShowMsg(const std::string& msg, Engine::Color color);
    void HideMsg();

    static void Describe(Engine::TypeBuilder<GamingMsgCtr>& t);

  private:
    Engine::Routine Play(std::string msg);
    Engine::RoutineHandle running_;
};

class JQV__Component_ShowGamingMsg : public JQV__Componnet {
  public:
    std::string msg;
    float delay = 0;
    Engine::Color showColor{1.0f, 0.6f, 0.6f, 1.0f};
    bool showing = false;

    void ActiveStuff(Engine::SceneObject* obj) override;
    void ShowMsg();
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ShowGamingMsg>& t);

  private:
    Engine::Routine ShowLater();
};

class GameEndUI : public ZuSingleMono<GameEndUI> {
  public:
    Engine::Ref<Engine::Text> word_text;
    Engine::Ref<Engine::Text> pinyin_text;
    Engine::Ref<Engine::Text> explanation_text;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;

    void ShowPanelUI(bool state);
    static void Describe(Engine::TypeBuilder<GameEndUI>& t);
};

class FailurePanel : public Engine::Behaviour {
  public:
    Engine::Ref<Engine::Button> restartBtn;
    void Start() override {}
    static void Describe(Engine::TypeBuilder<FailurePanel>& t);
};

#pragma once
// QuitGameUI: the confirmation of the HUD's home button outside DIY mode. The dialog the player
// sees is the host's own (the HUD asks for it with "onEditHomeBtnClick"), so this screen's root
// stays at scale 0 and the host's answer reaches it by message to the object "QuitGameUI":
//
//   QuitGameUI.OnClickBtnConfirm   leave the makeover for the home screen the way LeaveForHome goes
//                                  (game/screens/leave_for_home.h), then close
//   QuitGameUI.OnClickCancelBtn    stay (ignored once the way home is under way)
//
// While open, the input guard SettingUI::GetMouseButtonOnUse is off (tools ignore presses).
// An answer that arrives while the screen is closed is ignored with a log line.
// Main thread only.
#include "game/core/base_ui.h"
#include "engine/core/object.h"
#include "game/screens/leave_for_home.h"

namespace Engine {
class Button;
class RectTransform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class QuitGameUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::QuitGameUI;
    static constexpr const char* kObjectName = "QuitGameUI";

    Engine::Ref<Engine::RectTransform> panel;
    Engine::Ref<Engine::Button> btnConfirm, btnCancel;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;
    void OnClickBtnConfirm();
    void OnClickCancelBtn();

    static void Describe(Engine::TypeBuilder<QuitGameUI>& t);

  private:
    LeaveForHome leave_;
};

#pragma once
// DIYWindowUI: asks whether to resume or restart a DIY makeover ("Enter" mode, from the home
// screen) and confirms leaving one (any other mode, from the HUD, which has the host show its
// own dialog: the window's object then stays at scale 0 and only its operations close it).
//
//   OnOpen(title, first, second, mode)   four texts; the guard SettingUI::GetMouseButtonOnUse
//                                        is off until the window closes; the body pops in
//   OnClickBtnConfirm   Enter: resume the saved DIY makeover, DIY on, close the home screen.
//                       Other: leave the makeover for the home screen the way LeaveForHome
//                       goes (game/screens/leave_for_home.h). Then close.
//   OnClickCancelBtn    Enter: DIY tool index 0, the saved progress erased
//                       ("diymakeup_progress" = ""), callback = RestFinish (the controller runs
//                       it once the DIY character is ready), a fresh DIY makeover of the first
//                       DIY character, close the home screen. Other: nothing more. Then close.
//   RestFinish          clears the five tool finish flags (the tool base's ResetAll).
// callback is empty unless the player chose to restart.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/routine.h"
#include "game/core/base_ui.h"
#include "game/screens/leave_for_home.h"
#include "engine/core/object.h"

namespace Engine {
class AudioClip;
class Button;
class RectTransform;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class DIYWindowUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::DIYWindowUI;
    static constexpr const char* kEnterMode = "Enter";
    static constexpr const char* kProgressKey = "diymakeup_progress";
    static constexpr double kHomeWaitSeconds = LeaveForHome::kHomeWaitSeconds;

    Engine::Ref<Engine::RectTransform> panel;
    Engine::Ref<Engine::Button> btnConfirm, btnCancel;
    Engine::Ref<Engine::Text> title, quit, stay;
    std::string isEnter;
    std::function<void()> callback;
    std::shared_ptr<Engine::AudioClip> openSound;  // template value, may be empty

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;
    void OnClickBtnConfirm();
    void OnClickCancelBtn();
    void RestFinish();

    static void Describe(Engine::TypeBuilder<DIYWindowUI>& t);

  private:
    LeaveForHome leave_;
};

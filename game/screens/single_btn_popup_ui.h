#pragma once
// SingleBtnPopupUI: a one-button message box. Opened with a one-item list holding the message
// (already localised by the opener); the body pops in (scale 0 -> 1 in 0.3 s); the button
// closes it. A missing message shows an empty line. openSound (template value, may be empty)
// plays through the makeover sound player when the box opens.
#include <memory>

#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class AudioClip;
class Button;
class RectTransform;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class SingleBtnPopupUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::SingleBtnPopupUI;
    // Fills the makeover table's popup entry (done at load; tests call it again).
    static void InstallLinks();

    Engine::Ref<Engine::Text> txt;
    Engine::Ref<Engine::Button> btnConfirm;
    Engine::Ref<Engine::RectTransform> bodyTrans;
    std::shared_ptr<Engine::AudioClip> openSound;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnBtnConfirmClick();

    static void Describe(Engine::TypeBuilder<SingleBtnPopupUI>& t);
};

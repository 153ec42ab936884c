#pragma once
// ContactWeUI: the contact text, opened by the settings window's contact button. When it is
// made it asks the host activity for the text ("retrieveFeedbackContent", no arguments); when
// the host has none (a build without the phone's host answers "") the window shows the
// language table's contact line (key kFallbackKey) instead of an empty box. The close button
// closes it.
#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ContactWeUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::ContactWeUI;
    static constexpr const char* kFallbackKey = "ID_3120";

    Engine::Ref<Engine::Text> txtContent;
    Engine::Ref<Engine::Button> btnClose;

    void OnInit() override;
    static void Describe(Engine::TypeBuilder<ContactWeUI>& t);
};

#pragma once
// SelectCharUI: the replay picker, a small window opened by the home screen's replay button.
// It lists the characters already played ("<name>_finished" > 0) in roster order, preselects
// the controller's current character, and on OK starts the one picked (a nothing-picked or
// stale index starts roster character 0), closing the home screen and itself.
//
// While it is open the makeup tools' input guard is off (SettingUI::GetMouseButtonOnUse).
// Template: "Prefabs/UI/SelectCharUI"; cards are copies of iconTemplate (children
// "Frame/Image", "Toggle", "Background", "BackSelect"), named after their character; OK is
// the button "Panel/BtnOK" (bound in OnInit). Main thread only.
#include <memory>
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class RectTransform;
class SpriteAtlas;
class ToggleGroup;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class SelectCharUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::SelectCharUI;

    // ---- template values ----
    Engine::Ref<Engine::SceneObject> iconTemplate;
    Engine::Ref<Engine::Transform> content;
    Engine::Ref<Engine::RectTransform> panel;
    Engine::Ref<Engine::ToggleGroup> toggleGroup;
    Engine::Ref<Engine::Button> btnOK;
    Engine::Ref<Engine::Button> btnClose;

    // ---- state ----
    std::shared_ptr<Engine::SpriteAtlas> finishIconSpriteAtlas;
    int curCharIndex = -1;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    void OnClickOKBtn();
    Engine::SceneObject* AddIcon(const std::string& iconName);
    void OnValueChanged(bool ison, const std::string& charName, Engine::SceneObject* iconGo);

    static void Describe(Engine::TypeBuilder<SelectCharUI>& t);

  private:
    void BuildList(const std::string& preselected);
    int openGeneration_ = 0;
};

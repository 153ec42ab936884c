#pragma once
// UpdateUI: the update prompt (registered; nothing in the game opens it). It shows only when
// the app's version sorts before the channel record's latestVersion in plain text order — so
// "1.0.10" counts as older than "1.0.9" — and otherwise closes at once (also when there is no
// channel record). OK opens the record's storeUrl through Core::UrlOpener (https only; any
// other address is refused and logged) and closes; cancel closes.
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
template <class C>
class TypeBuilder;
}  // namespace Engine

class UpdateUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::UpdateUI;

    Engine::Ref<Engine::Button> btnOk, btnCancel;  // template values

    // Text order, as the prompt compares versions.
    static bool IsOlder(const std::string& current, const std::string& latest) { return current < latest; }

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClickOkBtn();
    void OnClickCancelBtn();

    static void Describe(Engine::TypeBuilder<UpdateUI>& t);
};

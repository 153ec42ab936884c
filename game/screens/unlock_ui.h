#pragma once
// UnlockUI: the character's entrance after the task chat (or at once when her task resumes).
// Two banners (name, wish) wait out of view at their template places (screenOutVec to the
// left of where they show) and slide into view by screenOutVec in 0.5 s; the stage node that holds her
// (CanvasController::curLevelBase, left inactive at scale 0.7 by the load) is set to 1.4 x its
// scale at local (2500, 0, 0); after 0.5 s it is shown and slides to (0, 0, 0) in 0.5 s; after
// 2 s more it shrinks back to its scale in 1.5 s (linear); then this screen closes and the
// makeover HUD flies in (MainUI opened with the one-item tuple (true)). Closing moves the
// banners to x = screenOutVec.x (1 s, the second 0.2 s later) and, when the second is out,
// starts the first tool (CanvasController::StartGame) and gives the stage a random colour.
//
// While it is open the stage background is "e8e8e8". The first entrance of each character logs
// "unlock" (role, num) and sets "<name>_enter" to 1; later entrances log nothing. The name
// banner greets her as a new client ("ID_3401") on that first entrance only; a client who has
// been here before (a resumed or replayed makeover) is welcomed back ("ID_3403").
// Template: "Prefabs/UI/UnlockUI". Main thread only.
#include "game/core/base_ui.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class RectTransform;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI {

class UnlockUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::UnlockUI;
    static constexpr const char* kEnterKeySuffix = "_enter";
    static constexpr const char* kNewClientKey = "ID_3401";
    static constexpr const char* kWelcomeBackKey = "ID_3403";
    static constexpr const char* kStageColour = "e8e8e8";
    static constexpr float kStartX = 2500, kBigScale = 1.4f;
    static constexpr float kWaitBefore = 0.5f, kSlideIn = 0.5f, kHold = 2.0f, kShrink = 1.5f;

    Engine::Ref<Engine::RectTransform> wishViewTrans, nameViewTrans;
    Engine::Ref<Engine::Text> txtName, txtProfession, txtWish;
    Engine::Vector2 screenOutVec{2000, 0};

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    static void Describe(Engine::TypeBuilder<UnlockUI>& t);

  private:
    Engine::Routine Entrance();
    void Greet(bool firstEntrance);
    bool closing_ = false;
    // The banners' template places (out of view); each entrance starts from them again, so
    // the banners show on every entrance, not only the first.
    Engine::Vector2 nameHome_, wishHome_;
};

}  // namespace VivoZa::Scripts::UI

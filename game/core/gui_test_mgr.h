#pragma once
// Core::Mgrs::GUITestMgr (development builds only): a button over the game that adds 100 to
// the stored eCPM total, to try the eCPM threshold event by hand. It draws only while
// GameRoot's environment is Dev: at (50, 50), 400 x 100 GUI pixels, labelled "开始", with the
// GUI font size set to the screen width / 20 (whole pixels).
//
// Drawing goes through the immediate-mode button drawer that the UI installs
// (SetButtonDrawer); the component calls it once per render pass while it is enabled, and with
// no drawer installed it draws nothing.
#ifdef GD_DEV_TOOLS
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/rect.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

namespace Core::Mgrs {

class GUITestMgr : public Engine::Behaviour {
  public:
    struct Button {
        Engine::Rect rect{50, 50, 400, 100};
        std::string label = "开始";
        // The GUI button font size for a screen this many pixels wide.
        static int FontSize(int screenWidth) { return screenWidth / 20; }
    };
    // Draws `button` and returns whether it was pressed this pass.
    using ButtonDrawer = std::function<bool(const Button& button)>;
    static void SetButtonDrawer(ButtonDrawer drawer);

    // Whether the button is drawn at all (Dev environment only).
    static bool ShouldDraw();
    // One immediate-mode GUI pass.
    void OnGUI();
    // The press: TotalEcpm += 100, and the log line "总Ecpm={0}" with the new total.
    void OnPress();

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<GUITestMgr>& t);

  private:
    std::string hookKey_;
};

}  // namespace Core::Mgrs
#endif

// The tools' input guard as the settings window answers it: a press on a HUD control is not
// the tool's.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/input/input_feed.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/graphic.h"
#include "game/makeover/tool_pointer.h"
#include "game/screens/setting_ui.h"
#include "tests/support/engine_test.h"

namespace {

using Engine::InputFeed::PointerDown;
using Engine::InputFeed::PointerUp;

// The links let ToolPointer put its question to SettingUI. GetMouseButtonOnUse is static, so it is
// set to true both before and after a test, and a value changed in one test cannot reach the next.
class ToolPointerGuardTest : public TestSupport::EngineTest {
  protected:
    ToolPointerGuardTest() {
        SettingUI::InstallLinks();
        SettingUI::GetMouseButtonOnUse = true;
    }
    ~ToolPointerGuardTest() override { SettingUI::GetMouseButtonOnUse = true; }
};

TEST_F(ToolPointerGuardTest, APressOnAHudControlIsNotTheTools) {
    Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
    Engine::SceneObject* root = Engine::SceneObject::CreateWith<Engine::RectTransform>("Canvas");
    root->Add<Engine::Canvas>()->UpdateRoot();
    Engine::SceneObject* home =
        Engine::SceneObject::CreateWith<Engine::RectTransform>("HomeBtn", root->transform());
    auto* rect = static_cast<Engine::RectTransform*>(home->transform());
    // With anchors and pivot in the corner, the control covers 0 to 100 on both axes: (50, 50)
    // lies inside it and (500, 900) well outside.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({100, 100});
    rect->SetAnchoredPosition({0, 0});
    home->Add<Engine::EmptyRaycast>();

    PointerDown(50, 50);
    Frames(1);
    EXPECT_FALSE(ToolPointer::NotOverHud());
    EXPECT_FALSE(ToolPointer::PressAllowed());
    // The first press is released, with a frame to take effect, so that the second counts as a new
    // press and not as a drag off the control.
    PointerUp(50, 50);
    Frames(1);
    PointerDown(500, 900);
    Frames(1);
    EXPECT_TRUE(ToolPointer::NotOverHud());
    EXPECT_TRUE(ToolPointer::PressAllowed());
}

}  // namespace

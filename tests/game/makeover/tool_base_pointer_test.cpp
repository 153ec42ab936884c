// The tools' pointer: the primary button or first finger frame by frame, its world point
// through the main camera, and the input guard.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/input/input_feed.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/makeover/tool_pointer.h"
#include "game/core/links/makeover_links.h"
#include "tests/support/engine_test.h"

namespace {

// The settings window's input guard, as the screens would answer it.
void SetInputGuard(bool on) {
    // The hooks are shared by the whole test program, so a test that changes them affects later
    // ones until they are set again. The flag is captured by value because the hook outlives this
    // call.
    MakeoverLinks::hooks().mouseButtonOnUse = [on] { return on; };
    // Read the value, not the hook's name: true here means the press is clear of the HUD, and
    // false makes NotOverHud() false.
    MakeoverLinks::hooks().isPointerOverUIObject = [] { return true; };
}

using Engine::InputFeed::PointerDown;
using Engine::InputFeed::PointerMove;
using Engine::InputFeed::PointerUp;

// Sets the permissive guard both before and after each test, so a test may replace either hook
// without restoring it.
class ToolPointerTest : public TestSupport::EngineTest {
  protected:
    ToolPointerTest() { SetInputGuard(true); }
    ~ToolPointerTest() override { SetInputGuard(true); }

    // Comparing the four answers as one value catches a flag that is wrong in the same frame as a
    // right one, for instance Held still true on the release frame.
    struct Seen {
        bool down, held, up, allowed;
        bool operator==(const Seen&) const = default;
    };
    static Seen Now() {
        return {ToolPointer::Down(), ToolPointer::Held(), ToolPointer::Up(), ToolPointer::PressAllowed()};
    }
};

// Input fed between frames becomes visible only after the next frame runs. Down and Up each last
// one frame, and PressAllowed is true on the press frame alone, not while the pointer is held.
TEST_F(ToolPointerTest, MouseAndFirstFingerAreSeenDownHeldUpFrameByFrame) {
    PointerDown(10, 10);
    Frames(1);
    EXPECT_EQ(Now(), (Seen{true, true, false, true}));
    PointerMove(20, 20);
    Frames(1);
    EXPECT_EQ(Now(), (Seen{false, true, false, false}));
    PointerUp(20, 20);
    Frames(1);
    EXPECT_EQ(Now(), (Seen{false, false, true, false}));
    Frames(1);
    EXPECT_EQ(Now(), (Seen{false, false, false, false}));

    Engine::InputFeed::TouchDown(7, 30, 40);
    Frames(1);
    EXPECT_EQ(Now(), (Seen{true, true, false, true})) << "the first finger is the pointer";
    EXPECT_FLOAT_EQ(ToolPointer::ScreenPoint().x, 30);
    Engine::InputFeed::TouchDown(8, 90, 90);  // a second finger is no pointer
    Frames(1);
    EXPECT_FALSE(ToolPointer::Down());
    // The second finger is still on the screen here, yet lifting the first one already counts as
    // the pointer's release.
    Engine::InputFeed::TouchUp(7, 30, 40);
    Frames(1);
    EXPECT_TRUE(ToolPointer::Up());
}

TEST_F(ToolPointerTest, AnOpenWindowTurnsTheGuardOff) {
    SetInputGuard(false);
    PointerDown(10, 10);
    Frames(1);
    // The guard does not hide the press itself. A tool that looks only at Down() would still react
    // while a window is open, so it has to ask PressAllowed().
    EXPECT_TRUE(ToolPointer::Down());
    EXPECT_FALSE(ToolPointer::GuardOn());
    EXPECT_FALSE(ToolPointer::PressAllowed());
}

TEST_F(ToolPointerTest, APressOverTheHudIsNotTheTools) {
    MakeoverLinks::hooks().isPointerOverUIObject = [] { return false; };  // the press is on a HUD control
    // The guard is still on from the fixture, so the refusal comes from the HUD check alone.
    PointerDown(50, 50);
    Frames(1);
    EXPECT_FALSE(ToolPointer::NotOverHud());
    EXPECT_FALSE(ToolPointer::PressAllowed());
}

TEST_F(ToolPointerTest, WorldPointGoesThroughTheMainCamera) {
    EXPECT_FALSE(ToolPointer::HasCamera());
    PointerDown(100, 200);
    Frames(1);
    const Engine::Vector3 fallback{3, 4, 5};
    EXPECT_EQ(ToolPointer::WorldPoint(0, fallback), fallback) << "no camera: the caller's fallback";

    // The device is shared between tests, so its size is remembered here and put back at the end.
    auto& device = Engine::GraphicsDevice::Instance();
    const int oldWidth = device.width(), oldHeight = device.height();
    device.Resize(100, 200);
    Engine::SceneObject* cameraObject = Engine::SceneObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    // Size 10 is half the visible height; at aspect 0.5 half the width is 5. The camera stands at
    // x = 1, so the right edge is 1 + 5 = 6 and the top edge 0 + 10 = 10.
    cameraObject->Add<Engine::Camera>()->SetOrthographicSize(10);
    cameraObject->transform()->SetPosition({1, 0, -10});
    ASSERT_TRUE(ToolPointer::HasCamera());
    // The top-right corner of a 100 x 200 screen: half the size wide (aspect 0.5), all of it high.
    const Engine::Vector3 world = ToolPointer::WorldPoint(2);
    EXPECT_NEAR(world.x, 6, 1e-3f);
    EXPECT_NEAR(world.y, 10, 1e-3f);
    // The depth is the value the caller asked for, not the camera's -10.
    EXPECT_FLOAT_EQ(world.z, 2);
    if (oldWidth > 0 && oldHeight > 0) device.Resize(oldWidth, oldHeight);
}

}  // namespace

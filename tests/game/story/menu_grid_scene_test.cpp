// The packaged scene that sets up the numbered level grid: its button sets the grid up from the
// stored unlocked level, the cells find their views by child path, and a cell press starts its
// level through the menu controller.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/graphics_device.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/story/menu_controller.h"
#include "game/story/menu_grid_components.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;
using ZU::Grids::MenuGridAdapter;
using ZU::Grids::MyGridItemViewsHolder;

namespace {

// The fixture loads the packaged scene into the runtime and keeps the controller found there. The
// constructor has two early returns, and after either one controller stays null, so a test has to
// check it before using it.
class MenuGridSceneTest : public StoryTest {
  protected:
    MenuGridSceneTest() {
        if (!GraphicsDevice::Instance().InitHeadless(64, 64)) return;  // the atlases need GL
        Paths::SetPackaged(GD_BINARY_DIR "/content");
        Resources::SetSource(nullptr);
        InstallDefaultAssetResolver();
        auto file = SceneFile::FromFile(GD_BINARY_DIR "/content/Scenes/Story/LevelGrid.json");
        EXPECT_TRUE(file.ok()) << file.error();
        // GoogleTest's ASSERT macros cannot be used in a constructor, so EXPECT records the
        // failure and this return keeps file.value() from being read after a failed load.
        if (!file.ok()) return;
        RegisterScene(runtime().scenes(), file.value());
        runtime().scenes().LoadScene("LevelGrid");
        Frames(2);
        controller = MenuController::Ins();
    }

    MenuController* controller = nullptr;
};

TEST_F(MenuGridSceneTest, TheOpenButtonSetsTheGridUpAndACellStartsItsLevel) {
    // The constructor returns quietly without GL. Repeating the check here turns that case into a
    // skip; otherwise the null check below would report a failure.
    if (!GraphicsDevice::Instance().InitHeadless(64, 64)) GTEST_SKIP() << "no headless GL";
    ASSERT_NE(controller, nullptr);
    MenuGridAdapter* grid = controller->menuGridAdapter.Get();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->initialized()) << "nothing sets the grid up by itself";
    EXPECT_FALSE(log.Contains("Serial:")) << "every ref and asset of the scene resolves";

    // The level is stored before the press because the set-up behind the button reads it.
    Prefs::SetInt("UnlockLevel", 3);
    SceneObject* open = SceneObject::Find("LevelGrid/Menu/Open");
    ASSERT_NE(open, nullptr);
    open->Get<Button>()->Press();
    Frames(20);
    ASSERT_EQ(grid->items().size(), 200u);
    EXPECT_EQ(controller->groupCount, 4);
    // Items count from zero and levels from one: item 2 is level 3, the unlocked one, and item 3
    // is level 4, the first locked one.
    auto* third = static_cast<MyGridItemViewsHolder*>(grid->CellForItem(2));
    auto* fourth = static_cast<MyGridItemViewsHolder*>(grid->CellForItem(3));
    ASSERT_TRUE(third && fourth);
    ASSERT_TRUE(third->cellBtn && third->imageLoader && third->lockImg && third->levelName && third->zhua1 &&
                third->zhua2 && third->backgroundImage);
    EXPECT_TRUE(third->zhua2->sceneObject()->activeSelf());
    EXPECT_TRUE(fourth->lockImg->sceneObject()->activeSelf());
    EXPECT_EQ(fourth->levelName->text(), "Lv.4");
    EXPECT_NE(fourth->imageLoader->image->material(), nullptr) << "the grey picture material";

    // The cell's button reaches its CellBtn through the template's binding.
    controller->stoped = false;
    // A set stoped flag would swallow this press, so it is cleared first. The pressed item 2 must
    // then start level 3.
    third->cellBtn->sceneObject()->Get<Button>()->Press();
    EXPECT_TRUE(controller->fading);
    EXPECT_EQ(controller->curLevelIndex, 3);
}

}  // namespace

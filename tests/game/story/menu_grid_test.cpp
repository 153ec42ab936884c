// The numbered level grid: paws up to the unlocked level and locks after it, the press that
// stopped a fling (or the first press after set-up) starting nothing, the locked cell, the ends
// of the scroll range, the next level, and the pictures' names.
#include "game/story/menu_grid_components.h"

#include <gtest/gtest.h>

#include "engine/anim/tween_manager.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/render/material.h"
#include "engine/serial/persistent_call.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/story/menu_controller.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;
using ZU::Grids::MenuGridAdapter;
using ZU::Grids::MyGridItemViewsHolder;

namespace {

// The fixture builds by hand what the packaged scene would supply: a menu with its controller, a
// scroll view with content, and an inactive cell template that the grid makes its cells from. The
// grid is not set up until a test calls Init, so a test can store the unlocked level it needs
// first.
class MenuGridTest : public StoryTest {
  protected:
    MenuGridTest() {
        SceneObject* menuObj = BuildUi("Menu", {540, 960}, {1080, 1920}, [&](SceneObject& o) {
            o.Add<CanvasGroup>();
            controller = o.Add<MenuController>();
        });
        controller->canvasGroup = menuObj->Get<CanvasGroup>();
        // The menu starts fully visible, so a fade to 0 after a level starts can be told apart
        // from a menu that was hidden all along.
        controller->canvasGroup->SetAlpha(1);

        // A 500 x 400 view of 5 cells a row, 100 units each.
        SceneObject* view = Box("View", nullptr, {100, 500, 500, 400}, [](SceneObject&) {});
        // With 200 levels at 5 a row there are 40 rows, or 4000 units of content. The view shows
        // 400 of them, so the scroll range runs from 0 to 3600.
        SceneObject* content =
            Box("Content", view->transform(), {0, 0, 500, 400}, [](SceneObject& o) { o.Add<ContentTest>(); });
        scroll = view->Add<ScrollRect>();
        scroll->horizontal = false;
        scroll->SetContent(static_cast<RectTransform*>(content->transform()));
        SceneObject* tmpl = Box("Cell", nullptr, {0, 0, 100, 100}, [](SceneObject&) {});
        Box("BackgroundImage", tmpl->transform(), {0, 0, 100, 100}, [](SceneObject& o) { o.Add<Image>(); });
        // The button is inset by 10 units on each side of the 100-unit cell. That leaves a rim
        // where a press misses the button and falls through to the content.
        SceneObject* btnObj = Box("CellButton", tmpl->transform(), {10, 10, 80, 80}, [](SceneObject& o) {
            o.Add<Image>();
            o.Add<Button>();
            o.Add<CellBtn>();
        });
        // The call names its component and method as strings, so renaming CellBtn or BtnPush
        // without changing them here would cut presses off from the cells.
        PersistentCall push;
        push.target = btnObj;
        push.component = "CellBtn";
        push.method = "BtnPush";
        btnObj->Get<Button>()->onClick.persistentCalls().Add(push);
        // The decorations take no hits: a press on the picture is a press on the button.
        auto deco = [&](const std::string& name, Transform* parent, Vector2 at, Vector2 size) {
            Image* img = UiObject(name, parent, at, size)->Add<Image>();
            img->SetRaycastTarget(false);
            return img;
        };
        SceneObject* mask = UiObject("Mask", tmpl->transform(), {50, 50}, {80, 80});
        Image* picture = deco("Image", mask->transform(), {40, 40}, {80, 80});
        auto* loader = picture->sceneObject()->Add<ImageLoader>();
        loader->image = picture;
        loader->grayMat = grey;
        deco("Lock", tmpl->transform(), {15, 15}, {30, 30});
        UiObject("LevelName", tmpl->transform(), {50, 85}, {100, 30})->Add<Text>()->SetRaycastTarget(false);
        deco("zhua1", tmpl->transform(), {85, 15}, {30, 30});
        deco("zhua2", tmpl->transform(), {85, 15}, {30, 30});
        // The template is only a pattern for the cells, so it is switched off to keep it from
        // drawing or taking presses itself.
        tmpl->SetActive(false);
        grid = view->Add<MenuGridAdapter>();
        grid->SetScrollRect(scroll);
        grid->SetCellTemplate(tmpl);
        grid->cellsPerRow = 5;
        grid->cellSize = {100, 100};
        controller->menuGridAdapter = grid;
    }

    // The item counts from zero, so level n is item n - 1. The cast is unchecked and relies on the
    // grid making holders of this type; a row has to be scrolled into view before its cells are
    // asked for.
    MyGridItemViewsHolder* Cell(int item) const {
        return static_cast<MyGridItemViewsHolder*>(grid->CellForItem(item));
    }
    // The screen point of a cell's centre.
    Vector2 At(int item) const {
        // The button is 80 units square and its position is its lower left corner, so adding 40
        // both ways gives the centre.
        Vector3 p = Cell(item)->cellBtn->transform()->position();
        return {p.x + 40, p.y + 40};
    }
    // Returns 2 for the unlocked level's paw, 1 for the paw of an earlier level and 0 for none.
    // zhua2 is tested first, so it wins if both are active.
    static int Paw(MyGridItemViewsHolder* c) {
        if (c->zhua2->sceneObject()->activeSelf()) return 2;
        return c->zhua1->sceneObject()->activeSelf() ? 1 : 0;
    }
    static bool Locked(MyGridItemViewsHolder* c) { return c->lockImg->sceneObject()->activeSelf(); }

    // The stored level has to be written before InitMenuController, which takes both the unlocked
    // and the current level from it.
    void Init(int unlockLevel) {
        Prefs::SetInt("UnlockLevel", unlockLevel);
        controller->InitMenuController();
        Frames(20);  // the 0.2 s scroll
    }
    // Whether a grid start began: the menu fades out.
    bool Started() const { return controller->fading; }
    // Waits long enough for a fade of the menu to finish, so that its alpha can be compared with
    // an exact end value.
    void SettleFade() { FramesFor(0.35); }

    // A default member initializer runs before the constructor body, so the material already
    // exists when the template's loader is given it. Tests compare the pointer, so the cells must
    // share this one object.
    std::shared_ptr<Material> grey = std::make_shared<Material>("UI/Default");
    MenuController* controller = nullptr;
    ScrollRect* scroll = nullptr;
    MenuGridAdapter* grid = nullptr;
};

TEST_F(MenuGridTest, LevelsUpToTheUnlockedOneShowPawsAndTheOthersLocks) {
    Init(5);
    EXPECT_EQ(controller->unlockLevelIndex, 5);
    EXPECT_EQ(controller->curLevelIndex, 5);
    EXPECT_EQ(controller->groupCount, 5);
    ASSERT_EQ(grid->items().size(), 200u);
    // Ten items cover two rows on both sides of the boundary: with level 5 unlocked, items 0 to 3
    // show the first paw, item 4 the second, and items 5 to 9 a lock.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i + 1);
        MyGridItemViewsHolder* c = Cell(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Paw(c), i < 4 ? 1 : i == 4 ? 2 : 0);
        EXPECT_EQ(Locked(c), i >= 5);
        EXPECT_EQ(c->cellBtn->cellLevelIndex, i + 1);
        EXPECT_EQ(c->cellBtn->isLock, i >= 5);
        EXPECT_EQ(c->levelName->text(), "Lv." + std::to_string(i + 1));
        EXPECT_EQ(c->imageLoader->image->material(), i >= 5 ? grey : nullptr);
        EXPECT_FALSE(c->imageLoader->image->enabled()) << "no picture: no empty box";
    }
    EXPECT_EQ(grid->items()[0].title, "Lv.1");
    EXPECT_EQ(grid->items()[199].levelIndex, 200);

    // No frame runs between the scroll and the checks, so ScrollToRow has to lay out and fill the
    // new row by itself.
    grid->ScrollToRow(39);  // the last row: levels 196 to 200
    for (int i = 195; i < 200; ++i) {
        ASSERT_NE(Cell(i), nullptr) << i;
        EXPECT_TRUE(Locked(Cell(i)));
        EXPECT_EQ(Paw(Cell(i)), 0);
        EXPECT_EQ(Cell(i)->imageLoader->image->material(), grey);
    }
}

TEST_F(MenuGridTest, TheGridScrollsToTheRowOfTheUnlockedLevel) {
    Init(23);  // row 4
    // Level 23 is item 22, and 22 / 5 gives row 4, so the content moves up by 4 * 100 units.
    EXPECT_FLOAT_EQ(scroll->content()->anchoredPosition().y, 400);
    ASSERT_NE(Cell(22), nullptr);
    EXPECT_EQ(Paw(Cell(22)), 2);
}

TEST_F(MenuGridTest, WhileTheFlagIsSetTheNextCellPressIsSwallowed) {
    // The flag starts set, and the grid's first layout shows its top, an end of the scroll
    // range, which clears it even when the set-up then scrolls further down.
    EXPECT_TRUE(controller->stoped);
    Init(23);
    EXPECT_FALSE(controller->stoped);
    // The flag is set by hand after the set-up. The first press must use it up without starting
    // anything, and the second, on the same cell, must start level 23.
    controller->stoped = true;
    PressFrame(At(22));
    Frames(1);
    EXPECT_FALSE(Started());
    EXPECT_FALSE(controller->stoped);
    PressFrame(At(22));
    Frames(1);
    EXPECT_TRUE(Started());
    EXPECT_EQ(controller->curLevelIndex, 23);
    EXPECT_FALSE(controller->storyMode);
    SettleFade();
    EXPECT_EQ(controller->canvasGroup->alpha(), 0.0f);
    EXPECT_LT(controller->startTime, 0) << "a grid start runs no story timer";
}

TEST_F(MenuGridTest, ALockedCellStartsNothingAndClearsTheFlagOneFrameLater) {
    Init(5);
    controller->stoped = true;
    // BtnPush is called directly, with no hit test, on item 7, which is level 8 and locked. The
    // flag must outlive the call and be gone within the next frames.
    Cell(7)->cellBtn->BtnPush();
    EXPECT_TRUE(controller->stoped);
    Frames(2);
    EXPECT_FALSE(controller->stoped);
    EXPECT_FALSE(Started());
    // A cell without a level does nothing at all.
    controller->stoped = true;
    Cell(7)->cellBtn->cellLevelIndex = -1;
    // The cell is still locked here, yet the flag stays set, so the test for a missing level has
    // to come before the handling of a lock.
    Cell(7)->cellBtn->BtnPush();
    Frames(2);
    EXPECT_TRUE(controller->stoped);
}

TEST_F(MenuGridTest, APressThatStopsAFlingStartsNothingButASlowDragsPressDoes) {
    // All levels are unlocked, so a lock cannot be the reason why a press starts nothing.
    Init(200);
    controller->stoped = false;
    struct Case {
        float speed;
        bool starts;
    };
    for (Case c : {Case{900, false}, Case{200, true}}) {
        SCOPED_TRACE(c.speed);
        // Position 1000 lies well inside the range of 0 to 3600. Near an end the flag would be
        // cleared for another reason, and the fling would not be what is tested.
        scroll->content()->SetAnchoredPosition({0, 1000});
        scroll->SetVelocity({0, c.speed});
        Frames(1);
        // Adding 6 goes one row down and one column to the right, since a row has 5 cells. The
        // first visible row may be partly scrolled out, and its button could then not be pressed.
        PressFrame(At(grid->visibleCells().front()->itemIndex + 6));
        Frames(1);
        EXPECT_EQ(Started(), c.starts);
        EXPECT_FALSE(controller->stoped);  // the swallowed press cleared it
        // The second speed starts a level, which fades the menu out. Each round waits and puts the
        // alpha back so that the next begins with a visible menu.
        SettleFade();
        controller->canvasGroup->SetAlpha(1);
    }
}

TEST_F(MenuGridTest, APressOnTheContentOrAnEndOfTheScrollClearsTheFlag) {
    Init(5);
    controller->stoped = true;
    // Item 4 spans x 500 to 600 on the screen and its button only 510 to 590, so x 595 is inside
    // the cell but off the button.
    PressFrame({595, 850});  // the edge of cell 5, outside its button: the content takes it
    EXPECT_TRUE(controller->stoped);
    Frames(1);
    EXPECT_FALSE(controller->stoped);

    controller->stoped = true;
    scroll->content()->SetAnchoredPosition({0, 600});  // somewhere in the middle
    Frames(2);
    EXPECT_TRUE(controller->stoped);
    scroll->content()->SetAnchoredPosition({0, 0});  // the top
    Frames(2);
    EXPECT_FALSE(controller->stoped);
    controller->stoped = true;
    // Row 1000 is far beyond the last row, 39, so this relies on the grid stopping at the end of
    // its range.
    grid->ScrollToRow(1000);  // the bottom
    Frames(2);
    EXPECT_FALSE(controller->stoped);
}

TEST_F(MenuGridTest, TheNextLevelRaisesTheUnlockAndTheCountAndShowsOnTheGrid) {
    Init(5);
    controller->SetToNextLevel();  // 5 -> 6
    EXPECT_EQ(controller->curLevelIndex, 6);
    EXPECT_EQ(controller->unlockLevelIndex, 6);
    EXPECT_EQ(Prefs::GetInt("UnlockLevel", 1), 6);
    EXPECT_EQ(Prefs::GetInt("CompleteNum", 0), 6);
    EXPECT_EQ(Count("user_complete_num"), 1);
    // The cells are read without a frame in between: SetToNextLevel has to refresh the visible
    // ones itself, moving the second paw from item 4 to item 5.
    EXPECT_EQ(Paw(Cell(4)), 1);
    EXPECT_EQ(Paw(Cell(5)), 2);
    EXPECT_FALSE(Locked(Cell(5)));
    // Past the last level: back to 1, nothing lowered.
    controller->curLevelIndex = controller->levelCount;
    controller->SetToNextLevel();
    EXPECT_EQ(controller->curLevelIndex, 1);
    // The stored level is only ever raised, so wrapping round to level 1 leaves it at 6 and sends
    // no second event.
    EXPECT_EQ(Prefs::GetInt("UnlockLevel", 1), 6);
    EXPECT_EQ(Count("user_complete_num"), 1);
}

TEST_F(MenuGridTest, TheHintFlagIsReadForTheCurrentLevel) {
    Init(3);
    EXPECT_FALSE(controller->IsCurLevelHintUsed());
    // The key counts levels from zero: level 3 reads hint_used2.
    Prefs::SetInt("hint_used2", 1);
    EXPECT_TRUE(controller->IsCurLevelHintUsed());
}

TEST_F(MenuGridTest, ShowMenuAfterAGridStartScrollsBackToThatLevel) {
    Init(200);
    controller->stoped = false;
    controller->MenuStartLevel(150, false);
    SettleFade();
    // The content is moved to the top so that only a real scroll in ShowMenu can pass. Level 150
    // is item 149, and 149 / 5 gives row 29, or 2900 units.
    scroll->content()->SetAnchoredPosition({0, 0});
    controller->ShowMenu();
    Frames(20);
    EXPECT_FLOAT_EQ(scroll->content()->anchoredPosition().y, 29 * 100);
    SettleFade();
    EXPECT_EQ(controller->canvasGroup->alpha(), 1.0f);
}

// The check needs no scene or fixture. Subfolders are allowed, but an empty name, an empty,
// single-dot or double-dot part, a leading or trailing slash, a backslash and a drive letter are
// each refused.
TEST(ImageLoaderNames, OnlyPlainNamesInsideTheFolderAreLookedUp) {
    struct Case {
        const char* name;
        bool plain;
    };
    for (Case c : {Case{"Level1", true}, Case{"sub/Level1", true}, Case{"", false},
                   Case{"../Config/MainConfig", false}, Case{"a/../../b", false}, Case{"/etc/passwd", false},
                   Case{"a//b", false}, Case{"./a", false}, Case{"a\\b", false}, Case{"C:/x", false},
                   Case{"a/", false}})
        EXPECT_EQ(ImageLoader::IsPlainName(c.name), c.plain) << c.name;
}

TEST_F(MenuGridTest, ARefusedOrMissingPictureShowsNothing) {
    SceneObject* o = BuildUi("Pic", {100, 100}, {80, 80}, [](SceneObject& p) { p.Add<ImageLoader>(); });
    auto* loader = o->Get<ImageLoader>();
    loader->image = o->Add<Image>();
    loader->grayMat = grey;
    // The second argument asks for the grey material, which must be applied even though the name
    // is refused. No frame is needed, because the refusal comes before any loading.
    loader->LoadLevelName("../Config/MainConfig", true);
    EXPECT_TRUE(log.Contains("is not a name inside"));
    EXPECT_EQ(loader->image->sprite(), nullptr);
    EXPECT_FALSE(loader->image->enabled());
    EXPECT_EQ(loader->image->material(), grey);
    loader->LoadLevelName("NoSuchPicture", false);
    // This name is well formed, so the lookup itself has to fail. The frames give a load that
    // finishes later the time to do so.
    Frames(5);
    EXPECT_EQ(loader->image->sprite(), nullptr);
    EXPECT_FALSE(loader->image->enabled());
    EXPECT_EQ(loader->image->material(), nullptr);
}

}  // namespace

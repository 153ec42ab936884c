// Leaving a DIY game for home: drawn by the real renderer, a still of the screen stands in for the
// game while the character goes, so her pages are gone before the home's art is read, and the
// screen looks the same until the home opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "game/core/links/screen_links.h"
#include "game/core/ui_mgr.h"
#include "game/makeover/canvas_controller.h"
#include "game/screens/diy_window_ui.h"
#include "tests/game/screens/screens_render_fixture.h"
#include "tests/game/screens/stage_character_fixture.h"

using Engine::Color32;
using Engine::SceneObject;
using ScreensRenderTesting::ScreensRenderTest;

namespace {

class DiyWindowLeaveStillTest : public ScreensRenderTest {
  protected:
    void SetUp() override {
        ScreensRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ScreensRenderTesting::StageCharacter stage =
            ScreensRenderTesting::PutCharacterOnStage("Dee", {0, 0, 0});
        ASSERT_TRUE(stage.controller);
        controller = stage.controller;
        character = stage.character;
        controller->isDIY = true;
        controller->curDIYLevel = character;
        pageAlive = stage.page;
        startPage->SetActive(false);  // the stage is what the game shows
        ScreenLinks::hooks().onBackToMain = [this] {
            ++home;
            herPageAtHome = !pageAlive.expired();
        };
    }
    void TearDown() override {
        ScreenLinks::hooks().onBackToMain = nullptr;
        ScreensRenderTest::TearDown();
    }
    // A 60 x 60 box (canvas units) at her centre, the screen's centre.
    static std::vector<Color32> Her(const std::vector<Color32>& screen) {
        std::vector<Color32> box;
        for (int y = 930; y < 990; y += 2)
            for (int x = 510; x < 570; x += 2) box.push_back(screen[static_cast<size_t>(y / 2) * W + x / 2]);
        return box;
    }
    static int Off(const std::vector<Color32>& a, const std::vector<Color32>& b) {
        int off = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) off += !RenderTestSupport::Near(a[i], b[i], 2);
        return off;
    }

    CanvasController* controller = nullptr;
    SceneObject* character = nullptr;
    std::weak_ptr<Engine::Texture2D> pageAlive;
    int home = 0;
    bool herPageAtHome = true;
};

TEST_F(DiyWindowLeaveStillTest, SheGoesUnderAStillBeforeTheHomeOpens) {
    Shot("diy_game");
    const std::vector<Color32> game = Her(px);
    ASSERT_GT(game[game.size() / 2].g, 200) << "she is on the screen";

    auto* window = mgr->OnOpen<DIYWindowUI>(Core::Base::UI::UIArgs::Of("Leave?", "Leave", "Stay", "Quit"));
    ASSERT_TRUE(window);
    Engine::Transform* dimAt = window->transform()->Find("Dim");
    ASSERT_TRUE(dimAt);
    auto* dim = dimAt->sceneObject()->Get<Engine::Image>();
    ASSERT_TRUE(dim);
    const Engine::Color dimColour = dim->color();
    Shot("diy_asked");
    EXPECT_EQ(Off(Her(px), game), 0) << "the host asks: nothing of the window shows";
    window->OnClickBtnConfirm();

    // Frame by frame until the home is asked for: the screen stays the same picture meanwhile.
    bool stillSeen = false;
    for (int i = 0; i < 120 && home == 0; ++i) {
        Shot("diy_leaving");
        if (home > 0) break;  // that frame opens the home (here only counted) over the stage
        EXPECT_EQ(Off(Her(px), game), 0) << "frame " << i << " shows what the game showed";
        Engine::Transform* still = window->transform()->Find("LeaveStill");
        stillSeen = stillSeen || (still && still->sceneObject()->activeSelf());
    }
    ASSERT_EQ(home, 1);
    EXPECT_TRUE(stillSeen) << "a still stood in for the game";
    EXPECT_FALSE(controller->curDIYLevel) << "she went before the home";
    EXPECT_FALSE(herPageAtHome) << "nothing held her page when the home was asked for";

    Frames(1);
    EXPECT_FALSE(window->activeSelf());
    Engine::Transform* still = window->transform()->Find("LeaveStill");
    EXPECT_FALSE(still && still->sceneObject()->activeSelf()) << "the still goes with the window";
    EXPECT_EQ(dim->color().a, dimColour.a) << "the window's dim is as it was for its next opening";
    EXPECT_EQ(window->transform()->localScale().x, 0);
}

}  // namespace

// The finger guide and the story's confirmation panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/core/links/screen_links.h"
#include "game/screens/confirm_ui.h"
#include "game/screens/guide_panel_ui.h"
#include "tests/game/screens/screens_fixture.h"

using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Replaces two screen hooks so that a test chooses the current tool and the picture handed out,
// and can read which picture was asked for. The hooks read the members when they are called, so
// changing tool or sprite in the middle of a test counts from the next opening. With sprite left
// null the loader acts as for a tool without a picture.
class GuideTest : public ScreensTesting::ScreensTest {
  protected:
    GuideTest() {
        ScreenLinks::hooks().curToolName = [this] { return tool; };
        ScreenLinks::hooks().loadSprite = [this](const std::string& group, const std::string& name) {
            asked = group + "/" + name;
            return sprite;
        };
    }
    std::string tool = "KouHong";
    // Last request as group/name. A test clears it first to tell a fresh load from a picture that
    // was kept.
    std::string asked;
    std::shared_ptr<Engine::Sprite> sprite;
};

TEST_F(GuideTest, ShownWithTheToolsPictureUntilTheToolWasFinishedOnce) {
    auto* guide = mgr->OnOpen<GuidePanelUI>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->activeSelf());
    EXPECT_EQ(asked, "GuideImage/KouHong");
    FramesFor(0.5);
    // The opening scale ends with z at 0, not 1, and the whole vector is compared.
    EXPECT_EQ(guide->transform()->localScale(), (Vector3{1, 1, 0}));

    guide->OnClose();
    FramesFor(0.5);
    EXPECT_FALSE(guide->activeSelf());

    // The key is the tool's own name, so the mark counts for one tool only: MeiTong below still
    // gets its guide.
    Engine::Prefs::SetInt("KouHong", 1);  // the controller's mark of a finished tool
    mgr->OnOpen<GuidePanelUI>();
    EXPECT_FALSE(guide->activeSelf()) << "never again for a finished tool";
    tool = "MeiTong";
    mgr->OnOpen<GuidePanelUI>();
    EXPECT_TRUE(guide->activeSelf());
}

// Kept between presses of the tools, the guide's picture (and its large atlas) is let go once
// the tools are over; the next press loads it again.
TEST_F(GuideTest, ThePicturesAreLetGoOnceTheToolsAreOverAndComeBackOnTheNextPress) {
    sprite = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "KouHong");
    // A weak pointer watches the picture without owning it. Once the test drops its own reference,
    // only an owner on the guide's side can keep it alive.
    std::weak_ptr<Engine::Sprite> picture = sprite;
    auto* guide = mgr->OnOpen<GuidePanelUI>();
    ASSERT_NE(guide, nullptr);
    guide->OnClose();
    FramesFor(0.5);
    sprite.reset();
    EXPECT_FALSE(picture.expired()) << "kept for the next press while the tools go on";

    GuidePanelUI::LetGoOfPictures();
    EXPECT_TRUE(picture.expired());

    // The hook returned null after the reset above, so a new sprite is needed before the next
    // press can load one.
    sprite = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "KouHong");
    asked.clear();
    mgr->OnOpen<GuidePanelUI>();
    EXPECT_EQ(asked, "GuideImage/KouHong");
    ASSERT_TRUE(guide->guideImage);
    EXPECT_EQ(guide->guideImage->sprite(), sprite);
    // The test still owns this sprite, so the check is that the image keeps pointing at it, not
    // that the sprite survives.
    GuidePanelUI::LetGoOfPictures();  // while shown: the picture stays on screen
    EXPECT_EQ(guide->guideImage->sprite(), sprite);
}

TEST_F(GuideTest, APressWhileTheGuideClosesKeepsItUp) {
    auto* guide = mgr->OnOpen<GuidePanelUI>();
    FramesFor(0.5);
    mgr->OnClose<GuidePanelUI>();
    // 0.2 s falls inside the closing, which is over within 0.5 s in the first test. The 0.6 s
    // after the new press run past the moment when a close still under way would hide the guide.
    FramesFor(0.2);
    mgr->OnOpen<GuidePanelUI>();
    FramesFor(0.6);
    EXPECT_TRUE(guide->activeSelf()) << "the stopped close never hides it";
    EXPECT_EQ(guide->transform()->localScale(), (Vector3{1, 1, 0}));
}

TEST_F(GuideTest, AToolWithoutAPictureLeavesTheImageEmptyAndTheGuideStillScales) {
    auto* guide = mgr->OnOpen<GuidePanelUI>();
    EXPECT_EQ(guide->guideImage->sprite(), nullptr);
    FramesFor(0.5);
    EXPECT_EQ(guide->transform()->localScale().x, 1);
}

// The guide opens on a press, while the player works on the area: its picture never lands on
// that area, and stays at its template place when that place is clear.
TEST_F(GuideTest, ThePictureOpensClearOfTheAreaTheToolWorksOn) {
    // Empty means that no area is shown, which is how the template place is measured first.
    std::optional<Engine::Rect> target;
    ScreenLinks::hooks().toolTargetOnScreen = [&] { return target; };
    // Waits until the opening scale is over, because the screen rectangle of a picture still
    // growing would be too small.
    auto shownAt = [&](GuidePanelUI* guide) {
        FramesFor(0.6);
        return Engine::UISystem::ScreenRectOf(guide->guideImage->rectTransform(), nullptr);
    };
    // Strict comparison, so rectangles that only touch do not overlap: an edge at 300 against an
    // edge at 300 is clear.
    auto overlap = [](const Engine::Rect& a, const Engine::Rect& b) {
        return std::min(a.xMax(), b.xMax()) > std::max(a.xMin(), b.xMin()) &&
               std::min(a.yMax(), b.yMax()) > std::max(a.yMin(), b.yMin());
    };
    auto* guide = mgr->OnOpen<GuidePanelUI>();
    const Engine::Rect home = shownAt(guide);  // no area shown: the template place
    ASSERT_GT(home.width, 0);
    struct Case {
        const char* what;
        Engine::Rect area;  // screen pixels
        bool moves;
    };
    const Case cases[] = {
        {"lips in the middle of the zoomed face", {300, 500, 480, 300}, true},
        {"a wide area over the whole lower face", {40, 300, 1000, 700}, true},
        {"eyes high up: the template place is clear", {200, 1300, 680, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guide->OnClose();
        FramesFor(0.6);
        // Set while the guide is closed, so the next opening has to take the new area into
        // account.
        target = c.area;
        mgr->OnOpen<GuidePanelUI>();
        const Engine::Rect at = shownAt(guide);
        EXPECT_FALSE(overlap(at, c.area));
        EXPECT_EQ(at != home, c.moves);
        // The limits are the 1080 by 1920 screen with one pixel of slack on each side, so moving
        // away from the area must not push the picture off the screen.
        EXPECT_GE(at.xMin(), -1);
        EXPECT_GE(at.yMin(), -1);
        EXPECT_LE(at.xMax(), 1081);
        EXPECT_LE(at.yMax(), 1921);
    }
}

TEST(GuideSpotTest, AnAreaThatLeavesNoRoomGetsTheLeastCoveredPlace) {
    const Engine::Rect panel{-540, -960, 1080, 1920};
    // The area covers all but a strip too small for the picture: the strip's side wins.
    const Engine::Rect area{-540, -700, 1080, 1660};
    // The area leaves a strip from -960 to -700, 260 high, for a picture 520 high. At (0, -260)
    // the picture would span -520 to 0 and be covered entirely. Pushed to the bottom edge its
    // centre is at -960 + 260 = -700, and only its upper half is covered. Nothing is gained
    // sideways, so x stays 0.
    const Engine::Vector2 spot = GuidePanelUI::ClearSpot(panel, {520, 520}, area, {0, -260});
    EXPECT_FLOAT_EQ(spot.y, -960 + 260);
    EXPECT_FLOAT_EQ(spot.x, 0);
}

// Builds the panel by hand: a root with a canvas group to fade, a child to scale, and the
// component wired to both. The root starts inactive, so OnShow itself has to activate it.
class ConfirmTest : public ScreensTesting::ScreensTest {
  protected:
    ConfirmTest() {
        SceneObject* root =
            SceneObject::CreateWith<Engine::RectTransform>("ConfirmUI", canvasObject->transform());
        background = root->Add<Engine::CanvasGroup>();
        SceneObject* p = SceneObject::CreateWith<Engine::RectTransform>("Panel", root->transform());
        confirm = root->Add<ConfirmUI>();
        confirm->panel = static_cast<Engine::RectTransform*>(p->transform());
        confirm->background = background;
        root->SetActive(false);
    }
    ConfirmUI* confirm = nullptr;
    Engine::CanvasGroup* background = nullptr;
};

TEST_F(ConfirmTest, ShowingFadesInThenPopsThePanelAndHidingReversesBoth) {
    confirm->OnShow();
    EXPECT_TRUE(ConfirmUI::isShowing);
    EXPECT_TRUE(confirm->sceneObject()->activeSelf());
    EXPECT_EQ(background->alpha(), 0);
    // The two steps run one after the other, about half a second each: at 0.5 s the fade is done
    // and the panel is still near scale 0, and at 1.0 s the panel is at full size.
    FramesFor(0.5);
    EXPECT_NEAR(background->alpha(), 1, 1e-5);
    EXPECT_NEAR(confirm->panel->localScale().x, 0, 0.01) << "the panel waits for the fade";
    FramesFor(0.5);
    EXPECT_NEAR(confirm->panel->localScale().x, 1, 1e-5);

    confirm->OnCancel();
    EXPECT_FALSE(ConfirmUI::isShowing) << "false as soon as the closing begins";
    // Brackets the length of the closing: still active after 0.45 s, inactive by 0.55 s.
    FramesFor(0.45);
    EXPECT_TRUE(confirm->sceneObject()->activeSelf());
    FramesFor(0.1);
    EXPECT_FALSE(confirm->sceneObject()->activeSelf());
}

TEST_F(ConfirmTest, ShowingAgainWhileItClosesKeepsItShown) {
    confirm->OnShow();
    FramesFor(1.0);
    confirm->OnQuit();
    // OnShow arrives while the closing is under way. The 1.5 s that follow cover both the time at
    // which that closing would have deactivated the panel and the complete new opening.
    FramesFor(0.2);
    confirm->OnShow();
    FramesFor(1.5);
    EXPECT_TRUE(confirm->sceneObject()->activeSelf());
    EXPECT_TRUE(ConfirmUI::isShowing);
}

}  // namespace

// A story level drawn through the main camera hides the home screen (an overlay that would
// cover it) while it is shown, and gives it back when it goes away; its pages are let go while
// it is hidden.
#include "game/story/story_world_canvas.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/io/asset_bundle.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "game/screens/home_page_ui.h"
#include "tests/game/screens/home_chat_fixture.h"

namespace {

class StoryWorldCanvasTest : public HomeChatTesting::HomeChatTest {
  protected:
    float HomeScale() const { return home->transform()->localScale().x; }
    HomePageUI* home = nullptr;
};

TEST_F(StoryWorldCanvasTest, TheHomeScreenIsHiddenWhileTheLevelIsShown) {
    home = mgr->OnOpen<HomePageUI>();
    Frames(2);
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(HomeScale(), 1.0f);
    auto level = Engine::SceneObject::NewDetached("Level");
    level->Add<StoryWorldCanvas>();
    Engine::SceneObject* levelObj = Engine::SceneObject::Attach(std::move(level), nullptr);
    EXPECT_EQ(HomeScale(), 0.0f);
    Frames(2);
    EXPECT_EQ(HomeScale(), 0.0f);
    levelObj->SetActive(false);
    EXPECT_EQ(HomeScale(), 1.0f);

    // Hidden by someone else before the level shows: left hidden when the level goes.
    home->transform()->SetLocalScale({0, 0, 1});
    levelObj->SetActive(true);
    Frames(2);
    levelObj->SetActive(false);
    EXPECT_EQ(HomeScale(), 0.0f);
}

TEST_F(StoryWorldCanvasTest, TheHiddenHomeScreenHoldsNoPages) {
    home = mgr->OnOpen<HomePageUI>();
    Frames(2);
    ASSERT_NE(home, nullptr);
    auto* hold = home->sceneObject()->Get<Engine::AtlasPagesHold>();
    if (!hold) hold = home->sceneObject()->Add<Engine::AtlasPagesHold>();
    ASSERT_TRUE(hold->holding());
    auto level = Engine::SceneObject::NewDetached("Level");
    level->Add<StoryWorldCanvas>();
    Engine::SceneObject* levelObj = Engine::SceneObject::Attach(std::move(level), nullptr);
    EXPECT_FALSE(hold->holding());
    Frames(2);
    EXPECT_FALSE(hold->holding());
    levelObj->SetActive(false);
    EXPECT_TRUE(hold->holding());

    // A hold turned off by someone else stays off when the level goes.
    hold->SetEnabled(false);
    levelObj->SetActive(true);
    levelObj->SetActive(false);
    EXPECT_FALSE(hold->holding());
    hold->SetEnabled(true);

    // The home screen closed under the level: the level's going touches nothing that is gone.
    levelObj->SetActive(true);
    EXPECT_FALSE(hold->holding());
    Engine::SceneObject::DestroyImmediate(home->sceneObject());
    levelObj->SetActive(false);
}

// The menu coming back over the level starts the home's pages decoding in the background, so
// the frame the level goes in finds them there; the level's going ends those extra holds.
TEST_F(StoryWorldCanvasTest, TheHomesPagesDecodeAheadWhileTheMenuComesBack) {
    home = mgr->OnOpen<HomePageUI>();
    Frames(2);
    ASSERT_NE(home, nullptr);
    auto* hold = home->sceneObject()->Get<Engine::AtlasPagesHold>();
    if (!hold) hold = home->sceneObject()->Add<Engine::AtlasPagesHold>();
    // A page of the home's art, on request.
    Engine::Texture2D solid(16, 16);
    const Engine::Bytes png = solid.EncodeToPNG();
    auto atlas = Engine::SpriteAtlas::Parse(
        R"({"pages": ["Home_0.png"], "pagesOnRequest": true,
            "sprites": [{"name": "bg", "page": 0, "rect": [0, 0, 16, 16]}]})",
        [&png](const std::string& name, bool) { return Engine::Texture2D::OnRequest(png, name); }, "Home");
    ASSERT_TRUE(atlas);
    hold->SetAtlases({atlas});
    const auto page = atlas->pages().front();
    ASSERT_TRUE(page->isOnRequest());
    ASSERT_TRUE(page->isResident());
    auto level = Engine::SceneObject::NewDetached("Level");
    auto* world = level->Add<StoryWorldCanvas>();
    Engine::SceneObject* levelObj = Engine::SceneObject::Attach(std::move(level), nullptr);
    Frames(1);
    EXPECT_FALSE(page->isResident());

    world->HoldScreensArtAhead();
    world->HoldScreensArtAhead();  // once is enough
    EXPECT_EQ(page->holdCount(), 1);
    EXPECT_FALSE(page->isResident()) << "the frame that asks decodes nothing";
    Engine::AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(page->isResident());
    levelObj->SetActive(false);
    EXPECT_TRUE(hold->holding());
    EXPECT_EQ(page->holdCount(), 1) << "only the home's own hold is left";
    EXPECT_TRUE(page->isResident());
}

// The home's carousel under a world-canvas level: a press where its arrow sits, a sideways drag
// and the wheel over the level reach nothing of it, and when the level goes the carousel is
// where the player left it.
TEST_F(StoryWorldCanvasTest, TheCarouselUnderAWorldCanvasLevelStaysWhereItWas) {
    SetRoster({"Ava", "Mila", "Zoe", "Luna", "Nia", "Ivy"});
    home = mgr->OnOpen<HomePageUI>();
    FramesFor(0.1);
    ASSERT_NE(home, nullptr);
    Engine::ScrollRect* carousel = home->scrollRect.Get();
    carousel->SetHorizontalNormalizedPosition(0.4f);
    Frames(2);
    const float left = carousel->horizontalNormalizedPosition();
    // While flattened the carousel's own reading means nothing: where its content sits does.
    Engine::RectTransform* cards = carousel->content();
    ASSERT_NE(cards, nullptr);
    const Engine::Vector2 at = cards->anchoredPosition();
    const auto right = ScreenPoint("Canvas/HomePageUI/sRight");
    ASSERT_TRUE(right);

    auto level = Engine::SceneObject::NewDetached("Level");
    level->Add<Engine::RectTransform>()->SetSizeDelta({1080, 1920});
    level->Add<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
    level->Add<StoryWorldCanvas>();
    Engine::SceneObject* levelObj = Engine::SceneObject::Attach(std::move(level), nullptr);
    Frames(30, 0.02);
    EXPECT_EQ(cards->anchoredPosition(), at) << "hidden, it rests";

    Engine::InputFeed::PointerDown(right->x, right->y);
    Frames(30, 0.02);
    Engine::InputFeed::PointerUp(right->x, right->y);
    Frames(2, 0.02);
    EXPECT_EQ(cards->anchoredPosition(), at) << "a press on the arrow's place";

    // From the carousel's right end to its left: a drag that would bring the next cards in.
    const Engine::Vector2 from{right->x - 150, right->y};
    Engine::InputFeed::PointerDown(from.x, from.y);
    for (int i = 1; i <= 20; ++i) {
        Engine::InputFeed::PointerMove(from.x - 30 * i, from.y);
        Frames(1, 0.02);
    }
    Engine::InputFeed::PointerUp(from.x - 600, from.y);
    Frames(30, 0.02);
    EXPECT_EQ(cards->anchoredPosition(), at) << "a sideways drag";

    Engine::InputFeed::PointerMove(from.x, from.y);
    Engine::InputFeed::Scroll(0, -3);
    Frames(10, 0.02);
    EXPECT_EQ(cards->anchoredPosition(), at) << "the wheel";

    levelObj->SetActive(false);
    Frames(30, 0.02);
    EXPECT_TRUE(carousel->enabled());
    EXPECT_FLOAT_EQ(carousel->horizontalNormalizedPosition(), left) << "shown again where it was";
}

}  // namespace

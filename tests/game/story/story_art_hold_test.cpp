// The story canvas's own art holds pixels only while the story can be seen: on the home screen
// (its bottom bar), in the story menu and in a level; it is decoded in the background while the
// home waits under another screen, and let go during a makeover.
#include "game/story/story_art_hold.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/io/asset_bundle.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "engine/ui/canvas_group.h"
#include "game/screens/gallery_ui.h"
#include "game/screens/home_page_ui.h"
#include "tests/game/screens/home_chat_fixture.h"

namespace {

using Need = StoryArtHold::Need;

class StoryArtHoldTest : public HomeChatTesting::HomeChatTest {
  protected:
    StoryArtHoldTest() {
        Engine::Texture2D solid(16, 16);
        png = solid.EncodeToPNG();
        atlas = Engine::SpriteAtlas::Parse(
            R"({"pages": ["StoryUI_0.png"], "pagesOnRequest": true,
                "sprites": [{"name": "tab_bar", "page": 0, "rect": [0, 0, 16, 16]}]})",
            [this](const std::string& name, bool) { return Engine::Texture2D::OnRequest(png, name); },
            "StoryUI");
        page = atlas->pages().front();
        auto canvas = Engine::SceneObject::NewDetached("StoryCanvas");
        hold = canvas->Add<StoryArtHold>();
        hold->atlases = {atlas};
        canvasObj = Engine::SceneObject::Attach(std::move(canvas), nullptr);
        menu = Engine::SceneObject::Create("MenuStory", canvasObj->transform())->Add<Engine::CanvasGroup>();
        menu->SetAlpha(0);
        hold->menuPanel = Engine::Ref<Engine::CanvasGroup>(menu);
    }
    void Settle() {
        Engine::AssetBundle::WaitForAsyncLoads();
        Frames(1);
    }

    Engine::Bytes png;
    std::shared_ptr<Engine::SpriteAtlas> atlas;
    std::shared_ptr<Engine::Texture2D> page;
    StoryArtHold* hold = nullptr;
    Engine::SceneObject* canvasObj = nullptr;
    Engine::CanvasGroup* menu = nullptr;
};

TEST_F(StoryArtHoldTest, HeldOnTheHomeAndInTheStoryLetGoDuringAMakeover) {
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::None) << "the start page: nothing of the story shows";
    EXPECT_FALSE(page->isResident());

    auto* home = mgr->OnOpen<HomePageUI>();
    ASSERT_NE(home, nullptr);
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::Now);
    EXPECT_TRUE(page->isResident()) << "decoded in the frame the bar shows, never drawn white";

    // The story menu over the home, then the home closed for a makeover while it fades.
    menu->SetAlpha(0.5f);
    mgr->OnClose<HomePageUI>();
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::Now);
    EXPECT_TRUE(page->isResident());
    menu->SetAlpha(0);
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::None);
    EXPECT_FALSE(page->isResident()) << "a makeover holds none of the story's pixels";
    EXPECT_EQ(page->holdCount(), 0);
    Frames(3);
    EXPECT_EQ(page->holdCount(), 0) << "let go once, not again and again";

    // Back home under another screen (the gallery): decoded in the background meanwhile...
    mgr->OnOpen<HomePageUI>();
    auto* gallery = mgr->OnOpen<GalleryUI>();
    ASSERT_NE(gallery, nullptr);
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::Soon);
    EXPECT_EQ(page->holdCount(), 1);
    Settle();
    EXPECT_TRUE(page->isResident());
    // ...so uncovering the home finds the pixels there, with the same single hold.
    gallery->sceneObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::Now);
    EXPECT_EQ(page->holdCount(), 1);
    EXPECT_TRUE(page->isResident());

    // The canvas gone: nothing is left held.
    Engine::SceneObject::DestroyImmediate(canvasObj);
    EXPECT_EQ(page->holdCount(), 0);
    EXPECT_FALSE(page->isResident());
}

// A home read ahead while closed (the result, the DIY game's "Leave" question) has the story's art
// decoded in the background too; a prewarm let go lets it go.
TEST_F(StoryArtHoldTest, AHomeReadAheadWhileClosedDecodesTheStoryArtInTheBackground) {
    using Core::ScreenType;
    Frames(1);
    ASSERT_EQ(hold->CurrentNeed(), Need::None);
    mgr->Prewarm(ScreenType::HomePageUI);
    ASSERT_TRUE(mgr->Prewarming(ScreenType::HomePageUI));
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::Soon);
    EXPECT_EQ(page->holdCount(), 1);
    Settle();
    EXPECT_TRUE(page->isResident());

    mgr->DropPrewarm(ScreenType::HomePageUI);
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::None);
    EXPECT_EQ(page->holdCount(), 0);
    EXPECT_FALSE(page->isResident());

    // Opened after its prewarm: the home takes the hold over, and the pixels are there already.
    mgr->Prewarm(ScreenType::HomePageUI);
    Frames(1);
    Settle();
    ASSERT_TRUE(page->isResident());
    mgr->OnOpen<HomePageUI>();
    Frames(1);
    EXPECT_EQ(hold->CurrentNeed(), Need::Now);
    EXPECT_EQ(page->holdCount(), 1);
    EXPECT_TRUE(page->isResident());
}

// Uncovered before the background decode landed: the page is decoded there and then.
TEST_F(StoryArtHoldTest, AHomeUncoveredBeforeTheDecodeLandsDecodesInPlace) {
    mgr->OnOpen<HomePageUI>();
    auto* gallery = mgr->OnOpen<GalleryUI>();
    ASSERT_NE(gallery, nullptr);
    Frames(1);
    ASSERT_EQ(hold->CurrentNeed(), Need::Soon);
    gallery->sceneObject()->SetActive(false);  // a cover that goes at once
    Frames(1);
    EXPECT_TRUE(page->isResident());
    EXPECT_EQ(page->holdCount(), 1);
}

}  // namespace

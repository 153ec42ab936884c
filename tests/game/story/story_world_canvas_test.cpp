// A story level drawn through the main camera hides the home screen (an overlay that would
// cover it) while it is shown, and gives it back when it goes away.
#include "game/story/story_world_canvas.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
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

}  // namespace

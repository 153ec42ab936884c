// The makeover's leave question (the HUD's home button: QuitGameUI) reads the home screen's art
// ahead while it is up, and lets it go when the player stays. DIY mode's windows read nothing ahead
// while they ask: leaving DIY reads the home once the character has gone (diy_window_ui.h), as her
// pages and the home's together would pass the memory the game keeps to.
#include "game/screens/home_read_ahead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/messages.h"
#include "engine/io/asset_bundle.h"
#include "engine/render/texture2d.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/quit_game_ui.h"
#include "tests/game/screens/home_art_fixture.h"
#include "tests/game/screens/home_chat_fixture.h"

namespace {

class HomeReadAheadTest : public HomeChatTesting::HomeChatTest {
  protected:
    // The home opened once and closed, as during a makeover; the page of its art on request.
    std::shared_ptr<Engine::Texture2D> HomeClosedForAMakeover() {
        std::shared_ptr<Engine::Texture2D> page = HomeArtTesting::InstallHomeAtlas();
        EXPECT_TRUE(page);
        EXPECT_NE(mgr->OnOpen<HomePageUI>(), nullptr);
        Frames(1);
        EXPECT_TRUE(page && page->isResident()) << "shown with the home";
        mgr->OnClose<HomePageUI>();
        Frames(2);
        return page;
    }
    static bool HomeAhead() { return HomeReadAhead::Asked(); }
};

TEST_F(HomeReadAheadTest, ALeaveQuestionReadsTheHomeAheadAndStayingLetsItGo) {
    auto page = HomeClosedForAMakeover();
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->isResident());

    mgr->OnOpen<QuitGameUI>();
    EXPECT_TRUE(HomeAhead());
    EXPECT_EQ(page->holdCount(), 1) << "held ahead while the question is up";
    Engine::AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(page->isResident()) << "decoded in the background";
    mgr->GetUI<QuitGameUI>()->OnClickCancelBtn();
    EXPECT_FALSE(HomeAhead());
    EXPECT_EQ(page->holdCount(), 0);
    EXPECT_FALSE(page->isResident()) << "staying holds no more than before the question";

    // Leaving: the home opens while the question is still up, and keeps what was read ahead.
    mgr->OnOpen<QuitGameUI>();
    Engine::AssetBundle::WaitForAsyncLoads();
    Frames(1);
    mgr->OnOpen<HomePageUI>();
    mgr->OnClose<QuitGameUI>();
    EXPECT_TRUE(page->isResident());
    EXPECT_EQ(page->holdCount(), 1) << "the home's own hold";
}

TEST_F(HomeReadAheadTest, DiyWindowsReadNothingAheadWhileTheyAsk) {
    auto page = HomeClosedForAMakeover();
    ASSERT_TRUE(page);
    for (const char* mode : {DIYWindowUI::kEnterMode, "Quit"}) {
        SCOPED_TRACE(mode);
        mgr->OnOpen<DIYWindowUI>(Core::Base::UI::UIArgs::Of("Leave?", "Leave", "Stay", mode));
        EXPECT_FALSE(HomeAhead());
        EXPECT_EQ(page->holdCount(), 0);
        mgr->OnClose(Core::ScreenType::DIYWindowUI);
        EXPECT_FALSE(HomeAhead());
    }
}

}  // namespace

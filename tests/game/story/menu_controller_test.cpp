// The story menu and its controller: the start fade and its double-tap guard, the recorded
// finish, the unlock and its animation, the story tab's lock, red dot and letter.
#include "game/story/menu_controller.h"

#include <gtest/gtest.h>

#include <future>

#include "game/story/down_banner_toggle.h"
#include "game/story/story_menu.h"
#include "engine/anim/tween_manager.h"
#include "engine/io/io_worker.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

class MenuControllerTest : public StoryTest {
  protected:
    MenuControllerTest() {
        MakeHud();
        SceneObject* panel = BuildUi("MenuStory", {540, 960}, {1080, 1920}, [&](SceneObject& o) {
            o.Add<CanvasGroup>();
            menu = o.Add<StoryMenu>();
            controller = o.Add<MenuController>();
        });
        controller->canvasGroup = panel->Get<CanvasGroup>();
        for (int j = 0; j < 3; ++j) {
            SceneObject* icon =
                UiObject("Icon" + std::to_string(j), panel->transform(), {200.0f + 300 * j, 900}, {250, 250});
            menu->levelMenuIconArr.emplace_back(icon->Add<CanvasGroup>());
            auto* item = icon->Add<StoryMenuItem>();
            for (int k = 0; k < 2; ++k)
                item->txtImages.emplace_back(
                    UiObject("Txt" + std::to_string(k), icon->transform(), {0, 0}, {50, 50})->Add<Image>());
            item->nextLevelImage = UiObject("New", icon->transform(), {0, 0}, {50, 50})->Add<Image>();
        }
        Frames(1);  // the menu's start refreshes it
    }
    // Shown, and taking taps whenever the menu lets its icons take them (not while a level is
    // open or the menu fades).
    bool IconShown(int j) const {
        CanvasGroup* g = menu->levelMenuIconArr[j].Get();
        return g->alpha() == 1.0f && (g->blocksRaycasts() || !menu->iconsTakeTaps());
    }

    StoryMenu* menu = nullptr;
    MenuController* controller = nullptr;
};

TEST_F(MenuControllerTest, AFreshInstallShowsTheFirstIconOnly) {
    EXPECT_TRUE(IconShown(0));
    EXPECT_FALSE(IconShown(1));
    EXPECT_FALSE(IconShown(2));
}

TEST_F(MenuControllerTest, AStoredUnlockOutsideTheLevelsReadsAsTheNearestOneWithALogLine) {
    struct Case {
        int stored;
        int shown;  // icons open
        bool logged;
    };
    // 4: one past the last of the three levels, as winning the last one stores.
    const Case cases[] = {{-7, 1, true}, {0, 1, true}, {1, 1, false}, {3, 3, false},
                          {4, 3, false}, {5, 3, true}, {99, 3, true}};
    for (const Case& c : cases) {
        Prefs::SetInt("UnlockStoryLevel", c.stored);
        log.Clear();
        menu->Refresh(true);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(IconShown(j), j < c.shown) << c.stored << ", icon " << j;
        EXPECT_EQ(log.Contains("\"UnlockStoryLevel\" = " + std::to_string(c.stored)), c.logged) << c.stored;
        EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), c.stored);  // the read mends nothing it stores
    }
    // Level 1 opens from a broken value and its finish opens level 2.
    Prefs::SetInt("UnlockStoryLevel", -7);
    MakeLevel(1);
    controller->StoryLevelFinish(1);
    EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), 2);
    EXPECT_TRUE(IconShown(1));
}

TEST_F(MenuControllerTest, StartingFadesTheMenuOutAndASecondTapDuringTheFadeIsIgnored) {
    controller->canvasGroup->SetAlpha(1);
    controller->canvasGroup->SetBlocksRaycasts(true);
    MakeLevel(1);
    controller->MenuStartLevel(1, true);
    EXPECT_TRUE(controller->fading);
    controller->MenuStartLevel(2, true);  // a double tap
    EXPECT_EQ(controller->curLevelIndex, 1);
    FramesFor(0.32);
    EXPECT_FALSE(controller->fading);
    EXPECT_EQ(controller->canvasGroup->alpha(), 0.0f);
    EXPECT_FALSE(controller->canvasGroup->blocksRaycasts());
    EXPECT_EQ(Prefs::GetInt("maxStoryLevel", 0), 1);
    ASSERT_TRUE(Last("user_complete_story"));
    EXPECT_EQ(Last("user_complete_story")->Value("complete_story"), 1);

    // A level below the highest one started raises nothing.
    Prefs::SetInt("maxStoryLevel", 5);
    ClearEvents();
    MakeLevel(2, "Level2");
    controller->MenuStartLevel(2, true);
    EXPECT_EQ(Prefs::GetInt("maxStoryLevel", 0), 5);
    EXPECT_EQ(Count("user_complete_story"), 0);
}

// Fault: a fade killed before it completes must not leave the menu refusing every start.
TEST_F(MenuControllerTest, AKilledFadeDoesNotLockTheMenu) {
    MakeLevel(1);
    controller->MenuStartLevel(1, true);
    Tweens::KillAll();
    Frames(1);
    EXPECT_TRUE(controller->fading);
    controller->ShowMenu();
    EXPECT_TRUE(controller->canvasGroup->blocksRaycasts());
    FramesFor(0.32);
    EXPECT_FALSE(controller->fading);
    EXPECT_EQ(controller->canvasGroup->alpha(), 1.0f);
}

// A level whose art is still being decoded stays under the menu until its pixels are in (a tap
// meanwhile starts nothing else); hidden again, the level lets its art go.
TEST_F(MenuControllerTest, ALevelStaysCoveredUntilItsArtIsInAndLetsItGoWhenHidden) {
    controller->canvasGroup->SetAlpha(1);
    controller->canvasGroup->SetBlocksRaycasts(true);
    auto atlas = std::make_shared<SpriteAtlas>("LevelArt");
    atlas->AddPage(Texture2D::OnRequest(Texture2D(8, 8).EncodeToPNG(), "LevelArt_0"));
    const std::shared_ptr<Texture2D> page = atlas->pages()[0];
    ASSERT_TRUE(page);
    StoryLevelStuff* level = MakeLevel(1);
    level->sceneObject()->SetActive(false);
    level->atlases = {atlas};

    // Every decode thread busy, so the level's decode waits as long as the test says.
    IoWorker* worker = IoWorker::ForCurrentRuntime();
    ASSERT_TRUE(worker);
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    for (int i = 0; i < IoWorker::kDecodeThreads; ++i) worker->PostDecode([started] { started.wait(); });

    level->sceneObject()->SetActive(true);  // woken by its icon
    EXPECT_EQ(page->holdCount(), 1);
    EXPECT_TRUE(level->ArtLoading());
    controller->MenuStartLevel(1, true);
    EXPECT_TRUE(controller->fading);
    FramesFor(0.5);
    EXPECT_EQ(controller->canvasGroup->alpha(), 1.0f);
    EXPECT_TRUE(controller->fading);
    controller->MenuStartLevel(2, true);  // a second tap while the art loads
    EXPECT_EQ(controller->curLevelIndex, 1);

    go.set_value();
    worker->WaitIdle();
    Frames(1);
    EXPECT_FALSE(level->ArtLoading());
    EXPECT_TRUE(page->isResident());
    EXPECT_LT(controller->canvasGroup->alpha(), 1.0f);  // the fade began with the art
    FramesFor(0.32);
    EXPECT_FALSE(controller->fading);
    EXPECT_EQ(controller->canvasGroup->alpha(), 0.0f);

    level->sceneObject()->SetActive(false);  // back to the menu
    EXPECT_EQ(page->holdCount(), 0);
    EXPECT_FALSE(page->isResident());
}

// A headless run decodes held pages in the frame that holds them; a level's art is decoded in
// the background all the same (the frame that opens the level decodes nothing) and is in a frame
// later, when the menu's fade begins.
TEST_F(MenuControllerTest, ALevelsArtIsDecodedInTheBackgroundEvenInAHeadlessRun) {
    struct InPlace {
        InPlace() { Texture2D::SetDecodeInPlace(true); }
        ~InPlace() { Texture2D::SetDecodeInPlace(false); }
    } headless;
    controller->canvasGroup->SetAlpha(1);
    controller->canvasGroup->SetBlocksRaycasts(true);
    auto atlas = std::make_shared<SpriteAtlas>("LevelArt");
    atlas->AddPage(Texture2D::OnRequest(Texture2D(8, 8).EncodeToPNG(), "LevelArt_0"));
    const std::shared_ptr<Texture2D> page = atlas->pages()[0];
    StoryLevelStuff* level = MakeLevel(1);
    level->sceneObject()->SetActive(false);
    level->atlases = {atlas};

    level->sceneObject()->SetActive(true);
    EXPECT_TRUE(level->ArtLoading());
    controller->MenuStartLevel(1, true);
    EXPECT_EQ(controller->canvasGroup->alpha(), 1.0f);
    IoWorker::ForCurrentRuntime()->WaitIdle();
    Frames(1);
    EXPECT_FALSE(level->ArtLoading());
    EXPECT_TRUE(page->isResident());
    FramesFor(0.32);
    EXPECT_EQ(controller->canvasGroup->alpha(), 0.0f);
}

TEST_F(MenuControllerTest, AWinIsRecordedWithItsPlayTimeAndUnlocksOnce) {
    StoryLevelStuff* level = MakeLevel(1);
    controller->MenuStartLevel(1, true);
    FramesFor(12.5);
    controller->StoryLevelFinish(level->levelIndex);
    const Event* finish = Last("storyfinish");
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->Value("story_index"), 1);
    EXPECT_NEAR(finish->Value("duration"), 12.5, 0.05);
    EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), 2);
    EXPECT_TRUE(controller->showUnlockAnim);
    EXPECT_TRUE(IconShown(1));

    // Winning it again lowers nothing, raises nothing, still reports.
    controller->StoryLevelFinish(1);
    EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), 2);
    EXPECT_FALSE(controller->showUnlockAnim);
    EXPECT_EQ(Count("storyfinish"), 2);
}

TEST_F(MenuControllerTest, AFinishWithoutAStartReportsNoTime) {
    MakeLevel(3);
    FramesFor(2);
    controller->StoryLevelFinish(3);
    ASSERT_TRUE(Last("storyfinish"));
    EXPECT_EQ(Last("storyfinish")->Value("duration"), 0);
    EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), 4);
}

TEST_F(MenuControllerTest, TheMenuComesBackWithTheUnlockAnimationOnTheNewestIcon) {
    Prefs::SetInt("UnlockStoryLevel", 2);
    MakeLevel(2);
    controller->MenuStartLevel(2, true);
    FramesFor(0.4);
    controller->StoryLevelFinish(2);
    controller->ShowMenu();
    auto* newest = menu->levelMenuIconArr[2]->sceneObject()->Get<StoryMenuItem>();
    EXPECT_TRUE(IconShown(2));
    EXPECT_EQ(newest->txtImages[0]->color().a, 0.0f);
    EXPECT_EQ(newest->nextLevelImage->color().a, 0.0f);
    FramesFor(0.55);
    // The newest level is not won yet: its stars come in faint, its "new" badge full.
    EXPECT_EQ(newest->txtImages[0]->color().a, StoryMenuItem::kUnearnedStarAlpha);
    EXPECT_LT(newest->txtImages[1]->color().a, 0.1f);  // one after another
    FramesFor(1.1);
    EXPECT_EQ(newest->nextLevelImage->color().a, 1.0f);
    EXPECT_EQ(controller->canvasGroup->alpha(), 1.0f);
    // The older icons are not animated, and show the levels' state: won, no longer new.
    for (int j : {0, 1}) {
        auto* older = menu->levelMenuIconArr[j]->sceneObject()->Get<StoryMenuItem>();
        EXPECT_EQ(older->txtImages[0]->color().a, 1.0f) << j;
        EXPECT_EQ(older->nextLevelImage->color().a, 0.0f) << j;
    }
}

TEST_F(MenuControllerTest, WinningTheLastLevelShowsEveryLevelWonAndNoneNew) {
    Prefs::SetInt("UnlockStoryLevel", 3);
    MakeLevel(3);
    controller->MenuStartLevel(3, true);
    FramesFor(0.4);
    log.Clear();
    controller->StoryLevelFinish(3);
    EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), 4) << "the stored value as every win stores it";
    EXPECT_TRUE(controller->showUnlockAnim);
    controller->ShowMenu();
    FramesFor(1.5);  // the last icon's stars come in, one after another
    for (int j = 0; j < 3; ++j) {
        auto* item = menu->levelMenuIconArr[j]->sceneObject()->Get<StoryMenuItem>();
        EXPECT_TRUE(IconShown(j)) << j;
        for (auto& star : item->txtImages) EXPECT_EQ(star->color().a, 1.0f) << "icon " << j << " won";
        EXPECT_EQ(item->nextLevelImage->color().a, 0.0f) << "icon " << j << " is not new";
    }
    // Every later refresh shows the same and says nothing about the stored value.
    menu->Refresh(false);
    EXPECT_EQ(menu->levelMenuIconArr[2]->sceneObject()->Get<StoryMenuItem>()->txtImages[0]->color().a, 1.0f);
    EXPECT_FALSE(log.Contains("lies outside"));
}

class StoryTabTest : public StoryTest {
  protected:
    void MakeBar() {
        SceneObject* bar = BuildUi("Bar", {540, 75}, {1080, 150},
                                   [&](SceneObject& o) { group = o.Add<DownBannerToggle>(); });
        SceneObject* home = UiObject("TabHome", bar->transform(), {270, 75}, {540, 150});
        auto* homeToggle = home->Add<Toggle>();
        homeToggle->SetGroup(group);
        SceneObject* story = BuildUi("TabStory", {810, 75}, {540, 150}, [&](SceneObject& o) {
            auto* t = o.Add<Toggle>();
            t->SetIsOnWithoutNotify(false);
            t->SetInteractable(false);
            o.Add<JQV_Base>()->autoStart = true;
            AddRec(o, "story", GameState::OnCall);
        });
        story->Get<Toggle>()->SetGroup(group);
        group->gushiToggle = story->Get<Toggle>();
        group->btnTishi = UiObject("Lock", story->transform(), {0, 0}, {100, 100});
        group->redDot = UiObject("RedDot", story->transform(), {0, 0}, {30, 30});
        group->redDot->SetActive(false);
        group->showLetter = UiObject("Letter", bar->transform(), {540, 900}, {800, 800});
        group->showLetter->SetActive(false);
        Frames(2);
    }
    DownBannerToggle* group = nullptr;
};

TEST_F(StoryTabTest, TheTabStaysLockedUntilUnlockStoryReadsOne) {
    MakeBar();
    EXPECT_TRUE(group->btnTishi->activeSelf());
    EXPECT_FALSE(group->gushiToggle->interactable());
    Prefs::SetInt("UnlockStory", 1);
    group->Refresh(false);
    EXPECT_FALSE(group->btnTishi->activeSelf());
    EXPECT_TRUE(group->gushiToggle->interactable());
    EXPECT_TRUE(group->redDot->activeSelf());
}

TEST_F(StoryTabTest, OpeningTheTabCallsItsStepAndShowsTheLetterOnlyTheFirstTime) {
    Prefs::SetInt("UnlockStory", 1);
    MakeBar();
    journal.Take();
    group->gushiToggle->SetIsOn(true);
    EXPECT_EQ(journal.Take(), "story(Bar)");
    EXPECT_TRUE(group->showLetter->activeSelf());
    EXPECT_EQ(Prefs::GetInt("EnterStory", 0), 1);
    EXPECT_FALSE(group->redDot->activeSelf());

    group->showLetter->SetActive(false);
    group->gushiToggle->SetIsOn(false);
    group->ShowStory();  // the scene's binding: on without the toggle's own event
    EXPECT_EQ(journal.Take(), "story(Bar)");
    EXPECT_FALSE(group->showLetter->activeSelf());
}

}  // namespace

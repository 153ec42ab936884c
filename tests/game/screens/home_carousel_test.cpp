// The home screen's carousel: who is locked, the one video that unlocks a character, the
// history migration, the stored selection and position, the arrows and the button dots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_feed.h"
#include "game/core/ui_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/scroll_rect.h"
#include "game/screens/home_page_ui.h"
#include "tests/game/screens/home_chat_fixture.h"

using Engine::SceneObject;

namespace {

// Helpers that drive the carousel through the cards' own objects: opening the home, reading a
// card's lock, picking a card through its toggle, and asking whether the home is still up. The
// unlock state under test lives in the preferences, so a second Open shows what was really stored.
class HomeCarouselTest : public HomeChatTesting::HomeChatTest {
  protected:
    // Two frames are enough for the prewarming of the loading screen and the chat to finish, one
    // in each frame.
    HomePageUI* Open() {
        HomePageUI* home = mgr->OnOpen<HomePageUI>();
        Frames(2);
        return home;
    }
    // The child named UnLock is the lock badge: active means the character is still locked. A
    // missing card records a failure and reads as not locked.
    static bool Locked(HomePageUI* home, const std::string& name) {
        SceneObject* card = home->IconOf(name);
        EXPECT_NE(card, nullptr) << name;
        SceneObject* badge = card ? card->transform()->Find("UnLock")->sceneObject() : nullptr;
        return badge && badge->activeSelf();
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    static void Select(HomePageUI* home, const std::string& name) {
        SceneObject* card = home->IconOf(name);
        ASSERT_NE(card, nullptr);
        card->transform()->Find("Toggle")->sceneObject()->Get<Engine::Toggle>()->SetIsOn(true);
    }
    bool HomeShown() {
        HomePageUI* home = mgr->GetUI<HomePageUI>();
        return home && home->activeSelf();
    }
};

// The screens a picked character opens with are prewarmed in the frames after the home's
// opening, one a frame, and not in it.
TEST_F(HomeCarouselTest, TheLoadingScreenAndTheChatArePrewarmedAfterTheOpeningFrame) {
    using Core::ScreenType;
    // Calls the manager directly because Open runs two frames, which would hide the order checked
    // here: nothing in the opening frame, the loading screen after one frame, the chat after the
    // second.
    ASSERT_NE(mgr->OnOpen<HomePageUI>(), nullptr);
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::LoadingUI), 0u);
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::TaskUI), 0u);
    Frames(1);
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::LoadingUI), 1u);
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::TaskUI), 0u);
    Frames(1);
    EXPECT_EQ(mgr->prewarmed.count(ScreenType::TaskUI), 1u);
}

TEST_F(HomeCarouselTest, AFreshInstallHasOnlyTheFirstCharacterFree) {
    HomePageUI* home = Open();
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(Locked(home, "Ava"));
    EXPECT_TRUE(Locked(home, "Mila"));
    EXPECT_TRUE(Locked(home, "Zoe"));
    EXPECT_EQ(home->SelectedName(), "Ava");
    // The default is 0, so reading 1 shows that the opening itself stored the first character's
    // unlock.
    EXPECT_EQ(Engine::Prefs::GetInt("home_char_unlock_Ava", 0), 1);

    home->OnClickStartBtn();  // a free character starts without a video
    EXPECT_EQ(videos.requests, 0);
    EXPECT_FALSE(HomeShown());
    EXPECT_EQ(CountOf("change"), 1);
    EXPECT_EQ(CountOf("change1"), 1);
}

TEST_F(HomeCarouselTest, PlayedCharactersAreUnlockedByTheFirstBuildOnly) {
    // Stands for a character played before unlocks were stored. The first build turns such marks
    // into unlocks and then sets init_history_unlock_char, which keeps the migration from running
    // again.
    Engine::Prefs::SetInt("Zoe_finished", 1);
    HomePageUI* home = Open();
    EXPECT_FALSE(Locked(home, "Zoe")) << "played before the unlock keys existed";
    EXPECT_TRUE(Locked(home, "Mila"));
    EXPECT_EQ(Engine::Prefs::GetInt("init_history_unlock_char", 0), 1);

    Engine::Prefs::SetInt("Mila_finished", 1);  // played later: the migration does not run again
    home = Open();
    EXPECT_TRUE(Locked(home, "Mila"));
}

TEST_F(HomeCarouselTest, ALockedCharacterStartsAfterOneCompletedVideo) {
    HomePageUI* home = Open();
    Select(home, "Mila");
    home->OnClickStartBtn();
    EXPECT_EQ(videos.requests, 1);
    EXPECT_EQ(videos.lastTag, "home_start_char_sel");
    EXPECT_TRUE(home->reward().pending());
    EXPECT_TRUE(HomeShown()) << "nothing starts before the video ends";

    // The completed video does everything in one go: it ends the subscription, stores the unlock
    // and the selection, and leaves the home. Mila is index 1 of Ava, Mila, Zoe, hence last_sel 1.
    videos.Finish(true);
    EXPECT_FALSE(home->reward().pending());
    EXPECT_EQ(Engine::Prefs::GetInt("home_char_unlock_Mila", 0), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("last_sel", -1), 1);
    EXPECT_FALSE(HomeShown());

    videos.Finish(true);  // a second report of the same video reaches nobody
    // A report that was still heard would start the character again and make this 2.
    EXPECT_EQ(CountOf("change"), 1);

    home = Open();
    EXPECT_FALSE(Locked(home, "Mila"));
    EXPECT_EQ(home->SelectedName(), "Mila");
    home->OnClickStartBtn();
    EXPECT_EQ(videos.requests, 1) << "once unlocked she starts at once";
}

TEST_F(HomeCarouselTest, AnInterruptedVideoLeavesHerLockedAndUnsubscribed) {
    HomePageUI* home = Open();
    Select(home, "Zoe");
    home->OnClickStartBtn();
    // An unfinished video ends the subscription as well. If it stayed subscribed, the late success
    // below would unlock her without a video of her own.
    videos.Finish(false);
    EXPECT_FALSE(home->reward().pending());
    EXPECT_EQ(Engine::Prefs::GetInt("home_char_unlock_Zoe", 0), 0);
    EXPECT_TRUE(HomeShown());
    EXPECT_TRUE(Locked(home, "Zoe"));

    videos.Finish(true);  // late outcome of the interrupted video
    EXPECT_EQ(Engine::Prefs::GetInt("home_char_unlock_Zoe", 0), 0);
    EXPECT_TRUE(HomeShown());

    home->OnClickStartBtn();  // a new video is a new subscription
    EXPECT_EQ(videos.requests, 2);
    videos.Finish(true);
    EXPECT_EQ(Engine::Prefs::GetInt("home_char_unlock_Zoe", 0), 1);
}

TEST_F(HomeCarouselTest, WithoutAVideoTheLockedStartDoesNothing) {
    videos.available = false;
    HomePageUI* home = Open();
    Select(home, "Mila");
    home->OnClickStartBtn();
    EXPECT_EQ(videos.requests, 0);
    // With no video there will be no outcome to end the wait, so nothing may be left pending.
    EXPECT_FALSE(home->reward().pending());
    EXPECT_TRUE(HomeShown());
    EXPECT_EQ(Engine::Prefs::GetInt("home_char_unlock_Mila", 0), 0);
}

TEST_F(HomeCarouselTest, TheScreenGoingAwayEndsAPendingVideo) {
    HomePageUI* home = Open();
    Select(home, "Mila");
    home->OnClickStartBtn();
    ASSERT_TRUE(home->reward().pending());
    // Destroys the screen at once, with the video still running. The screen has to cancel its
    // request while it goes away, or the outcome would reach an object that no longer exists.
    SceneObject::DestroyImmediate(home->sceneObject());
    EXPECT_EQ(videos.cancels, 1);
    videos.Finish(true);  // nothing is left to receive it
    EXPECT_EQ(Engine::Prefs::GetInt("home_char_unlock_Mila", 0), 0);
}

TEST_F(HomeCarouselTest, AStoredSelectionOutsideTheRosterIsClamped) {
    struct Case {
        int stored;
        const char* selected;
    };
    // The roster has indices 0 to 2, so -3 becomes 0 and 7 becomes 2, while 0 and 2 stay as they
    // are.
    for (const Case& c : {Case{-3, "Ava"}, Case{0, "Ava"}, Case{2, "Zoe"}, Case{7, "Zoe"}}) {
        Engine::Prefs::SetInt("last_sel", c.stored);
        HomePageUI* home = Open();
        EXPECT_EQ(home->SelectedName(), c.selected) << "last_sel " << c.stored;
        SceneObject* card = home->IconOf(c.selected);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->transform()->Find("BackSelect")->sceneObject()->activeSelf());
        mgr->OnClose<HomePageUI>();
    }
    // last_sel still holds 7 here, and the result for 0 must be 0, not a negative index.
    EXPECT_EQ(HomePageUI::ClampedLastSel(0), 0);
}

TEST_F(HomeCarouselTest, AnEmptyRosterBuildsNoCardsAndStartsNothing) {
    SetRoster({});
    // The stored index points at a character that does not exist, so the start has to stop at the
    // empty selection.
    Engine::Prefs::SetInt("last_sel", 2);
    HomePageUI* home = Open();
    EXPECT_EQ(home->SelectedName(), "");
    home->OnClickStartBtn();
    EXPECT_TRUE(HomeShown());
    EXPECT_EQ(videos.requests, 0);
    EXPECT_EQ(CountOf("change"), 0);
}

TEST_F(HomeCarouselTest, StartingRemembersTheCharacterAndTheCarouselPosition) {
    SetRoster({"Ava", "Mila", "Zoe", "Luna", "Nia", "Ivy"});
    // All are unlocked up front so that the start goes straight through without a video.
    for (const char* n : {"Mila", "Zoe", "Luna", "Nia", "Ivy"})
        Engine::Prefs::SetInt(std::string("home_char_unlock_") + n, 1);
    HomePageUI* home = Open();
    home->scrollRect->SetHorizontalNormalizedPosition(0.6f);
    Select(home, "Luna");
    home->OnClickStartBtn();
    // Luna is index 3 in this roster. The default of -1 tells a value that was never written from
    // a stored one, here and for the position.
    EXPECT_EQ(Engine::Prefs::GetInt("last_sel", -1), 3);
    EXPECT_NEAR(Engine::Prefs::GetFloat("home_char_scroll_value", -1), 0.6f, 1e-3);

    home = Open();
    FramesFor(0.1);
    EXPECT_EQ(home->SelectedName(), "Luna");
    EXPECT_NEAR(home->scrollRect->horizontalNormalizedPosition(), 0.6f, 1e-3);
}

// A finger held on the arrow, through the input queue as a player presses it.
TEST_F(HomeCarouselTest, HoldingAnArrowScrollsByStepsAndHidesItAtTheEnd) {
    SetRoster({"Ava", "Mila", "Zoe", "Luna", "Nia", "Ivy"});
    HomePageUI* home = Open();
    FramesFor(0.1);
    home->scrollRect->SetHorizontalNormalizedPosition(0);
    auto right = ScreenPoint("Canvas/HomePageUI/sRight");
    ASSERT_TRUE(right);
    Engine::InputFeed::PointerDown(right->x, right->y);
    // Each step moves the carousel by 0.003, so 50 steps give 0.15. The tolerance of 0.01 leaves
    // room for about three steps more or less.
    Frames(50, 0.02);  // 50 physics steps
    EXPECT_NEAR(home->scrollRect->horizontalNormalizedPosition(), 0.15f, 0.01f);
    EXPECT_TRUE(home->sLeft->enabled());
    Engine::InputFeed::PointerUp(right->x, right->y);
    Frames(10, 0.02);
    // Read only after ten further frames, so the release has already been handled. From then on
    // the position must not change at all, hence the exact comparison.
    const float released = home->scrollRect->horizontalNormalizedPosition();
    Frames(10, 0.02);
    EXPECT_EQ(home->scrollRect->horizontalNormalizedPosition(), released) << "the release stops it";

    // The left arrow goes back the other way.
    auto left = ScreenPoint("Canvas/HomePageUI/sLeft");
    ASSERT_TRUE(left);
    Engine::InputFeed::PointerDown(left->x, left->y);
    Frames(25, 0.02);
    // The same speed the other way: 25 steps of 0.003 are 0.075.
    EXPECT_NEAR(home->scrollRect->horizontalNormalizedPosition(), released - 0.075f, 0.01f);
    Engine::InputFeed::PointerUp(left->x, left->y);
    // The release goes through the input queue too, so frames have to run before the next press.
    Frames(2, 0.02);

    // 20 steps from 0.98 would reach 1.04, so this shows both the stop at 1 and the arrow being
    // hidden there. It is hidden by disabling the image.
    home->scrollRect->SetHorizontalNormalizedPosition(0.98f);
    Engine::InputFeed::PointerDown(right->x, right->y);
    Frames(20, 0.02);
    EXPECT_NEAR(home->scrollRect->horizontalNormalizedPosition(), 1.0f, 1e-4) << "clamped at the end";
    EXPECT_FALSE(home->sRight->enabled());
    Engine::InputFeed::PointerUp(right->x, right->y);
    Frames(2, 0.02);
}

TEST_F(HomeCarouselTest, TheReplayDotShowsOnExactlyOneOpening) {
    HomePageUI* home = Open();
    // The dot is the button's first child. The pointer is kept over all the openings below, which
    // works because the home is reused and not built anew.
    SceneObject* dot = home->selectCharBtn->transform()->GetChild(0)->sceneObject();
    EXPECT_FALSE(dot->activeSelf()) << "still locked";
    home->OnBtnSelectCharClick();
    EXPECT_EQ(mgr->GetUI(Core::ScreenType::SelectCharUI), nullptr) << "a locked button only toasts";

    // Once the button is unlocked, the first opening shows the dot and uses it up, so the second
    // no longer has it.
    Engine::Prefs::SetInt("SeleteCharUnlocked", 1);
    Open();
    EXPECT_TRUE(dot->activeSelf());
    Open();
    EXPECT_FALSE(dot->activeSelf());
}

TEST_F(HomeCarouselTest, TheReplayPickerListsPlayedCharactersAndStartsThePickedOne) {
    Engine::Prefs::SetInt("SeleteCharUnlocked", 1);
    Engine::Prefs::SetInt("Mila_finished", 1);
    Engine::Prefs::SetInt("Zoe_finished", 1);
    HomePageUI* home = Open();
    home->OnBtnSelectCharClick();
    Frames(2);
    auto* picker = mgr->GetUI(Core::ScreenType::SelectCharUI);
    ASSERT_NE(picker, nullptr);
    // Switched off while the picker is up and back on once the pick is confirmed, so both ends are
    // checked.
    EXPECT_FALSE(SettingUI::GetMouseButtonOnUse);
    Engine::Transform* list =
        SceneObject::Find("Canvas/SelectCharUI/Panel/List/Viewport/Content")->transform();
    std::vector<std::string> names;
    // Inactive children are skipped, so only entries the player can see are compared. Ava has no
    // finished mark and must be missing.
    for (int i = 0; i < list->childCount(); ++i)
        if (list->GetChild(i)->sceneObject()->activeSelf())
            names.push_back(list->GetChild(i)->sceneObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Mila", "Zoe"}));

    list->Find("Zoe/Toggle")->sceneObject()->Get<Engine::Toggle>()->SetIsOn(true);
    SceneObject::Find("Canvas/SelectCharUI/Panel/BtnOK")->Get<Engine::Button>()->Press();
    EXPECT_FALSE(picker->activeSelf());
    EXPECT_FALSE(HomeShown());
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse);
    EXPECT_EQ(CountOf("change1"), 1);
}

TEST_F(HomeCarouselTest, InstallsTheControllersWayHome) {
    // Clears the links first, so the home can only come up through what InstallLinks sets.
    MakeoverLinks::ResetForTests();
    HomePageUI::InstallLinks();
    MakeoverLinks::OpenHomePage();
    Frames(1);
    EXPECT_TRUE(HomeShown());
}

}  // namespace

namespace {

TEST_F(HomeCarouselTest, TheRosterKeepsOnlyPlainDistinctNames) {
    auto& config = Core::Mgrs::ConfigMgr::Ins();
    std::string error;
    // Five entries go in and two come out: the name with a path in it, the second Ava and the
    // empty name are dropped, and the order of the rest is kept. Cards are looked up by name and
    // preference keys are built from it, so names have to be distinct.
    ASSERT_TRUE(config.ParseLevels(R"([{"JueseName":"Ava"},{"JueseName":"../Mila"},{"JueseName":"Ava"},)"
                                   R"({"JueseName":"Zoe"},{"JueseName":""}])",
                                   Core::Mgrs::ConfigSource::Package, error))
        << error;
    std::vector<std::string> names;
    for (const auto& r : config.roleAdConfigList) names.push_back(r.JueseName);
    EXPECT_EQ(names, (std::vector<std::string>{"Ava", "Zoe"}));
    HomePageUI* home = Open();
    EXPECT_NE(home->IconOf("Zoe"), nullptr);
    EXPECT_EQ(home->IconOf("../Mila"), nullptr);
}

}  // namespace

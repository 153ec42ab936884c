// Leaving a story level part of the way and coming back: the composed story scene with its
// real menu, HUD, dialogue box and the music box level. Each way out leaves nothing of the level
// over the menu, the level opens again in its first state and can be won; the story track stops
// on leaving and follows the music switch.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/input/input_script.h"
#include "engine/io/content_source.h"
#include "engine/io/io_worker.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/serial/asset_ref.h"
#include "engine/ui/event_system.h"
#include "game/core/audio_manager.h"
#include "game/core/sound_controller.h"
#include "game/story/down_banner_toggle.h"
#include "game/story/gaming_dialog.h"
#include "game/story/gaming_msg.h"
#include "game/story/menu_controller.h"
#include "game/story/story_menu.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "game/story/skeleton_steps.h"
#include "game/story/story_hud_components.h"
#include "game/story/story_scene.h"
#include "game/story/story_text.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// The music box level is the default for the fixture and for table rows that name no other. InRoom
// builds its paths from this name, so it finds nothing in another level; In follows levelRoot
// instead.
constexpr const char* kLevel = "Level01_MusicBox";

// Steps that can fail are void methods with ASSERT checks. A fatal failure returns only from the
// method it happens in, so callers that must not go on ask HasFatalFailure afterwards. Level, In,
// OpenLevel and Leftovers depend on levelRoot and place, which a test sets before its first
// OpenLevel.
class StoryLeaveTest : public StoryTest {
  public:
    // The order matters: the content source and resolver come first because AddPlayers already
    // loads a clip, and the letter's pref is set before the story objects are built. ASSERT cannot
    // be used in a constructor, so the build's result is kept in built for each test to check.
    StoryLeaveTest() {
        Resources::SetSource(std::make_shared<FolderContentSource>(std::string(GD_BINARY_DIR) + "/content"));
        InstallDefaultAssetResolver();
        Prefs::SetInt(DownBannerToggle::kEnterStoryKey, 1);  // no letter on the way in
        AddPlayers();
        built = Story::AddStoryObjects(*runtime().scenes().activeScene());
        Frames(2);
        // If the story was left out there is no tab bar; skipping this lets the test fail on its
        // check of built instead of on a null pointer.
        if (auto* tabs = Object("StoryCanvas/TabBar")) tabs->Get<DownBannerToggle>()->ShowStory();
        WaitFor([this] { return MenuIdle(); }, 2);
    }
    // The resolver and the content source are set through static calls, so they are cleared here
    // and do not carry over into the next test.
    ~StoryLeaveTest() override {
        AssetResolver::Set(nullptr);
        Resources::SetSource(nullptr);
    }

    // Makes the two sound owners the story works with, each a root object with its sources as
    // children. The scene takes the objects over by the moves; audio and sound only point into
    // them.
    void AddPlayers() {
        auto makeover = SceneObject::NewDetached("AudioManager");
        audio = makeover->Add<AudioManager>();
        SceneObject* m = SceneObject::Attach(std::move(makeover), nullptr);
        AudioSource* track = SceneObject::Create("Bgm", m->transform())->Add<AudioSource>();
        track->SetClip(Resources::Load<AudioClip>("Sounds/story_win"));
        track->SetLoop(true);
        audio->bgmSource = track;
        // The makeover's track is already running before any level opens, so the tests can see it
        // muted and heard again.
        track->Play();
        auto story = SceneObject::NewDetached("SoundController");
        sound = story->Add<SoundController>();
        SceneObject* s = SceneObject::Attach(std::move(story), nullptr);
        // This source gets neither a clip nor a Play call here, so when a test finds it playing,
        // the game's own code started it.
        sound->bgmSource = SceneObject::Create("StoryBgm", s->transform())->Add<AudioSource>();
        sound->bgmSource->SetLoop(true);
        sound->audioSource = SceneObject::Create("StoryEffects", s->transform())->Add<AudioSource>();
    }

    static SceneObject* Object(const std::string& path) { return SceneObject::Find(path); }
    static SceneObject* InRoom(const std::string& path) {
        return Object(std::string(kLevel) + "/Room/" + path);
    }
    SceneObject* In(const std::string& path) const { return Object(levelRoot + "/" + path); }
    // Halfway between two opposite corners: (100, 200) and (300, 260) give (200, 230). The result
    // is used directly as a pointer position. The object must exist and have a RectTransform, as
    // the cast does not check.
    static Vector2 Centre(SceneObject* o) {
        Vector3 c[4];
        static_cast<RectTransform*>(o->transform())->GetWorldCorners(c);
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    // Frames until `cond` holds; the level's art decodes meanwhile as it would between frames.
    bool WaitFor(const std::function<bool()>& cond, double seconds) {
        // Counts 60 frames to the second, so a limit of 2 allows 120 frames. The condition is
        // tested before the first frame, so one that already holds costs no time. It is asked once
        // more for the result, so it must have no side effects.
        for (int i = 0; i < seconds * 60 && !cond(); ++i) {
            // Waiting for the loading thread here keeps the limit a matter of game frames, not of
            // how fast the disk is.
            if (IoWorker* worker = IoWorker::ForCurrentRuntime()) worker->WaitIdle();
            Frames(1);
        }
        return cond();
    }
    void Tap(SceneObject* o) {
        // A missing object fails the test but returns only from Tap; the caller carries on with
        // its next step.
        ASSERT_NE(o, nullptr);
        PressFrame(Centre(o));
        Frames(2);
    }
    // The script plays only as frames run, so the call steps through the whole drag and four
    // frames more for the drop to be handled. Both points are fixed before the press; an object
    // that moves during the drag is not followed.
    void Drag(Vector2 from, Vector2 to, int frames = 20) {
        InputScript s;
        s.Drag({from, to}, frames);
        InputScriptPlayer::Current().Play(std::move(s));
        Frames(frames + 4);
    }

    static bool Full(const CanvasGroup* g) { return g && g->alpha() >= 1.0f; }
    static CanvasGroup* DialogueBox() { return GamingDialogCtr::Ins()->canvasGroup.Get(); }
    // The menu shown with its icons taking taps.
    static bool MenuIdle() {
        // Usable as a polled condition before the menu exists: without a controller it is simply
        // false.
        return MenuController::Ins() && MenuController::Ins()->Idle() && StoryMenu::Ins()->iconsTakeTaps();
    }
    // The level root, open or not.
    StoryLevelStuff* Level() {
        // A level asked to be destroyed can still stand among the roots under the same name as its
        // replacement, so it is passed over. A search by path alone could return the old one.
        for (SceneObject* root : runtime().scenes().activeScene()->GetRootObjects())
            if (root->name() == levelRoot && !root->destroyRequested()) return root->Get<StoryLevelStuff>();
        return nullptr;
    }
    // Run and RunFrames give the leave points' lambdas, which are not members of the fixture, a
    // public way to let time pass.
    void Run(double seconds) { FramesFor(seconds); }
    void RunFrames(int n) { Frames(n); }
    // Counts the slots that hold something, not the items: slots with 1, 0 and 2 children give 2.
    int Bar() {
        Transform* slots = GammingUI::Ins()->bannerItems.Get();
        int n = 0;
        for (int i = 0; i < slots->childCount(); ++i) n += slots->GetChild(i)->childCount() > 0;
        return n;
    }
    SceneObject* Slot(int i) { return GammingUI::Ins()->bannerItems->GetChild(i)->sceneObject(); }
    // The index is that of the slot, not of the nth item, and the slot must be filled; wait with
    // BarSettled before asking.
    SceneObject* BarItem(int i) { return Slot(i)->transform()->GetChild(0)->sceneObject(); }
    // The count alone is not enough, since an item may still be flying. The match is exact, so a
    // merge of two items into one is awaited as BarSettled(1).
    bool BarSettled(int n) { return !GammingUI::Ins()->doing && Bar() == n; }

    // Waits for both the level to be active and the menu to have faded out completely, so that the
    // taps that follow are meant for the level. The icon is chosen by place, the level recognised
    // by levelRoot, so the two must agree.
    void OpenLevel() {
        ASSERT_TRUE(WaitFor([] { return MenuIdle(); }, 3)) << "the menu takes taps";
        Tap(StoryMenu::Ins()->levelMenuIconArr[place]->sceneObject());
        ASSERT_TRUE(WaitFor(
            [this] {
                StoryLevelStuff* l = Level();
                return l && l->sceneObject()->activeInHierarchy() &&
                       MenuController::Ins()->canvasGroup->alpha() <= 0.0f;
            },
            5))
            << "the level opens";
    }
    void TapThroughDialogue() {
        ASSERT_TRUE(WaitFor([] { return Full(DialogueBox()); }, 5)) << "a conversation";
        // Taps on frames 0, 24, 48 and so on, for at most 3600 frames, about a minute. An
        // invisible box that still blocks raycasts would swallow the next tap on the room, so the
        // loop goes on until both are over.
        for (int i = 0; i < 60 * 60 && (DialogueBox()->alpha() > 0 || DialogueBox()->blocksRaycasts()); ++i) {
            if (i % 24 == 0) PressFrame(Centre(DialogueBox()->sceneObject()));
            Frames(1);
        }
        Frames(20);
    }
    // Each flight is awaited before the next tap, so the bow lies in slot 0 and the drawer's item
    // in slot 1, where the drag leave point picks it up.
    void TwoHalvesInTheBar() {
        TapThroughDialogue();
        Tap(InRoom("KeyBow"));
        ASSERT_TRUE(WaitFor([this] { return BarSettled(1); }, 3));
        Tap(InRoom("Dresser/Drawer"));
        ASSERT_TRUE(WaitFor([this] { return BarSettled(2); }, 3));
    }
    // Solves the music box level from its opening conversation on. Each step needs the result of
    // the one before: both halves in the bar, the merged key, the open box, then the dancer and
    // the closing conversation.
    void PlayToTheWin() {
        TapThroughDialogue();
        Tap(InRoom("KeyBow"));
        ASSERT_TRUE(WaitFor([this] { return BarSettled(1); }, 3)) << "the bow in the bar";
        Tap(InRoom("Window"));
        Tap(InRoom("Frame"));
        FramesFor(1.0);
        Tap(InRoom("Dresser/Drawer"));
        ASSERT_TRUE(WaitFor([this] { return BarSettled(2); }, 3)) << "the shaft in the bar";
        FramesFor(0.5);
        // Dropping the second half on the first one's slot merges them, which shows as the bar
        // going from two filled slots to one. The key is then taken from slot 0.
        Drag(Centre(BarItem(1)), Centre(Slot(0)));
        ASSERT_TRUE(WaitFor([this] { return BarSettled(1); }, 3)) << "the key merged";
        FramesFor(0.8);
        Drag(Centre(BarItem(0)), Centre(InRoom("Box")));
        ASSERT_TRUE(WaitFor([] { return InRoom("BoxOpen") != nullptr; }, 3)) << "the box open";
        FramesFor(1.2);
        Tap(InRoom("BoxOpen/Dancer"));
        TapThroughDialogue();
        WaitForTheWin();
    }
    void WaitForTheWin() {
        ASSERT_TRUE(WaitFor(
            [] { return Full(GammingUI::Ins()->winUI.Get()) && Full(GammingUI::Ins()->fadeGroup.Get()); },
            10))
            << "the win panel";
        // The stored number counts levels from 1 while place counts from 0: winning place 0 must
        // leave at least 2, winning place 4 at least 6. A higher number from earlier play is
        // accepted.
        EXPECT_GE(Prefs::GetInt(MenuController::kUnlockStoryLevelKey, 1), place + 2);
    }
    // The lantern window of a timed shot is open (a shot now hits).
    static bool WindowOpen(SceneObject* o) {
        // The target may not have been made yet while this is polled; that counts as closed.
        if (!o) return false;
        auto* shoot = o->Get<JQV_SpineShoot>();
        TrackEntry* e = o->Get<SkeletonGraphic>()->state()->GetCurrent(0);
        // Both ends are excluded: 0.8 s into animation "1" is open, exactly 0.6 or 1.0 is not. The
        // window lasts under 0.4 s, about 24 frames, so a caller that means to hit must tap
        // straight after the wait.
        return e && e->animationName() == "1" && shoot->isOn && e->animationTime() > 0.6f &&
               e->animationTime() < 1.0f;
    }
    // Stops with the first target's window open and the shot not taken. The "timing shot" point
    // leaves right there, while the full play taps the target next. It uses In, so levelRoot must
    // name the lantern level.
    void LanternUpToTheShot() {
        SceneObject* lantern = In("S1/Lantern");
        ASSERT_TRUE(lantern);
        FramesFor(1.0);
        for (int i = 0; i < 4; ++i) Tap(lantern);
        Tap(In("S1/Paint"));
        ASSERT_TRUE(WaitFor([&] { return In("S2/Target") != nullptr; }, 5)) << "the first shot";
        ASSERT_TRUE(WaitFor([&] { return WindowOpen(In("S2/Target")); }, 3));
    }
    void PlayTheLanternToTheWin() {
        PlayTheLanternToTheLastTap();
        if (HasFatalFailure()) return;
        WaitForTheWin();
    }
    // Up to the door's tap that wins the level (its win then waits 0.6 s).
    void PlayTheLanternToTheLastTap() {
        LanternUpToTheShot();
        if (HasFatalFailure()) return;
        Tap(In("S2/Target"));
        ASSERT_TRUE(WaitFor([&] { return In("S2/Second/Target2") != nullptr; }, 3));
        Frames(10);
        ASSERT_TRUE(WaitFor([&] { return WindowOpen(In("S2/Second/Target2")); }, 3));
        // The window is read from Target2, but the shot is fired by tapping the separate Shoot
        // object.
        Tap(In("S2/Second/Shoot"));
        // Nothing is tapped between the second shot and the paper's arrival, so the scenes between
        // must run by themselves; hence the longer limit.
        ASSERT_TRUE(WaitFor([&] { return In("S4/Paper") != nullptr; }, 8));
        Drag(Centre(In("S4/Paper")), Centre(In("S4/Frame")));
        ASSERT_TRUE(WaitFor([&] { return In("S4/Gifts/Candle") != nullptr; }, 2));
        Drag(Centre(In("S4/Gifts/Stone")), Centre(In("S4/Gifts/Basket")));
        Drag(Centre(In("S4/Gifts/Candle")), Centre(In("S4/Gifts/Basket")));
        ASSERT_TRUE(WaitFor([&] { return In("S5/Jar") != nullptr; }, 2));
        Frames(2);
        // Centres are looked up anew for each drag, so a target that shifted after the previous
        // drop is still hit.
        for (int i = 0; i < 3; ++i) Drag(Centre(In("S5/Candle" + std::to_string(i))), Centre(In("S5/Jar")));
        Drag(Centre(In("S5/Coin3")), Centre(In("S5/Pan")));
        Drag(Centre(In("S5/Coin5")), Centre(In("S5/Pan")));
        ASSERT_TRUE(WaitFor([&] { return In("S6/KeyA") != nullptr; }, 2));
        Frames(2);
        Drag(Centre(In("S6/KeyA")), Centre(In("S6/Gate/LockA")));
        Drag(Centre(In("S6/KeyB")), Centre(In("S6/Gate/LockB")));
        ASSERT_TRUE(WaitFor([&] { return In("S6/Door") != nullptr; }, 2));
        Frames(2);
        Tap(In("S6/Door"));
    }
    void BackToTheMenu() {
        // The second that follows gives the leaving time to finish before anything is checked.
        Tap(Object("StoryCanvas/HUD/Main/BtnBack"));
        FramesFor(1.0);
    }
    void BackFromTheWin() {
        Tap(Object("StoryCanvas/HUD/Main/Win/Last/BtnMenu"));
        FramesFor(1.0);
    }

    // What of the level is still over the menu (empty: nothing).
    std::string Leftovers() {
        // Faults are collected, not asserted one by one, so a failed comparison with the empty
        // string lists everything that stayed behind.
        std::string out;
        auto note = [&out](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
        // A group at alpha 0 that still blocks raycasts counts as showing, because it would take
        // the menu's taps unseen.
        auto shows = [](const CanvasGroup* g) { return g && (g->alpha() > 0 || g->blocksRaycasts()); };
        if (Level() && Level()->sceneObject()->activeInHierarchy()) note("the level is open");
        GammingUI* ui = GammingUI::Ins();
        if (shows(ui->mainUI.Get())) note("the HUD shows");
        // Under the hidden HUD these would come back over the next level.
        if (shows(ui->winUI.Get())) note("the win panel shows");
        if (shows(ui->fadeGroup.Get())) note("the win panel's button shows");
        if (ui->winWaiting()) note("a win waits to show");
        if (Bar() > 0 || ui->temp->childCount() > 0) note("items are left in the bar");
        if (ui->doing) note("the HUD still flies an item");
        if (shows(DialogueBox())) note("the dialogue box shows");
        if (GamingMsgCtr::Ins()->canvasGroup->alpha() > 0) note("the floating message shows");
        SceneObject* icon = StoryMenu::Ins()->levelMenuIconArr[place]->sceneObject();
        // Only the frontmost hit matters: it must belong to the icon's own tree. This also catches
        // a cover that none of the checks above names.
        std::vector<RaycastResult> hits = EventSystem::current().RaycastAll(Centre(icon));
        bool onIcon = !hits.empty() && hits[0].gameObject->transform()->IsChildOf(icon->transform());
        if (!onIcon) note("a tap on the icon lands elsewhere");
        if (sound->bgmSource->isPlaying()) note("the story music plays");
        return out;
    }

    // The level under test: its root's name and its menu place.
    std::string levelRoot = kLevel;
    // Index into the menu's icons, counted from 0. Change it together with levelRoot.
    int place = 0;
    int built = 0;
    AudioManager* audio = nullptr;
    SoundController* sound = nullptr;
};

// The way out: the HUD's back button tapped; its click raised with a finger still down (as a
// popup or the system would); or already taken by the leave point itself.
enum class Way { BackButton, WhileDragging, Taken };

// One row of the table. A row for a level other than the music box must give root, place and win
// together, since the defaults of all three belong to that level.
struct LeavePoint {
    // Also becomes the test's name, with other characters than letters and digits turned into
    // underscores, so names must still differ after that.
    const char* name;
    // Runs with the level just opened and must return at the very moment to leave, without letting
    // further time pass.
    std::function<void(StoryLeaveTest&)> reach;
    Way way = Way::BackButton;
    const char* root = kLevel;
    int place = 0;
    std::function<void(StoryLeaveTest&)> win = [](StoryLeaveTest& t) { t.PlayToTheWin(); };
    bool wonOnLeaving = false;  // left after its last step: the level counts as won
};

class StoryLeavePointTest : public StoryLeaveTest, public ::testing::WithParamInterface<LeavePoint> {};

// Opens the level, brings it to the row's moment and leaves, then checks the menu and the waiting
// level. The second opening is played through to the win, which shows state that a look at the
// menu would miss.
TEST_P(StoryLeavePointTest, LeavingThereLeavesNothingAndTheLevelStartsAgainAndCanBeWon) {
    ASSERT_EQ(built, 1);
    const LeavePoint& point = GetParam();
    levelRoot = point.root;
    place = point.place;
    if (place > 0) {
        // Place 4 needs 5 levels unlocked before its icon opens. The menu is refreshed because the
        // pref changed after it was built.
        Prefs::SetInt(MenuController::kUnlockStoryLevelKey, place + 1);
        StoryMenu::Ins()->Refresh(false);
        Frames(2);
    }
    OpenLevel();
    point.reach(*this);
    if (HasFatalFailure()) return;
    if (point.way == Way::WhileDragging) {
        // The script still holds the finger down on the dragged item, so the button cannot be
        // tapped; its click is raised directly.
        Object("StoryCanvas/HUD/Main/BtnBack")->Get<Button>()->onClick.Invoke();
        FramesFor(1.0);
        // The finger lifts only after the level was left, so the release arrives for a drag whose
        // level is gone.
        InputScript lift;
        lift.Release();
        InputScriptPlayer::Current().Play(std::move(lift));
        Frames(3);
    } else if (point.way == Way::BackButton) {
        BackToTheMenu();
    }
    EXPECT_EQ(Leftovers(), "") << point.name;
    if (point.wonOnLeaving) {
        // Exact here, unlike in WaitForTheWin: the number was set to place + 1 above, so place 4
        // must go from 5 to 6 and no further.
        EXPECT_EQ(Prefs::GetInt(MenuController::kUnlockStoryLevelKey, 1), place + 2)
            << "the next level opens";
        EXPECT_EQ(Count("storyfinish"), 1) << "the win is recorded once";
        // Longer than the win's 0.6 s delay, so a panel still due would have appeared by now.
        FramesFor(1.0);
        EXPECT_EQ(GammingUI::Ins()->winUI->alpha(), 0.0f) << "and its panel never comes";
    }
    ASSERT_NE(Level(), nullptr);
    EXPECT_FALSE(Level()->opened()) << "a fresh level waits for the next opening";

    OpenLevel();
    auto* task = Level()->sceneObject()->Get<JQV__Component_StoryTaskMsg>();
    // Not every level need carry a task line; without the component there is nothing to compare.
    if (task) {
        EXPECT_EQ(GammingUI::Ins()->taskMsg->text(), StoryText(task->msg)) << "the task line as in the file";
    }
    EXPECT_EQ(Bar(), 0);
    point.win(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Points, StoryLeavePointTest,
    ::testing::Values(
        LeavePoint{"dialogue",
                   [](StoryLeaveTest& t) {
                       ASSERT_TRUE(
                           t.WaitFor([] { return StoryLeaveTest::Full(StoryLeaveTest::DialogueBox()); }, 5));
                       t.Run(0.5);
                   }},
        LeavePoint{"floating message",
                   [](StoryLeaveTest& t) {
                       t.TapThroughDialogue();
                       t.Tap(StoryLeaveTest::InRoom("Window"));
                       // Past half alpha the message is plainly on screen, so leaving has
                       // something to clear.
                       ASSERT_TRUE(
                           t.WaitFor([] { return GamingMsgCtr::Ins()->canvasGroup->alpha() > 0.5f; }, 2));
                   }},
        LeavePoint{"found-item flight",
                   [](StoryLeaveTest& t) {
                       t.TapThroughDialogue();
                       t.Tap(StoryLeaveTest::InRoom("KeyBow"));
                       // Checked right after the tap, with no wait, so that the flight is caught
                       // before the item lands.
                       ASSERT_TRUE(GammingUI::Ins()->doing) << "the bow is on its way";
                   }},
        LeavePoint{"item in the bar",
                   [](StoryLeaveTest& t) {
                       t.TapThroughDialogue();
                       t.Tap(StoryLeaveTest::InRoom("KeyBow"));
                       ASSERT_TRUE(t.WaitFor([&t] { return t.BarSettled(1); }, 3));
                   }},
        LeavePoint{"drag in progress",
                   [](StoryLeaveTest& t) {
                       t.TwoHalvesInTheBar();
                       Vector2 from = StoryLeaveTest::Centre(t.BarItem(1));
                       InputScript s;
                       // Two moves and no release: the finger is still down when the point
                       // returns, which is why this row leaves by WhileDragging.
                       s.Press(from).MoveTo(from + Vector2{-40, 60}).MoveTo(from + Vector2{-90, 120});
                       InputScriptPlayer::Current().Play(std::move(s));
                       t.RunFrames(6);
                   },
                   Way::WhileDragging},
        LeavePoint{"won level",
                   [](StoryLeaveTest& t) {
                       t.PlayToTheWin();
                       // Leaving by the win panel's button instead of the HUD's back.
                       t.BackFromTheWin();
                   },
                   Way::Taken},
        LeavePoint{"timing shot", [](StoryLeaveTest& t) { t.LanternUpToTheShot(); }, Way::BackButton,
                   "Level05_Lantern", 4, [](StoryLeaveTest& t) { t.PlayTheLanternToTheWin(); }},
        LeavePoint{"win delay",
                   [](StoryLeaveTest& t) {
                       t.PlayTheLanternToTheLastTap();
                       // The limit is short so that most of the 0.6 s delay is still ahead when
                       // the wait is noticed; the 0.4 s run below then uses up most of it.
                       ASSERT_TRUE(t.WaitFor([] { return GammingUI::Ins()->winWaiting(); }, 0.3))
                           << "the win waits out its delay";
                       ASSERT_EQ(GammingUI::Ins()->winUI->alpha(), 0.0f);
                       // Late in the delay: its end would come before the level is put away.
                       t.Run(0.4);
                       // Confirms that the delay has not ended yet; otherwise this row would test
                       // leaving a level already won on screen.
                       ASSERT_EQ(GammingUI::Ins()->winUI->alpha(), 0.0f);
                   },
                   Way::BackButton, "Level05_Lantern", 4,
                   [](StoryLeaveTest& t) { t.PlayTheLanternToTheWin(); }, true}),
    [](const ::testing::TestParamInfo<LeavePoint>& info) {
        std::string name;
        // "found-item flight" becomes "found_item_flight", as test names may hold only letters,
        // digits and underscores. The cast is needed because isalnum is undefined for negative
        // char values.
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Goes through two visits, one with music on and one with it off. Leaving must stop the story
// track both times, but may bring the makeover's track back only while the switch is on.
TEST_F(StoryLeaveTest, TheStoryTrackStopsOnLeavingAndFollowsTheMusicSwitch) {
    ASSERT_EQ(built, 1);
    OpenLevel();
    EXPECT_TRUE(sound->bgmSource->isPlaying());
    EXPECT_FALSE(sound->bgmSource->mute());
    EXPECT_TRUE(audio->bgmSource->mute()) << "one track at a time";
    BackToTheMenu();
    EXPECT_FALSE(sound->bgmSource->isPlaying()) << "the story track stops with its level";
    EXPECT_FALSE(audio->bgmSource->mute()) << "the makeover's track is heard again";

    audio->SetSoundsOnOff(true, false);  // the settings' music switch off
    OpenLevel();
    EXPECT_TRUE(sound->bgmSource->mute()) << "the story track follows the switch";
    EXPECT_TRUE(audio->bgmSource->mute());
    BackToTheMenu();
    EXPECT_FALSE(sound->bgmSource->isPlaying());
    EXPECT_TRUE(audio->bgmSource->mute()) << "music stays off";
    // With no level open, switching music on again must be enough for the makeover's track to be
    // heard.
    audio->SetSoundsOnOff(true, true);
    EXPECT_FALSE(audio->bgmSource->mute());
}

TEST_F(StoryLeaveTest, QuickTapsOnTheMenuOpenOneLevel) {
    ASSERT_EQ(built, 1);
    // All three icons must be unlocked; with a locked second or third icon the test would pass
    // without proving anything about quick taps.
    Prefs::SetInt(MenuController::kUnlockStoryLevelKey, 3);
    StoryMenu::Ins()->Refresh(false);
    Frames(2);
    ASSERT_TRUE(WaitFor([] { return MenuIdle(); }, 2));
    for (int j = 0; j < 3; ++j) {
        // Taps follow each other after 0.15 s without waiting for the menu, which OpenLevel would
        // do. The first tap must win, hence levelIndex 1 below.
        PressFrame(Centre(StoryMenu::Ins()->levelMenuIconArr[j]->sceneObject()));
        FramesFor(0.15);
    }
    FramesFor(1.0);
    int open = 0;
    for (SceneObject* root : runtime().scenes().activeScene()->GetRootObjects())
        if (root->activeInHierarchy() && root->Get<StoryLevelStuff>()) ++open;
    EXPECT_EQ(open, 1);
    ASSERT_NE(StoryLevelStuff::Instance(), nullptr);
    EXPECT_EQ(StoryLevelStuff::Instance()->levelIndex, 1);
}

TEST_F(StoryLeaveTest, AnOpenLevelCatchesTheTapsOnItsBareFloor) {
    ASSERT_EQ(built, 1);
    // Something under the story, where home's buttons would be.
    SceneObject* under = Box("Under", nullptr, {0, 0, 1080, 1920}, [](SceneObject&) {});
    OpenLevel();
    // The conversation is closed first; its box could otherwise catch the taps in place of the
    // floor.
    TapThroughDialogue();
    SceneObject* story = Object("StoryCanvas");
    for (Vector2 at : {Vector2{60, 700}, Vector2{540, 1000}, Vector2{1020, 400}, Vector2{540, 40}}) {
        std::vector<RaycastResult> hits = EventSystem::current().RaycastAll(at);
        ASSERT_FALSE(hits.empty());
        Transform* top = hits[0].gameObject->transform();
        // The story canvas is accepted too, since its HUD lies over the open level and may rightly
        // take some of these points.
        EXPECT_TRUE(top->IsChildOf(Level()->transform()) || top->IsChildOf(story->transform()))
            << at.x << "," << at.y << " lands on " << hits[0].gameObject->name();
        EXPECT_NE(hits[0].gameObject.Get(), under);
    }
}

}  // namespace

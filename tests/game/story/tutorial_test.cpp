// Tutorial guides and scripted flows: the pointing hand shown once per installation, the
// first-tap wait, the tutorial steps shown once, the organiser's closing movement and the
// packing game's three stages.
#include "game/story/tutorial_components.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Plays guides and small scripted games on a simulated clock and checks what they show, store and
// start. Step builds a recording step, so the journal tells which follow-up steps began or ended
// and in what order, while stored preferences tell whether a guide counts as already shown. The
// derived fixtures add the pointing hand and the packing game with its two components on one
// panel. Most tests step to just before and just after a moment, so their waits add up and
// changing one shifts those after it.
class TutorialTest : public StoryTest {
  protected:
    // An inactive object whose step writes `label` when it starts.
    JQV_Base* Step(const std::string& name, const std::string& label, bool active = false) {
        SceneObject* o = Build(name, nullptr, [&](SceneObject& s) {
            s.Add<JQV_Base>();
            AddRec(s, label, GameState::Start);
            // The ".end" line separates a step that was ended from one that was started.
            AddRec(s, label + ".end", GameState::End);
        });
        o->SetActive(active);
        return o->Get<JQV_Base>();
    }
    // The point lies inside the 100 x 100 hint button of one test below, which relies on that to
    // have its press taken by the button.
    void Tap() { PressFrame({10, 10}); }
};

// ---- the pointing hand ----

class MoveHandTest : public TutorialTest {
  protected:
    void MakeHand() {
        handObj = BuildUi("Guide", {540, 960}, {1080, 1920}, [&](SceneObject& o) {
            group = o.Add<CanvasGroup>();
            // Neither 0 nor 1, so both outcomes, shown and kept invisible, appear as a change made
            // by the component.
            group->SetAlpha(0.5f);
            o.Add<JQV_Base>();
            hand = o.Add<JQV__Component_MoveHand>();
            hand->targetPos = {300, 0};
        });
        handRt = static_cast<RectTransform*>(
            UiObject("Hand", handObj->transform(), {0, 0}, {80, 80})->transform());
        // The moved object is a child of the guide and can be made only after it, so the ref is
        // filled in here, before the step starts.
        hand->targetRt = handRt;
        handObj->Get<JQV_Base>()->JQV_Start();
    }
    SceneObject* handObj = nullptr;
    CanvasGroup* group = nullptr;
    JQV__Component_MoveHand* hand = nullptr;
    RectTransform* handRt = nullptr;
};

TEST_F(MoveHandTest, TheHandMovesUntilATapAfterItsFirstMoveAndNeverShowsAgain) {
    MakeHand();
    EXPECT_EQ(group->alpha(), 1.0f);
    FramesFor(0.5);
    EXPECT_NEAR(handRt->anchoredPosition().x, 150, 6);  // linear
    Tap();                                              // during the first move: ignored
    EXPECT_TRUE(handObj->activeSelf());
    // The key is not stored while the first move is still running, so a guide cut short would be
    // shown again.
    EXPECT_EQ(Prefs::GetInt("hand1", 0), 0);
    // About 1.1 s in all, just past the first one-second move.
    FramesFor(0.6);
    EXPECT_TRUE(hand->finished);
    EXPECT_EQ(Prefs::GetInt("hand1", 0), 1);
    // A tenth of a second into the second loop gives about 30 of 300. A hand travelling back from
    // the end would still be near 270.
    EXPECT_LT(handRt->anchoredPosition().x, 100);  // the next loop starts from the first position
    Tap();
    EXPECT_FALSE(handObj->activeSelf());
}

TEST_F(MoveHandTest, AHandWhoseKeyIsStoredStaysInvisibleAndStill) {
    Prefs::SetInt("hand1", 1);  // shown on an earlier launch
    MakeHand();
    EXPECT_EQ(group->alpha(), 0.0f);
    FramesFor(1.5);
    EXPECT_EQ(handRt->anchoredPosition().x, 0);
    EXPECT_FALSE(hand->finished);
    // The hand never finished a move, so the tap does not switch the object off, although it
    // cannot be seen.
    Tap();
    EXPECT_TRUE(handObj->activeSelf());
}

TEST_F(MoveHandTest, EachHandHasItsOwnKey) {
    Prefs::SetInt("hand1", 1);
    handObj = BuildUi("Guide2", {540, 960}, {100, 100}, [&](SceneObject& o) {
        group = o.Add<CanvasGroup>();
        // No targetRt is set, so the guide must finish its move and store its key without an
        // object to move.
        hand = o.Add<JQV__Component_MoveHand>();
        hand->handName = "hand2";
        hand->duration = 0.2f;
    });
    Frames(1);  // a bare object: the component's own step starts by itself
    FramesFor(0.3);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(Prefs::GetInt("hand2", 0), 1);
}

TEST_F(TutorialTest, TheTutorMovementLoopsWithoutKey) {
    SceneObject* o = BuildUi("Guide", {540, 960}, {100, 100}, [&](SceneObject& g) {
        auto* move = g.Add<JQV__Component_TutorMovement>();
        move->targetPos = {0, 200};
        move->delay = 0.5f;
    });
    auto* handRt =
        static_cast<RectTransform*>(UiObject("Hand", o->transform(), {0, 0}, {10, 10})->transform());
    o->Get<JQV__Component_TutorMovement>()->targetRt = handRt;
    Frames(1);
    // With the frame before it this makes about 0.47 s, just short of the 0.5 s delay.
    FramesFor(0.45);
    EXPECT_EQ(handRt->anchoredPosition().y, 0);  // still waiting
    FramesFor(1.0);
    // The time is now about 1.77 s: half a second of waiting and a one-second move end at 1.5 s,
    // and the second wait lasts until 2 s.
    FramesFor(0.3);  // into the second loop's wait: back at the start
    EXPECT_EQ(handRt->anchoredPosition().y, 0);
    Tap();
    EXPECT_TRUE(o->activeSelf());
    // Unlike the pointing hand, this guide neither closes on a tap nor stores "hand1".
    EXPECT_EQ(Prefs::GetInt("hand1", 0), 0);
}

// ---- the first-tap wait ----

TEST_F(TutorialTest, TheTutorClickIgnoresTapsInItsFirstSecond) {
    JQV_Base* next = Step("Next", "next");
    SceneObject* wait = Build("Wait", nullptr, [&](SceneObject& o) {
        auto* click = o.Add<JQV__Component_TutorClick>();
        click->startJQV_Arr.emplace_back(next);
        click->delay = 0.2f;
    });
    // Half a second is inside the first second, when taps are ignored.
    FramesFor(0.5);
    Tap();
    EXPECT_TRUE(wait->activeSelf());
    FramesFor(0.7);  // 1.2 s
    Tap();
    EXPECT_FALSE(wait->activeSelf());
    EXPECT_EQ(journal.Take(), "");
    // The waiting object is already inactive, yet the 0.2 s delay must still run out and start the
    // next step. The timer therefore cannot depend on that object staying active.
    FramesFor(0.25);
    EXPECT_TRUE(next->sceneObject()->activeSelf());
    EXPECT_EQ(journal.Take(), "next");

    // Enabled again, it waits its second again and acts once more.
    next->JQV_End();
    // Ending the step wrote "next.end"; it is dropped so that the last check sees the second start
    // alone.
    journal.Take();
    wait->SetActive(true);
    FramesFor(0.5);
    Tap();
    EXPECT_TRUE(wait->activeSelf());
    // 0.5 + 0.6 s passes the second counted from the new enabling, not from the first one.
    FramesFor(0.6);
    Tap();
    FramesFor(0.25);
    EXPECT_EQ(journal.Take(), "next");
}

// A tap on a button over the start card (the HUD's hint button) is that button's.
TEST_F(TutorialTest, TheTutorClickLeavesAPressOnAButtonToTheButton) {
    JQV_Base* next = Step("Next", "next");
    SceneObject* wait = Build("Wait", nullptr, [&](SceneObject& o) {
        o.Add<JQV__Component_TutorClick>()->startJQV_Arr.emplace_back(next);
    });
    Box("Hint", nullptr, {0, 0, 100, 100}, [](SceneObject& o) { o.Add<Button>(); });
    FramesFor(1.2);
    Tap();
    ReleaseFrame();
    EXPECT_TRUE(wait->activeSelf()) << "the hint button's press";
    // Well outside the button's box, so this press belongs to the waiting step.
    PressFrame({600, 600});
    ReleaseFrame();
    EXPECT_FALSE(wait->activeSelf()) << "a press beside it starts";
    FramesFor(0.1);
    EXPECT_EQ(journal.Take(), "next");
}

// ---- tutorial steps shown once ----

TEST_F(TutorialTest, StartTutorActivatesItsStepsUntilTheLastTutorialStepWasShown) {
    // The object names matter here: they are the preference keys checked below.
    JQV_Base* one = Step("TutorStep1", "one");
    JQV_Base* eight = Step("TutorStep8", "eight");
    SceneObject* start = Build("Start", nullptr, [&](SceneObject& o) {
        auto* tutor = o.Add<JQV__Component_StartTutor>();
        tutor->startJQV_Arr = {Ref<JQV_Base>(one), Ref<JQV_Base>(eight)};
        tutor->delay = 0.3f;
    });
    Frames(1);
    // About 0.27 s with the frame before it, still under the 0.3 s delay; the next 0.1 s crosses
    // it.
    FramesFor(0.25);
    EXPECT_FALSE(one->sceneObject()->activeSelf());
    FramesFor(0.1);
    EXPECT_TRUE(one->sceneObject()->activeSelf());
    EXPECT_TRUE(eight->sceneObject()->activeSelf());
    EXPECT_EQ(Prefs::GetInt("TutorStep1", 0), 1);
    EXPECT_EQ(Prefs::GetInt("TutorStep8", 0), 1);
    // The steps have just been activated and need frames to start and write their labels.
    Frames(2);
    EXPECT_EQ(journal.Take(), "one eight");

    // A later run: "TutorStep8" reads 1, so the step objects stay as they are and an inactive
    // step does not start.
    one->JQV_End();
    eight->JQV_End();
    // Switched off by hand, so that an activation by the second run would show.
    one->sceneObject()->SetActive(false);
    eight->sceneObject()->SetActive(false);
    journal.Take();
    // Called on the same component, with the preferences of the first run still stored, to act as
    // a later launch.
    start->Get<JQV__Component_StartTutor>()->ActiveStuff(nullptr);
    FramesFor(0.5);
    EXPECT_FALSE(one->sceneObject()->activeSelf());
    EXPECT_EQ(journal.Take(), "");
}

// ---- the organiser ----

TEST_F(TutorialTest, TheOrganiserClosesInThreeMovesBeforeItsStepsStart) {
    JQV_Base* after = Step("After", "after");
    JQV__Component_OrgGame* org = nullptr;
    SceneObject* orgObj = BuildUi("Org", {540, 960}, {1080, 1920}, [&](SceneObject& o) {
        o.Add<JQV_Base>();
        org = o.Add<JQV__Component_OrgGame>();
        org->anim = GameAnim::QuitGame;
        // The closing is tied to OnCall, so JQV_Start alone does not set it off; the call after it
        // does.
        org->activeState = GameState::OnCall;
        org->startJQV_Arr.emplace_back(after);
    });
    org->togglePanel = UiObject("Toggle", orgObj->transform(), {0, 0}, {100, 100})->Add<CanvasGroup>();
    auto* joined = UiObject("Line", org->togglePanel->transform(), {0, 0}, {10, 10})->Add<LineRenderer>();
    SceneObject* boxObj = UiObject("Box", orgObj->transform(), {0, 0}, {100, 100});
    org->box = boxObj->Add<CanvasGroup>();
    orgObj->Get<JQV_Base>()->JQV_Start();
    orgObj->Get<JQV_Base>()->OnCall(nullptr);
    EXPECT_FALSE(joined->enabled()) << "a line on the panel does not outlive its fade";
    FramesFor(0.5);
    EXPECT_NEAR(org->togglePanel->alpha(), 0, 0.05);
    // One second in, the panel has faded during the first half and the box has reached its place
    // during the second.
    FramesFor(0.5);
    auto* boxRt = static_cast<RectTransform*>(boxObj->transform());
    EXPECT_NEAR(boxRt->anchoredPosition().x, 31, 1);
    EXPECT_NEAR(boxRt->anchoredPosition().y, -712, 1);
    // At 1.45 s the third move is still running, so no step may have started and the organiser
    // must still be active. The 0.1 s that follows crosses its end at 1.5 s.
    FramesFor(0.45);
    EXPECT_EQ(journal.Take(), "");
    EXPECT_TRUE(orgObj->activeSelf());
    FramesFor(0.1);
    EXPECT_EQ(org->box->alpha(), 0);
    EXPECT_EQ(journal.Take(), "after");
    EXPECT_FALSE(orgObj->activeSelf());
}

TEST_F(TutorialTest, TheOrganiserDoesNothingUnlessItQuits) {
    for (GameAnim anim : {GameAnim::None, GameAnim::BeginGame}) {
        JQV_Base* after = Step("After", "after");
        SceneObject* orgObj = BuildUi("Org", {540, 960}, {10, 10}, [&](SceneObject& o) {
            auto* org = o.Add<JQV__Component_OrgGame>();
            org->anim = anim;
            org->startJQV_Arr.emplace_back(after);
        });
        Frames(1);
        // Longer than the 1.5 s closing, so a closing started by mistake would have finished and
        // shown itself.
        FramesFor(2);
        EXPECT_TRUE(orgObj->activeSelf());
        EXPECT_EQ(journal.Take(), "");
    }
}

// ---- the packing game ----

class PackGameTest : public TutorialTest {
  protected:
    PackGameTest() {
        stage2 = Step("Stage2", "stage2");
        stage3 = Step("Stage3", "stage3");
        last = Step("Last", "last", true);
        // Started beforehand because the game's end is seen as this step ending. The "last" it
        // writes is dropped from the journal, so tests read just what the game causes.
        last->JQV_Start();
        journal.Take();
        panelObj = BuildUi("Pack", {540, 960}, {1080, 1920}, [&](SceneObject& o) {
            panel = o.Add<CanvasGroup>();
            o.Add<JQV_Base>();
            // Two components of the same type share the panel and differ by the state they answer
            // to: begin reacts to the step's Start, quit to OnRight.
            begin = o.Add<JQV__Component_PackGame>();
            begin->anim = GameAnim::BeginGame;
            begin->activeState = GameState::Start;
            quit = o.Add<JQV__Component_PackGame>();
            quit->anim = GameAnim::QuitGame;
            quit->activeState = GameState::OnRight;
            // Two follow-up steps serve three stages: the first two wins each start one, and the
            // third finds none left and ends the game through engJqv.
            quit->startJQV_Arr = {Ref<JQV_Base>(stage2), Ref<JQV_Base>(stage3)};
            quit->engJqv = last;
        });
        background = UiObject("Background", nullptr, {540, 960}, {1080, 1920});
        quit->background = background;
        quit->progress = UiObject("Progress", panelObj->transform(), {0, 0}, {100, 40})->Add<Text>();
        // Each component gets ropes and boxes of its own, although the names repeat, so a test has
        // to look at the ones of the component it is checking.
        for (auto* pack : {begin, quit}) {
            pack->rope1 = static_cast<RectTransform*>(
                UiObject("Rope1", panelObj->transform(), {0, 0}, {10, 10})->transform());
            pack->rope2 = static_cast<RectTransform*>(
                UiObject("Rope2", panelObj->transform(), {0, 0}, {10, 10})->transform());
            pack->rope1Box = UiObject("Box1", panelObj->transform(), {0, 0}, {10, 10})->Add<Image>();
            pack->rope2Box = UiObject("Box2", panelObj->transform(), {0, 0}, {10, 10})->Add<Image>();
        }
        step = panelObj->Get<JQV_Base>();
    }
    // One stage won: the step hears OnRight; the panel fades out after delay + duration.
    void WinStage() {
        step->OnRight();
        // The extra 0.05 s lets the last frame of the fade pass. The wait follows the component's
        // own delay and duration, so new defaults need no change here.
        FramesFor(quit->delay + quit->duration + 0.05);
    }

    JQV_Base *stage2 = nullptr, *stage3 = nullptr, *last = nullptr, *step = nullptr;
    SceneObject* panelObj = nullptr;
    SceneObject* background = nullptr;
    CanvasGroup* panel = nullptr;
    JQV__Component_PackGame* begin = nullptr;
    JQV__Component_PackGame* quit = nullptr;
};

TEST_F(PackGameTest, ThreeStagesStartTheNextStageTwiceAndThenEndTheGame) {
    panel->SetAlpha(0);
    begin->rope1->SetAnchoredPosition({5, 5});
    // Moved away and hidden first, so the reset has something to undo.
    begin->rope1->sceneObject()->SetActive(false);
    step->JQV_Start();  // stage 1 begins: ropes reset, the panel fades in
    EXPECT_FALSE(begin->rope1Box->enabled());
    EXPECT_FALSE(begin->rope2Box->enabled());
    EXPECT_TRUE(begin->rope1->sceneObject()->activeSelf());
    EXPECT_EQ(begin->rope1->anchoredPosition(), JQV__Component_PackGame::kRope1Start);
    EXPECT_EQ(begin->rope2->anchoredPosition(), JQV__Component_PackGame::kRope2Start);
    FramesFor(0.55);
    EXPECT_EQ(panel->alpha(), 1.0f);

    WinStage();
    EXPECT_EQ(quit->progress->text(), "1/3");
    EXPECT_EQ(panel->alpha(), 0.0f);
    EXPECT_EQ(journal.Take(), "stage2");
    EXPECT_TRUE(stage2->sceneObject()->activeSelf());
    // The count goes up with each win: 1 after "stage2", 2 after "stage3" and 3 at the end.
    EXPECT_EQ(quit->index, 1);

    WinStage();
    EXPECT_EQ(quit->progress->text(), "2/3");
    EXPECT_EQ(journal.Take(), "stage3");

    // WinStage is not used here because the text has to be read before any time passes.
    step->OnRight();
    EXPECT_EQ(quit->progress->text(), "3/3");  // at once; the rest after the wait
    FramesFor(0.9);
    EXPECT_TRUE(background->activeSelf());
    // The background goes between 0.9 s and 1.6 s after the win, later than the panel's own fade
    // needs.
    FramesFor(0.7);
    EXPECT_FALSE(background->activeSelf());
    // A lone "last.end" also shows that no stage was started again by the third win.
    EXPECT_EQ(journal.Take(), "last.end");
    EXPECT_EQ(last->gameState, GameState::End);
    EXPECT_EQ(quit->index, 3);
}

}  // namespace

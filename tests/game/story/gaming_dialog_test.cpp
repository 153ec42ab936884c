// Story dialogues (typed lines, taps) and floating messages.
#include "game/story/gaming_dialog.h"

#include <gtest/gtest.h>

#include "game/story/gaming_msg.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

class GamingDialogTest : public StoryTest {
  protected:
    GamingDialogTest() {
        SceneObject* box = BuildUi("DialogBox", {540, 400}, {1000, 400}, [&](SceneObject& o) {
            o.Add<CanvasGroup>()->SetAlpha(0);
            ctr = o.Add<GamingDialogCtr>();
        });
        ctr->textMsg = UiObject("Msg", box->transform(), {500, 150}, {900, 200})->Add<Text>();
        ctr->textName = UiObject("Name", box->transform(), {200, 350}, {300, 80})->Add<Text>();
        ctr->tapIcon = UiObject("Tap", box->transform(), {900, 50}, {60, 60})->Add<Image>();
    }
    // A step whose Start fires a conversation of `lines`; "done" is written when it ends.
    JQV_Base* Conversation(std::vector<DialogStuff> lines) {
        SceneObject* o = Build("Talk", canvasObject->transform(), [&](SceneObject& s) {
            s.Add<JQV_Base>();
            s.Add<JQV__Component_ShowGamingDialog>()->dialogStuffs = std::move(lines);
            AddRec(s, "done", GameState::End);
        });
        return o->Get<JQV_Base>();
    }
    std::string Shown() const { return ctr->textMsg->text(); }
    float TapMark() const { return ctr->tapIcon->color().a; }
    GamingDialogCtr* ctr = nullptr;
};

TEST_F(GamingDialogTest, ALineIsTypedWithLongerPausesAfterCommaAndStop) {
    EXPECT_FLOAT_EQ(GamingDialogCtr::PauseAfter(u'a'), 0.05f);
    for (char16_t c : {u',', u'.', u'，', u'。'}) EXPECT_FLOAT_EQ(GamingDialogCtr::PauseAfter(c), 0.3f);

    JQV_Base* step = Conversation({{PeopleName::NaiNai, "ab,defg."}});
    step->JQV_Start();
    EXPECT_TRUE(ctr->canvasGroup->blocksRaycasts());
    EXPECT_EQ(ctr->textName->text(), "奶奶");
    FramesFor(1.0);
    EXPECT_EQ(Shown(), "");  // the box fades in; typing starts 1.05 s after the start
    FramesFor(0.1);
    EXPECT_EQ(Shown().substr(0, 1), "a");
    // The full stop is typed 5 x 0.05 + 0.3 + 0.05 = 0.6 s in, and its own 0.3 s pause ends the
    // typing at 0.9 s: only then does the tap mark come.
    FramesFor(0.4);  // 1.5 s
    EXPECT_NE(Shown(), "ab,defg.");
    FramesFor(0.2);  // 1.7 s
    EXPECT_EQ(Shown(), "ab,defg.");
    FramesFor(0.2);  // 1.9 s
    EXPECT_EQ(TapMark(), 0.0f);
    FramesFor(0.4);              // 2.3 s
    EXPECT_EQ(TapMark(), 1.0f);  // the line waits for a tap
    EXPECT_EQ(journal.Take(), "");
    PressFrame({540, 900});
    ReleaseFrame();
    FramesFor(0.35);
    EXPECT_EQ(journal.Take(), "done");  // 0.3 s after the tap the step ends
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(ctr->canvasGroup->blocksRaycasts());
}

TEST_F(GamingDialogTest, ATapCompletesTheLineAndOnlyALaterTapMovesOn) {
    JQV_Base* step = Conversation(
        {{PeopleName::Wo, "one two three four"}, {PeopleName::NaiNai, "yes"}, {PeopleName::Wo, "bye"}});
    step->JQV_Start();
    FramesFor(1.2);
    PressFrame({540, 900});  // mid-typing
    EXPECT_EQ(Shown(), "one two three four");
    ReleaseFrame();
    FramesFor(0.1);
    EXPECT_EQ(Shown(), "one two three four");  // the same press did not close it
    FramesFor(0.3);
    PressFrame({540, 900});
    ReleaseFrame();
    Frames(2);
    EXPECT_EQ(ctr->textName->text(), "奶奶");  // line two
    // Each remaining line: a tap to complete it (or it completes), a tap to move on.
    for (int i = 0; i < 6 && journal.lines.empty(); ++i) {
        FramesFor(0.5);
        PressFrame({540, 900});
        ReleaseFrame();
    }
    FramesFor(0.4);
    EXPECT_EQ(journal.Take(), "done");
    EXPECT_FALSE(step->isRunning());
}

TEST_F(GamingDialogTest, AnEmptyConversationEndsItsStepWithoutATap) {
    JQV_Base* step = Conversation({});
    step->JQV_Start();
    // Ended inside its own start walk: the End component after it fires in both walks.
    EXPECT_EQ(journal.Take(), "done done");
    EXPECT_EQ(step->gameState, GameState::End);
    EXPECT_EQ(ctr->canvasGroup->alpha(), 0.0f);
}

TEST_F(GamingDialogTest, FiringTheDialogueAgainWhileItRunsDoesNothing) {
    JQV_Base* step = Conversation({{PeopleName::Wo, "hello"}});
    auto* dialog = step->sceneObject()->Get<JQV__Component_ShowGamingDialog>();
    step->JQV_Start();
    FramesFor(1.5);
    dialog->ActiveStuff(nullptr);
    EXPECT_EQ(Shown(), "hello");  // not restarted from an empty line
}

class GamingMsgTest : public StoryTest {
  protected:
    GamingMsgTest() {
        SceneObject* layer = BuildUi("Msg", {540, 1200}, {900, 160}, [&](SceneObject& o) {
            o.Add<CanvasGroup>();
            ctr = o.Add<GamingMsgCtr>();
        });
        UiObject("Text", layer->transform(), {450, 80}, {900, 160})->Add<Text>();
        Frames(1);
    }
    float Alpha() const { return ctr->canvasGroup->alpha(); }
    GamingMsgCtr* ctr = nullptr;
};

TEST_F(GamingMsgTest, AMessageFadesInStaysTwoSecondsAndFadesOut) {
    EXPECT_EQ(Alpha(), 0.0f);
    ctr->ShowMsg("Look under the cushion", Color(1, 0.6f, 0.6f));
    FramesFor(0.65);
    EXPECT_EQ(ctr->gamingMsg->text(), "Look under the cushion");
    EXPECT_EQ(Alpha(), 1.0f);
    FramesFor(1.75);
    EXPECT_EQ(Alpha(), 1.0f);
    FramesFor(0.7);
    EXPECT_EQ(Alpha(), 0.0f);

    // A second message one second into the first fades it out and holds its own two seconds.
    ctr->ShowMsg("first", Color(1, 1, 1));
    FramesFor(1.0);
    ctr->ShowMsg("second", Color(1, 1, 1));
    FramesFor(0.1);
    EXPECT_EQ(ctr->gamingMsg->text(), "first");
    FramesFor(0.4);
    EXPECT_EQ(ctr->gamingMsg->text(), "second");
    FramesFor(1.8);  // 2.3 s into the second: still held
    EXPECT_EQ(Alpha(), 1.0f);
}

TEST_F(GamingMsgTest, ADelayedMessageShowsLaterAndIgnoresFiringMeanwhile) {
    SceneObject* o = Build("Step", canvasObject->transform(), [](SceneObject& s) {
        s.Add<JQV_Base>();
        auto* m = s.Add<JQV__Component_ShowGamingMsg>();
        m->msg = "later";
        m->delay = 2;
    });
    auto* m = o->Get<JQV__Component_ShowGamingMsg>();
    o->Get<JQV_Base>()->JQV_Start();
    EXPECT_TRUE(m->showing);
    FramesFor(1.0);
    m->ActiveStuff(nullptr);  // ignored while waiting
    FramesFor(1.2);
    EXPECT_FALSE(m->showing);
    FramesFor(0.5);
    EXPECT_EQ(ctr->gamingMsg->text(), "later");
    FramesFor(1.0);
    EXPECT_EQ(ctr->gamingMsg->text(), "later");
}

}  // namespace

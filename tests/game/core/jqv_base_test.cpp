// The puzzle step: its state machine, the component walk and the event-to-component dispatch.
#include "game/core/jqv_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "game/core/jqv_componnet.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/pointer_event_data.h"
#include "tests/game/core/jqv_fixture.h"

using namespace Engine;
using namespace JqvTesting;

namespace {

// Checks how a step moves between Wait, Start and End, and which of its components fire for a
// given event. The tests build a scene object holding a JQV_Base plus recorder components, each
// bound to one game state; a recorder that fires writes its name to the shared journal. Taking the
// journal also empties it, so an expectation covers just what happened since the previous take.
// Waking already fires the Wait recorders, so a leftover "w" has to be taken before later events
// are compared. Order in the journal matters, since it shows the order of the component walk.
class JqvBaseTest : public StepTest {
  protected:
    // A step whose components are Wait "w", Start "s", End "e" plus whatever `more` adds.
    JQV_Base* Step(const std::string& name = "Step", const std::function<void(SceneObject&)>& more = {}) {
        SceneObject* o = Build(name, nullptr, [&](SceneObject& s) {
            // The step goes in before the recorders. A recorder added to an object without a step
            // brings its own, with autoStart on, and the tests using this helper need a step that
            // stays in Wait until told to start.
            s.Add<JQV_Base>();
            AddRec(s, "w", GameState::Wait);
            AddRec(s, "s", GameState::Start);
            AddRec(s, "e", GameState::End);
            // Calling an empty std::function throws, hence the check. The extra recorders land
            // after w, s and e in the component order.
            if (more) more(s);
        });
        return o->Get<JQV_Base>();
    }
};

TEST_F(JqvBaseTest, StatesFireTheirComponentsOnceEachAndAnEndedStepCanStartAgain) {
    JQV_Base* step = Step();
    EXPECT_EQ(journal.Take(), "w");  // waking fires the Wait components
    EXPECT_EQ(step->gameState, GameState::Wait);
    ASSERT_TRUE(step->jqv__Componnets);
    // Three entries for w, s and e: the array was read after the build callback had added them,
    // and the step itself is not counted.
    EXPECT_EQ(step->jqv__Componnets->size(), 3u);

    step->JQV_Start();
    EXPECT_EQ(journal.Take(), "s");
    step->JQV_Start();  // running: not restarted
    EXPECT_EQ(journal.Take(), "");
    step->JQV_End();
    EXPECT_EQ(journal.Take(), "e");
    EXPECT_EQ(step->gameState, GameState::End);
    step->JQV_End();  // ended: ignored
    EXPECT_EQ(journal.Take(), "");
    // End is not final: a start is accepted from End just as from Wait, and refused only while
    // running.
    step->JQV_Start();
    EXPECT_EQ(journal.Take(), "s");
    EXPECT_EQ(step->gameState, GameState::Start);
}

TEST_F(JqvBaseTest, AStartComponentThatEndsItsStepMakesLaterEndComponentsFireTwice) {
    JQV_Base* step = nullptr;
    SceneObject* o = Build("Step", nullptr, [&](SceneObject& s) {
        s.Add<JQV_Base>();
        // The recorder writes its name before it runs `then`, so A is journalled ahead of what the
        // nested JQV_End fires. That call changes gameState and finishes a whole walk of its own
        // while the start walk is still at its first component.
        AddRec(s, "A", GameState::Start)->then = [](Rec& r) { r.ownStep()->JQV_End(); };
        AddRec(s, "B", GameState::End);
        AddRec(s, "C", GameState::Start);
        AddRec(s, "D", GameState::End);
    });
    step = o->Get<JQV_Base>();
    step->JQV_Start();
    // A ends the step: B and D fire in JQV_End's walk, then again in the rest of the start walk,
    // which now compares with End; C never sees Start.
    EXPECT_EQ(journal.Take(), "A B D B D");
    EXPECT_EQ(step->gameState, GameState::End);
}

TEST_F(JqvBaseTest, OnlyARunningStepDispatchesButAPressAlwaysMarksTapping) {
    JQV_Base* step = Step("Step", [&](SceneObject& s) {
        AddRec(s, "tap", GameState::Tap);
        AddRec(s, "call", GameState::OnCall);
        AddRec(s, "right", GameState::OnRight);
    });
    journal.Take();
    PointerEventData e;
    step->OnPointerDown(e);
    step->OnCall(nullptr);
    step->OnRight();
    EXPECT_EQ(journal.Take(), "");
    EXPECT_TRUE(step->isTaping);
    // The press set isTaping, but the refused events left lastActiveState empty: it is recorded
    // only when the step is running.
    EXPECT_FALSE(step->lastActiveState.has_value());

    // Second half: an ended step must refuse events just as a waiting one does.
    step->JQV_Start();
    step->JQV_End();
    journal.Take();
    step->OnTapCallBack(nullptr);
    step->OnCall(nullptr);
    EXPECT_EQ(journal.Take(), "");
    EXPECT_FALSE(step->lastActiveState.has_value());
}

TEST_F(JqvBaseTest, OnCallHandsItsObjectOnButATapDoesNot) {
    SceneObject* caller = SceneObject::Create("Caller");
    JQV_Base* step = Step("Step", [&](SceneObject& s) {
        AddRec(s, "tap", GameState::Tap);
        AddRec(s, "call", GameState::OnCall);
    });
    step->JQV_Start();
    journal.Take();
    step->OnCall(caller);
    step->OnTapCallBack(caller);
    // A recorder adds the object's name in parentheses when it is handed one. Both calls pass the
    // same caller, so the bare "tap" shows that the tap entry drops it.
    EXPECT_EQ(journal.Take(), "call(Caller) tap");
    EXPECT_EQ(step->lastActiveState, GameState::Tap);
}

TEST_F(JqvBaseTest, EachEntryFiresItsOwnStateAndRecordsTheLastTapLikeEvent) {
    JQV_Base* step = Step("Step", [&](SceneObject& s) {
        // One recorder per state, so an entry that dispatched a wrong or additional state would
        // show up as another name in the journal.
        for (GameState g : {GameState::Tap, GameState::Tap2, GameState::MultiTap, GameState::TapThenRelease,
                            GameState::OnRight, GameState::OnWrong, GameState::Click, GameState::TriggerEnter,
                            GameState::TriggerExit})
            AddRec(s, GameStateName(g), g);
    });
    step->JQV_Start();
    journal.Take();

    step->OnTapThenReleaseCallBack(nullptr);  // no press yet: a release means nothing
    EXPECT_EQ(journal.Take(), "");

    // `last` is the value of lastActiveState after the call, and it carries over from row to row,
    // so the rows depend on their order. Tap2 comes first to show that it records nothing, and the
    // two trigger rows still expect OnWrong from the row before them.
    struct Case {
        std::function<void()> call;
        std::string fired;
        std::optional<GameState> last;
    };
    SceneObject* other = SceneObject::Create("Other");
    std::vector<Case> cases = {
        {[&] { step->OnTap2CallBack(nullptr); }, "Tap2", std::nullopt},
        {[&] { step->OnMultiTapCallBack(nullptr); }, "MultiTap", GameState::MultiTap},
        {[&] { step->OnRight(); }, "OnRight", GameState::OnRight},
        {[&] { step->OnWrong(); }, "OnWrong", GameState::OnWrong},
        {[&] { step->TriggerEnter(other); }, "TriggerEnter(Other)", GameState::OnWrong},
        {[&] { step->TriggerExit(other); }, "TriggerExit(Other)", GameState::OnWrong},
        {[&] {
             // The flag is set by hand because a real press would also dispatch tap states and mix
             // them into this row's journal.
             step->isTaping = true;
             step->OnTapThenReleaseCallBack(nullptr);
         },
         "TapThenRelease", GameState::TapThenRelease},
        {[&] { step->OnTapCallBack(nullptr); }, "Tap", GameState::Tap},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].call();
        EXPECT_EQ(journal.Take(), cases[i].fired) << "case " << i;
        EXPECT_EQ(step->lastActiveState, cases[i].last) << "case " << i;
    }
}

TEST_F(JqvBaseTest, ThePressOrderThroughTheEventSystem) {
    SceneObject* o = Box("Step", nullptr, {100, 100, 200, 200}, [&](SceneObject& s) {
        s.Add<JQV_Base>()->autoStart = true;
        // Tap is added last on purpose: if component order decided the result, MultiTap would be
        // journalled before it.
        for (GameState g : {GameState::Click, GameState::TapThenRelease, GameState::MultiTap, GameState::Tap2,
                            GameState::Tap})
            AddRec(s, GameStateName(g), g);
    });
    JQV_Base* step = o->Get<JQV_Base>();
    Frames(1);
    // Stops here if autoStart did not take effect within the first frame, since a step that is not
    // running would ignore the presses below.
    ASSERT_TRUE(step->isRunning());

    PressFrame({150, 150});
    // Tap before MultiTap, whatever the component order.
    EXPECT_EQ(journal.Take(), "Tap MultiTap");
    EXPECT_EQ(step->lastActiveState, GameState::MultiTap);
    ReleaseFrame();
    // The release counts because the press before it marked isTaping.
    EXPECT_EQ(journal.Take(), "TapThenRelease Click");

    PressFrame({150, 150}, 1);  // the secondary button: Tap2, never Tap
    EXPECT_EQ(journal.Take(), "Tap2 MultiTap");
    ReleaseFrame();
    EXPECT_EQ(journal.Take(), "TapThenRelease Click");
}

TEST_F(JqvBaseTest, AComponentOnABareObjectMakesAStepThatStartsWithTheObject) {
    SceneObject* o = Build("Bare", nullptr, [&](SceneObject& s) {
        AddRec(s, "w", GameState::Wait);
        AddRec(s, "s", GameState::Start);
    });
    JQV_Base* step = o->Get<JQV_Base>();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->autoStart);
    EXPECT_EQ(journal.Take(), "w");
    Frames(1);
    EXPECT_EQ(journal.Take(), "s");
    EXPECT_TRUE(step->isRunning());
    EXPECT_EQ(o->GetAll<JQV_Base>().size(), 1u);  // the second component found the step
}

TEST_F(JqvBaseTest, StartingOnAnInactiveObjectDoesNothingNotEvenARead) {
    JQV_Base* step = Step();
    journal.Take();
    // Identity is compared, not contents: the recorders on the object stay the same throughout, so
    // only a fresh read can make the two differ.
    auto before = step->jqv__Componnets;
    step->sceneObject()->SetActive(false);
    step->JQV_Start();
    EXPECT_EQ(step->jqv__Componnets, before);
    EXPECT_EQ(step->gameState, GameState::Wait);
    EXPECT_EQ(journal.Take(), "");
    step->sceneObject()->SetActive(true);
    step->JQV_Start();
    EXPECT_NE(step->jqv__Componnets, before);  // re-read
    // Just "s": switching the object back on does not fire the Wait recorder again.
    EXPECT_EQ(journal.Take(), "s");
}

TEST_F(JqvBaseTest, AWalkKeepsItsArrayAndSkipsDestroyedOrFailingComponents) {
    Rec* victim = nullptr;
    JQV_Base* step = nullptr;
    SceneObject* o = Build("Step", nullptr, [&](SceneObject& s) {
        step = s.Add<JQV_Base>();
        Rec* first = AddRec(s, "first", GameState::OnCall);
        // `victim` is captured by reference because it is still null here and is assigned further
        // down, before the callback can run.
        first->then = [&](Rec& r) {
            // Adds a component and makes the step re-read its array mid-walk, destroys a later
            // one, and fails.
            AddRec(*r.sceneObject(), "added", GameState::OnCall);
            // The step is already running, so this call restarts nothing and fires nothing, but it
            // still replaces the component array.
            r.ownStep()->JQV_Start();
            SceneObject::DestroyImmediate(victim);
            throw std::runtime_error("boom");
        };
        victim = AddRec(s, "victim", GameState::OnCall);
        AddRec(s, "last", GameState::OnCall);
    });
    step->JQV_Start();
    journal.Take();
    // Emptied so that a "boom" found below can only come from the coming call.
    log.Clear();
    step->OnCall(nullptr);
    // The walk holds the array it began with, so "added" is absent. The destroyed entry is passed
    // over, and the exception is logged without keeping "last" from firing.
    EXPECT_EQ(journal.Take(), "first last");
    EXPECT_TRUE(log.Contains("boom"));
    // Without this the second call would add yet another recorder and destroy `victim` a second
    // time.
    o->GetAll<Rec>()[0]->then = nullptr;
    step->OnCall(nullptr);
    EXPECT_EQ(journal.Take(), "first last added");
}

TEST_F(JqvBaseTest, RefreshComponentReadsTheArrayOneFrameLater) {
    JQV_Base* step = Step();
    step->JQV_Start();
    journal.Take();
    AddRec(*step->sceneObject(), "late", GameState::OnCall);
    // The read is deferred, so the call right after it still walks the old array and "late" stays
    // silent until a frame has passed.
    step->RefreshComponent();
    step->OnCall(nullptr);
    EXPECT_EQ(journal.Take(), "");
    Frames(1);
    step->OnCall(nullptr);
    EXPECT_EQ(journal.Take(), "late");
}

TEST_F(JqvBaseTest, TriggerAndCollisionContactsThroughARealFixedStep) {
    SceneObject* zone = Build("Zone", nullptr, [&](SceneObject& s) {
        s.Add<JQV_Base>()->autoStart = true;
        auto* box = s.Add<BoxCollider2D>();
        box->SetSize({1, 1});
        box->SetIsTrigger(true);
        AddRec(s, "enter", GameState::TriggerEnter);
        AddRec(s, "exit", GameState::TriggerExit);
    });
    SceneObject* wall = Build("Wall", nullptr, [&](SceneObject& s) {
        s.transform()->SetPosition({20, 0, 0});
        s.Add<JQV_Base>()->autoStart = true;
        s.Add<BoxCollider2D>()->SetSize({1, 1});
        AddRec(s, "hit", GameState::TriggerEnter);
        AddRec(s, "left", GameState::TriggerExit);
    });
    JQV_Base* zoneStep = zone->Get<JQV_Base>();
    int stays = 0;
    // Added after the zone has woken, so the array read at that point lacks it. It counts its
    // calls and also journals "stay(Mover)" each time.
    zone->Add<Rec>(&journal, "stay", GameState::TriggerStay)->then = [&](Rec&) { ++stays; };
    zoneStep->JQV_Start();  // re-read: the stay recorder joins

    SceneObject* mover = Build("Mover", nullptr, [&](SceneObject& s) {
        s.transform()->SetPosition({0, 5, 0});
        auto* body = s.Add<Rigidbody2D>();
        body->SetBodyType(RigidbodyType2D::Dynamic);
        // With no gravity the body moves only when the test places it, which keeps the contacts
        // predictable.
        body->SetGravityScale(0);
        s.Add<BoxCollider2D>()->SetSize({1, 1});
    });
    // Lets the steps start while the mover is clear of both boxes: at y = 5 it spans 4.5 to 5.5,
    // and the zone ends at 0.5.
    Frames(2, 0.02);
    journal.Take();

    mover->transform()->SetPosition({0, 0, 0});
    Frames(1, 0.02);
    EXPECT_EQ(journal.Take(), "enter(Mover)");
    Frames(3, 0.02);
    EXPECT_GE(stays, 3);
    // The number of stays is not fixed, so they are removed first; an empty remainder shows that a
    // continuing overlap does not repeat the enter.
    journal.lines.erase(std::remove(journal.lines.begin(), journal.lines.end(), "stay(Mover)"),
                        journal.lines.end());
    EXPECT_EQ(journal.Take(), "");
    mover->transform()->SetPosition({0, 5, 0});
    Frames(1, 0.02);
    EXPECT_EQ(journal.Take(), "exit(Mover)");

    // A solid collision counts as enter and exit too.
    mover->transform()->SetPosition({19.5f, 0, 0});
    // At x = 19.5 the mover spans 19 to 20 and the wall 19.5 to 20.5, so they overlap by half a
    // unit.
    Frames(1, 0.02);
    EXPECT_EQ(journal.Take(), "hit(Mover)");
    // Back above the zone rather than inside it, so that only the wall's exit is journalled.
    mover->transform()->SetPosition({0, 5, 0});
    Frames(1, 0.02);
    EXPECT_EQ(journal.Take(), "left(Mover)");
    (void)wall;
}

}  // namespace

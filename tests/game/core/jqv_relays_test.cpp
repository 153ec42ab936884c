// The input relays: taps, presses and trigger contacts passed from child objects to a step,
// through the real event system and a real physics step.
#include "game/core/jqv_relays.h"

#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/colliders2d.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "tests/game/core/jqv_fixture.h"

using namespace Engine;
using namespace JqvTesting;

namespace {

// Takes the relayed trigger message the way a line step does.
class TriggerReceiver : public Behaviour {
  public:
    // Borrowed from the test and null until set. TriggerEnter2D writes through it without a check,
    // so set it before the first contact can arrive.
    Journal* journal = nullptr;
    void TriggerEnter2D(Ref<Collider2D> other) {
        journal->lines.push_back(objectName() + ".TriggerEnter2D(" + (other ? other->objectName() : "-") +
                                 ")");
    }
};

// The relay sends by the name "TriggerEnter2D", not by type, so the method has to be in the
// message table under exactly that name before a test runs.
ENGINE_ON_LOAD {
    MessageTable::Register("TriggerEnter2D", &TriggerReceiver::TriggerEnter2D);
}

class RelayTest : public StepTest {
  protected:
    // A running UI step over `box` (x 0..600, y 0..600 unless told) with Tap, Tap2, MultiTap recorders
    // labelled
    // "<name>.Tap" etc.
    SceneObject* ParentStep(const std::string& name = "Parent", Rect box = {0, 0, 600, 600}) {
        SceneObject* o = Box(name, nullptr, box, [&](SceneObject& s) {
            s.Add<JQV_Base>()->autoStart = true;
            for (GameState g : {GameState::Tap, GameState::Tap2, GameState::MultiTap})
                AddRec(s, name + "." + GameStateName(g), g);
        });
        return o;
    }
    static JQV_Base* StepOf(SceneObject* o) { return o->Get<JQV_Base>(); }
};

// The child has no step of its own, so its relay has to look up the hierarchy. The child's box
// covers 100..200 on both axes of the screen, because the parent's corner is at the origin, so
// (150, 150) hits it.
TEST_F(RelayTest, TapCallBackOnAChildWithoutAStepTapsItsParentsStepEvenAfterItEnded) {
    SceneObject* parent = ParentStep();
    SceneObject* child =
        Box("Child", parent->transform(), {100, 100, 100, 100}, [](SceneObject& s) { s.Add<TapCallBack>(); });
    Frames(1);
    PressFrame({150, 150});
    ReleaseFrame();
    // A plain tap on the parent's step: Tap only (MultiTap belongs to the step's own presses).
    EXPECT_EQ(journal.Take(), "Parent.Tap");
    EXPECT_EQ(child->Get<TapCallBack>()->callBack.Get(), StepOf(parent));
    EXPECT_EQ(StepOf(parent)->lastActiveState, GameState::Tap);

    StepOf(parent)->JQV_End();
    PressFrame({150, 150});
    ReleaseFrame();
    EXPECT_EQ(journal.Take(), "");  // reached, and ignored there
    EXPECT_EQ(child->Get<TapCallBack>()->callBack.Get(), StepOf(parent));
}

TEST_F(RelayTest, TapCallBackMovesUnderItsTargetKeepingItsWorldPosition) {
    SceneObject* parent = ParentStep();
    SceneObject* other = ParentStep("Other", {700, 700, 300, 300});
    SceneObject* child =
        Box("Child", parent->transform(), {100, 100, 100, 100}, [](SceneObject& s) { s.Add<TapCallBack>(); });
    // Set before the first frame, so the relay starts with a target that is not an ancestor.
    // Without it the tap would go to Parent, as in the test above.
    child->Get<TapCallBack>()->callBack = StepOf(other);
    Frames(1);
    // The child sits at 100 on both axes while Other's corner is at 700, so after the move it
    // needs an offset of 100 - 700 = -600 from its new parent to stay in place. The tolerance
    // below absorbs float rounding in that change.
    Vector3 before = child->transform()->position();
    PressFrame({150, 150});
    ReleaseFrame();
    EXPECT_EQ(journal.Take(), "Other.Tap");
    EXPECT_EQ(child->transform()->parent(), other->transform());
    EXPECT_NEAR(child->transform()->position().x, before.x, 1e-3f);
    EXPECT_NEAR(child->transform()->position().y, before.y, 1e-3f);
}

TEST_F(RelayTest, TapCallBackPrefersItsOwnStepUntilThatEnds) {
    SceneObject* parent = ParentStep();
    SceneObject* child = Box("Child", parent->transform(), {100, 100, 100, 100}, [&](SceneObject& s) {
        s.Add<TapCallBack>();
        s.Add<JQV_Base>()->autoStart = true;
        AddRec(s, "Child.Tap", GameState::Tap);
    });
    Frames(1);
    PressFrame({150, 150});
    ReleaseFrame();
    // The relay's own tap, then the child's own press handling (MultiTap has no recorder there).
    EXPECT_EQ(journal.Take(), "Child.Tap Child.Tap");
    // Ending the child's step leaves the relay on the same object working: it passes over the
    // ended step, climbs to Parent, and callBack then holds Parent's step. The single entry also
    // shows that the ended step no longer answers the press itself.
    StepOf(child)->JQV_End();
    PressFrame({150, 150});
    ReleaseFrame();
    EXPECT_EQ(journal.Take(), "Parent.Tap");
    EXPECT_EQ(child->Get<TapCallBack>()->callBack.Get(), StepOf(parent));
}

TEST_F(RelayTest, TheDelayedPressTapsAfterATenthOfASecond) {
    SceneObject* parent = ParentStep();
    // Built without a rectangle or a raycast target, so a screen press cannot reach this child and
    // the tap has to come from the message.
    SceneObject* child = Build("Child", parent->transform(), [](SceneObject& s) { s.Add<TapCallBack>(); });
    Frames(1);
    child->SendMessage("PointerDown");  // as a scene event calls it
    // At sixty frames a second, five frames last about 0.083 s, short of the 0.1 s delay, and the
    // two more below make about 0.117 s, past it. The sixth frame falls on the limit, where
    // rounding could decide, so nothing is checked there.
    Frames(5);
    EXPECT_EQ(journal.Take(), "");
    Frames(2);
    EXPECT_EQ(journal.Take(), "Parent.Tap");
}

TEST_F(RelayTest, Tap2CallBackSendsAPlainTapAndNeverMoves) {
    SceneObject* parent = ParentStep();
    SceneObject* other = ParentStep("Other", {700, 700, 300, 300});
    SceneObject* child = Box("Child", parent->transform(), {100, 100, 100, 100}, [&](SceneObject& s) {
        s.Add<Tap2CallBack>();
        s.Add<JQV_Base>()->autoStart = true;
        AddRec(s, "Child.Tap", GameState::Tap);
        AddRec(s, "Child.Tap2", GameState::Tap2);
    });
    Frames(1);
    PressFrame({150, 150}, 1);  // secondary button: the relay still sends a plain tap
    ReleaseFrame();
    EXPECT_EQ(journal.Take(), "Child.Tap Child.Tap2");

    StepOf(child)->JQV_End();
    // The candidates are now Other, named in callBack, the child's own step and Parent's. The
    // first two have ended, so Parent's takes the tap, and the child stays under Parent.
    child->Get<Tap2CallBack>()->callBack = StepOf(other);
    StepOf(other)->JQV_End();  // an ended preferred step is passed over too
    PressFrame({150, 150});
    ReleaseFrame();
    EXPECT_EQ(journal.Take(), "Parent.Tap");
    EXPECT_EQ(child->transform()->parent(), parent->transform());
}

TEST_F(RelayTest, TheTapComponentTurnsAnyStepEventIntoATap) {
    SceneObject* parent = ParentStep();
    SceneObject* child = Build("Child", parent->transform(), [&](SceneObject& s) {
        s.Add<JQV_Base>()->autoStart = true;
        // activeState names the step event that fires the component. The two copies differ in
        // nothing else, so the OnCall and JQV_End calls below fire one each.
        s.Add<JQV__Componnet_TapCallBack>()->activeState = GameState::OnCall;
        s.Add<JQV__Componnet_TapCallBack>()->activeState = GameState::End;
        AddRec(s, "Child.Tap", GameState::Tap);
    });
    Frames(1);
    StepOf(child)->OnCall(nullptr);
    EXPECT_EQ(journal.Take(), "Child.Tap");
    EXPECT_TRUE(child->GetAll<JQV__Componnet_TapCallBack>()[0]->active);
    StepOf(child)->JQV_End();  // the End one fires with its own step ended: the parent's gets it
    EXPECT_EQ(journal.Take(), "Parent.Tap");
}

// Unlike the tap relays, which cause a plain Tap, this one hands over the press itself: the button
// chooses between Tap2 and Tap, and MultiTap follows in both cases.
TEST_F(RelayTest, PointDownPassRunsTheWholePressOnTheParentsStep) {
    SceneObject* parent = ParentStep();
    Box("Child", parent->transform(), {100, 100, 100, 100}, [](SceneObject& s) { s.Add<PointDownPass>(); });
    Frames(1);
    PressFrame({150, 150}, 1);
    EXPECT_EQ(journal.Take(), "Parent.Tap2 Parent.MultiTap");
    ReleaseFrame();
    EXPECT_TRUE(StepOf(parent)->isTaping);
    PressFrame({150, 150});
    EXPECT_EQ(journal.Take(), "Parent.Tap Parent.MultiTap");
    ReleaseFrame();
}

TEST_F(RelayTest, Collider2DCallBackSendsTriggerEnterUpTheHierarchy) {
    SceneObject* root =
        Build("Root", nullptr, [&](SceneObject& s) { s.Add<TriggerReceiver>()->journal = &journal; });
    SceneObject* mid = Build("Mid", root->transform(), [](SceneObject&) {});
    // The sensor is a 1 x 1 box at the origin, reaching 0.5 to either side, and the ball has
    // radius 0.3, so with the ball at x = 5 the gap is 5 - 0.5 - 0.3 = 4.2 and no contact starts
    // early.
    Build("Sensor", mid->transform(), [&](SceneObject& s) {
        s.Add<Collider2DCallBack>();
        s.Add<TriggerReceiver>()->journal = &journal;
        auto* box = s.Add<BoxCollider2D>();
        box->SetSize({1, 1});
        box->SetIsTrigger(true);
    });
    SceneObject* ball = Build("Ball", nullptr, [](SceneObject& s) {
        s.transform()->SetPosition({5, 0, 0});
        s.Add<CircleCollider2D>()->SetRadius(0.3f);
    });
    Frames(1, 0.02);
    journal.Take();
    log.Clear();
    ball->transform()->SetPosition({0, 0, 0});
    Frames(1, 0.02);
    // The sensor's own receiver is called first and Root's after it. Mid has no receiver, and the
    // message passes through it rather than stopping there.
    EXPECT_EQ(journal.Take(), "Sensor.TriggerEnter2D(Ball) Root.TriggerEnter2D(Ball)");
    Frames(3, 0.02);  // staying is not relayed
    EXPECT_EQ(journal.Take(), "");

    // Without any receiver the engine log says so.
    SceneObject* lone = Build("Lone", nullptr, [](SceneObject& s) {
        s.transform()->SetPosition({10, 0, 0});
        s.Add<Collider2DCallBack>();
        auto* box = s.Add<BoxCollider2D>();
        box->SetSize({1, 1});
        box->SetIsTrigger(true);
    });
    (void)lone;
    // The ball jumps from the first sensor onto Lone at x = 10. Lone has no parent and no
    // receiver, so nothing takes the message and the log line is what can be checked.
    ball->transform()->SetPosition({10, 0, 0});
    Frames(1, 0.02);
    EXPECT_TRUE(log.Contains("no receiver for TriggerEnter2D"));
}

TEST_F(RelayTest, AStoryScenePiecesTogetherFromAFile) {
    // A step that starts by itself, a marker component, and a child relay pointing at it, all
    // by registered names and enum names, as a story scene file writes them.
    const char* text = R"({
      "name": "Door", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "sizeDelta": [600, 600]},
        {"type": "EmptyRaycast"},
        {"type": "JQV_Base", "autoStart": true, "storeObjs": [{"ref": "Door/Knob"}]},
        {"type": "JQV__Componnet_Tap", "activeState": "Tap"}],
      "children": [
        {"name": "Knob", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [100, 100], "sizeDelta": [100, 100]},
          {"type": "EmptyRaycast"},
          {"type": "TapCallBack", "callBack": {"ref": "Door", "component": "JQV_Base"}}]}]})";
    auto prefab = Prefab::FromJson(text, "door.json");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    SceneObject* door = Instantiate(*prefab.value(), canvasObject->transform());
    ASSERT_NE(door, nullptr);
    JQV_Base* step = StepOf(door);
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->storeObjs.size(), 1u);
    EXPECT_EQ(step->storeObjs[0].Get(), door->transform()->Find("Knob")->sceneObject());
    auto* marker = door->Get<JQV__Componnet_Tap>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->activeState, GameState::Tap);
    Frames(1);
    EXPECT_TRUE(step->isRunning());
    PressFrame({150, 150});
    ReleaseFrame();
    // The marker sits on Door while the press lands on Knob, so it becomes active through a chain:
    // the relay's callBack, the step's Tap, and the marker's matching activeState.
    EXPECT_TRUE(marker->active);
    EXPECT_EQ(step->lastActiveState, GameState::Tap);
}

}  // namespace

// Flow components: starting and ending steps at once and after delays, and forwarding a step's
// events to other steps.
#include "game/story/flow_components.h"

#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Takes "OnUse" as the use steps do.
class UseReceiver : public Behaviour {
  public:
    // Has to be set before OnUse can arrive, since the method uses it unchecked; the test does so
    // while building the object.
    JqvTesting::Journal* journal = nullptr;
    void OnUse() { journal->lines.push_back(objectName() + ".OnUse"); }
};

// The use component finds its method by this string, so the entry must exist before a step sends
// it.
ENGINE_ON_LOAD {
    MessageTable::Register("OnUse", &UseReceiver::OnUse);
}

class FlowTest : public StoryTest {
  protected:
    // A step (not started) whose Start, End, OnCall, OnRight and OnWrong components write
    // "<name>.<event>".
    JQV_Base* Step(const std::string& name, const std::function<void(SceneObject&)>& more = {}) {
        SceneObject* o = Build(name, nullptr, [&](SceneObject& s) {
            s.Add<JQV_Base>();
            for (GameState g : {GameState::Start, GameState::End, GameState::OnCall, GameState::OnRight,
                                GameState::OnWrong})
                AddRec(s, name + "." + GameStateName(g), g);
            // Runs after the recorders are added, so the component under test comes last on the
            // object. That order explains "S.Start S.End": the recorder writes the start before
            // the end component ends the step.
            if (more) more(s);
        });
        return o->Get<JQV_Base>();
    }
    template <class C>
    static C* Comp(JQV_Base* step) {
        return step->sceneObject()->Get<C>();
    }
};

TEST_F(FlowTest, EndWithAnEmptyArrayEndsItsOwnStepEveryTimeItIsFired) {
    JQV_Base* s = Step("S", [](SceneObject& o) { o.Add<JQV__Component_EndJQV>(); });
    s->JQV_Start();
    // The end component fires on Start: the step ends in the same call.
    EXPECT_EQ(journal.Take(), "S.Start S.End");
    EXPECT_EQ(s->gameState, GameState::End);
    auto* end = Comp<JQV__Component_EndJQV>(s);
    EXPECT_TRUE(end->active);
    // The array was empty before the start; firing put the component's own step into it, and that
    // is the step that gets ended.
    ASSERT_EQ(end->endJQV_Arr.size(), 1u);
    EXPECT_EQ(end->endJQV_Arr[0].Get(), s);
    // A step that has ended can be started again, and its end component fires again although it
    // was already marked active.
    s->JQV_Start();
    EXPECT_EQ(journal.Take(), "S.Start S.End");
}

TEST_F(FlowTest, DelayedStartStartsEveryStepTogetherAfterTheDelayInArrayOrder) {
    JQV_Base* a = Step("A");
    JQV_Base* b = Step("B");
    JQV_Base* c = Step("C");
    JQV_Base* s = Step("S", [&](SceneObject& o) {
        auto* start = o.Add<JQV__Component_StartJQV>();
        // The order differs from the order in which the steps were built, so the journal can only
        // match if the array order is followed.
        start->startJQV_Arr = {c, a, b};
        start->delay = 1.5f;
    });
    s->JQV_Start();
    EXPECT_EQ(journal.Take(), "S.Start");
    // 1.4 s is still short of the delay of 1.5 s. The next 0.2 s bring the total to 1.6 s, and all
    // three steps start.
    FramesFor(1.4);
    EXPECT_EQ(journal.Take(), "");
    FramesFor(0.2);
    EXPECT_EQ(journal.Take(), "C.Start A.Start B.Start");
    EXPECT_FALSE(Comp<JQV__Component_StartJQV>(s)->active) << "starting marks nothing";
}

TEST_F(FlowTest, DelayStartAlwaysWaitsAndAnEmptyArrayStartsNothing) {
    JQV_Base* a = Step("A");
    JQV_Base* s =
        Step("S", [&](SceneObject& o) { o.Add<JQV__Component_DelayStartJQV>()->startJQV_Arr = {a}; });
    // Both the array and the delay are left at their defaults.
    JQV_Base* e = Step("E", [&](SceneObject& o) { o.Add<JQV__Component_DelayStartJQV>(); });
    s->JQV_Start();
    e->JQV_Start();
    EXPECT_EQ(journal.Take(), "S.Start E.Start") << "a delay of 0 still waits for the next frame";
    Frames(1);
    EXPECT_EQ(journal.Take(), "A.Start");
    // Unlike the end component, this one does not fall back on its own step when the array is
    // empty: E stays as it was started and no second E.Start is written.
    EXPECT_EQ(e->gameState, GameState::Start);
    Frames(3);
    EXPECT_EQ(journal.Take(), "");
}

TEST_F(FlowTest, ADelayedEndStopsWithItsObjectAndSkipsAStepDestroyedMeanwhile) {
    JQV_Base* a = Step("A");
    JQV_Base* b = Step("B");
    JQV_Base* s = Step("S", [&](SceneObject& o) {
        auto* end = o.Add<JQV__Component_EndJQV>();
        end->endJQV_Arr = {a, b};
        end->delay = 0.5f;
    });
    a->JQV_Start();
    b->JQV_Start();
    s->JQV_Start();
    journal.Take();
    // Destroyed while the delay is running, so one entry of the array is gone when the routine
    // gets to it. B, which comes after it, must still be ended.
    SceneObject::Destroy(a->sceneObject());
    FramesFor(0.6);
    EXPECT_EQ(journal.Take(), "B.End");

    // B was ended by the first part and has to run again, or there would be nothing for a second
    // delayed end to change.
    b->JQV_Start();
    // S is still running from the first part; ending and starting it again fires its end component
    // anew and begins a fresh delay.
    s->JQV_End();
    s->JQV_Start();
    journal.Take();
    s->sceneObject()->SetActive(false);  // its routine stops with it
    FramesFor(0.6);
    EXPECT_EQ(journal.Take(), "");
    // B is still in Start after 0.6 s, longer than the delay of 0.5 s, so the wait was dropped
    // together with the inactive object.
    EXPECT_EQ(b->gameState, GameState::Start);
}

// The three forwarders: OnCall on onCallJqv first, then the stored objects' steps hear their call.
struct ForwardCase {
    const char* name;
    // Adds one kind of forwarder and returns it as the common base, so a single loop can set up
    // and check all three.
    std::function<JQV__Componnet_Forwarder*(SceneObject&)> add;
    // The journal after one tap. "(S)" is the step that made the call; it appears for OnCall but
    // not for OnRight or OnWrong.
    const char* heard;
};

TEST_F(FlowTest, ForwardersCallTheirStepFirstThenEveryStoredStepInOrder) {
    const ForwardCase cases[] = {
        {"OnCall", [](SceneObject& o) { return o.Add<JQV__Componnet_OnCall>(); },
         "T.OnCall(S) X.OnCall(S) Y.OnCall(S)"},
        {"OnRight", [](SceneObject& o) { return o.Add<JQV__Componnet_OnRight>(); },
         "T.OnCall(S) X.OnRight Y.OnRight"},
        {"OnWrong", [](SceneObject& o) { return o.Add<JQV__Componnet_OnWrong>(); },
         "T.OnCall(S) X.OnWrong Y.OnWrong"},
    };
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        JQV_Base* t = Step("T");
        JQV_Base* x = Step("X");
        JQV_Base* y = Step("Y");
        SceneObject* plain = Build("Plain", nullptr, [](SceneObject&) {});
        JQV__Componnet_Forwarder* fwd = nullptr;
        JQV_Base* s = Step("S", [&](SceneObject& o) {
            fwd = c.add(o);
            // Keeps the forwarder quiet while the steps start, so it fires on the tap below.
            fwd->activeState = GameState::Tap;
            fwd->onCallJqv = t;
            fwd->callStoreObjs = true;
        });
        // Holds an object without a step and a null between the two real ones. Both are passed
        // over, and Y is still reached.
        s->storeObjs = {x->sceneObject(), plain, nullptr, y->sceneObject()};
        for (JQV_Base* step : {t, x, y, s}) step->JQV_Start();
        journal.Take();
        s->OnTapCallBack(nullptr);
        EXPECT_EQ(journal.Take(), c.heard);
        EXPECT_TRUE(fwd->active);
        // Without callStoreObjs only the step hears it.
        fwd->callStoreObjs = false;
        // Taps a second time with the component already marked active: it fires again, and the
        // changed flag is read at that moment.
        s->OnTapCallBack(nullptr);
        EXPECT_EQ(journal.Take(), "T.OnCall(S)");
        // The next case builds steps with the same names, so these are removed at once.
        for (SceneObject* o : {t->sceneObject(), x->sceneObject(), y->sceneObject(), s->sceneObject(), plain})
            SceneObject::DestroyImmediate(o);
    }
}

TEST_F(FlowTest, OnRightGameObjAnswersOnlyForItsObjectAndOnUseOnlyReachesAnActiveObject) {
    SceneObject* key = Build("Key", nullptr, [](SceneObject&) {});
    SceneObject* other = Build("Other", nullptr, [](SceneObject&) {});
    JQV_Base* s = Step("S", [&](SceneObject& o) {
        auto* c = o.Add<JQV__Componnet_OnRightGameObj>();
        c->activeState = GameState::TriggerEnter;
        // The component compares the object that entered with this one, and only a match raises
        // OnCall on its own step, with that step as the caller.
        c->onCallObj = key;
    });
    s->JQV_Start();
    journal.Take();
    s->TriggerEnter(other);
    // A trigger without an object must count as no match, just like a wrong object.
    s->TriggerEnter(nullptr);
    EXPECT_EQ(journal.Take(), "");
    s->TriggerEnter(key);
    EXPECT_EQ(journal.Take(), "S.OnCall(S)");

    SceneObject* user =
        Build("User", nullptr, [&](SceneObject& o) { o.Add<UseReceiver>()->journal = &journal; });
    JQV_Base* u = Step("U", [&](SceneObject& o) { o.Add<JQV__Componnet_OnUse>()->onUseObj = user; });
    u->JQV_Start();
    EXPECT_EQ(journal.Take(), "U.Start User.OnUse");
    user->SetActive(false);
    // Ended first so that the next start runs the step afresh and fires the use component once
    // more, this time at an inactive receiver.
    u->JQV_End();
    u->JQV_Start();
    EXPECT_EQ(journal.Take(), "U.End U.Start");
    // Leaves onUseObj referring to an object that no longer exists, which the component has to
    // notice before it sends.
    SceneObject::DestroyImmediate(user);
    u->JQV_End();
    u->JQV_Start();  // a destroyed receiver is skipped
    EXPECT_EQ(journal.Take(), "U.End U.Start");
}

}  // namespace

/*
 * Pins down the order and number of the calls a component gets while objects are created,
 * activated, moved, disabled and destroyed, including when a callback itself changes the tree.
 * Recorders write each call into the journal, and their onXxx functions let a test act from inside
 * a call. Awake and OnEnable run at once inside the call that makes an object active; Start waits
 * for the next frame and comes before the first Update. Most tests therefore read the journal once
 * after the change and again after running frames.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/lifecycle.h"
#include "engine/core/time.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/engine_test.h"

using namespace Engine;
using CoreTest::Journal;
using CoreTest::Recorder;

namespace {

class LifecycleTest : public CoreTest::RecorderTest {
  protected:
    // With frames left false, Update and LateUpdate are still counted but not written, which keeps
    // the journal to the one-time and enable calls.
    Recorder* Rec(SceneObject* o, const std::string& id, bool frames = false) {
        return o->Add<Recorder>(&j, id, frames);
    }
    // A behaviour added disabled: Awake runs, OnEnable does not.
    Recorder* DisabledRec(SceneObject* o, const std::string& id, bool frames = false) {
        auto r = std::make_unique<Recorder>(&j, id, frames);
        // Must come before AddComponent, which on an active object wakes the component right away
        // and would call OnEnable.
        r->SetEnabled(false);
        return static_cast<Recorder*>(o->AddComponent(std::move(r)));
    }
};

// Throws on each Update, so the log count equals the number of frames in which it was called.
struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, ActiveObjectWakesInsideAddThenStartsBeforeFirstUpdate) {
    auto* o = SceneObject::Create("A");
    Rec(o, "A", true);
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable");
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Start A.Update A.LateUpdate");
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Update A.LateUpdate");
}

TEST_F(LifecycleTest, ComponentsOfOneObjectWakeInComponentOrder) {
    // The staged object is still detached, so B joins before anything wakes. Attaching then
    // finishes A's Awake and OnEnable before B's Awake begins; it does not run the Awakes of both
    // first.
    auto staged = CoreTest::Stage("A", &j);
    staged.object->Add<Recorder>(&j, "B");
    SceneObject::Attach(std::move(staged.object), nullptr);
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable B.Awake B.OnEnable");
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Start B.Start");
}

// Awake, too, is held back until the object is first active in the hierarchy. Frames run before
// that leave no trace.
TEST_F(LifecycleTest, ObjectUnderInactiveParentWakesWhenParentActivates) {
    auto* p = SceneObject::Create("P");
    p->SetActive(false);
    auto* c = SceneObject::Create("C", p->transform());
    Rec(c, "C", true);
    EXPECT_FALSE(c->activeInHierarchy());
    Frames(2);
    EXPECT_EQ(j.Take(), "");
    p->SetActive(true);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_EQ(j.Take(), "C.Awake C.OnEnable");
    Frames(1);
    EXPECT_EQ(j.Take(), "C.Start C.Update C.LateUpdate");
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButIsNotEnabledUntilSetEnabled) {
    auto* o = SceneObject::Create("A");
    auto* r = DisabledRec(o, "A", true);
    EXPECT_EQ(j.Take(), "A.Awake");
    EXPECT_FALSE(r->isActiveAndEnabled());
    Frames(2);
    EXPECT_EQ(j.Take(), "");
    // Enabling calls OnEnable at once, but Start, which has not run so far, still waits for the
    // next frame.
    r->SetEnabled(true);
    EXPECT_EQ(j.Take(), "A.OnEnable");
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Start A.Update A.LateUpdate");
    r->SetEnabled(false);
    EXPECT_EQ(j.Take(), "A.OnDisable");
    Frames(1);
    EXPECT_EQ(j.Take(), "");
}

TEST_F(LifecycleTest, ActivationCyclesRepeatEnableAndDisableButAwakeAndStartOnce) {
    auto* o = SceneObject::Create("A");
    Rec(o, "A");
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable A.Start");
    for (int i = 0; i < 3; ++i) {
        o->SetActive(false);
        o->SetActive(false);  // no change, no call
        Frames(1);
        o->SetActive(true);
        o->SetActive(true);
        Frames(1);
    }
    EXPECT_EQ(j.Take(), "A.OnDisable A.OnEnable A.OnDisable A.OnEnable A.OnDisable A.OnEnable");
}

// A pending Start survives deactivation: three frames pass without Start or Update, then the first
// frame after reactivation runs both.
TEST_F(LifecycleTest, StartIsDeferredWhileInactive) {
    auto* o = SceneObject::Create("A");
    auto* r = Rec(o, "A");
    o->SetActive(false);  // before the first frame: Start has not run
    Frames(3);
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable A.OnDisable");
    EXPECT_EQ(r->updates, 0);
    o->SetActive(true);
    Frames(1);
    EXPECT_EQ(j.Take(), "A.OnEnable A.Start");
    EXPECT_EQ(r->updates, 1);
}

TEST_F(LifecycleTest, EnablingGoesParentFirstAndDisablingChildFirst) {
    auto* p = SceneObject::Create("P");
    auto* c = SceneObject::Create("C", p->transform());
    auto* g = SceneObject::Create("G", c->transform());
    auto* s = SceneObject::Create("S", p->transform());
    Rec(p, "P");
    Rec(c, "C");
    Rec(g, "G");
    Rec(s, "S");
    j.Take();
    // Enabling walks depth first, P C G S, and disabling is the exact reverse, so a parent is
    // still enabled while its children shut down.
    p->SetActive(false);
    EXPECT_EQ(j.Take(), "S.OnDisable G.OnDisable C.OnDisable P.OnDisable");
    p->SetActive(true);
    EXPECT_EQ(j.Take(), "P.OnEnable C.OnEnable G.OnEnable S.OnEnable");
}

// Activity is updated for the whole subtree before the first callback. C is disabled before P, so
// without that first pass its OnDisable would still read P as active; likewise P's OnEnable would
// read C as inactive.
TEST_F(LifecycleTest, WholeSubtreeReadsInactiveBeforeAnyOnDisableAndActiveBeforeAnyOnEnable) {
    auto* p = SceneObject::Create("P");
    auto* c = SceneObject::Create("C", p->transform());
    auto* rc = Rec(c, "C");
    auto* rp = Rec(p, "P");
    std::vector<bool> seen;
    rc->onDisable = [&](Recorder&) { seen.push_back(p->activeInHierarchy()); };
    rp->onEnable = [&](Recorder&) { seen.push_back(c->activeInHierarchy()); };
    p->SetActive(false);
    p->SetActive(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(LifecycleTest, AddDuringStartStartsInTheSamePass) {
    auto* o = SceneObject::Create("A");
    auto* a = Rec(o, "A", true);
    // N is added while the Start pass is under way. The pass must pick up such newcomers, or N
    // would reach this frame's Update without a Start.
    a->onStart = [&](Recorder& self) { self.sceneObject()->Add<Recorder>(&j, "N", true); };
    j.Take();
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Start N.Awake N.OnEnable N.Start A.Update N.Update A.LateUpdate N.LateUpdate");
}

TEST_F(LifecycleTest, BehaviourReenabledDuringAnotherStartStillStartsBeforeItsFirstUpdate) {
    // B was queued for Start, then disabled before it ran; A's Start enables it again.
    auto* o = SceneObject::Create("O");
    auto* b = Rec(o, "B", true);
    auto* a = Rec(o, "A", true);
    // B loses its place here: although added first, it comes after A in the updates once it is
    // enabled again. The second frame shows that being queued twice doesn't start it twice.
    b->SetEnabled(false);
    a->onStart = [&](Recorder&) { b->SetEnabled(true); };
    j.Take();
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Start B.OnEnable B.Start A.Update B.Update A.LateUpdate B.LateUpdate");
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Update B.Update A.LateUpdate B.LateUpdate");
}

TEST_F(LifecycleTest, AddDuringUpdateStartsNextFrameAndSkipsThisFramesUpdates) {
    auto* o = SceneObject::Create("A");
    auto* a = Rec(o, "A", true);
    Frames(1);
    j.Take();
    a->onUpdate = [&](Recorder& self) {
        self.sceneObject()->Add<Recorder>(&j, "N", true);
        // Cleared so that the second frame does not add another N.
        self.onUpdate = nullptr;
    };
    Frames(1);
    // N has not started: no LateUpdate for it this frame either.
    EXPECT_EQ(j.Take(), "A.Update N.Awake N.OnEnable A.LateUpdate");
    Frames(1);
    EXPECT_EQ(j.Take(), "N.Start A.Update N.Update A.LateUpdate N.LateUpdate");
}

// The throwing component is not switched off: it is called and logged in each of the three frames,
// and the object created after it gets all its updates.
TEST_F(LifecycleTest, ExceptionInOneUpdateIsLoggedAndTheFrameGoesOn) {
    auto* o = SceneObject::Create("Faulty");
    o->Add<Thrower>();
    auto* after = Rec(SceneObject::Create("After"), "After", true);
    Frames(3);
    EXPECT_EQ(after->updates, 3);
    EXPECT_EQ(log.Count("Update of a component on 'Faulty' threw: boom"), 3);
}

TEST_F(LifecycleTest, ExceptionsInOtherHooksAreLoggedToo) {
    // Staging leaves time to set the callbacks before Awake runs. A throw in one call doesn't
    // cancel the later ones: after failing in Awake, OnEnable and Start the component still gets
    // both updates.
    auto staged = CoreTest::Stage("A", &j);
    auto* r = staged.recorder;
    r->onAwake = [](Recorder&) { throw std::runtime_error("a"); };
    r->onEnable = [](Recorder&) { throw std::runtime_error("e"); };
    r->onStart = [](Recorder&) { throw 7; };
    auto* o = SceneObject::Attach(std::move(staged.object), nullptr);
    Frames(2);
    EXPECT_EQ(r->updates, 2);
    EXPECT_TRUE(log.Contains("Awake of a component on 'A' threw: a"));
    EXPECT_TRUE(log.Contains("OnEnable of a component on 'A' threw: e"));
    EXPECT_TRUE(log.Contains("Start of a component on 'A' threw"));
    SceneObject::DestroyImmediate(o);
}

// Attaching the child to a root that is itself detached wakes nothing. Attaching the root wakes
// the tree, parent before child.
TEST_F(LifecycleTest, DetachedTreeWakesPreOrderWhenAttachedActive) {
    auto root = SceneObject::NewDetached("R");
    root->Add<Recorder>(&j, "R");
    auto child = SceneObject::NewDetached("C");
    child->Add<Recorder>(&j, "C");
    auto* c = SceneObject::Attach(std::move(child), root->transform());
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_EQ(j.Take(), "");
    SceneObject::Attach(std::move(root), nullptr);
    EXPECT_EQ(j.Take(), "R.Awake R.OnEnable C.Awake C.OnEnable");
}

TEST_F(LifecycleTest, ChildDestroyedBySiblingDuringActivationDoesNotHideTheNextSibling) {
    auto* p = SceneObject::Create("P");
    p->SetActive(false);
    SceneObject* objs[3];
    Recorder* recs[3];
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        objs[i] = SceneObject::Create(names[i], p->transform());
        recs[i] = Rec(objs[i], names[i]);
    }
    // Destroying A while P's children are being walked moves C from index 2 to 1. A walk that
    // simply went on to index 2 would skip C, and it would never wake.
    recs[1]->onEnable = [&](Recorder&) { SceneObject::DestroyImmediate(objs[0]); };
    p->SetActive(true);
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable B.Awake B.OnEnable A.OnDisable A.OnDestroy C.Awake C.OnEnable");
    EXPECT_EQ(p->transform()->childCount(), 2);
}

TEST_F(LifecycleTest, ReparentingDuringActivationWalkIsSafe) {
    auto* p = SceneObject::Create("P");
    p->SetActive(false);
    auto* other = SceneObject::Create("Other");
    auto* a = SceneObject::Create("A", p->transform());
    auto* b = SceneObject::Create("B", p->transform());
    auto* ra = Rec(a, "A");
    Rec(b, "B");
    // A leaves P's child list in the middle of the walk, so B slides from index 1 to 0 and must
    // still be reached. The new parent is active as well, so A gets no second OnEnable.
    ra->onEnable = [&](Recorder&) { a->transform()->SetParent(other->transform()); };
    p->SetActive(true);
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable B.Awake B.OnEnable");
    EXPECT_EQ(a->parent(), other);
}

TEST_F(LifecycleTest, SetActiveFalseFromOnEnableStopsTheWalk) {
    auto* p = SceneObject::Create("P");
    p->SetActive(false);
    auto* c = SceneObject::Create("C", p->transform());
    auto* rp = Rec(p, "P");
    Rec(c, "C");
    // The nested call finishes before the outer walk goes on to C. The outer walk must then notice
    // that P is off again; C does not even get its Awake.
    rp->onEnable = [&](Recorder&) { p->SetActive(false); };
    p->SetActive(true);
    EXPECT_EQ(j.Take(), "P.Awake P.OnEnable P.OnDisable");
    EXPECT_FALSE(c->activeInHierarchy());
    Frames(1);
    EXPECT_EQ(j.Take(), "");
}

TEST_F(LifecycleTest, LiveListCountsEnabledComponents) {
    auto& lc = runtime().lifecycle();
    size_t base = lc.liveCount();
    auto* o = SceneObject::Create("A");
    // Taken between Create and adding the recorder, so whatever the object's own Transform
    // contributes is kept apart from the recorder's one entry.
    size_t withTransform = lc.liveCount();
    auto* r = Rec(o, "A");
    EXPECT_EQ(lc.liveCount(), withTransform + 1);
    r->SetEnabled(false);
    EXPECT_EQ(lc.liveCount(), withTransform);
    o->SetActive(false);
    // With the recorder already disabled, deactivating the object must take out what Create had
    // put in, so the count is back at its start.
    EXPECT_EQ(lc.liveCount(), base);
}

}  // namespace

namespace {

// Adds nothing; it merely has to be a different class from Transform so that adding it counts as a
// replacement.
struct FancyTransform : Transform {};

TEST_F(LifecycleTest, ReplacingTheTransformOfAnActiveObjectKeepsValuesAndFramesSafe) {
    auto* o = SceneObject::Create("A");
    auto* child = SceneObject::Create("C", o->transform());
    o->transform()->SetLocalPosition({3, 4, 0});
    // A Ref tests false once its target is gone, which a raw pointer can't show.
    Ref<Transform> old(o->transform());
    Rec(o, "A", true);
    Frames(1);
    j.Take();
    // An object has one Transform, so adding another kind replaces it. Position and child links
    // must move to the new one, or C would be left pointing at a destroyed parent.
    auto* fancy = static_cast<FancyTransform*>(o->AddComponent(std::make_unique<FancyTransform>()));
    EXPECT_FALSE(old);
    EXPECT_EQ(o->transform(), fancy);
    EXPECT_EQ(o->Get<Transform>(), fancy);
    EXPECT_EQ(fancy->localPosition(), Vector3(3, 4, 0));
    EXPECT_EQ(child->transform()->parent(), fancy);
    // The same class again changes nothing.
    EXPECT_EQ(o->AddComponent(std::make_unique<FancyTransform>()), fancy);
    Frames(2);
    EXPECT_EQ(j.Take(), "A.Update A.LateUpdate A.Update A.LateUpdate");
}

TEST_F(LifecycleTest, ChildSwitchingItsParentBackOnDuringDisableLeavesAConsistentState) {
    auto* p = SceneObject::Create("P");
    auto* c = SceneObject::Create("C", p->transform());
    auto* rp = Rec(p, "P");
    auto* rc = Rec(c, "C");
    rc->onDisable = [&](Recorder& self) {
        // Cleared first, so that a later OnDisable of C can't switch the parent on again.
        self.onDisable = nullptr;
        p->SetActive(true);
    };
    j.Take();
    // C is disabled first and reactivates P from inside that call. When the nested activation
    // returns, the outer one must see that its work is out of date; going on would disable P
    // although it is active.
    p->SetActive(false);
    EXPECT_TRUE(p->activeInHierarchy());
    EXPECT_TRUE(rp->isActiveAndEnabled());
    EXPECT_TRUE(rc->isActiveAndEnabled());
    // P never saw OnDisable: it is active again before its turn came.
    EXPECT_EQ(j.Take(), "C.OnDisable C.OnEnable");
    Frames(1);
    EXPECT_EQ(rp->updates, 1);
    EXPECT_EQ(rc->updates, 1);
}

TEST_F(LifecycleTest, DeactivatingItselfInUpdateSkipsItsLateUpdate) {
    auto* o = SceneObject::Create("A");
    auto* r = Rec(o, "A", true);
    Frames(1);
    j.Take();
    // Deactivation takes effect within the frame: OnDisable follows Update directly, and the
    // LateUpdate pass must skip the component.
    r->onUpdate = [](Recorder& self) { self.sceneObject()->SetActive(false); };
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Update A.OnDisable");
}

TEST_F(LifecycleTest, ComponentDestroyedBeforeItsFirstFrameNeverStarts) {
    auto* o = SceneObject::Create("A");
    auto* r = Rec(o, "A", true);
    // The component is still waiting for its Start when it is destroyed, so the entry must be
    // dropped before the next frame would call through it.
    SceneObject::DestroyImmediate(r);
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable A.OnDisable A.OnDestroy");
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoFixedUpdate) {
    auto* o = SceneObject::Create("A");
    auto* on = Rec(o, "On");
    auto* off = DisabledRec(o, "Off");
    // Ten frames are about 0.167 s, enough for eight fixed steps, so the zero for Off is not just
    // a lack of steps.
    Frames(10);
    EXPECT_GT(on->fixedUpdates, 0);
    EXPECT_EQ(off->fixedUpdates, 0);
}

TEST_F(LifecycleTest, RunFrameFromInsideAFrameIsRefused) {
    auto* r = Rec(SceneObject::Create("A"), "A");
    // A nested frame would run Update again and so nest without end. The refused call leaves the
    // frame count alone and logs one line per attempt.
    r->onUpdate = [this](Recorder&) { runtime().RunFrame(1.0 / 60.0); };
    Frames(2);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_EQ(r->updates, 2);
    EXPECT_EQ(log.Count("RunFrame called from inside a frame; ignored"), 2);
}

}  // namespace

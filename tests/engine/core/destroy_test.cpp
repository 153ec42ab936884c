/*
 * Checks when objects and components are torn down, in which order their hooks run, and what a Ref
 * reads afterwards. Recorders write each hook call to a shared journal, and the tests compare that
 * text. Destroy puts the target in a queue that is worked off at the end of the frame, while
 * DestroyImmediate acts at once unless the target's own code is running. In both cases a tree gets
 * every OnDisable before the first OnDestroy, children before parents. Most tests empty the
 * journal after the setup so that the expected text holds only the teardown.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/lifecycle.h"
#include "engine/core/runtime.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/engine_test.h"

using namespace Engine;
using CoreTest::Journal;
using CoreTest::Recorder;

namespace {

class DestroyTest : public CoreTest::RecorderTest {
  protected:
    // Adds a recorder that writes to the fixture's journal under the given id. Update and
    // LateUpdate are written only when frames is true, but the onUpdate callback runs either way.
    Recorder* Rec(SceneObject* o, const std::string& id, bool frames = false) {
        return o->Add<Recorder>(&j, id, frames);
    }
};

// Shares the Behaviour base with Recorder but is not a base of it, so a cast from a recorder to it
// must fail.
struct Other : Behaviour {};

TEST_F(DestroyTest, DestroyIsDeferredToTheEndOfTheFrameChildrenFirst) {
    auto* p = SceneObject::Create("P");
    auto* c = SceneObject::Create("C", p->transform());
    auto* killer = Rec(SceneObject::Create("K"), "K");
    auto* rp = Rec(p, "P", true);
    auto* rc = Rec(c, "C", true);
    Ref<SceneObject> refP(p);
    Ref<Recorder> refC(rc);
    Frames(1);
    // Drops the Awake, OnEnable and Start entries, so the next Take shows only the frame with the
    // destroy.
    j.Take();
    bool usableAfterRequest = false;
    killer->onUpdate = [&](Recorder& self) {
        SceneObject::Destroy(p);
        // Still whole for the rest of the frame.
        usableAfterRequest = refP && refC && p->activeInHierarchy() && p->transform()->childCount() == 1;
        // Makes the callback fire once; a second run would use p after it is gone.
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_TRUE(usableAfterRequest);
    // P and C still get Update and LateUpdate after the request, because destroying a whole object
    // leaves it active until the end of the frame. K writes nothing here since it does not record
    // frames.
    EXPECT_EQ(j.Take(),
              "P.Update C.Update P.LateUpdate C.LateUpdate "
              "C.OnDisable P.OnDisable C.OnDestroy P.OnDestroy");
    EXPECT_FALSE(refP);
    EXPECT_FALSE(refC);
    EXPECT_EQ(SceneObject::Find("P"), nullptr);
    (void)rp;
}

TEST_F(DestroyTest, DestroyRequestedBetweenFramesHappensAtTheEndOfTheNextFrame) {
    auto* o = SceneObject::Create("A");
    Ref<SceneObject> ref(o);
    Rec(o, "A");
    SceneObject::Destroy(o);
    SceneObject::Destroy(o);  // twice is once
    EXPECT_TRUE(ref);
    EXPECT_TRUE(o->destroyRequested());
    Frames(1);
    EXPECT_FALSE(ref);
    // The pending request does not stop the object from getting its Start in that frame, and the
    // second request adds no second OnDisable or OnDestroy.
    EXPECT_EQ(j.Take(), "A.Awake A.OnEnable A.Start A.OnDisable A.OnDestroy");
}

TEST_F(DestroyTest, DestroyImmediateTearsDownAtOnce) {
    auto* p = SceneObject::Create("P");
    auto* c = SceneObject::Create("C", p->transform());
    Rec(p, "P");
    Rec(c, "C");
    Ref<SceneObject> refC(c);
    j.Take();
    SceneObject::DestroyImmediate(p);
    EXPECT_EQ(j.Take(), "C.OnDisable P.OnDisable C.OnDestroy P.OnDestroy");
    EXPECT_FALSE(refC);
    EXPECT_EQ(runtime().scenes().activeScene()->rootCount(), 0u);
    // Runs one more frame to show that the loop copes with the tree already gone.
    Frames(1);
}

TEST_F(DestroyTest, InactiveObjectGetsNoOnDisableAndNeverWokenOneNoOnDestroy) {
    auto* a = SceneObject::Create("A");
    Rec(a, "A");
    // A has been awake, so this gives it its OnDisable now, and the Take below drops that entry.
    a->SetActive(false);
    auto* sleeper = SceneObject::Create("S");
    // Switched off before the recorder is added, so the recorder never gets Awake and is owed no
    // OnDestroy.
    sleeper->SetActive(false);
    Rec(sleeper, "S");
    j.Take();
    SceneObject::Destroy(a);
    SceneObject::Destroy(sleeper);
    Frames(1);
    EXPECT_EQ(j.Take(), "A.OnDestroy");
}

TEST_F(DestroyTest, DestroyingOneComponentKeepsTheObject) {
    auto* o = SceneObject::Create("A");
    auto* r = Rec(o, "A", true);
    auto* keep = Rec(o, "B");
    Ref<Recorder> ref(r);
    Frames(1);
    j.Take();
    SceneObject::Destroy(r);
    // Unlike a whole object, a component is switched off as soon as its destroy is requested. That
    // is why the next frame shows no A.Update although this recorder records frames.
    EXPECT_FALSE(r->isActiveAndEnabled());
    Frames(1);
    EXPECT_EQ(j.Take(), "A.OnDisable A.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->Get<Recorder>(), keep);
    // The Transform and recorder B are left.
    EXPECT_EQ(o->components().size(), 2u);
}

TEST_F(DestroyTest, TransformCannotBeDestroyedAlone) {
    auto* o = SceneObject::Create("A");
    SceneObject::Destroy(o->transform());
    SceneObject::DestroyImmediate(o->transform());
    Frames(1);
    EXPECT_NE(o->transform(), nullptr);
    // Destroy and DestroyImmediate each refuse and log once, which makes 2.
    EXPECT_EQ(log.Count("a Transform cannot be destroyed on its own ('A')"), 2);
}

TEST_F(DestroyTest, DestroyImmediateOfAnObjectLaterInTheUpdateListSkipsItsUpdate) {
    auto* a = Rec(SceneObject::Create("A"), "A", true);
    auto* b = SceneObject::Create("B");
    Rec(b, "B", true);
    Frames(1);
    j.Take();
    a->onUpdate = [&](Recorder& self) {
        SceneObject::DestroyImmediate(b);
        self.onUpdate = nullptr;
    };
    Frames(1);
    // A's entry comes first because the recorder writes it before it runs the callback. B was due
    // for an Update in this same frame, but the walk must pass over it once it is destroyed.
    EXPECT_EQ(j.Take(), "A.Update B.OnDisable B.OnDestroy A.LateUpdate");
}

TEST_F(DestroyTest, DestroyImmediateOfItselfFromItsOwnHookIsDeferred) {
    auto* o = SceneObject::Create("Self");
    auto* r = Rec(o, "S", true);
    Ref<SceneObject> ref(o);
    Frames(1);
    j.Take();
    r->onUpdate = [&](Recorder& self) {
        // The object's own Update is still running, so tearing it down here would pull it away
        // under that code. The request is treated like Destroy, and the object even gets its
        // LateUpdate.
        SceneObject::DestroyImmediate(self.sceneObject());
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_EQ(j.Take(), "S.Update S.LateUpdate S.OnDisable S.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(
        log.Contains("DestroyImmediate of 'Self' from its own code was deferred to the end of the frame"));
}

TEST_F(DestroyTest, DestroyImmediateOfAnAncestorFromAChildsHookIsDeferred) {
    auto* p = SceneObject::Create("P");
    auto* c = SceneObject::Create("C", p->transform());
    auto* rc = Rec(c, "C");
    Ref<SceneObject> ref(p);
    Frames(1);
    rc->onUpdate = [&](Recorder& self) {
        // Destroying P would take C with it while C's Update is running, so the check has to look
        // at the target's whole subtree and not just at the target itself.
        SceneObject::DestroyImmediate(p);
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(DestroyTest, DestroyOfOwnComponentFromItsHookIsDeferred) {
    auto* o = SceneObject::Create("A");
    auto* r = Rec(o, "A", true);
    Frames(1);
    j.Take();
    // The callback need not clear itself, because the component is gone before another Update.
    // There is no A.LateUpdate in the journal either: the deferred request switches the component
    // off at once.
    r->onUpdate = [](Recorder& self) { SceneObject::DestroyImmediate(&self); };
    Frames(1);
    EXPECT_EQ(j.Take(), "A.Update A.OnDisable A.OnDestroy");
    EXPECT_EQ(o->Get<Recorder>(), nullptr);
}

TEST_F(DestroyTest, DestroysRequestedDuringTheDestroyPassRunInTheSamePass) {
    auto* a = SceneObject::Create("A");
    auto* b = SceneObject::Create("B");
    auto* c = SceneObject::Create("C");
    auto* ra = Rec(a, "A");
    auto* rb = Rec(b, "B");
    auto* rc = Rec(c, "C");
    auto* extra = Rec(c, "X");
    Ref<SceneObject> refB(b);
    Ref<Recorder> refExtra(extra);
    // A chain through the running pass: A's OnDestroy queues the object B, and B's OnDestroy
    // queues the component X on C. All of it must finish in one frame.
    ra->onDestroy = [&](Recorder&) { SceneObject::Destroy(b); };
    rb->onDestroy = [&](Recorder&) { SceneObject::Destroy(extra); };
    (void)rc;
    Frames(1);
    j.Take();
    SceneObject::Destroy(a);
    Frames(1);
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refExtra);
    // Each target is finished before the next one starts. C's own recorder does not appear, since
    // only X was removed from that object.
    EXPECT_EQ(j.Take(), "A.OnDisable A.OnDestroy B.OnDisable B.OnDestroy X.OnDisable X.OnDestroy");
}

TEST_F(DestroyTest, DestroyImmediateFromOnDestroyDuringTheDestroyPass) {
    auto* a = SceneObject::Create("A");
    auto* b = SceneObject::Create("B");
    auto* ra = Rec(a, "A");
    Rec(b, "B");
    Ref<SceneObject> refB(b);
    // B is also waiting in the queue of the running pass. It is torn down here at once, and when
    // the pass reaches its entry there must be nothing left to do.
    ra->onDisable = [&](Recorder&) { SceneObject::DestroyImmediate(b); };
    ra->onDestroy = [&](Recorder&) { SceneObject::DestroyImmediate(a); };  // itself: already going
    Frames(1);
    j.Take();
    SceneObject::Destroy(a);
    SceneObject::Destroy(b);
    Frames(1);
    // B's whole teardown sits between A's OnDisable and OnDestroy, and each hook appears once
    // although both objects were asked to go twice.
    EXPECT_EQ(j.Take(), "A.OnDisable B.OnDisable B.OnDestroy A.OnDestroy");
    EXPECT_FALSE(refB);
    EXPECT_EQ(runtime().scenes().activeScene()->rootCount(), 0u);
}

TEST_F(DestroyTest, SiblingDestroyedWhileTheParentIsBeingDisabledStillGetsOnDisable) {
    auto* p = SceneObject::Create("P");
    auto* a = SceneObject::Create("A", p->transform());
    auto* b = SceneObject::Create("B", p->transform());
    Rec(a, "A");
    auto* rb = Rec(b, "B");
    j.Take();
    // Children are disabled last-first: B runs before A and destroys A on the way.
    rb->onDisable = [&](Recorder&) { SceneObject::DestroyImmediate(a); };
    p->SetActive(false);
    // The walk had not reached A when B destroyed it. A still gets its OnDisable before OnDestroy,
    // and the walk does not call it again afterwards.
    EXPECT_EQ(j.Take(), "B.OnDisable A.OnDisable A.OnDestroy");
    // Only B remains; P was switched off, not destroyed.
    EXPECT_EQ(p->transform()->childCount(), 1);
}

TEST_F(DestroyTest, DestroyedObjectsRoutinesAndUpdatesStop) {
    auto* o = SceneObject::Create("A");
    auto* r = Rec(o, "A");
    Frames(1);
    size_t live = runtime().lifecycle().liveCount();
    SceneObject::DestroyImmediate(o);
    // The count falls right after DestroyImmediate, without waiting for the end of a frame.
    EXPECT_LT(runtime().lifecycle().liveCount(), live);
    (void)r;
    // Further frames must run without touching the destroyed recorder.
    Frames(2);
}

TEST_F(DestroyTest, DestroyingADetachedTreeCallsNothingAndKeepsItOwned) {
    auto detached = SceneObject::NewDetached("D");
    // A recorder on a detached object gets no Awake, so the teardown owes it no OnDisable or
    // OnDestroy and the journal stays empty.
    detached->Add<Recorder>(&j, "D");
    Ref<SceneObject> ref(detached.get());
    SceneObject::DestroyImmediate(detached.get());
    EXPECT_FALSE(ref);
    EXPECT_EQ(j.Take(), "");
}

// ---------------------------------------------------------------------------------------------
// Ref<T>

TEST_F(DestroyTest, RefReadsAbsentAfterDestroyAndComparesByIdentity) {
    auto* a = SceneObject::Create("A");
    auto* b = SceneObject::Create("B");
    auto* ra = Rec(a, "A");
    Ref<Recorder> r1(ra), r2(ra);
    // Widening to a base type keeps the identity, so the two references still compare equal.
    Ref<Component> asComponent = r1;
    Ref<Recorder> none;
    EXPECT_TRUE(r1 == r2);
    EXPECT_TRUE(asComponent == r1);
    EXPECT_TRUE(r1 == ra);
    EXPECT_FALSE(r1 == Ref<SceneObject>(b));
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(r1 == nullptr);
    SceneObject::DestroyImmediate(a);
    EXPECT_FALSE(r1);
    // Once the target is destroyed, every way of reading the reference gives null, so callers can
    // test it instead of holding a dangling pointer.
    EXPECT_EQ(r1.Get(), nullptr);
    EXPECT_EQ(r1.operator->(), nullptr);
    EXPECT_TRUE(r1 == nullptr);
    EXPECT_TRUE(r1 == none);  // absent equals absent
    EXPECT_FALSE(IsAlive(r1));
}

TEST_F(DestroyTest, RefAsCastsDownAndReadsAbsentForAnotherType) {
    auto* o = SceneObject::Create("A");
    auto* rec = Rec(o, "A");
    Ref<Component> c(rec);
    EXPECT_EQ(c.As<Recorder>().Get(), rec);
    EXPECT_EQ(c.As<Behaviour>().Get(), rec);
    // A cast to a type the object does not have gives an absent reference, not an error.
    EXPECT_FALSE(c.As<Other>());
    EXPECT_FALSE(c.As<Transform>());
    Ref<Component> dead(rec);
    SceneObject::DestroyImmediate(rec);
    // Casting a reference whose target is gone gives an absent one too.
    EXPECT_FALSE(dead.As<Recorder>());
}

TEST_F(DestroyTest, RefStaysAbsentWhenNewObjectsReuseTheMemory) {
    auto* o = SceneObject::Create("X");
    Ref<SceneObject> old(o);
    SceneObject::DestroyImmediate(o);
    // Many new objects give the allocator a chance to hand out the freed address again. The old
    // reference must not come back to life if that happens, so comparing addresses alone would not
    // do.
    for (int i = 0; i < 50; ++i) SceneObject::Create("Y");
    EXPECT_FALSE(old);
}

}  // namespace

namespace {

TEST_F(DestroyTest, AnObjectBeingDestroyedCannotBeSwitchedBackOnOrReparented) {
    auto* p = SceneObject::Create("P");
    auto* c = SceneObject::Create("C", p->transform());
    auto* safe = SceneObject::Create("Safe");
    auto* rc = Rec(c, "C");
    auto* rp = Rec(p, "P");
    // Tries to switch the tree back on from inside its own teardown. The journal shows no
    // OnEnable, so the call has no effect.
    rc->onDisable = [&](Recorder&) { p->SetActive(true); };
    // C has already had its OnDestroy when P's runs. If the move were allowed, Safe would be left
    // with a child that is about to go.
    rp->onDestroy = [&](Recorder&) { c->transform()->SetParent(safe->transform()); };
    Ref<SceneObject> refC(c);
    j.Take();
    SceneObject::DestroyImmediate(p);
    EXPECT_EQ(j.Take(), "C.OnDisable P.OnDisable C.OnDestroy P.OnDestroy");
    EXPECT_FALSE(refC);
    EXPECT_EQ(safe->transform()->childCount(), 0);
    EXPECT_TRUE(log.Contains("cannot reparent 'C' while it or its new parent is being destroyed"));
}

TEST_F(DestroyTest, DestroyChainThatNeverEndsIsCutAndTheFrameGoesOn) {
    // Each OnDestroy makes a new object and asks for it to be destroyed too.
    std::function<void(Recorder&)> spawn;
    int made = 0;
    // Passed on to each new recorder, so every destroyed object makes the next one and the queue
    // never runs empty by itself.
    spawn = [&](Recorder&) {
        auto* o = SceneObject::Create("Spawned");
        auto* r = o->Add<Recorder>(&j, "S");
        r->onDestroy = spawn;
        ++made;
        SceneObject::Destroy(o);
    };
    auto* first = Rec(SceneObject::Create("First"), "F");
    first->onDestroy = spawn;
    SceneObject::Destroy(first->sceneObject());
    Frames(1);
    EXPECT_TRUE(log.Contains("destroys keep requesting destroys; the rest waits for the next frame"));
    int afterOne = made;
    // Many rounds run within one frame before the pass gives up, so ordinary chains are not cut
    // short.
    EXPECT_GT(afterOne, 10);
    Frames(1);
    // The request left over from the cut is taken up in the next frame, where the chain goes on.
    EXPECT_GT(made, afterOne);
}

}  // namespace

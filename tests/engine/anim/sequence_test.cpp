/*
 * Checks sequences, which place tweens, callbacks and pauses on one timeline and play them as a
 * unit. The tests build a sequence, step frames and compare the values in v and the notes in calls
 * with the timeline worked out by hand. Building comes first: a sequence takes no more items after
 * its first update, and its items can no longer be controlled alone. A frame lasts 1/60 s unless a
 * test passes its own length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class SequenceTest : public TestSupport::EngineTest {
  protected:
    // Each item moves its own slot, so items that overlap can be told apart.
    float v[4] = {0, 0, 0, 0};
    std::vector<std::string> calls;
    // A linear 0 -> 1 tween of `duration` on v[i].
    FloatTween* Item(int i, float duration) {
        // The tween reads and writes the slot through these two functions, and it reads the start
        // value when it begins, not here.
        return Tween::To([this, i] { return v[i]; }, [this, i](float n) { v[i] = n; }, 1.0f, duration)
            ->SetEase(Ease::Linear);
    }
    // The text is captured by value because the callback runs later, when the argument is gone.
    TweenCallback Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

// The build function gets the fixture as a parameter, so the table can hold plain recipes; starts
// and durations are indexed by slot, not by the order of the calls.
struct LayoutCase {
    const char* name;
    std::function<void(Sequence*, SequenceTest*)> build;
    std::vector<float> starts;     // where each item's value starts to move
    std::vector<float> durations;  // of each item
    float duration;                // of the sequence
};

class SequenceLayoutTest : public SequenceTest {
  public:
    // Item is protected, and the test's lambdas reach it through a base pointer, which C++ does
    // not allow for a protected member. This public method gives them a way in.
    FloatTween* MakeItem(int i, float duration) { return Item(i, duration); }
};

TEST_F(SequenceLayoutTest, AppendJoinInsertIntervalsAndPrepend) {
    // A is 0.2 s, B 0.3 s, C 0.1 s.
    using S = Sequence*;
    using T = SequenceTest*;
    // The cast holds because the pointer passed in below is this test itself.
    auto A = [](T t) { return static_cast<SequenceLayoutTest*>(t)->MakeItem(0, 0.2f); };
    auto B = [](T t) { return static_cast<SequenceLayoutTest*>(t)->MakeItem(1, 0.3f); };
    auto C = [](T t) { return static_cast<SequenceLayoutTest*>(t)->MakeItem(2, 0.1f); };
    // Append puts an item at the current end, Join at the start of the item added last, Insert at
    // a given time. After A with B joined, the end is 0.3, so C runs from 0.3 to 0.4. After B
    // inserted at 0.5, a joined C also starts at 0.5 and the length stays 0.8. Prepending moves
    // all that is already there: B in front sends A to 0.3. An item's delay takes up room too: A
    // delayed by 0.1 ends at 0.3, where B begins.
    const LayoutCase cases[] = {
        {"append", [&](S s, T t) { s->Append(A(t))->Append(B(t)); }, {0, 0.2f}, {0.2f, 0.3f}, 0.5f},
        {"join", [&](S s, T t) { s->Append(A(t))->Join(B(t)); }, {0, 0}, {0.2f, 0.3f}, 0.3f},
        {"append after join",
         [&](S s, T t) { s->Append(A(t))->Join(B(t))->Append(C(t)); },
         {0, 0, 0.3f},
         {0.2f, 0.3f, 0.1f},
         0.4f},
        {"insert", [&](S s, T t) { s->Append(A(t))->Insert(0.5f, B(t)); }, {0, 0.5f}, {0.2f, 0.3f}, 0.8f},
        {"join after insert",
         [&](S s, T t) { s->Append(A(t))->Insert(0.5f, B(t))->Join(C(t)); },
         {0, 0.5f, 0.5f},
         {0.2f, 0.3f, 0.1f},
         0.8f},
        {"intervals",
         [&](S s, T t) { s->AppendInterval(0.1f)->Append(A(t))->AppendInterval(0.2f)->Append(B(t)); },
         {0.1f, 0.5f},
         {0.2f, 0.3f},
         0.8f},
        {"prepend interval",
         [&](S s, T t) { s->Append(A(t))->Append(B(t))->PrependInterval(0.1f); },
         {0.1f, 0.3f},
         {0.2f, 0.3f},
         0.6f},
        {"prepend", [&](S s, T t) { s->Append(A(t))->Prepend(B(t)); }, {0.3f, 0}, {0.2f, 0.3f}, 0.5f},
        {"item delay counts",
         [&](S s, T t) { s->Append(A(t)->SetDelay(0.1f))->Append(B(t)); },
         {0.1f, 0.3f},
         {0.2f, 0.3f},
         0.6f},
    };
    for (const auto& c : cases) {
        // The slots are shared by all cases, and a tween starts from the value it finds; left at 1
        // from the case before, it would have nowhere to go.
        std::fill(std::begin(v), std::end(v), 0.0f);
        Sequence* s = Sequence::Create();
        c.build(s, this);
        EXPECT_NEAR(s->Duration(), c.duration, 1e-6) << c.name;
        // Probe every 0.05 s up to the end.
        const int probes = static_cast<int>(c.duration / 0.05f + 0.5f);
        for (int k = 1; k <= probes; ++k) {
            Frames(1, 0.05);
            const float now = 0.05f * static_cast<float>(k);
            for (size_t i = 0; i < c.starts.size(); ++i) {
                // In "append", B at 0.35 s is at (0.35 - 0.2) / 0.3 = 0.5; the clamp covers the
                // time before and after the item.
                const float expected = std::clamp((now - c.starts[i]) / c.durations[i], 0.0f, 1.0f);
                EXPECT_NEAR(v[i], expected, 1e-4) << c.name << " item " << i << " at " << now;
            }
        }
        // One frame past the end, so that rounding in the summed steps cannot leave this sequence
        // running into the next case.
        Frames(1, 0.05);
    }
    // Finished sequences and their items have removed themselves.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, CallbacksNeverRunInsideTheCall) {
    Sequence* s = Sequence::Create();
    // These callbacks all sit at time 0 and the sequence has no length, yet they wait for the
    // first update. It then runs them in timeline order and completes in the same frame.
    s->AppendCallback(Note("a"))
        ->AppendCallback(Note("b"))
        ->PrependCallback(Note("first"))
        ->OnComplete(Note("done"));
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "a", "b", "done"}));
}

TEST_F(SequenceTest, CallbacksRunInTimelineOrder) {
    Sequence* s = Sequence::Create();
    // A runs from 0 to 0.2 and B from 0.2 to 0.4. The order of events follows these times and not
    // the order in which the callbacks were added.
    s->Append(Item(0, 0.2f)->OnComplete(Note("A done")))
        ->InsertCallback(0.1f, Note("at 0.1"))
        ->Append(Item(1, 0.2f)->OnStart(Note("B start"))->OnComplete(Note("B done")))
        ->InsertCallback(0.3f, Note("at 0.3"))
        ->AppendCallback(Note("end"))
        ->OnComplete(Note("complete"));
    Frames(1, 0.25);  // crosses 0.1, the end of A and the start of B in one frame
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0.1", "A done", "B start"}));
    calls.clear();
    Frames(1, 0.25);  // everything else, still in time order
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0.3", "B done", "end", "complete"}));
}

TEST_F(SequenceTest, LeftoverTimeGoesToTheNextItem) {
    Sequence* s = Sequence::Create();
    s->Append(Item(0, 0.51f))->Append(Item(1, 0.5f));
    // After 30 frames, 0.5 s, the first item still has 0.01 s to go. Frame 31 ends at about 0.5167
    // s: it finishes the first item and gives the remaining 0.0067 s to the second.
    Frames(30);
    EXPECT_NEAR(v[0], 0.5f / 0.51f, 1e-5);
    EXPECT_EQ(v[1], 0);
    Frames(1);
    EXPECT_EQ(v[0], 1);
    EXPECT_NEAR(v[1], (31.0f / 60 - 0.51f) / 0.5f, 1e-5);
}

TEST_F(SequenceTest, QueuedTweensStartWhereTheOneBeforeEnded) {
    SceneObject* o = SceneObject::Create("O");
    Sequence* s = Sequence::Create();
    s->Append(Tweens::LocalMoveX(o->transform(), 5, 0.5f)->SetEase(Ease::Linear))
        ->Append(Tweens::LocalMoveX(o->transform(), 10, 0.5f)->SetEase(Ease::Linear));
    // At 0.75 s the second move is halfway from 5 to 10. With a start value taken at creation it
    // would run from 0 and be at 5.
    Frames(45);
    EXPECT_NEAR(o->transform()->localPosition().x, 7.5f, 1e-4);
}

TEST_F(SequenceTest, EaseOnTheWholeSequence) {
    Sequence* s = Sequence::Create();
    s->Append(Item(0, 0.5f))->Append(Item(1, 0.5f))->SetEase(Ease::InQuad);
    // InQuad turns 0.5 into 0.25, so the timeline stands at 0.25 s, the middle of the first item.
    Frames(30);  // half the time: a quarter of the timeline
    EXPECT_NEAR(v[0], 0.5f, 1e-4);
    EXPECT_EQ(v[1], 0);
    Frames(30);
    EXPECT_EQ(v[1], 1);
}

TEST_F(SequenceTest, SequenceTimeIsLinearByDefault) {
    Sequence* s = Sequence::Create();
    s->Append(Item(0, 1));
    // The default ease of a tween, OutQuad, would give 0.75 here; a sequence does not apply it to
    // its own time.
    Frames(30);
    EXPECT_NEAR(v[0], 0.5f, 1e-5);
}

TEST_F(SequenceTest, RestartLoopsRewindAndCountCallbacks) {
    int steps = 0, completes = 0;
    Sequence* s = Sequence::Create();
    s->InsertCallback(0, Note("start"))
        ->Append(Item(0, 0.5f))
        ->AppendCallback(Note("end"))
        ->SetLoops(3)
        ->OnStepComplete([&] { ++steps; })
        ->OnComplete([&] { ++completes; });
    // The loop ends exactly on this frame. The "start" of the second loop waits for the next
    // frame, so it is not in the list yet.
    Frames(30);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(steps, 1);
    Frames(15);
    EXPECT_NEAR(v[0], 0.5f, 1e-4) << "the second loop started over";
    Frames(45);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end", "start", "end", "start", "end"}));
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    // A finished sequence does not complete again.
    Frames(30);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, YoyoLoopsPlayBackwards) {
    int completes = 0;
    Sequence* s = Sequence::Create();
    // The way back is the second loop, so the whole takes 60 frames and ends at the start value.
    // The callback sits at the turning point and is called once going forward and once coming
    // back.
    s->Append(Item(0, 0.5f))->AppendCallback(Note("turn"))->SetLoops(2, LoopType::Yoyo)->OnComplete([&] {
        ++completes;
    });
    Frames(30);
    EXPECT_EQ(v[0], 1);
    Frames(15);
    EXPECT_NEAR(v[0], 0.5f, 1e-4);
    Frames(15);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(calls.size(), 2u) << "once per loop";
}

TEST_F(SequenceTest, EndlessSequence) {
    Sequence* s = Sequence::Create();
    s->Append(Item(0, 0.25f))->AppendCallback(Note("tick"))->SetLoops(-1);
    // Ten seconds at 0.25 s a loop make 40 ticks; no loop is lost or counted twice.
    Frames(600);
    EXPECT_EQ(calls.size(), 40u);
    EXPECT_TRUE(s->IsPlaying());
    // With -1 loops it would not end by itself.
    s->Kill();
}

TEST_F(SequenceTest, FromTweensJumpAtTheFirstUpdate) {
    // From swaps the ends: the tween jumps to 0 and then runs up to 3, the value it found.
    v[1] = 3;
    Sequence* s = Sequence::Create();
    s->Append(Item(0, 0.5f))
        ->Append(Tween::To([this] { return v[1]; }, [this](float n) { v[1] = n; }, 0.0f, 0.5f)
                     ->SetEase(Ease::Linear)
                     ->From());
    EXPECT_EQ(v[1], 3);
    // The jump comes with the sequence's first update, although the tween's own turn is only at
    // 0.5 s.
    Frames(1);
    EXPECT_EQ(v[1], 0);
    // At 0.75 s the second tween is halfway from 0 to 3.
    Frames(44);
    EXPECT_NEAR(v[1], 1.5f, 1e-4);
}

TEST_F(SequenceTest, NestedSequences) {
    Sequence* inner = Sequence::Create();
    inner->Append(Item(1, 0.2f))->AppendCallback(Note("inner end"));
    Sequence* outer = Sequence::Create();
    // The inner sequence is placed like a tween of its own length: it runs from 0.2 to 0.4.
    outer->Append(Item(0, 0.2f))->Append(inner)->AppendCallback(Note("outer end"));
    EXPECT_NEAR(outer->Duration(), 0.4f, 1e-6);
    Frames(3, 0.1);
    EXPECT_EQ(v[0], 1);
    EXPECT_NEAR(v[1], 0.5f, 1e-4);
    // Both callbacks fall at 0.4 s; the inner one runs first because its sequence comes before the
    // outer callback.
    Frames(1, 0.1);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"inner end", "outer end"}));
}

TEST_F(SequenceTest, DestroyedTargetInsideKillsTheSequenceSilently) {
    SceneObject* o = SceneObject::Create("O");
    // The weak reference is what can still be asked after the sequence has gone; it then tests as
    // false.
    Ref<Tween> s = Sequence::Create()
                       ->Append(Tweens::LocalMoveX(o->transform(), 5, 0.5f))
                       ->AppendCallback(Note("after"))
                       ->OnComplete(Note("done"));
    // The move is already running when its target goes. The sequence ends without its later
    // callback and without OnComplete.
    Frames(5);
    SceneObject::Destroy(o);
    Frames(60);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(s);
}

TEST_F(SequenceTest, KillBringsTheItemsDown) {
    FloatTween* a = Item(0, 1);
    Ref<Tween> itemRef = a;
    Sequence::Create()->Append(a)->SetId(3);
    Frames(2);
    // The result is 1: the sequence counts, its item does not, though both are gone afterwards.
    EXPECT_EQ(Tweens::Kill(3), 1);
    EXPECT_FALSE(itemRef);
}

TEST_F(SequenceTest, CompleteRunsRemainingCallbacksUnlessAsked) {
    Sequence* s = Sequence::Create();
    s->Append(Item(0, 1))->AppendCallback(Note("cb"))->OnComplete(Note("done"));
    Frames(1);
    // Complete works at once, with no further frame: the value is at its end and the callbacks
    // have run when the call returns.
    s->Complete();
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"cb", "done"}));
    calls.clear();
    Sequence* quiet = Sequence::Create();
    quiet->Append(Item(1, 1))->AppendCallback(Note("cb"))->OnComplete(Note("done"));
    // False skips the callbacks on the timeline but not OnComplete. It also works before the first
    // update.
    quiet->Complete(false);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST_F(SequenceTest, RefusesChangesOnceStarted) {
    Sequence* s = Sequence::Create();
    s->Append(Item(0, 1));
    FloatTween* started = Item(1, 1);
    // This frame gives both the sequence and the separate tween their first update, which closes
    // the one to new items and keeps the other from being added.
    Frames(1);
    s->Append(Item(2, 1));
    EXPECT_TRUE(log.Contains("Tween: Append ignored: a sequence takes no items once it has started"));
    Sequence* other = Sequence::Create();
    other->Append(started);
    EXPECT_TRUE(log.Contains("Tween: Append ignored: the tween already had its first update"));
    EXPECT_EQ(other->itemCount(), 0u);
    // The refused tween was never taken over, so it outlives this sequence and runs on alone.
    s->Kill();
    EXPECT_TRUE(started->IsActive());
}

TEST_F(SequenceTest, ItemsCannotBeControlledAlone) {
    FloatTween* a = Item(0, 1);
    Sequence::Create()->Append(a);
    // The call is refused with a message; killing the sequence is the way to end the item.
    a->Kill();
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(
        log.Contains("Tween: Kill ignored: a tween inside a sequence is controlled through its sequence"));
}

TEST_F(SequenceTest, GotoIsSilentAndRewindRestores) {
    Sequence* s = Sequence::Create();
    // Without auto kill the sequence survives its end and can be rewound and played again.
    s->Append(Item(0, 0.5f))->AppendCallback(Note("mid"))->Append(Item(1, 0.5f))->SetAutoKill(false);
    // The jump passes "mid" at 0.5 s without calling it, while both values are set as if the time
    // had been played.
    s->Goto(0.75f);
    EXPECT_EQ(v[0], 1);
    EXPECT_NEAR(v[1], 0.5f, 1e-5);
    EXPECT_TRUE(calls.empty());
    s->Rewind();
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    s->Play();
    // Frame 31 lies just past 0.5 s, so the callback has run, and once only: the silent jump did
    // not use it up.
    Frames(31);
    EXPECT_EQ(calls, (std::vector<std::string>{"mid"}));
}

}  // namespace

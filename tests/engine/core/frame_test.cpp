/*
 * Drives a runtime frame by frame with chosen deltas and checks what a frame does: phase order,
 * game time, fixed steps, hooks, posted work, services and quitting. Hooks, recorders and routines
 * write words into the fixture's journal, and Take hands back the words so far and empties it, so
 * each comparison covers the stretch since the last Take. Frames(n) runs n frames of 1/60 s, while
 * RunFrame is given its delta directly. Time is read through static calls, so a value belongs to
 * the phase or frame in which it is read.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/engine_test.h"

using namespace Engine;
using CoreTest::Journal;
using CoreTest::Recorder;

namespace {

class FrameTest : public CoreTest::RecorderTest {
  protected:
};

// The wait stands before the entry, so the word is written when a frame resumes the routine, not
// when the routine is started.
Routine MarkEachFrame(Journal* j) {
    for (;;) {
        co_await Wait::Frame();
        j->Add("routine");
    }
}

Routine MarkEndOfFrame(Journal* j) {
    for (;;) {
        co_await Wait::EndOfFrame();
        j->Add("endOfFrame");
    }
}

TEST_F(FrameTest, PhasesRunInTheDocumentedOrder) {
    runtime().AddFrameHook(FramePhase::HostMessages, "t.host", [&] { j.Add("host"); });
    runtime().AddFrameHook(FramePhase::Input, "t.input", [&] { j.Add("input"); });
    runtime().AddFrameHook(FramePhase::FixedStep, "t.physics", [&] { j.Add("physics"); });
    runtime().AddFrameHook(FramePhase::Animation, "t.anim", [&] { j.Add("animation"); });
    runtime().AddFrameHook(FramePhase::Layout, "t.layout", [&] { j.Add("layout"); });
    runtime().AddFrameHook(FramePhase::Render, "t.render", [&] { j.Add("render"); });
    runtime().scenes().Register("Next", [&](Scene&) {
        j.Add("sceneLoad");
        return true;
    });

    auto* x = SceneObject::Create("X")->Add<Recorder>(&j, "X", true);
    x->onFixedUpdate = [&](Recorder&) { j.Add("X.FixedUpdate"); };
    x->StartRoutine(MarkEachFrame(&j));
    x->StartRoutine(MarkEndOfFrame(&j));
    // D is made without the third argument, so its per-frame calls stay out of the journal and its
    // Start, OnDisable and OnDestroy still show.
    auto* doomed = SceneObject::Create("D")->Add<Recorder>(&j, "D");
    // Destroy and LoadScene are both requested in the middle of Update, yet their effects must
    // show up after endOfFrame. Clearing onUpdate keeps the second frame from using doomed, which
    // is gone by then, and from loading the scene again.
    x->onUpdate = [&](Recorder& self) {
        SceneObject::Destroy(doomed->sceneObject());
        runtime().scenes().LoadScene("Next", LoadSceneMode::Additive);
        self.onUpdate = nullptr;
    };
    // Joining before the frame makes sure the completion is already queued when RunFrame begins;
    // otherwise its place in the journal would depend on thread timing.
    std::thread worker([&] { runtime().PostToMainThread([&] { j.Add("completion"); }); });
    worker.join();
    // Drops the Awake and OnEnable entries that creating the objects has already written.
    j.Take();

    runtime().RunFrame(0.02);  // exactly one fixed step
    EXPECT_EQ(j.Take(),
              "host completion input X.Start D.Start X.FixedUpdate physics X.Update routine X.LateUpdate "
              "animation layout render endOfFrame D.OnDisable D.OnDestroy sceneLoad");
    runtime().RunFrame(0.02);
    EXPECT_EQ(
        j.Take(),
        "host input X.FixedUpdate physics X.Update routine X.LateUpdate animation layout render endOfFrame");
}

TEST_F(FrameTest, FixedStepsRunAsOftenAsTheAccumulatedTimeHolds) {
    auto* r = SceneObject::Create("X")->Add<Recorder>(&j, "X");
    std::vector<float> fixedDeltas;
    // The same call gives the fixed step here and the frame's delta in Update, so both are
    // captured where they are read.
    r->onFixedUpdate = [&](Recorder&) { fixedDeltas.push_back(Time::deltaTime()); };
    float updateDelta = 0;
    r->onUpdate = [&](Recorder&) { updateDelta = Time::deltaTime(); };
    // 60 frames make 1 s, which holds 50 steps of 0.02 s. The 540 after them bring it to 10 s and
    // 500 steps, so a rounding drift in the accumulator would show as a missing or extra step.
    Frames(60);
    EXPECT_EQ(r->fixedUpdates, 50);
    Frames(540);
    EXPECT_EQ(r->fixedUpdates, 500);
    for (float d : fixedDeltas) ASSERT_FLOAT_EQ(d, 0.02f);
    EXPECT_FLOAT_EQ(updateDelta, 1.0f / 60.0f);
    EXPECT_EQ(Time::frameCount(), 600);
    EXPECT_NEAR(Time::time(), 10.0, 1e-9);
}

// Six frames add up to 0.1 s, or five steps. The sixth frame lands right on the 0.02 limit, so a
// tiny rounding loss there would turn its 1 into a 0.
TEST_F(FrameTest, NoFixedStepBeforeTwoHundredthsOfASecondAccumulate) {
    auto* r = SceneObject::Create("X")->Add<Recorder>(&j, "X");
    std::vector<int> perFrame;
    for (int i = 0; i < 6; ++i) {
        int before = r->fixedUpdates;
        runtime().RunFrame(1.0 / 60.0);
        perFrame.push_back(r->fixedUpdates - before);
    }
    // 1/60, 2/60 (one step, 0.0133 left), 0.03 (one, 0.01), 0.0267 (one), 0.0233 (one), 0.02 (one)
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1}));
}

TEST_F(FrameTest, MaximumDeltaTimeClampsALongFrame) {
    auto* r = SceneObject::Create("X")->Add<Recorder>(&j, "X");
    float seen = 0;
    r->onUpdate = [&](Recorder&) { seen = Time::deltaTime(); };
    // The 5 s frame is cut to 1/3 s of game time, and 0.3333 / 0.02 = 16.67 gives 16 whole steps.
    // The unscaled clock keeps the full 5 s.
    runtime().RunFrame(5.0);
    EXPECT_FLOAT_EQ(seen, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.0f);
    EXPECT_NEAR(Time::time(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 5.0, 1e-9);
    EXPECT_EQ(r->fixedUpdates, 16);
}

TEST_F(FrameTest, TimeScaleScalesGameTimeAndFixedSteps) {
    auto* r = SceneObject::Create("X")->Add<Recorder>(&j, "X");
    Time::SetTimeScale(0.5f);
    // 120 frames are 2 s of unscaled time and, at scale 0.5, 1 s of game time: 50 fixed steps and
    // a delta of 1/120.
    Frames(120);
    EXPECT_EQ(r->fixedUpdates, 50);
    EXPECT_NEAR(Time::time(), 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 120.0f);
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(r->fixedUpdates, 50);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(r->updates, 130);  // scale 0 stops no Update
    // A negative scale is stored as 0, so game time can't run backwards.
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

// The frame still runs and is counted; it just adds no time.
TEST_F(FrameTest, NegativeDeltaCountsAsZero) {
    runtime().RunFrame(-1);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(FrameTest, HooksOfAPhaseRunByOrderThenByAdditionAndCanBeReplacedOrRemoved) {
    auto add = [&](const std::string& key, int order) {
        // The key is captured by value because the parameter is gone by the time the hook runs.
        runtime().AddFrameHook(
            FramePhase::Layout, key, [this, key] { j.Add(key); }, order);
    };
    add("b", 0);
    add("a", -1);
    add("c", 0);
    add("late", 5);
    Frames(1);
    EXPECT_EQ(j.Take(), "a b c late");
    // Order 10 now puts b behind late, which has 5. Had the old entry stayed, b would appear
    // twice.
    add("b", 10);  // same key: replaced, moved
    runtime().RemoveFrameHook("c");
    Frames(1);
    EXPECT_EQ(j.Take(), "a late b");
}

// Both throwing hooks stay registered, hence two log lines each after two frames. The thrown int
// carries no text, so its line ends without a reason.
TEST_F(FrameTest, HookThatThrowsIsLoggedAndTheOthersRun) {
    runtime().AddFrameHook(FramePhase::Render, "bad", [] { throw std::runtime_error("gl lost"); });
    runtime().AddFrameHook(FramePhase::Render, "odd", [] { throw 42; });
    runtime().AddFrameHook(FramePhase::Render, "good", [&] { j.Add("good"); });
    Frames(2);
    EXPECT_EQ(j.Take(), "good good");
    EXPECT_EQ(log.Count("frame hook 'bad' threw: gl lost"), 2);
    EXPECT_EQ(log.Count("frame hook 'odd' threw"), 2);
}

TEST_F(FrameTest, HookMayRemoveItselfOrAddAnother) {
    // The callback goes on using its captures after removing its own hook, so removal must not
    // free the callable while it runs. The hook added here waits for the next frame, although its
    // phase is still in progress.
    runtime().AddFrameHook(FramePhase::Input, "once", [&] {
        j.Add("once");
        runtime().RemoveFrameHook("once");
        runtime().AddFrameHook(FramePhase::Input, "later", [&] { j.Add("later"); });
    });
    Frames(3);
    EXPECT_EQ(j.Take(), "once later later");
}

TEST_F(FrameTest, PostedWorkRunsOnTheMainThreadInPostingOrderAndSurvivesAThrow) {
    std::thread worker([&] {
        // The loop variable is copied into each closure, since the closures run after the loop has
        // ended.
        for (int i = 0; i < 3; ++i) runtime().PostToMainThread([this, i] { j.Add("w" + std::to_string(i)); });
        runtime().PostToMainThread([] { throw std::runtime_error("late"); });
        runtime().PostToMainThread([this] { j.Add("after"); });
    });
    worker.join();
    Frames(1);
    EXPECT_EQ(j.Take(), "w0 w1 w2 after");
    EXPECT_TRUE(log.Contains("a main-thread completion threw: late"));
}

// Counts its living instances, so the test can see both a second construction and a missed
// destruction.
struct Counted : RuntimeService {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

TEST_F(FrameTest, ServicesAreMadeOnceAndDieWithTheRuntime) {
    // TryService looks a service up without making it; the first Service call is what constructs
    // it.
    EXPECT_EQ(runtime().TryService<Counted>(), nullptr);
    Counted& a = runtime().Service<Counted>();
    EXPECT_EQ(&runtime().Service<Counted>(), &a);
    EXPECT_EQ(runtime().TryService<Counted>(), &a);
    EXPECT_EQ(Counted::alive, 1);
    // Ends the runtime early. The reference a dangles from here on, so the static counter is what
    // gets checked.
    runtime_.reset();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(FrameTest, QuitStopsRunFrames) {
    runtime().AddFrameHook(FramePhase::Input, "quit", [&] {
        // The count already reads 3 in the Input phase of the third frame. That frame is the last
        // one, and the remaining seven of the ten asked for don't run.
        if (Time::frameCount() == 3) runtime().RequestQuit(4);
    });
    Frames(10);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_TRUE(runtime().quitRequested());
    EXPECT_EQ(runtime().exitCode(), 4);
}

TEST_F(FrameTest, InFrameIsTrueOnlyDuringAFrame) {
    bool seenInside = false;
    runtime().AddFrameHook(FramePhase::Input, "probe", [&] { seenInside = runtime().inFrame(); });
    EXPECT_FALSE(runtime().inFrame());
    Frames(1);
    EXPECT_TRUE(seenInside);
    EXPECT_FALSE(runtime().inFrame());
}

}  // namespace

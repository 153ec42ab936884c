/*
 * Checks when coroutine routines started on a behaviour run, suspend, resume and end. Starting one
 * runs its body at once up to the first wait; later frames resume it until it finishes, throws, is
 * stopped or loses its owner. The small routines at the top write each step with its frame number
 * into a Trace, and the tests advance by whole frames and compare exact strings. Flags set by a
 * guard object show when a coroutine's frame was really destroyed, and exceptions thrown inside
 * routines are looked for in the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Each routine writes "label@frame" at every step, so tests read exact frame numbers.
struct Trace {
    std::vector<std::string> steps;
    // Steps taken before the first frame has run are written as "@0".
    void Mark(const std::string& label) { steps.push_back(label + "@" + std::to_string(Time::frameCount())); }
    // Empties the list, so each expectation sees only the steps since the last Take.
    std::string Take() {
        std::string out;
        for (auto& s : steps) out += (out.empty() ? "" : " ") + s;
        steps.clear();
        return out;
    }
};

struct Host : Behaviour {};

// Sets a flag when the routine's frame is destroyed (ended, stopped or torn down).
struct FrameGuard {
    // Written through when the coroutine frame is destroyed, so the bool must still exist then.
    // Tests that pass a local flag end the routine before they return.
    bool* flag;
    ~FrameGuard() { *flag = true; }
};

// The factory is called inside the routine, so the wait is made after "a" is marked. A plain
// function pointer accepts only lambdas without captures.
Routine WaitOnce(Trace* t, RoutineWait (*make)()) {
    t->Mark("a");
    co_await make();
    t->Mark("b");
}

Routine SecondsThenMark(Trace* t, double seconds) {
    t->Mark("begin");
    co_await Wait::Seconds(seconds);
    t->Mark("end");
}

Routine RealtimeThenMark(Trace* t, double seconds) {
    co_await Wait::SecondsRealtime(seconds);
    t->Mark("real");
}

Routine EveryFrame(Trace* t, const char* label, bool* destroyed = nullptr) {
    bool unused = false;
    // With no flag given, the guard points at a local of the same coroutine frame. `unused` has to
    // be declared before the guard: locals are destroyed in reverse order, so it is still there
    // when the guard writes to it.
    FrameGuard guard{destroyed ? destroyed : &unused};
    // Has no way out of its own; the routine ends only when its frame is destroyed while it is
    // suspended at the wait.
    for (;;) {
        t->Mark(label);
        co_await Wait::Frame();
    }
}

Routine Child(Trace* t) {
    t->Mark("child-a");
    co_await Wait::Frame();
    t->Mark("child-b");
}

Routine Parent(Trace* t) {
    t->Mark("parent-a");
    co_await Child(t);
    t->Mark("parent-b");
    co_await Wait::Frame();
    t->Mark("parent-c");
}

Routine ChildWithoutWait(Trace* t) {
    t->Mark("quick");
    // Makes the function a coroutine. Without it or a co_await the body would be an ordinary
    // function that returns no Routine.
    co_return;
}

Routine ParentOfQuick(Trace* t) {
    co_await ChildWithoutWait(t);
    t->Mark("after-quick");
    co_await Wait::Frame();
    t->Mark("end");
}

// Waits one frame first, so the exception rises while a frame resumes the routine and not inside
// StartRoutine.
Routine Throws(Trace* t) {
    t->Mark("thrower");
    co_await Wait::Frame();
    throw std::runtime_error("broken step");
}

Routine Middle(Trace* t, bool* destroyed) {
    // Lives in the middle of a chain of three, so its flag tells whether an exception from the
    // innermost routine also took down the ones waiting for it.
    FrameGuard guard{destroyed};
    co_await Throws(t);
    t->Mark("middle-after");
}

Routine Top(Trace* t, bool* destroyed) {
    co_await Middle(t, destroyed);
    t->Mark("top-after");
}

// Takes the shared_ptr by value, so the coroutine frame keeps the operation alive while it waits.
Routine AwaitOp(Trace* t, std::shared_ptr<AsyncOperation> op) {
    co_await op;
    t->Mark("done");
}

class RoutineTest : public CoreTest::RecorderTest {
  protected:
    // Base classes are constructed before this initialiser runs, so the runtime that the new
    // object needs is already there.
    Host* host = SceneObject::Create("Host")->Add<Host>();
    Trace t;
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnce) {
    RoutineHandle h = host->StartRoutine(WaitOnce(&t, [] { return Wait::Frame(); }));
    EXPECT_TRUE(h);
    EXPECT_TRUE(runtime().routines().IsRunning(h));
    EXPECT_EQ(t.Take(), "a@0");
    Frames(1);
    EXPECT_EQ(t.Take(), "b@1");
    EXPECT_FALSE(runtime().routines().IsRunning(h));
    EXPECT_EQ(runtime().routines().Count(), 0u);
}

// Apart from the plain frame wait, each condition here is already met when the wait begins: zero
// or negative seconds, an Until that is true, a While that is false. All of them must still resume
// in the next frame and not inside StartRoutine.
TEST_F(RoutineTest, EveryWaitResumesOnALaterFrameNeverInsideTheCall) {
    using Maker = RoutineWait (*)();
    Maker makers[] = {
        [] { return Wait::Frame(); },
        [] { return Wait::Seconds(0); },
        [] { return Wait::Seconds(-1); },
        [] { return Wait::SecondsRealtime(0); },
        [] { return Wait::Until([] { return true; }); },
        [] { return Wait::While([] { return false; }); },
    };
    for (Maker m : makers) {
        host->StartRoutine(WaitOnce(&t, m));
        EXPECT_EQ(t.Take(), "a@" + std::to_string(Time::frameCount()));
        // Read before the frame runs, because running it advances the counter.
        int64_t next = Time::frameCount() + 1;
        Frames(1);
        EXPECT_EQ(t.Take(), "b@" + std::to_string(next));
    }
}

TEST_F(RoutineTest, ZeroSecondsStartedInUpdateResumesInTheNextFramesRoutinePass) {
    auto* r = host->sceneObject()->Add<CoreTest::Recorder>(&j, "R");
    Frames(2);
    r->onUpdate = [&](CoreTest::Recorder& self) {
        self.StartRoutine(WaitOnce(&t, [] { return Wait::Seconds(0); }));
        // Kept as the last statement: clearing the action destroys the lambda that is running, so
        // its captures must not be used afterwards.
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_EQ(t.Take(), "a@3");
    Frames(1);
    EXPECT_EQ(t.Take(), "b@4");
}

TEST_F(RoutineTest, SecondsResumeOnTheExactFrameTheClockReachesThem) {
    struct Case {
        double wait;
        double dt;
        int64_t frame;
    } cases[] = {
        {0.5, 1.0 / 60.0, 30}, {1.0, 1.0 / 60.0, 60}, {0.5, 0.1, 5},    {1.0, 1.0 / 3.0, 3},
        {0.3, 0.1, 3},         {0.25, 0.1, 3},        {2.0, 0.02, 100}, {0.01, 1.0 / 60.0, 1},
    };
    for (auto& c : cases) {
        // A new runtime for each case starts the frame count at 0 again, so the expected frames
        // can be absolute. The fixture's host belonged to the old runtime, so each case makes its
        // own.
        runtime_.reset();
        runtime_ = std::make_unique<Runtime>();
        Host* h = SceneObject::Create("H")->Add<Host>();
        h->StartRoutine(SecondsThenMark(&t, c.wait));
        t.Take();
        // The two spare frames let a late resume show up with its real frame number, while the
        // limit stops the loop if the routine never resumes.
        for (int i = 0; i < c.frame + 2 && t.steps.empty(); ++i) runtime().RunFrame(c.dt);
        EXPECT_EQ(t.Take(), "end@" + std::to_string(c.frame)) << c.wait << " s at dt " << c.dt;
    }
}

TEST_F(RoutineTest, SecondsCountFromTheFrameTheWaitBegan) {
    Frames(10);
    host->StartRoutine(SecondsThenMark(&t, 0.5));
    // Thirty frames are needed for 0.5 s, counted from frame 10: nothing at frame 39, the end at
    // frame 40.
    Frames(29);
    EXPECT_EQ(t.Take(), "begin@10");
    Frames(1);
    EXPECT_EQ(t.Take(), "end@40");
}

TEST_F(RoutineTest, FrameWaitsResumeOncePerFrame) {
    host->StartRoutine(EveryFrame(&t, "f"));
    Frames(3);
    EXPECT_EQ(t.Take(), "f@0 f@1 f@2 f@3");
}

TEST_F(RoutineTest, UntilTestsFromTheNextPassAndResumesWhenTrue) {
    bool ready = false;
    int checks = 0;
    // Static functions with pointer parameters are used for local routines because parameters are
    // copied into the coroutine frame. A capturing lambda would keep its captures in the lambda
    // object, which may be gone when the routine resumes.
    struct R {
        static Routine Go(Trace* t, bool* ready, int* checks) {
            co_await Wait::Until([=] {
                ++*checks;
                return *ready;
            });
            t->Mark("until");
            co_await Wait::While([=] { return *ready; });
            t->Mark("while");
        }
    };
    host->StartRoutine(R::Go(&t, &ready, &checks));
    // Starting the routine does not test the condition; after that it is tested once per frame, so
    // three frames give three checks.
    EXPECT_EQ(checks, 0);
    Frames(3);
    EXPECT_EQ(checks, 3);
    ready = true;
    Frames(1);
    EXPECT_EQ(t.Take(), "until@4");
    // The While wait began at frame 4 with `ready` still true, so frames 5 and 6 pass in silence
    // and clearing the flag lets frame 7 resume it.
    Frames(2);
    EXPECT_EQ(t.Take(), "");
    ready = false;
    Frames(1);
    EXPECT_EQ(t.Take(), "while@7");
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndItsParentResumesInTheSamePass) {
    host->StartRoutine(Parent(&t));
    EXPECT_EQ(t.Take(), "parent-a@0 child-a@0");
    Frames(1);
    // The parent goes on in the very pass that finishes its child; waiting for a pass of its own
    // would give parent-b@2.
    EXPECT_EQ(t.Take(), "child-b@1 parent-b@1");
    Frames(1);
    EXPECT_EQ(t.Take(), "parent-c@2");
    EXPECT_EQ(runtime().routines().Count(), 0u);
}

TEST_F(RoutineTest, NestedRoutineWithoutWaitsReturnsAtOnce) {
    host->StartRoutine(ParentOfQuick(&t));
    // The child never suspends, so both steps happen inside StartRoutine, before any frame.
    EXPECT_EQ(t.Take(), "quick@0 after-quick@0");
    Frames(1);
    EXPECT_EQ(t.Take(), "end@1");
}

TEST_F(RoutineTest, AwaitingAnOperationFinishedOnAnotherThread) {
    auto op = std::make_shared<AsyncOperation>();
    host->StartRoutine(AwaitOp(&t, op));
    Frames(3);
    EXPECT_EQ(t.Take(), "");
    std::thread worker([op] {
        op->SetProgress(0.5f);
        op->Finish();
    });
    worker.join();
    // Finish raises the progress to 1 whatever was set before it, here 0.5.
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    Frames(1);
    // The operation was finished while the count stood at 3. Reading 4 shows that the routine was
    // resumed by the next frame and not from within Finish.
    EXPECT_EQ(t.Take(), "done@4");
}

TEST_F(RoutineTest, AwaitingAnOperationAlreadyDoneStillWaitsForTheNextPass) {
    auto op = std::make_shared<AsyncOperation>();
    op->Finish();
    host->StartRoutine(AwaitOp(&t, op));
    EXPECT_EQ(t.Take(), "");
    Frames(1);
    EXPECT_EQ(t.Take(), "done@1");
}

TEST_F(RoutineTest, StopByHandle) {
    bool destroyed = false;
    RoutineHandle a = host->StartRoutine(EveryFrame(&t, "a", &destroyed));
    RoutineHandle b = host->StartRoutine(EveryFrame(&t, "b"));
    Frames(1);
    host->StopRoutine(a);
    // The coroutine frame is destroyed within the stop call itself, without waiting for another
    // frame.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(runtime().routines().IsRunning(a));
    EXPECT_TRUE(runtime().routines().IsRunning(b));
    Frames(1);
    EXPECT_EQ(t.Take(), "a@0 b@0 a@1 b@1 b@2");
    host->StopRoutine(a);                // again: nothing
    host->StopRoutine(RoutineHandle{});  // none: nothing
    host->StopAllRoutines();
    Frames(1);
    EXPECT_EQ(t.Take(), "");
}

TEST_F(RoutineTest, StopFromInsideTheRoutineEndsItAtItsNextWait) {
    struct R {
        static Routine Go(Trace* t, Host* h, RoutineHandle* self) {
            for (int i = 0;; ++i) {
                t->Mark("step");
                if (i == 1) {
                    // A running coroutine cannot be destroyed under its own feet, so the stop
                    // takes effect when it reaches the next wait, and "after-stop" is still
                    // written.
                    h->StopRoutine(*self);
                    t->Mark("after-stop");
                }
                co_await Wait::Frame();
            }
        }
    };
    // Declared before the start because the routine keeps its address. It is still empty during
    // step 0, which runs inside StartRoutine, and is filled by the time step 1 reads it.
    RoutineHandle handle;
    handle = host->StartRoutine(R::Go(&t, host, &handle));
    Frames(3);
    EXPECT_EQ(t.Take(), "step@0 step@1 after-stop@1");
    EXPECT_FALSE(runtime().routines().IsRunning(handle));
}

TEST_F(RoutineTest, StopAllFromInsideANestedRoutine) {
    struct R {
        static Routine Inner(Trace* t, Host* h) {
            co_await Wait::Frame();
            // Stops the whole chain, the outer routine waiting for this one included. "inner" is
            // still written because the running step goes on to its next wait.
            h->StopAllRoutines();
            t->Mark("inner");
            co_await Wait::Frame();
            t->Mark("never");
        }
        static Routine Outer(Trace* t, Host* h) {
            co_await Inner(t, h);
            t->Mark("never-outer");
        }
    };
    host->StartRoutine(R::Outer(&t, host));
    Frames(3);
    EXPECT_EQ(t.Take(), "inner@1");
    EXPECT_EQ(runtime().routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesForGood) {
    bool destroyed = false;
    host->StartRoutine(EveryFrame(&t, "r", &destroyed));
    Frames(1);
    host->sceneObject()->SetActive(false);
    // The routine is destroyed as soon as the object is deactivated, and activating it again does
    // not bring the routine back.
    EXPECT_TRUE(destroyed);
    Frames(2);
    host->sceneObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(t.Take(), "r@0 r@1");
    EXPECT_EQ(runtime().routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivatingAnAncestorStopsThem) {
    auto* p = SceneObject::Create("P");
    host->transform()->SetParent(p->transform());
    host->StartRoutine(EveryFrame(&t, "r"));
    p->SetActive(false);
    // Reactivated before any frame runs, so the missing r@1 shows that the deactivation itself
    // ended the routine.
    p->SetActive(true);
    Frames(2);
    EXPECT_EQ(t.Take(), "r@0");
}

TEST_F(RoutineTest, DisablingTheBehaviourStopsNone) {
    host->StartRoutine(EveryFrame(&t, "r"));
    host->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(t.Take(), "r@0 r@1 r@2");
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    host->sceneObject()->SetActive(false);
    RoutineHandle h = host->StartRoutine(EveryFrame(&t, "r"));
    EXPECT_FALSE(h);
    // The body does not even begin: there is no r@0, and the returned handle is empty.
    EXPECT_EQ(t.Take(), "");
    EXPECT_TRUE(log.Contains("cannot start a routine on inactive object 'Host'"));
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutines) {
    bool destroyed = false;
    host->StartRoutine(EveryFrame(&t, "r", &destroyed));
    SceneObject::Destroy(host->sceneObject());
    Frames(1);
    EXPECT_TRUE(destroyed);
    Frames(1);
    // r@1 is there because Destroy lets the object live through the current frame; the routine
    // runs once more and is destroyed before that frame is over.
    EXPECT_EQ(t.Take(), "r@0 r@1");
}

TEST_F(RoutineTest, DestroyImmediateOfTheOwnerFromItsOwnRoutineIsSafe) {
    struct R {
        static Routine Go(Trace* t, Host* h) {
            co_await Wait::Frame();
            SceneObject::DestroyImmediate(h->sceneObject());
            t->Mark(h->sceneObject()->name());  // the owner is still there until the frame ends
            co_await Wait::Frame();
            t->Mark("never");
        }
    };
    Ref<SceneObject> ref(host->sceneObject());
    host->StartRoutine(R::Go(&t, host));
    Frames(1);
    EXPECT_FALSE(ref);
    Frames(1);
    EXPECT_EQ(t.Take(), "Host@1");
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsOnly) {
    Time::SetTimeScale(0);
    host->StartRoutine(SecondsThenMark(&t, 0.1));
    host->StartRoutine(RealtimeThenMark(&t, 0.1));
    host->StartRoutine(EveryFrame(&t, "f"));
    t.Take();
    Frames(6);
    // 0.1 s takes six frames, so the realtime wait ends at frame 6 while the scaled one stands
    // still. "real" comes before "f" because routines resume in the order they were started.
    EXPECT_EQ(t.Take(), "f@1 f@2 f@3 f@4 f@5 real@6 f@6");
    Frames(60);
    t.Take();
    Time::SetTimeScale(1);
    Frames(5);
    EXPECT_EQ(t.Take(), "f@67 f@68 f@69 f@70 f@71");
    Frames(1);
    // None of the 66 frozen frames counted: the six frames from 67 to 72 make up the whole 0.1 s.
    EXPECT_EQ(t.Take(), "end@72 f@72");
}

TEST_F(RoutineTest, ExceptionInANestedRoutineEndsTheWholeChainAndIsLogged) {
    bool middleDestroyed = false;
    RoutineHandle h = host->StartRoutine(Top(&t, &middleDestroyed));
    host->StartRoutine(EveryFrame(&t, "other"));
    Frames(3);
    // The exception rises in frame 1, three routines deep. Neither "middle-after" nor "top-after"
    // is written, and the unrelated routine carries on in the same frame.
    EXPECT_EQ(t.Take(), "thrower@0 other@0 other@1 other@2 other@3");
    EXPECT_TRUE(middleDestroyed);
    EXPECT_FALSE(runtime().routines().IsRunning(h));
    EXPECT_EQ(log.Count("a routine threw and was stopped: broken step"), 1);
}

TEST_F(RoutineTest, ExceptionInTheFirstStepIsLogged) {
    struct R {
        static Routine Go() {
            throw std::runtime_error("at once");
            // Never reached, but it makes the function a coroutine. Without it the throw would
            // leave the call R::Go() directly, before StartRoutine is entered.
            co_return;
        }
    };
    RoutineHandle h = host->StartRoutine(R::Go());
    EXPECT_FALSE(runtime().routines().IsRunning(h));
    EXPECT_TRUE(log.Contains("a routine threw and was stopped: at once"));
    Frames(1);
}

TEST_F(RoutineTest, ThrowingWaitConditionStopsItsRoutine) {
    struct R {
        static Routine Go(Trace* t) {
            // The return type is spelled out because a lambda that only throws would be deduced to
            // return void, not bool.
            co_await Wait::Until([]() -> bool { throw std::runtime_error("bad predicate"); });
            t->Mark("never");
        }
    };
    RoutineHandle h = host->StartRoutine(R::Go(&t));
    Frames(2);
    EXPECT_FALSE(runtime().routines().IsRunning(h));
    EXPECT_TRUE(log.Contains("a wait condition threw and its routine was stopped: bad predicate"));
    EXPECT_EQ(t.Take(), "");
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderInTheSameFrame) {
    std::vector<std::string> order;
    runtime().AddFrameHook(FramePhase::Render, "test.render", [&] { order.push_back("render"); });
    struct R {
        static Routine Go(std::vector<std::string>* order) {
            co_await Wait::EndOfFrame();
            order->push_back("eof@" + std::to_string(Time::frameCount()));
            co_await Wait::EndOfFrame();  // begun inside the end-of-frame pass: the next frame's
            order->push_back("eof@" + std::to_string(Time::frameCount()));
        }
    };
    auto* r = host->sceneObject()->Add<CoreTest::Recorder>(&j, "R");
    r->onUpdate = [&](CoreTest::Recorder& self) {
        if (Time::frameCount() == 2) self.StartRoutine(R::Go(&order));
    };
    Frames(3);
    // Frame 1 only renders. The routine starts in the update of frame 2 and resumes after that
    // frame's render; its second wait lasts until after the render of frame 3.
    EXPECT_EQ(order, (std::vector<std::string>{"render", "render", "eof@2", "render", "eof@3"}));
}

TEST_F(RoutineTest, RoutineStartedFromARoutineRunsAtOnceAndNotAgainInThatPass) {
    struct R {
        static Routine Spawner(Trace* t, Host* h) {
            co_await Wait::Frame();
            h->StartRoutine(EveryFrame(t, "spawned"));
            t->Mark("spawner");
        }
    };
    host->StartRoutine(R::Spawner(&t, host));
    Frames(2);
    // "spawned" comes first because StartRoutine runs it before returning to the spawner. A second
    // resume in that pass would show as another spawned@1.
    EXPECT_EQ(t.Take(), "spawned@1 spawner@1 spawned@2");
}

TEST_F(RoutineTest, RuntimeTeardownDestroysSuspendedRoutines) {
    bool destroyed = false;
    host->StartRoutine(EveryFrame(&t, "r", &destroyed));
    // The fixture's destructor returns early when the runtime is already gone, so a test may end
    // it itself.
    runtime_.reset();
    EXPECT_TRUE(destroyed);
}

}  // namespace

namespace {

TEST_F(RoutineTest, AnLvalueRoutineCanBeAwaited) {
    struct R {
        static Routine Go(Trace* t) {
            Routine child = Child(t);
            // Awaits a named variable where the other tests await a temporary; the order of steps
            // must be the same, with the parent going on in the child's last pass.
            co_await child;
            t->Mark("after");
        }
    };
    host->StartRoutine(R::Go(&t));
    Frames(1);
    EXPECT_EQ(t.Take(), "child-a@0 child-b@1 after@1");
}

TEST_F(RoutineTest, ManyRoutinesOnManyOwnersStopPerOwner) {
    std::vector<Host*> hosts;
    for (int i = 0; i < 20; ++i) hosts.push_back(SceneObject::Create("H" + std::to_string(i))->Add<Host>());
    for (Host* h : hosts)
        for (int k = 0; k < 3; ++k) h->StartRoutine(EveryFrame(&t, "r"));
    // Twenty hosts with three routines each make 60. Deactivating the ten even ones leaves 30,
    // destroying host 1 leaves 27 and stopping all on host 3 leaves 24. The last two have odd
    // numbers because the even hosts have nothing left to stop.
    EXPECT_EQ(runtime().routines().Count(), 60u);
    for (int i = 0; i < 20; i += 2) hosts[i]->sceneObject()->SetActive(false);
    EXPECT_EQ(runtime().routines().Count(), 30u);
    SceneObject::DestroyImmediate(hosts[1]->sceneObject());
    EXPECT_EQ(runtime().routines().Count(), 27u);
    hosts[3]->StopAllRoutines();
    EXPECT_EQ(runtime().routines().Count(), 24u);
    // Drops the marks written at the start, so the size checked below counts the steps of one
    // frame only.
    t.Take();
    Frames(1);
    EXPECT_EQ(t.steps.size(), 24u);
}

}  // namespace

/*
 * Checks a timer service that calls a callback after a delay, either a set number of times or
 * endlessly at an interval, by stepping simulated frames and comparing call counts or the exact
 * frame numbers of the calls. A timer is started through the shared manager, advances with the
 * frames while the root object is active, and leaves the manager by finishing, by being ended, by
 * its callback throwing or when the object it is bound to is disabled or destroyed. Most intervals
 * are 0.04 s, which at 60 frames a second means a call on frames 1, 4, 7 and so on. Ids are handed
 * out in order within a test, and several tests rely on the first one being 1.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "game/core/timer_mgr.h"
#include "engine/core/time.h"
#include "tests/game/core/core_fixture.h"

using Core::Mgrs::TimerMgr;
using Engine::SceneObject;

namespace {

class TimerMgrTest : public CoreTesting::CoreTest {
  protected:
    TimerMgr& timers() { return TimerMgr::Ins(); }
    // A callback that records the frame of each call.
    TimerMgr::Callback Recorder(std::vector<int64_t>& frames) {
        // The vector is captured by reference, so it has to outlive the frames in which the timer
        // can still call.
        return [&frames] { frames.push_back(Engine::Time::frameCount()); };
    }
};

TEST_F(TimerMgrTest, IdsCountUpFromOneAndAreNeverReused) {
    EXPECT_EQ(timers().StartTimer(nullptr, 0, 1, 1), 1);
    int second = timers().StartTimer(nullptr, 0, -1, 1);
    EXPECT_EQ(second, 2);
    timers().EndTimer(second);
    // The first timer calls on frame 1 and is dropped on frame 2, while the second was ended by
    // hand. Both ids are free by now, yet the next one is 3.
    Frames(5);  // the first has ended by itself
    EXPECT_EQ(timers().RunningCount(), 0u);
    EXPECT_EQ(timers().StartTimer(nullptr, 0, 1, 1), 3);
}

// Frame by frame at 1/60 s: the first call comes right after the zero delay; the frame of each
// call counts towards the next interval (1/60 x 3 = 0.05 >= 0.04, so every third frame); the
// timer leaves the map one frame after its last call.
TEST_F(TimerMgrTest, CountedTimerCallsOnExactFramesAndIsDroppedOneFrameAfterItsLast) {
    std::vector<int64_t> calls;
    // 0.04 s lies well between two frames (0.033) and three (0.05), so rounding cannot move a call
    // to a neighbouring frame.
    int id = timers().StartTimer(Recorder(calls), 0, 3, 0.04f);
    EXPECT_TRUE(calls.empty()) << "a zero delay never calls inside StartTimer";
    Frames(7);
    EXPECT_EQ(calls, (std::vector<int64_t>{1, 4, 7}));
    EXPECT_TRUE(timers().IsRunning(id));
    Frames(1);
    EXPECT_FALSE(timers().IsRunning(id));
    Frames(10);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TimerMgrTest, OneShotWithZeroDelayCallsOnceOnTheNextFrame) {
    std::vector<int64_t> calls;
    int id = timers().StartTimer(Recorder(calls), 0, 1, 1);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<int64_t>{1}));
    EXPECT_TRUE(timers().IsRunning(id));
    // The 1 s interval is not waited out after a last call: the timer is gone on frame 2, not a
    // second later.
    Frames(1);
    EXPECT_FALSE(timers().IsRunning(id));
}

// Irregular frames: the interval is measured from the previous call, that call's frame included.
TEST_F(TimerMgrTest, IntervalCountsTheFrameOfThePreviousCall) {
    std::vector<int64_t> calls;
    timers().StartTimer(Recorder(calls), 0, 3, 0.25f);
    // Two frames of 0.1 s make 0.2, short of 0.25, and three make 0.3, so the calls are three
    // frames apart. The third would fall on frame 7, past the six run here.
    Frames(6, 0.1);
    EXPECT_EQ(calls, (std::vector<int64_t>{1, 4}));
}

TEST_F(TimerMgrTest, DelayIsScaledGameTime) {
    std::vector<int64_t> calls;
    timers().StartTimer(Recorder(calls), 0.5f, 1, 1);
    // Set after the timer has started, so the scale has to apply to a delay already running. Each
    // frame now counts 1/120 s: 59 frames give 0.49 s, and the 60th reaches 0.5.
    Engine::Time::SetTimeScale(0.5f);
    Frames(59);
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, (std::vector<int64_t>{60}));
}

// doTimes 0 or anything below -1: no call, and the timer ends right after its delay.
TEST_F(TimerMgrTest, NoCallCountsEndAfterTheDelay) {
    for (int doTimes : {0, -2, -100}) {
        SCOPED_TRACE(doTimes);
        int calls = 0;
        int id = timers().StartTimer([&] { ++calls; }, 0.5f, doTimes, 1);
        // 29/60 s is 0.483, still inside the delay. Unlike a timer that has made calls, this one
        // leaves in the very frame its delay ends, with no extra frame.
        Frames(29);
        EXPECT_TRUE(timers().IsRunning(id));
        Frames(1);  // 30/60 s: the delay is over
        EXPECT_FALSE(timers().IsRunning(id));
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(TimerMgrTest, EmptyCallbackStillCountsItsCalls) {
    int id = timers().StartTimer(nullptr, 0, 2, 0.04f);
    Frames(4);  // calls on frames 1 and 4
    EXPECT_TRUE(timers().IsRunning(id));
    // An empty callback follows the same schedule as a real one: two counted calls, then dropped
    // one frame after the second.
    Frames(1);
    EXPECT_FALSE(timers().IsRunning(id));
}

TEST_F(TimerMgrTest, EndlessTimerCallsAtOnceAndThenEveryInterval) {
    std::vector<int64_t> calls;
    int id = timers().StartTimer(Recorder(calls), 0, -1, 0.04f);
    Frames(10);
    EXPECT_EQ(calls, (std::vector<int64_t>{1, 4, 7, 10}));
    Frames(290);
    EXPECT_TRUE(timers().IsRunning(id));
    // Over 300 frames the calls fall on 1, 4, 7 up to 298, which is (298 - 1) / 3 + 1 = 100.
    EXPECT_EQ(calls.size(), 100u);
}

TEST_F(TimerMgrTest, DisablingTheBoundObjectEndsExactlyItsTimer) {
    auto* bound = SceneObject::Create("Bound");
    auto* other = SceneObject::Create("Other");
    auto* probe = bound->Add<Engine::Behaviour>();
    auto* otherProbe = other->Add<Engine::Behaviour>();
    int boundCalls = 0, laterCalls = 0, otherCalls = 0;
    // The last argument binds a timer to a behaviour. An unbound timer and one bound to another
    // object run beside it, to show that disabling one object leaves the others' timers alone.
    int boundId = timers().StartTimer([&] { ++boundCalls; }, 0, -1, 0.04f, probe);
    int laterId = timers().StartTimer([&] { ++laterCalls; }, 0, -1, 0.04f);
    int otherId = timers().StartTimer([&] { ++otherCalls; }, 0, -1, 0.04f, otherProbe);
    Frames(1);
    EXPECT_EQ(boundCalls, 1);
    bound->SetActive(false);
    // Checked with no frame in between: the timer ends inside the SetActive call.
    EXPECT_FALSE(timers().IsRunning(boundId));
    EXPECT_TRUE(timers().IsRunning(laterId));
    EXPECT_TRUE(timers().IsRunning(otherId));
    bound->SetActive(true);  // re-enabling does not bring it back
    // Ten frames in total, so the two survivors have called on frames 1, 4, 7 and 10, while the
    // ended one stays at its single call.
    Frames(9);
    EXPECT_EQ(boundCalls, 1);
    EXPECT_EQ(laterCalls, 4);
    EXPECT_EQ(otherCalls, 4);
}

TEST_F(TimerMgrTest, DestroyingTheBoundObjectEndsItsTimer) {
    auto* bound = SceneObject::Create("Bound");
    int calls = 0;
    int id = timers().StartTimer([&] { ++calls; }, 0, -1, 0.04f, bound->Add<Engine::Behaviour>());
    Frames(1);
    SceneObject::Destroy(bound);
    Frames(1);
    EXPECT_FALSE(timers().IsRunning(id));
    Frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerMgrTest, EndTimerOfAnEndedOrUnknownIdDoesNothing) {
    int calls = 0;
    int ended = timers().StartTimer(nullptr, 0, 1, 1);
    int running = timers().StartTimer([&] { ++calls; }, 0, -1, 0.04f);
    Frames(3);
    EXPECT_FALSE(timers().IsRunning(ended));
    // An ended id, the same id again, a number never handed out and zero must leave the running
    // timer alone. They must not disturb the id counter either, so the next id is 3.
    timers().EndTimer(ended);
    timers().EndTimer(ended);
    timers().EndTimer(999);
    timers().EndTimer(0);
    EXPECT_TRUE(timers().IsRunning(running));
    Frames(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(timers().StartTimer(nullptr, 0, 1, 1), 3);
}

TEST_F(TimerMgrTest, EndTimerFromItsOwnCallbackStopsFurtherCalls) {
    int calls = 0;
    int id = 0;
    // The lambda reads id by reference because the value is known only after StartTimer returns.
    // That works because a zero delay never calls inside StartTimer. Without the ending, 20 frames
    // would give seven calls.
    id = timers().StartTimer(
        [&] {
            if (++calls == 2) TimerMgr::Ins().EndTimer(id);
        },
        0, -1, 0.04f);
    Frames(20);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(timers().IsRunning(id));
}

TEST_F(TimerMgrTest, ThrowingCallbackEndsItsTimerOnly) {
    int otherCalls = 0;
    int bad = timers().StartTimer([] { throw std::runtime_error("boom"); }, 0, -1, 0.04f);
    // Started after the throwing timer and due on the same frames, so it shows that the exception
    // does not cut short the rest of the frame's timers.
    int good = timers().StartTimer([&] { ++otherCalls; }, 0, -1, 0.04f);
    Frames(4);
    EXPECT_FALSE(timers().IsRunning(bad));
    EXPECT_TRUE(timers().IsRunning(good));
    EXPECT_EQ(otherCalls, 2);
    EXPECT_TRUE(log.Contains("TimerMgr: timer 1 callback threw, timer ended: boom"));
}

// Timers run on GameRoot: they stop with it, their ids stay until EndTimer removes them.
TEST_F(TimerMgrTest, TimersStopWithTheGameRootAndKeepTheirIds) {
    int calls = 0;
    int id = timers().StartTimer([&] { ++calls; }, 0, -1, 0.04f);
    Frames(1);
    rootObject->SetActive(false);
    Frames(10);
    EXPECT_EQ(calls, 1);
    // IsRunning tells whether the id is still held, not whether calls will come: ten frames passed
    // without one.
    EXPECT_TRUE(timers().IsRunning(id));
    timers().EndTimer(id);
    EXPECT_FALSE(timers().IsRunning(id));
}

TEST_F(TimerMgrTest, TimersStartedAfterTheRootCameBackRunTheOldOnesDoNot) {
    int oldCalls = 0, newCalls = 0;
    int oldId = timers().StartTimer([&] { ++oldCalls; }, 0, -1, 0.04f);
    Frames(1);
    rootObject->SetActive(false);
    Frames(1);
    rootObject->SetActive(true);
    int newId = timers().StartTimer([&] { ++newCalls; }, 0, -1, 0.04f);
    EXPECT_EQ(newId, oldId + 1);
    // The new timer calls on frames 3 and 6. The old one made its call on frame 1 and does not
    // resume when the root is active again.
    Frames(4);
    EXPECT_EQ(oldCalls, 1);
    EXPECT_EQ(newCalls, 2);
}

TEST_F(TimerMgrTest, ACallbackThatStopsTheRootStopsTheTimersAfterIt) {
    int first = 0, second = 0;
    timers().StartTimer(
        [&] {
            ++first;
            rootObject->SetActive(false);
        },
        0, -1, 0.04f);
    // Due on the same frame as the first timer but started after it, so the root is already off
    // when its turn comes and it never gets a call.
    timers().StartTimer([&] { ++second; }, 0, -1, 0.04f);
    Frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(TimerMgrTest, TimerStartedInACallbackBeginsOnTheNextFrame) {
    std::vector<int64_t> inner;
    timers().StartTimer([&] { TimerMgr::Ins().StartTimer(Recorder(inner), 0, 1, 1); }, 0, 1, 1);
    Frames(3);
    // The outer callback runs on frame 1, and the inner timer's zero delay still puts its call on
    // frame 2.
    EXPECT_EQ(inner, (std::vector<int64_t>{2}));
}

TEST_F(TimerMgrTest, WithoutGameRootATimerGetsAnIdButNeverRuns) {
    SceneObject::DestroyImmediate(rootObject);
    int calls = 0;
    EXPECT_EQ(timers().StartTimer([&] { ++calls; }, 0, 1, 1), 1);
    Frames(3);
    EXPECT_EQ(calls, 0);
    // With no root at all the timer is not kept, unlike one whose root is merely switched off,
    // though its id is still used up.
    EXPECT_EQ(timers().RunningCount(), 0u);
    EXPECT_TRUE(log.Contains("TimerMgr: no GameRoot to run timer 1 on"));
}

}  // namespace

// Background jobs on the I/O worker: completions on the main thread, on a later frame, in the
// order the jobs were started; a throwing job; no Runtime; and what the end of a Runtime does
// with a job that is running and one that has not begun.
#include "engine/io/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/engine_test.h"

namespace {

class BackgroundJobTest : public TestSupport::EngineTest {};

// Records the thread it is destroyed on.
struct DestroyedOn {
    std::thread::id* where;
    explicit DestroyedOn(std::thread::id* w) : where(w) {}
    ~DestroyedOn() { *where = std::this_thread::get_id(); }
};

TEST_F(BackgroundJobTest, CompletionsComeOnTheMainThreadOnALaterFrameInTheOrderStarted) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<std::thread::id> workThreads, doneThreads;
    std::mutex mutex;
    for (int i = 0; i < 3; ++i)
        Engine::BackgroundJob::Run<int>(
            [i, &workThreads, &mutex] {
                // The first is the slowest: the order still holds.
                if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
                std::lock_guard lock(mutex);
                workThreads.push_back(std::this_thread::get_id());
                return i * 10;
            },
            [&](int value) {
                order.push_back(value);
                doneThreads.push_back(std::this_thread::get_id());
            });
    EXPECT_TRUE(order.empty()) << "never inside Run";
    Engine::IoWorker::ForCurrentRuntime()->WaitIdle();
    EXPECT_TRUE(order.empty()) << "only a frame delivers them";
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 10, 20}));
    ASSERT_EQ(workThreads.size(), 3u);
    for (std::thread::id t : workThreads) EXPECT_NE(t, mainThread);
    for (std::thread::id t : doneThreads) EXPECT_EQ(t, mainThread);
}

TEST_F(BackgroundJobTest, AThrowingJobIsLoggedItsCompletionIsDroppedOnTheMainThreadAndTheNextRuns) {
    std::thread::id droppedOn;
    bool thrownDone = false, nextDone = false;
    auto guard = std::make_shared<DestroyedOn>(&droppedOn);
    Engine::BackgroundJob::Run<int>([]() -> int { throw std::runtime_error("disk on fire"); },
                                    [guard, &thrownDone](int) { thrownDone = true; }, "Photos",
                                    "writing a photo");
    guard.reset();
    Engine::BackgroundJob::Run<int>([] { return 1; }, [&nextDone](int) { nextDone = true; });
    Engine::IoWorker::ForCurrentRuntime()->WaitIdle();
    Frames(1);
    EXPECT_FALSE(thrownDone);
    EXPECT_TRUE(nextDone);
    EXPECT_TRUE(log.Contains("writing a photo threw: disk on fire"));
    EXPECT_EQ(droppedOn, std::this_thread::get_id());
}

TEST(BackgroundJobNoRuntime, WorkAndCompletionRunAtOnce) {
    ASSERT_EQ(Engine::Runtime::TryCurrent(), nullptr);
    int got = 0;
    Engine::BackgroundJob::Run<int>([] { return 7; }, [&got](int v) { got = v; });
    EXPECT_EQ(got, 7);
}

// The end of a Runtime: the running job finishes its work (a file it writes is whole), the job
// not yet begun never runs, and neither completion is called.
TEST_F(BackgroundJobTest, TheEndOfTheRuntimeFinishesTheRunningJobAndDropsTheWaitingOne) {
    auto own = std::make_unique<Engine::Runtime>();
    std::atomic<bool> started{false}, finished{false}, secondRan{false};
    bool anyDone = false;
    Engine::BackgroundJob::Run<int>(
        [&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
            return 1;
        },
        [&anyDone](int) { anyDone = true; });
    Engine::BackgroundJob::Run<int>(
        [&] {
            secondRan = true;
            return 2;
        },
        [&anyDone](int) { anyDone = true; });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    own.reset();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(secondRan);
    EXPECT_FALSE(anyDone);
}

}  // namespace

/*
 * Checks the order, error handling and shutdown of JobQueue, whose jobs run on a thread other than
 * the poster's. The first test posts good and throwing jobs and reads the results after WaitIdle.
 * The second holds a job open while the queue is destroyed, using promises and a weak pointer
 * instead of sleeps.
 */
#include "engine/io/job_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_test.h"

using Engine::JobQueue;

namespace {

TEST(JobQueueTest, JobsRunInPostingOrderAndAThrowIsLoggedWithoutStoppingTheNext) {
    TestSupport::LogCapture log;
    JobQueue jobs("Worker", "a queued job");
    std::vector<int> ran;  // written only by the worker; read after WaitIdle
    jobs.Post([&] { ran.push_back(1); });
    jobs.Post([] { throw std::runtime_error("disk gone"); });
    // Not a std::exception, so it has no what() text, yet it must be logged with the same prefix;
    // hence the count of 2 below.
    jobs.Post([] { throw 7; });
    jobs.Post([&] { ran.push_back(2); });
    jobs.WaitIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Contains("Worker: a queued job threw: disk gone"));
    EXPECT_EQ(log.Count("Worker: a queued job threw"), 2);
}

TEST(JobQueueTest, DestroyingTheQueueDropsWhatHasNotBegunAndLetsTheRunningJobEnd) {
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> finished{0};
    auto left = std::make_shared<int>(0);
    std::weak_ptr<int> leftAlive = left;
    std::thread releaser;
    {
        JobQueue jobs("Worker", "a queued job");
        jobs.Post([&] {
            started.set_value();
            released.wait();
            ++finished;
        });
        // Moving leaves the job as sole owner, so leftAlive expires exactly when the job is freed.
        // A copy kept here would make the releaser spin forever.
        jobs.Post([&, keep = std::move(left)] { finished += 10; });
        // Without this wait the destructor could drop the first job as well, before it began.
        started.get_future().wait();
        // The first job ends only once the queue has dropped the second (freeing what it held),
        // which happens inside the destructor below.
        releaser = std::thread([&] {
            while (!leftAlive.expired()) std::this_thread::yield();
            release.set_value();
        });
    }
    releaser.join();
    // 1 means the running job ended and the second never ran; had both run, it would be 11.
    EXPECT_EQ(finished.load(), 1);
}

}  // namespace

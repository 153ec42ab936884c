#include "engine/io/io_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/engine_test.h"

namespace {

class IoWorkerTest : public TestSupport::EngineTest {};

// Waits (at most a few seconds) until `count` reaches `want`; true when it did.
bool AwaitCount(const std::atomic<int>& count, int want) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (count.load() < want) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(IoWorkerTest, DecodesRunSideBySideAndWaitIdleWaitsForThoseAWorkerJobHandsOn) {
    Engine::IoWorker* worker = Engine::IoWorker::ForCurrentRuntime();
    ASSERT_NE(worker, nullptr);
    // Each decode waits until all of them have started: run one after another, none would see
    // the others.
    std::atomic<int> started{0}, sawAll{0};
    for (int i = 0; i < Engine::IoWorker::kDecodeThreads; ++i)
        worker->PostDecode([&] {
            ++started;
            if (AwaitCount(started, Engine::IoWorker::kDecodeThreads)) ++sawAll;
        });
    // A job of the worker that hands a decode on: WaitIdle covers the decode too.
    std::atomic<bool> handedOnRan{false};
    worker->Post([&] {
        worker->PostDecode([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            handedOnRan = true;
        });
    });
    worker->WaitIdle();
    EXPECT_EQ(sawAll.load(), Engine::IoWorker::kDecodeThreads);
    EXPECT_TRUE(handedOnRan.load());
}

}  // namespace

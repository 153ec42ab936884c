#pragma once
// IoWorker: the running Runtime's background thread for asset-bundle opens and asset decodes,
// and for downloaded bodies that are decoded or stored. Jobs run one at a time in posting
// order, so results posted back with PostToMain reach the main thread in that order too.
// Decodes that need not wait for each other (a bundle's atlases, tens of megabytes of pixels
// each) go to the decode threads instead, one job a thread at a time, so they run side by side.
// Engine-internal (web, bundles, the bundle cache, BackgroundJob); game code waits on the
// operations or hands its own work to BackgroundJob::Run instead.
//
// The worker belongs to the Runtime: it is made on first use and joined when the Runtime ends;
// jobs not yet begun by then are dropped (nobody is left to receive their results).
#include <atomic>
#include <functional>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/io/job_queue.h"

namespace Engine {

class IoWorker : public RuntimeService {
  public:
    IoWorker();

    // Main thread: the current Runtime's worker; nullptr when no Runtime is running.
    static IoWorker* ForCurrentRuntime();

    // Any thread.
    void Post(std::function<void()> job) { jobs_.Post(std::move(job)); }
    // Any thread: hands `fn` to the main thread of the worker's Runtime (next frame).
    void PostToMain(std::function<void()> fn) { runtime_->PostToMainThread(std::move(fn)); }
    // Any thread: runs `job` on the decode thread with the fewest jobs waiting. Results come
    // back in the order the jobs end, not the order they were posted.
    void PostDecode(std::function<void()> job);
    // Blocks until every job posted so far (both kinds) has run.
    void WaitIdle();

    static constexpr int kDecodeThreads = 3;

  private:
    Runtime* runtime_;
    // Before jobs_, so they outlive it: a job may hand a decode on while the worker ends.
    struct DecodeThread {
        JobQueue queue{"Bundle", "a background decode"};
        std::atomic<int> waiting{0};
    };
    DecodeThread decoders_[kDecodeThreads];
    JobQueue jobs_{"Bundle", "a background job"};
};

}  // namespace Engine

#pragma once
// IoWorker: the running Runtime's background thread for asset-bundle opens and asset decodes,
// and for downloaded bodies that are decoded or stored. Jobs run one at a time in posting
// order, so results posted back with PostToMain reach the main thread in that order too.
// Engine-internal (web, bundles, the bundle cache); game code waits on the operations instead.
//
// The worker belongs to the Runtime: it is made on first use and joined when the Runtime ends;
// jobs not yet begun by then are dropped (nobody is left to receive their results).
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
    // Blocks until every job posted so far has run.
    void WaitIdle() { jobs_.WaitIdle(); }

  private:
    Runtime* runtime_;
    JobQueue jobs_{"Bundle", "a background job"};
};

}  // namespace Engine

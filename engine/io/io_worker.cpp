/*
 * Finds the current Runtime's worker, spreads decode jobs over the decode threads by their load,
 * and waits for both kinds of job.
 */
#include "engine/io/io_worker.h"

namespace Engine {

IoWorker::IoWorker() : runtime_(&Runtime::Current()) {}

IoWorker* IoWorker::ForCurrentRuntime() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? &rt->Service<IoWorker>() : nullptr;
}

void IoWorker::PostDecode(std::function<void()> job) {
    DecodeThread* best = &decoders_[0];
    for (DecodeThread& d : decoders_)
        if (d.waiting.load() < best->waiting.load()) best = &d;
    // Counted before it is queued, so the next PostDecode already sees this job; the count
    // includes the job being run.
    best->waiting.fetch_add(1);
    best->queue.Post([best, job = std::move(job)] {
        // The destructor lowers the count even when the job throws.
        struct Done {
            std::atomic<int>& waiting;
            ~Done() { waiting.fetch_sub(1); }
        } done{best->waiting};
        job();
    });
}

void IoWorker::WaitIdle() {
    // The worker's jobs first: they may hand decodes on.
    jobs_.WaitIdle();
    for (DecodeThread& d : decoders_) d.queue.WaitIdle();
}

}  // namespace Engine

/*
 * Runs jobs on one thread that shares the queue, the stop flag and a count of unfinished jobs with
 * its callers under one mutex. A job stays counted until it has run and its captures are gone, so
 * WaitIdle waits for more than an empty queue.
 */
#include "engine/io/job_queue.h"

#include <utility>

#include "engine/core/guarded_call.h"

namespace Engine {

JobQueue::JobQueue(std::string logModule, std::string jobName)
    : logModule_(std::move(logModule)), jobName_(std::move(jobName)) {}

JobQueue::~JobQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void JobQueue::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(job));
        ++unfinished_;
        // Started under the lock, so two first posts cannot both start a thread.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

// A job must not call this on its own queue: it is itself still counted and would wait forever.
void JobQueue::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return unfinished_ == 0; });
}

void JobQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        auto job = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked while the job runs, so that the job and other threads can post meanwhile.
        lock.unlock();
        GuardedCall(logModule_, jobName_, job);
        job = nullptr;  // what the job captured goes before the next job runs
        lock.lock();
        --unfinished_;
        idle_.notify_all();
    }
    unfinished_ = 0;
    idle_.notify_all();
}

}  // namespace Engine

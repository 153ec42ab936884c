#include "engine/io/io_worker.h"

#include "engine/core/log.h"

namespace Engine {

IoWorker::IoWorker() : runtime_(&Runtime::Current()) {}

IoWorker::~IoWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

IoWorker* IoWorker::ForCurrentRuntime() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? &rt->Service<IoWorker>() : nullptr;
}

void IoWorker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(job));
        ++unfinished_;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

void IoWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return unfinished_ == 0; });
}

void IoWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        auto job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            Log::Error("Bundle", Log::Cat("a background job threw: ", e.what()));
        } catch (...) {
            Log::Error("Bundle", "a background job threw");
        }
        job = nullptr;
        lock.lock();
        --unfinished_;
        idle_.notify_all();
    }
    unfinished_ = 0;
    idle_.notify_all();
}

}  // namespace Engine

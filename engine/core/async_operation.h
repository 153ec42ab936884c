#pragma once
// Work that finishes later (a web request, a bundle load, a file decode). A worker thread
// calls Finish(); routines `co_await` the operation and resume on the main thread on the
// first routine pass after it finished.
#include <atomic>
#include <memory>

namespace Engine {

class AsyncOperation {
  public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    float progress() const { return progress_.load(std::memory_order_relaxed); }
    void SetProgress(float p) { progress_.store(p, std::memory_order_relaxed); }
    void Finish() {
        progress_.store(1.0f, std::memory_order_relaxed);
        done_.store(true, std::memory_order_release);
    }

  private:
    std::atomic<bool> done_{false};
    std::atomic<float> progress_{0.0f};
};

template <class T>
concept AsyncOperationType = std::is_base_of_v<AsyncOperation, T>;

}  // namespace Engine

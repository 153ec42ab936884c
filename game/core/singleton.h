#pragma once
// QN::Singleton<T>: base of the game's process-wide objects (models and scene-independent
// services). They own no scene object; whatever they run as a routine runs on GameRoot::Ins().
//
//   class EventMgr : public QN::Singleton<EventMgr> { friend class QN::Singleton<EventMgr>; EventMgr() =
//   default; ... }; EventMgr::Ins().Notify(...);
//
// Ins() makes the instance on first use with T's parameterless constructor (it may be private
// when T befriends Singleton<T>). Creation is guarded by one lock per type; once made, reading
// the instance takes no lock. A constructor that throws leaves no instance and the exception
// reaches the caller. The instance lives until the process ends: nothing resets it, except
// ResetForTests, which a test program uses to start each test with a fresh instance.
#include <atomic>
#include <memory>
#include <mutex>

namespace QN {

template <class T>
class Singleton {
  public:
    static T& Ins() {
        if (T* existing = ins_.load(std::memory_order_acquire)) return *existing;
        std::lock_guard<std::mutex> lock(lockObj_);
        if (T* existing = ins_.load(std::memory_order_relaxed)) return *existing;
        std::unique_ptr<T> made(new T());
        T* raw = made.get();
        owner_ = std::move(made);
        ins_.store(raw, std::memory_order_release);
        return *raw;
    }
    // True once Ins() has made the instance.
    static bool Exists() { return ins_.load(std::memory_order_acquire) != nullptr; }

    // Tests only: drops the instance; the next Ins() makes a fresh one. Never call it while
    // any code still holds a reference to the old instance.
    static void ResetForTests() {
        std::lock_guard<std::mutex> lock(lockObj_);
        ins_.store(nullptr, std::memory_order_release);
        owner_.reset();
    }

  protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

  private:
    static inline std::atomic<T*> ins_{nullptr};
    static inline std::unique_ptr<T> owner_;
    static inline std::mutex lockObj_;
};

}  // namespace QN

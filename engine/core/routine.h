#pragma once
// Routines: C++20 coroutines run by the frame loop, one step per routine pass.
//
//   Routine Load() {
//       co_await Wait::Seconds(1);      // scaled game time
//       co_await Wait::Frame();         // the next frame's routine pass
//       co_await Wait::Until([&] { return ready; });
//       co_await LoadPart();            // a nested routine: runs at once, resumes us when it ends
//       co_await request;               // std::shared_ptr<an AsyncOperation>
//   }
//   handle = behaviour->StartRoutine(Load());
//
// Rules:
// - StartRoutine runs the routine at once up to its first wait.
// - Every wait resumes on a later routine pass, never inside the call that began it; a wait
//   of zero seconds therefore resumes on the next frame. Until/While test from the next pass.
// - A routine belongs to the behaviour that started it. All of a behaviour's routines stop for
//   good when its object is deactivated or destroyed (disabling only the behaviour stops none,
//   nor does time scale 0, which merely freezes scaled waits).
// - An exception inside a routine is logged and ends that routine and the routines awaiting it.
// - Stopping a routine from inside itself (StopRoutine, StopAllRoutines, deactivating its own
//   object) lets the current step run on to its next wait; it never resumes after that.
// - While a step runs its owner counts as running code: DestroyImmediate of the owner's object
//   from inside its own routine is deferred to the end of the frame.
// - Write routines as member functions or as free functions taking their inputs by value: a
//   lambda coroutine's captures die with the lambda.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/object.h"

namespace Engine {

class Behaviour;
struct RoutineEntry;

struct RoutineWait {
    enum class Kind { None, Frame, Seconds, SecondsRealtime, Until, EndOfFrame, Child };
    Kind kind = Kind::None;
    int64_t frame = 0;  // frame on which the wait began
    double until = 0;   // Seconds / SecondsRealtime: resume once the clock reaches this
    bool beganInEndOfFrame = false;
    std::function<bool()> predicate;
};

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    bool Done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    struct ChildAwaiter;

    template <class W>
    struct WaitAwaiter {
        RoutineWait wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept { h.promise().wait = std::move(wait); }
        void await_resume() noexcept {}
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineWait wait;
        promise_type* child = nullptr;
        Handle parent{};
        RoutineEntry* entry = nullptr;
        bool faulted = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        WaitAwaiter<RoutineWait> await_transform(RoutineWait w) { return {std::move(w)}; }
        ChildAwaiter await_transform(Routine&& r);
        ChildAwaiter await_transform(Routine& r);  // takes the routine over, as if moved in
        template <AsyncOperationType T>
        WaitAwaiter<RoutineWait> await_transform(const std::shared_ptr<T>& op);
    };

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_{};
};

// Awaiting a nested routine: it runs at once; we resume when it ends. Owns the nested frame.
struct Routine::ChildAwaiter {
    Routine child;
    Handle parentHandle{};
    bool await_ready() const noexcept { return child.Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept;
};

inline Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& r) {
    return {std::move(r), {}};
}
inline Routine::ChildAwaiter Routine::promise_type::await_transform(Routine& r) {
    return {std::move(r), {}};
}

namespace Wait {
RoutineWait Frame();
RoutineWait Seconds(double seconds);          // scaled game time
RoutineWait SecondsRealtime(double seconds);  // unscaled time
RoutineWait Until(std::function<bool()> predicate);
RoutineWait While(std::function<bool()> predicate);
RoutineWait EndOfFrame();  // after this frame's render, before destroys
}  // namespace Wait

template <AsyncOperationType T>
Routine::WaitAwaiter<RoutineWait> Routine::promise_type::await_transform(const std::shared_ptr<T>& op) {
    std::shared_ptr<AsyncOperation> base = op;
    return {Wait::Until([base] { return !base || base->isDone(); })};
}

// A started routine. Default-constructed handles name nothing; stopping one does nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The per-runtime list of running routines (owned by Runtime; game code uses Behaviour's calls).
class RoutineScheduler {
  public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineHandle Start(Routine routine, Behaviour* owner);
    void Stop(RoutineHandle handle);
    void StopAllFor(const Behaviour* owner);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;
    // One routine pass (after Update) and the end-of-frame pass.
    void Tick();
    void TickEndOfFrame();

  private:
    void Pass(bool endOfFrame);
    void Resume(RoutineEntry& e);
    void Finish(RoutineEntry& e);
    void Compact();
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::unordered_map<const Behaviour*, int> perOwner_;  // running routines per owner
    uint64_t nextId_ = 1;
    int walking_ = 0;
    int endOfFrameWaiters_ = 0;   // lets the end-of-frame pass skip the routines not waiting for it
    size_t finishedPending_ = 0;  // finished entries not swept yet
};

}  // namespace Engine

#pragma once
// Runtime: one running game — its scenes, time, routines, the lifecycle lists, the engine
// modules' services and THE frame. Tests make one per test; the app makes one per process.
// Static calls (Time::deltaTime(), SceneObject::Find) read Runtime::Current().
//
// The frame (RunFrame), in this order and nowhere else decided:
//   1. host messages            (hook HostMessages: the host bridge's queue, in the order sent)
//   2. main-thread completions  (work that worker threads posted: web, bundle and file loads)
//   3. input                    (hook Input: pointer, keys, sensors for this frame)
//   4. Start of components that became active and enabled since the last frame
//   5. fixed steps of 0.02 s of scaled time: FixedUpdate, then hook FixedStep (physics and
//      its contact callbacks); as many steps as the accumulated time holds
//   6. Update
//   7. routines
//   8. LateUpdate
//   9. hook Animation            (tweens and sequences, skeletal animation, particles)
//  10. hook Layout               (UI layout and canvases)
//  11. hook Render               (cameras and canvases into the window or offscreen target)
//  12. end-of-frame waits
//  13. deferred destroys         (last, so everything this frame saw stays valid for it)
//  14. scene loads requested during the frame
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace Engine {

class Component;
class Lifecycle;

enum class FramePhase { HostMessages, Input, FixedStep, Animation, Layout, Render, Count };

// Base of an engine module's per-runtime state (physics world, tween list, renderer...).
class RuntimeService {
  public:
    virtual ~RuntimeService() = default;
};

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent();

    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return *routines_; }
    SceneManager& scenes() { return *scenes_; }
    Lifecycle& lifecycle() { return *lifecycle_; }

    // One frame of `unscaledDelta` seconds (clamped to maximumDeltaTime for game time).
    void RunFrame(double unscaledDelta);
    void RunFrames(int count, double unscaledDelta);
    bool inFrame() const { return inFrame_; }
    bool inEndOfFrame() const { return inEndOfFrame_; }

    // A module's work in a phase of the frame; hooks of one phase run by `order`, then by
    // the order they were added. The key removes the hook again.
    void AddFrameHook(FramePhase phase, std::string key, std::function<void()> fn, int order = 0);
    void RemoveFrameHook(const std::string& key);

    // The per-runtime instance of a module's service, made on first use and destroyed with the
    // runtime (after the scenes, newest first).
    template <class T>
    T& Service();
    template <class T>
    T* TryService() const;

    // Thread-safe: runs `fn` on the main thread early in the next frame, in posting order.
    void PostToMainThread(std::function<void()> fn);

    void RequestQuit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

  private:
    void RunHooks(FramePhase phase);
    void DrainMainThreadQueue();
    struct Hook {
        std::string key;
        int order;
        uint64_t seq;
        std::function<void()> fn;
    };
    TimeState time_;
    std::unique_ptr<Lifecycle> lifecycle_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<Hook> hooks_[static_cast<int>(FramePhase::Count)];
    uint64_t hookSeq_ = 0;
    std::vector<std::pair<std::type_index, std::unique_ptr<RuntimeService>>> services_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    bool inEndOfFrame_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    Runtime* previous_ = nullptr;
};

template <class T>
T& Runtime::Service() {
    static_assert(std::is_base_of_v<RuntimeService, T>);
    for (auto& [type, s] : services_)
        if (type == typeid(T)) return static_cast<T&>(*s);
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    services_.emplace_back(typeid(T), std::move(owned));
    return ref;
}

template <class T>
T* Runtime::TryService() const {
    for (auto& [type, s] : services_)
        if (type == typeid(T)) return static_cast<T*>(s.get());
    return nullptr;
}

}  // namespace Engine

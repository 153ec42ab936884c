/*
 * Drives a game frame by frame and keeps track of which runtime the static calls refer to.
 * RunFrame advances the clocks, then runs hooks, posted work, lifecycle steps and routine passes
 * in a fixed order, and handles scene loads last. It makes its own runtime current for the
 * duration and then puts the former one back, so several can live side by side. Other threads hand
 * work over through PostToMainThread, and the mutex covers that queue alone.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"

namespace Engine {
namespace {
Runtime* current = nullptr;
// Every live runtime, oldest first: when the current one ends, the newest survivor takes over
// (runtimes may end in any order, so "the one before me" may already be gone).
std::vector<Runtime*>& Live() {
    static std::vector<Runtime*> live;
    return live;
}
}  // namespace

Runtime::Runtime()
    : lifecycle_(std::make_unique<Lifecycle>()),
      routines_(std::make_unique<RoutineScheduler>()),
      scenes_(std::make_unique<SceneManager>()) {
    previous_ = current;
    Live().push_back(this);
    current = this;
}

// Becomes current for the teardown, so that code run by dying scenes and services finds this
// runtime through Current().
Runtime::~Runtime() {
    Runtime* saved = current;
    current = this;
    // Scenes first (their OnDisable/OnDestroy may still use services), then services newest first.
    routines_->StopAll();
    scenes_->DestroyAll();
    lifecycle_->RunDeferredDestroys();
    // Again, because the destroys above can run code that starts routines.
    routines_->StopAll();
    while (!services_.empty()) services_.pop_back();
    std::erase(Live(), this);
    if (saved != this)
        current = saved;
    else
        current = Live().empty() ? nullptr : Live().back();
}

Runtime& Runtime::Current() {
    if (!current) {
        Log::Error("Runtime", "no runtime is running; create an Engine::Runtime first");
        std::abort();
    }
    return *current;
}

Runtime* Runtime::TryCurrent() {
    return current;
}

// Adding under a key already in use replaces the earlier hook, whichever phase it was in, and the
// new one goes behind hooks of equal order.
void Runtime::AddFrameHook(FramePhase phase, std::string key, std::function<void()> fn, int order) {
    RemoveFrameHook(key);
    auto& list = hooks_[static_cast<int>(phase)];
    list.push_back({std::move(key), order, hookSeq_++, std::move(fn)});
    std::stable_sort(list.begin(), list.end(), [](const Hook& a, const Hook& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
}

void Runtime::RemoveFrameHook(const std::string& key) {
    for (auto& list : hooks_) std::erase_if(list, [&](const Hook& h) { return h.key == key; });
}

// A hook removed during the pass still runs in it, and one added waits for the phase's next run. A
// throw is logged and the later hooks still run.
void Runtime::RunHooks(FramePhase phase) {
    // A copy: a hook may add or remove hooks.
    auto list = hooks_[static_cast<int>(phase)];
    for (auto& h : list) {
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Error("Runtime", Log::Cat("frame hook '", h.key, "' threw: ", e.what()));
        } catch (...) {
            Log::Error("Runtime", Log::Cat("frame hook '", h.key, "' threw"));
        }
    }
}

void Runtime::PostToMainThread(std::function<void()> fn) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

// The queue is swapped out under the lock and run without it, so work may post more without
// deadlock; what it posts waits for the next drain.
void Runtime::DrainMainThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postMutex_);
        work.swap(posted_);
    }
    for (auto& fn : work) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error("Runtime", Log::Cat("a main-thread completion threw: ", e.what()));
        } catch (...) {
            Log::Error("Runtime", "a main-thread completion threw");
        }
    }
}

void Runtime::RequestQuit(int code) {
    quitRequested_ = true;
    exitCode_ = code;
}

void Runtime::RunFrames(int count, double dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) RunFrame(dt);
}

// THE frame. Every phase is listed in runtime.h; nothing else decides their order.
void Runtime::RunFrame(double unscaledDelta) {
    if (inFrame_) {
        Log::Error("Runtime", "RunFrame called from inside a frame; ignored");
        return;
    }
    Runtime* saved = current;
    current = this;
    inFrame_ = true;

    TimeState& t = time_;
    t.frameCount += 1;
    double raw = std::max(0.0, unscaledDelta);
    t.unscaledDeltaTime = static_cast<float>(raw);
    t.unscaledTime += raw;
    // Game time is clamped before scaling: with a maximum of 0.1 and a scale of 0.5, a 2 s stall
    // adds 2 to unscaledTime but 0.05 to time.
    double clamped = std::min(raw, static_cast<double>(t.maximumDeltaTime));
    t.deltaTime = static_cast<float>(clamped * t.timeScale);
    t.time += clamped * t.timeScale;

    RunHooks(FramePhase::HostMessages);
    DrainMainThreadQueue();
    RunHooks(FramePhase::Input);
    lifecycle_->RunStarts();

    fixedAccumulator_ += clamped * t.timeScale;
    float frameDelta = t.deltaTime;
    int maxSteps = static_cast<int>(std::ceil(t.maximumDeltaTime / t.fixedDeltaTime)) + 1;
    // With 0.05 s accumulated and steps of 0.02 s, two steps run and 0.01 s carries over to the
    // next frame.
    for (int step = 0; step < maxSteps && fixedAccumulator_ + 1e-9 >= t.fixedDeltaTime; ++step) {
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        // Code in the step reads the fixed step as deltaTime; the frame's own value comes back
        // before Update.
        t.deltaTime = t.fixedDeltaTime;
        lifecycle_->RunFixedUpdate();
        RunHooks(FramePhase::FixedStep);
        t.inFixedStep = false;
        t.deltaTime = frameDelta;
    }
    if (fixedAccumulator_ > t.fixedDeltaTime) fixedAccumulator_ = 0;  // dropped behind: do not spiral

    lifecycle_->RunUpdate();
    routines_->Tick();
    lifecycle_->RunLateUpdate();
    RunHooks(FramePhase::Animation);
    RunHooks(FramePhase::Layout);
    RunHooks(FramePhase::Render);

    inEndOfFrame_ = true;
    routines_->TickEndOfFrame();
    inEndOfFrame_ = false;

    // Still inside the frame, so scene loads asked for by these destroys are queued and run just
    // below.
    lifecycle_->RunDeferredDestroys();
    inFrame_ = false;
    scenes_->ProcessPendingLoads();
    current = saved ? saved : this;
}

// ---------------------------------------------------------------------------------------------

namespace Time {
static TimeState& S() {
    return Runtime::Current().time();
}
float deltaTime() {
    return S().deltaTime;
}
float unscaledDeltaTime() {
    return S().unscaledDeltaTime;
}
double time() {
    return S().time;
}
double unscaledTime() {
    return S().unscaledTime;
}
float timeScale() {
    return S().timeScale;
}
// A negative scale becomes 0. deltaTime keeps the value RunFrame computed until the next frame.
void SetTimeScale(float scale) {
    S().timeScale = std::max(0.0f, scale);
}
float fixedDeltaTime() {
    return S().fixedDeltaTime;
}
int64_t frameCount() {
    return S().frameCount;
}
// Summed from frame deltas, so it stands still within a frame.
double realtimeSinceStartup() {
    return S().unscaledTime;
}
}  // namespace Time

}  // namespace Engine

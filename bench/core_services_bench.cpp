// Core services under load: one frame of many running timers, and one event raised to many
// handlers. Goals: 10,000 timers in under 1 ms a frame; Notify to 100 handlers in under 5 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_runtime.h"
#include "game/core/event_mgr.h"
#include "game/core/game_root.h"
#include "game/core/timer_mgr.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace {

// A runtime with a loaded scene holding a started GameRoot, as in the game.
struct World {
    World() {
        Engine::Log::SetConsoleEnabled(false);
        runtime = Bench::MakeRuntime();
        Engine::SceneObject::Create("GameRoot")->Add<GameRoot>();
        runtime->RunFrames(2, 1.0 / 60.0);  // the start-up has run
    }
    ~World() {
        Core::Mgrs::TimerMgr::ResetForTests();
        Core::EventMgr::ResetForTests();
        runtime.reset();
    }
    std::unique_ptr<Engine::Runtime> runtime;
};

// range(0) timers; range(1) = 1 makes every timer call back every frame (interval 0), 0 makes
// them wait most frames (interval 0.5 s, as the game's timers mostly do).
void BM_TimersOneFrame(benchmark::State& state) {
    World world;
    auto& timers = Core::Mgrs::TimerMgr::Ins();
    int calls = 0;
    const int count = static_cast<int>(state.range(0));
    const float interval = state.range(1) ? 0.0f : 0.5f;
    for (int i = 0; i < count; ++i) timers.StartTimer([&calls] { ++calls; }, 0, -1, interval);
    world.runtime->RunFrame(1.0 / 60.0);
    for (auto _ : state) world.runtime->RunFrame(1.0 / 60.0);
    benchmark::DoNotOptimize(calls);
    state.counters["timers"] = static_cast<double>(timers.RunningCount());
}
BENCHMARK(BM_TimersOneFrame)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

struct Receiver : Engine::Behaviour {
    int hits = 0;
    void OnEvent(const Core::EventMsg&) { ++hits; }
};

void BM_Notify(benchmark::State& state) {
    World world;
    auto& events = Core::EventMgr::Ins();
    const int count = static_cast<int>(state.range(0));
    std::vector<Receiver*> receivers;
    for (int i = 0; i < count; ++i) {
        auto* r = Engine::SceneObject::Create("R")->Add<Receiver>();
        events.RegHandler(Core::EGallery::OnImgCardClick,
                          Core::EventMgr::Handler::Bind(r, &Receiver::OnEvent));
        receivers.push_back(r);
    }
    Core::EventMsg msg = Core::EventMsg::Of(1, std::string("/gallery/00000001-Lily.jpg"));
    for (auto _ : state) events.Notify(Core::EGallery::OnImgCardClick, msg);
    benchmark::DoNotOptimize(receivers.front()->hits);
}
BENCHMARK(BM_Notify)->Arg(100)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();

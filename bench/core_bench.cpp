// The engine core's per-frame costs: the Update walk and the routine pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_runtime.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

using namespace Engine;

namespace {

struct Ticker : Behaviour {
    int ticks = 0;
    void Update() override { ++ticks; }
};

struct Host : Behaviour {};

Routine WaitEveryFrame(int* steps) {
    for (;;) {
        ++*steps;
        co_await Wait::Frame();
    }
}

std::unique_ptr<Runtime> MakeRuntime() {
    Log::SetConsoleEnabled(false);
    return Bench::MakeRuntime();
}

// One frame with 1,000 active objects, each with one behaviour that has an Update.
void BM_FrameWithThousandUpdates(benchmark::State& state) {
    auto rt = MakeRuntime();
    const int objects = static_cast<int>(state.range(0));
    Ticker* last = nullptr;
    for (int i = 0; i < objects; ++i) last = SceneObject::Create("O" + std::to_string(i))->Add<Ticker>();
    rt->RunFrame(1.0 / 60.0);  // the Starts
    for (auto _ : state) rt->RunFrame(1.0 / 60.0);
    benchmark::DoNotOptimize(last->ticks);
    state.SetItemsProcessed(state.iterations() * objects);
    rt.reset();
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_FrameWithThousandUpdates)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 running routines (10 on each of 1,000 objects), each waiting a frame.
void BM_FrameWithTenThousandRoutines(benchmark::State& state) {
    auto rt = MakeRuntime();
    const int routines = static_cast<int>(state.range(0));
    int steps = 0;
    for (int i = 0; i < routines / 10; ++i) {
        Host* h = SceneObject::Create("H" + std::to_string(i))->Add<Host>();
        for (int k = 0; k < 10; ++k) h->StartRoutine(WaitEveryFrame(&steps));
    }
    rt->RunFrame(1.0 / 60.0);
    for (auto _ : state) rt->RunFrame(1.0 / 60.0);
    benchmark::DoNotOptimize(steps);
    state.SetItemsProcessed(state.iterations() * routines);
    rt.reset();
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_FrameWithTenThousandRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// An empty frame: the fixed cost of the frame loop itself.
void BM_EmptyFrame(benchmark::State& state) {
    auto rt = MakeRuntime();
    for (auto _ : state) rt->RunFrame(1.0 / 60.0);
    rt.reset();
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

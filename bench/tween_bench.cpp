// One tween update with 10,000 live tweens (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

using namespace Engine;

namespace {

// Keep this a multiple of 4: BM_UpdateSequences makes kTweens / 4 sequences of four tweens and
// gives each tween its own slot, the last being 2,499 * 4 + 3 = 9,999.
constexpr int kTweens = 10000;

void BM_UpdateFloatTweens(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    // Sized once and never grown, because the tweens hold raw pointers to the elements and a
    // reallocation would leave them dangling.
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[i];
        // One leg lasts a million seconds, or 60 million updates of 1/60 s, and the loops are
        // endless, so the number of live tweens stays the same throughout.
        Tween::To([v] { return *v; }, [v](float n) { *v = n; }, 1.0f, 1e6f)->SetLoops(-1, LoopType::Yoyo);
    }
    TweenManager& m = TweenManager::Of(runtime);
    for (auto _ : state) m.Update(1.0 / 60, 1.0 / 60);
    benchmark::DoNotOptimize(values.data());
    state.counters["tweens"] = m.ActiveCount();
}
BENCHMARK(BM_UpdateFloatTweens)->Unit(benchmark::kMicrosecond);

void BM_UpdateTransformTweens(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    runtime.scenes().Register("Bench", [](Scene&) { return true; });
    runtime.scenes().LoadScene("Bench");
    for (int i = 0; i < kTweens; ++i) {
        SceneObject* o = SceneObject::Create("T");
        Tweens::LocalMove(o->transform(), {1, 2, 0}, 1e6f)->SetLoops(-1, LoopType::Yoyo);
    }
    TweenManager& m = TweenManager::Of(runtime);
    // Update is called directly, without running a frame, so only the tween work is timed.
    for (auto _ : state) m.Update(1.0 / 60, 1.0 / 60);
    state.counters["tweens"] = m.ActiveCount();
}
BENCHMARK(BM_UpdateTransformTweens)->Unit(benchmark::kMicrosecond);

// 2,500 sequences of four tweens each: 10,000 tweens inside sequences.
void BM_UpdateSequences(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens / 4; ++i) {
        Sequence* s = Sequence::Create();
        for (int k = 0; k < 4; ++k) {
            float* v = &values[i * 4 + k];
            // Four appended half-second tweens make a pass of 2 s, or 120 updates, so the timing
            // includes steps from one tween to the next and turns at the ends.
            s->Append(Tween::To([v] { return *v; }, [v](float n) { *v = n; }, 1.0f, 0.5f));
        }
        s->SetLoops(-1, LoopType::Yoyo);
    }
    TweenManager& m = TweenManager::Of(runtime);
    for (auto _ : state) m.Update(1.0 / 60, 1.0 / 60);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_UpdateSequences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

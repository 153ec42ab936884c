// Mask painting, headless (llvmpipe): a 2048 x 2048 layer texture, so a 512 x 512 mask, and a
// soft 32 x 32 brush at brushSize (3, 3) (24 x 24 mask pixels a stamp).
//   BM_StampAndJudge    one stamp plus the coverage test, as a tool does on every release
//   BM_StrokeOf60Stamps a whole stroke in one frame: 60 stamps along a line, then the test
// Counter median_ms: the median of the per-iteration times (the goals are medians).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_runtime.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "game/makeover/drawable_ext.h"

using namespace Engine;

namespace {

constexpr int kTexture = 2048;

std::shared_ptr<Texture2D> SoftBrush() {
    auto t = std::make_shared<Texture2D>(32, 32);
    std::vector<Color> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
            px[static_cast<size_t>(y) * 32 + x] = Color(1, 1, 1, std::clamp(1.0f - d, 0.0f, 1.0f));
        }
    t->SetPixels(px);
    t->Apply();
    return t;
}

struct PaintScene {
    std::unique_ptr<Runtime> runtime;
    DrawableExt* painter = nullptr;

    PaintScene() {
        runtime = Bench::MakeRuntime();
        auto layerTex = std::make_shared<Texture2D>(kTexture, kTexture);
        layerTex->SetPixels(
            std::vector<Color>(static_cast<size_t>(kTexture) * kTexture, Color(1, 0.6f, 0.6f, 1)));
        layerTex->Apply();
        auto* layer = SceneObject::Create("Layer")->Add<SpriteRenderer>();
        layer->SetSprite(Sprite::Create(layerTex));
        painter = SceneObject::Create("Tool")->Add<DrawableExt>();
        painter->brushTex = SoftBrush();
        painter->drawMode = DrawMode::Draw;
        painter->finishPercent = 2.0f;  // never wins: every test reads the whole mask
        painter->InitPaint(layer);
    }

    // World point of a stroke, sweeping across the 20 x 20 unit layer.
    static Vector2 At(int i) {
        float t = static_cast<float>(i % 400) / 400.0f;
        return {-9.0f + 18.0f * t, -9.0f + 18.0f * static_cast<float>((i / 400) % 20) / 20.0f};
    }
};

bool StartDevice(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    if (GraphicsDevice::Instance().InitHeadless(256, 256)) return true;
    state.SkipWithError("the headless OpenGL ES device could not start");
    return false;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StampAndJudge(benchmark::State& state) {
    if (!StartDevice(state)) return;
    PaintScene scene;
    if (!scene.painter->canPaint) {
        state.SkipWithError("InitPaint failed");
        return;
    }
    scene.painter->UpdatePaint(PaintScene::At(0), {0, 0});
    scene.painter->JudgeWin();  // warm up: shaders, uploads
    std::vector<double> times;
    int i = 1;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        scene.painter->UpdatePaint(PaintScene::At(i++), {0, 0});
        benchmark::DoNotOptimize(scene.painter->JudgeWin());
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = Median(times);
    state.counters["share"] = scene.painter->GetPaintPercent();
}

void BM_StrokeOf60Stamps(benchmark::State& state) {
    if (!StartDevice(state)) return;
    PaintScene scene;
    if (!scene.painter->canPaint) {
        state.SkipWithError("InitPaint failed");
        return;
    }
    scene.painter->UpdatePaint(PaintScene::At(0), {0, 0});
    scene.painter->JudgeWin();
    std::vector<double> times;
    int i = 1;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < 60; ++s) scene.painter->UpdatePaint(PaintScene::At(i++), {0, 0});
        benchmark::DoNotOptimize(scene.painter->JudgeWin());  // its read-back waits for the stamps
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = Median(times);
}

}  // namespace

BENCHMARK(BM_StampAndJudge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeOf60Stamps)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

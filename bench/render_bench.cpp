// Rendering cost of a portrait frame, headless (llvmpipe): 300 sprites cut from 3 atlases
// into a 1080 x 1920 screen, against one bare full-screen fill of the same pixel count.
// Counters: draw_calls per frame, and fill_ratio = frame time / full-screen fill time, the fill
// timed after every frame in the same loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_runtime.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"

using namespace Engine;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kSprites = 300;

// Waits for the GPU: a one-pixel read-back cannot finish before the drawing does.
void Sync() {
    Texture2D pixel(1, 1);
    pixel.ReadPixels(Rect(0, 0, 1, 1), 0, 0);
    benchmark::DoNotOptimize(pixel.rawData().data());
}

std::shared_ptr<Texture2D> AtlasPage(int seed) {
    auto page = std::make_shared<Texture2D>(512, 512);
    std::vector<Color32> px(512 * 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            px[static_cast<size_t>(y) * 512 + x] = {uint8_t((x + seed * 80) & 255), uint8_t((y * 3) & 255),
                                                    uint8_t(seed * 90),
                                                    uint8_t(((x / 16 + y / 16) & 1) ? 255 : 160)};
    page->SetPixels32(px);
    page->Apply();
    return page;
}

struct Scene300 {
    std::unique_ptr<Runtime> runtime;
    Camera* camera = nullptr;
    std::vector<SpriteRenderer*> sprites;

    // grouped: each atlas's sprites share an order in layer (3 batches); else interleaved
    // atlases at equal order (a new batch for nearly every sprite).
    explicit Scene300(bool grouped) {
        runtime = Bench::MakeRuntime();
        auto* cam = SceneObject::Create("Camera");
        cam->transform()->SetPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        camera->SetOrthographicSize(kHeight / 200.0f);  // 100 pixels per unit
        std::shared_ptr<Texture2D> pages[3] = {AtlasPage(0), AtlasPage(1), AtlasPage(2)};
        for (int i = 0; i < kSprites; ++i) {
            int atlas = i % 3;
            int cell = (i / 3) % 16;
            auto sprite = Sprite::Create(pages[atlas], Rect(static_cast<float>(cell % 4) * 128,
                                                            static_cast<float>(cell / 4) * 128, 128, 128));
            auto* o = SceneObject::Create("s");
            float x = (static_cast<float>((i * 37) % 100) / 100.0f - 0.5f) * kWidth / 100.0f;
            float y = (static_cast<float>((i * 61) % 100) / 100.0f - 0.5f) * kHeight / 100.0f;
            o->transform()->SetPosition({x, y, 0});
            auto* r = o->Add<SpriteRenderer>();
            r->SetSprite(sprite);
            if (grouped) r->SetSortingOrder(atlas);
            sprites.push_back(r);
        }
    }
};

bool StartDevice(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    if (GraphicsDevice::Instance().InitHeadless(kWidth, kHeight)) return true;
    state.SkipWithError("the headless OpenGL ES device could not start");
    return false;
}

// The anchor: a clear and one full-screen textured quad, the drawing finished.
struct BareFill {
    std::shared_ptr<Texture2D> texture = AtlasPage(1);
    BareFill() {
        RenderTexture::SetActive(nullptr);
        Graphics::DrawTexture(Rect(0, 0, kWidth, kHeight), texture);  // warm up: shader, upload
        Sync();
    }
    double Seconds() {
        auto start = std::chrono::steady_clock::now();
        Graphics::Clear(true, true, Color::black());
        Graphics::DrawTexture(Rect(0, 0, kWidth, kHeight), texture);
        Sync();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Every measured frame is followed by one bare fill, so both see the same machine load.
void RunFrame(benchmark::State& state, bool grouped) {
    if (!StartDevice(state)) return;
    BareFill fill;
    Scene300 scene(grouped);
    scene.camera->Render();
    Sync();
    int drawCalls = 0;
    double total = 0, fillTotal = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        RenderStats::Reset();
        scene.camera->Render();
        Sync();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        drawCalls = RenderStats::current().drawCalls;
        state.PauseTiming();
        fillTotal += fill.Seconds();
        state.ResumeTiming();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = drawCalls;
    state.counters["fill_ms"] = n > 0 ? fillTotal / n * 1000.0 : 0;
    state.counters["fill_ratio"] = fillTotal > 0 ? total / fillTotal : 0;
}

void BM_Frame300SpritesGrouped(benchmark::State& state) {
    RunFrame(state, true);
}
void BM_Frame300SpritesInterleaved(benchmark::State& state) {
    RunFrame(state, false);
}

void BM_FullScreenFill(benchmark::State& state) {
    if (!StartDevice(state)) return;
    BareFill fill;
    for (auto _ : state) benchmark::DoNotOptimize(fill.Seconds());
}

}  // namespace

BENCHMARK(BM_FullScreenFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame300SpritesGrouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame300SpritesInterleaved)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The result photo, headless (llvmpipe): capture of the stage camera at 1300 x 2100, then the
// photo store's work (JPEG at quality 75, the every-5th-pixel thumbnail and its JPEG, both files
// written and moved into place), against libjpeg-turbo's own encode of the same pixels.
// Counters: store_ms (capture + encode + thumbnail + files), encode_ms (the bare libjpeg-turbo
// encode of the captured frame), ratio = store_ms / encode_ms, measured in the same run.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/bench_runtime.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/file_system.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "game/makeover/capture_still_image.h"
#include "game/screens/photo_store.h"

using namespace Engine;
using VivoZa::Scripts::UI::PhotoStore;

namespace {

constexpr int kW = PhotoStore::PhotoWidth;
constexpr int kH = PhotoStore::PhotoHeight;

// A stage with something to photograph: a backdrop and a few overlapping soft blocks, so the
// JPEG encoder sees edges and gradients rather than one flat colour.
std::shared_ptr<Texture2D> Gradient(int w, int h, int seed) {
    // The same seed gives the same pixels, so runs are comparable. Red climbs across the width,
    // offset by seed * 40 and wrapped at 256: with w = 600 and seed 3, x = 319 gives 135 + 120 =
    // 255 and x = 320 gives 0, a hard vertical edge. The x ^ y term in blue adds fine detail that
    // a smooth ramp would lack.
    auto t = std::make_shared<Texture2D>(w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = {uint8_t((x * 255 / w + seed * 40) & 255),
                                                  uint8_t((y * 255 / h) & 255),
                                                  uint8_t((seed * 70 + (x ^ y)) & 255), 255};
    t->SetPixels32(px);
    t->Apply();
    return t;
}

// Build it only after the graphics device has started, as the benchmarks below do. `capture` is
// borrowed: the component belongs to the scene and must not be used once `runtime` is gone.
struct Stage {
    std::unique_ptr<Runtime> runtime;
    CaptureStillImage* capture = nullptr;

    Stage() {
        runtime = Bench::MakeRuntime();
        auto* cameraObject = SceneObject::Create("Main Camera");
        cameraObject->transform()->SetPosition({0, 0, -10});
        auto* camera = cameraObject->Add<Camera>();
        // Half the view height in units: 2100 / 200 = 10.5, so 21 units fill 2100 pixels at 100
        // pixels per unit.
        camera->SetOrthographicSize(kH / 200.0f);
        capture = cameraObject->Add<CaptureStillImage>();
        capture->_camera = camera;
        capture->texLogo = Gradient(407, 191, 3);
        // Three columns by two rows: i = 4 lands at x = 0, y = 2.5. The integer division i / 3
        // picks the row and has to happen before the cast. At 100 pixels per unit a block is 6 x 9
        // units, so neighbours 3 and 5 units apart overlap.
        for (int i = 0; i < 6; ++i) {
            auto* o = SceneObject::Create("Layer");
            o->transform()->SetPosition(
                {static_cast<float>(i % 3 - 1) * 3.0f, static_cast<float>(i / 3) * 5.0f - 2.5f, 0});
            o->Add<SpriteRenderer>()->SetSprite(Sprite::Create(Gradient(600, 900, i), "layer"));
        }
        runtime->RunFrame(1.0 / 60.0);
    }
};

// Encodes in memory only, at the store's own quality, with no thumbnail or file, which makes it
// the baseline for the ratio. Expects tightly packed RGB, 3 bytes a pixel.
Bytes LibjpegEncode(const ImageCodec::Image& image) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // Has to be set before jpeg_create_compress, which already reports errors through it. The
    // standard handler exits the process on a fatal error, hence no status checks below.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // Starting from null and 0 makes jpeg_mem_dest allocate the buffer itself and grow it as
    // needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that comes first; they also reset the quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, PhotoStore::JpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(image.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Image rows run bottom to top while JPEG wants the top first: at height 2100, scanline 0
        // reads row 2099. jpeg_write_scanlines advances next_scanline, which ends the loop.
        JSAMPROW row =
            const_cast<JSAMPROW>(image.pixels.data() + (image.height - 1 - cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last bytes and sets the final `buffer` and `size`, so the copy below must wait
    // for it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    // The library allocated this with malloc and leaves it to the caller, even after
    // jpeg_destroy_compress.
    std::free(buffer);
    return out;
}

std::shared_ptr<Texture2D> TakePhoto(Stage& stage) {
    std::shared_ptr<Texture2D> photo;
    // The callback writes to a local by reference, so it has to run before Capture returns. If it
    // isn't called, the result stays null.
    stage.capture->Capture({kW, kH}, [&](std::shared_ptr<Texture2D> t) { photo = std::move(t); });
    return photo;
}

void BM_CaptureStoreVsLibjpeg(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) {
        state.SkipWithError("the headless OpenGL ES device could not start");
        return;
    }
    Stage stage;
    const std::string dir = (std::filesystem::temp_directory_path() / "glimmerdeck_photo_bench").string();
    // The folder name is fixed, so files left by an interrupted run are cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    auto first = TakePhoto(stage);  // warm up: shaders, pool, uploads
    if (!first) {
        state.SkipWithError("the capture gave no photo");
        return;
    }
    // Copied once outside the loop, so the reference encode is timed without the conversion.
    const ImageCodec::Image pixels = first->ToImage();

    double storeSeconds = 0, encodeSeconds = 0;
    int n = 0;
    size_t photoBytes = 0;
    for (auto _ : state) {
        // t0 to t1 is the bare encode, t1 to t2 the capture plus store. Running them back to back
        // in each iteration exposes both to the same machine load; the benchmark's own time covers
        // their sum.
        auto t0 = std::chrono::steady_clock::now();
        Bytes reference = LibjpegEncode(pixels);
        auto t1 = std::chrono::steady_clock::now();
        auto photo = TakePhoto(stage);
        char name[32];
        // A new name each time, such as 00000012-Bench for n = 12, so no iteration replaces an
        // earlier photo.
        std::snprintf(name, sizeof name, "%08d-Bench", n);
        auto result = PhotoStore::Store(photo.get(), dir, name, 90);
        auto t2 = std::chrono::steady_clock::now();
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(reference.data());
        encodeSeconds += std::chrono::duration<double>(t1 - t0).count();
        storeSeconds += std::chrono::duration<double>(t2 - t1).count();
        // The size of the reference encode, not of the stored file; jpeg_kb reports this.
        photoBytes = reference.size();
        ++n;
    }
    std::filesystem::remove_all(dir);
    RenderTexture::ReleaseUnusedTemporaries();
    // Nothing was completed if the first store failed, and the averages would divide by zero.
    if (n == 0) return;
    state.counters["store_ms"] = storeSeconds / n * 1000.0;
    state.counters["encode_ms"] = encodeSeconds / n * 1000.0;
    state.counters["ratio"] = storeSeconds / encodeSeconds;
    state.counters["jpeg_kb"] = static_cast<double>(photoBytes) / 1024.0;
}

// The parts on their own: the capture (render + logo + read-back) and the store's CPU work.
void BM_CaptureOnly(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) {
        state.SkipWithError("the headless OpenGL ES device could not start");
        return;
    }
    Stage stage;
    TakePhoto(stage);
    // The temporary photo dies at the end of the statement, so releasing it is timed too.
    for (auto _ : state) benchmark::DoNotOptimize(TakePhoto(stage).get());
    RenderTexture::ReleaseUnusedTemporaries();
}

// The store alone on a ready frame (encode + thumbnail + both files, durably written).
void BM_StoreOnly(benchmark::State& state) {
    // Each benchmark starts the device itself, since a filter may run any one of them alone.
    Log::SetConsoleEnabled(false);
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) {
        state.SkipWithError("the headless OpenGL ES device could not start");
        return;
    }
    Stage stage;
    // One photo serves every iteration, which keeps rendering and read-back out of the timing.
    auto photo = TakePhoto(stage);
    if (!photo) {
        state.SkipWithError("the capture gave no photo");
        return;
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / "glimmerdeck_photo_bench_store").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int n = 0;
    for (auto _ : state) {
        char name[32];
        std::snprintf(name, sizeof name, "%08d-Bench", n++);
        benchmark::DoNotOptimize(PhotoStore::Store(photo.get(), dir, name, 90).ok());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_StoreOnly)->Unit(benchmark::kMillisecond);
// At least two seconds of iterations, so that single slow file writes weigh less in the averages.
BENCHMARK(BM_CaptureStoreVsLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CaptureOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

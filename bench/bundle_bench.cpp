// Asset bundles: a ~10 MB bundle of PNG atlas pages opened and every page decoded, against the
// same entries read in-process straight from the zip and decoded by the same PNG decoder.
// Goal: the bundle path within 1.5x of the baseline; the "ratio" counter of BM_BundleVsZipRead
// is bundle time / zip-read time, the two passes alternating in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_writer.h"
#include "engine/io/resources.h"
#include "engine/io/zip_archive.h"
#include "engine/render/image_codec.h"

namespace {

using Engine::Bytes;
namespace fs = std::filesystem;

// A decoded page; the bundle hands it out like any other asset type.
struct BenchPage : Engine::Object {
    Engine::ImageCodec::Image image;
};

std::shared_ptr<BenchPage> DecodePage(const Bytes& bytes) {
    auto image = Engine::ImageCodec::Decode(bytes);
    if (!image) return nullptr;
    auto page = std::make_shared<BenchPage>();
    page->image = std::move(*image);
    return page;
}

// Art-like pages: smooth shapes with grain, so they compress about as well as painted sprites.
Bytes MakePage(int width, int height, uint32_t seed) {
    Engine::ImageCodec::Image img;
    img.width = width;
    img.height = height;
    img.channels = 4;
    img.pixels.resize(static_cast<size_t>(width) * height * 4);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grain(0, 31);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &img.pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>((x * 255 / width + grain(rng)) & 0xFF);
            p[1] = static_cast<uint8_t>((y * 255 / height + grain(rng)) & 0xFF);
            p[2] = static_cast<uint8_t>(((x ^ y) + static_cast<int>(seed) * 40 + grain(rng)) & 0xFF);
            p[3] = static_cast<uint8_t>(((x / 32 + y / 32) % 3 == 0) ? 0 : 255);
        }
    return Engine::ImageCodec::EncodePng(img);
}

struct Fixture {
    std::string dir, bundlePath;
    std::vector<std::string> pageNames, pageEntries;
    size_t totalBytes = 0;
    bool ok = false;

    Fixture() {
        Engine::Log::SetConsoleEnabled(getenv("BENCH_LOG") != nullptr);
        Engine::Resources::RegisterLoader<BenchPage>(
            {".png"}, [](const Bytes& bytes, const std::string&) { return DecodePage(bytes); });
        std::string pattern = (fs::temp_directory_path() / "gdbench-bundle-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir = pattern;
        bundlePath = dir + "/atlases.ab";
        Engine::BundleWriter writer("Atlases");
        for (uint32_t i = 0; totalBytes < 10u * 1024 * 1024 && i < 64; ++i) {
            std::string name = "Atlas" + std::to_string(i);
            std::string entry = "atlas/" + name + "_0.png";
            Bytes png = MakePage(1024, 1024, i);
            totalBytes += png.size();
            std::string atlas = R"({"pages": [")" + name + R"(_0.png"], "sprites": []})";
            writer.AddAsset(name, "SpriteAtlas", "atlas/" + name + ".atlas.json",
                            Bytes(atlas.begin(), atlas.end()));
            writer.AddAsset(name, "BenchPage", entry, std::move(png));
            pageNames.push_back(name);
            pageEntries.push_back(entry);
        }
        ok = writer.WriteFile(bundlePath);
    }
    ~Fixture() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Opens the bundle, decodes every page through the bundle's asset loading, closes it.
size_t BundlePass(const Fixture& f) {
    std::string error;
    auto bundle = Engine::AssetBundle::OpenFile(f.bundlePath, &error);
    if (!bundle) return 0;
    size_t pixels = 0;
    for (const std::string& name : f.pageNames)
        if (auto page = bundle->LoadAsset<BenchPage>(name)) pixels += page->image.pixels.size();
    bundle->Unload(true);
    return pixels;
}

// The baseline: the same entries read in-process straight from the zip (no manifest, no asset
// machinery), decoded by the same PNG decoder.
size_t ZipPass(const Fixture& f) {
    std::string error;
    auto zip = Engine::ZipArchive::OpenFile(f.bundlePath, &error);
    if (!zip) return 0;
    size_t pixels = 0;
    for (const std::string& entry : f.pageEntries) {
        Engine::FileSystem::ReadResult r = zip->Read(entry);
        if (!r.ok()) return 0;
        if (auto page = DecodePage(r.bytes)) pixels += page->image.pixels.size();
    }
    return pixels;
}

bool Ready(benchmark::State& state, const Fixture& f) {
    if (!f.ok) {
        state.SkipWithError("cannot write the bundle");
        return false;
    }
    if (ZipPass(f) != BundlePass(f) || BundlePass(f) == 0) {
        state.SkipWithError("the two paths disagree");
        return false;
    }
    return true;
}

void BM_BundleOpenAndDecode(benchmark::State& state) {
    Fixture& f = fixture();
    if (!Ready(state, f)) return;
    for (auto _ : state) benchmark::DoNotOptimize(BundlePass(f));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.totalBytes));
    state.counters["pages"] = static_cast<double>(f.pageNames.size());
    state.counters["bundle_MB"] = static_cast<double>(f.totalBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BundleOpenAndDecode)->Unit(benchmark::kMillisecond);

void BM_ZipReadAndDecode(benchmark::State& state) {
    Fixture& f = fixture();
    if (!Ready(state, f)) return;
    for (auto _ : state) benchmark::DoNotOptimize(ZipPass(f));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.totalBytes));
}
BENCHMARK(BM_ZipReadAndDecode)->Unit(benchmark::kMillisecond);

// Both paths, alternating, in one benchmark; the reported time is the bundle path's.
void BM_BundleVsZipRead(benchmark::State& state) {
    Fixture& f = fixture();
    if (!Ready(state, f)) return;
    using Clock = std::chrono::steady_clock;
    double bundleSeconds = 0, zipSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(ZipPass(f));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(BundlePass(f));
        auto t2 = Clock::now();
        zipSeconds += std::chrono::duration<double>(t1 - t0).count();
        double b = std::chrono::duration<double>(t2 - t1).count();
        bundleSeconds += b;
        state.SetIterationTime(b);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["bundle_ms"] = bundleSeconds / n * 1000.0;
    state.counters["zip_ms"] = zipSeconds / n * 1000.0;
    state.counters["ratio"] = zipSeconds > 0 ? bundleSeconds / zipSeconds : 0;
}
BENCHMARK(BM_BundleVsZipRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

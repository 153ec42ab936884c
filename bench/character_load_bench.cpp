// A character bundle load as the loader does it, on the first demo character the build
// packaged: open the bundle, build the template (which resolves its sprites, decoding the atlas
// pages), read the other atlases and the description, instantiate the template on a stage, then
// close the bundle with its assets. BM_CharacterPngDecode decodes the same PNG pages alone; its
// time over BM_CharacterLoad's is the share of the load spent decoding PNG (the "png_share"
// counter of BM_CharacterLoad, measured in the same run).
//
// The bundle: $GD_BENCH_CHARACTER_BUNDLE, or <build>/content/AB/Android/Ava_*.ab beside this
// program's folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/bench_runtime.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/text_asset.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/character_desc_model.h"

namespace {

namespace fs = std::filesystem;

// Returns the bundle path and sets name, which LoadOnce uses as the asset name inside the bundle.
// An empty return means nothing was found, and name is then left untouched.
std::string FindBundle(std::string& name) {
    if (const char* env = std::getenv("GD_BENCH_CHARACTER_BUNDLE")) {
        name = fs::path(env).stem().string();
        // Cuts the stem at its last underscore: "Ava_12.ab" gives stem "Ava_12", then "Ava".
        // Without an underscore, rfind returns npos and the whole stem is kept.
        name = name.substr(0, name.rfind('_'));
        return env;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Two parents up from the program: /b/bench/prog gives /b/content/AB/Android.
    fs::path dir = exe.parent_path().parent_path() / "content" / "AB" / "Android";
    if (fs::exists(dir, ec))
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string file = entry.path().filename().string();
            // Searching backwards from position 0 can match only there, so this is a prefix test.
            // Directory order is unspecified, so with several matches any of them may be picked.
            if (file.rfind("Ava_", 0) == 0 && entry.path().extension() == ".ab") {
                name = "Ava";
                return entry.path().string();
            }
        }
    return {};
}

// Built once and shared by both benchmarks. The encoded pages are held in memory so that decoding
// them can be timed without any bundle reading.
struct Fixture {
    std::unique_ptr<Engine::Runtime> runtime;
    std::string path, name;
    std::vector<Engine::Bytes> pages;  // every atlas page of the bundle, as stored
    size_t pageBytes = 0;

    Fixture() {
        Engine::Log::SetConsoleEnabled(std::getenv("BENCH_LOG") != nullptr);
        runtime = Bench::MakeRuntime();
        Engine::InstallDefaultAssetResolver();
        path = FindBundle(name);
        if (path.empty()) return;
        auto bundle = Engine::AssetBundle::LoadFromFile(path);
        if (!bundle) return;
        for (const auto& asset : bundle->assets()) {
            if (asset.type != "SpriteAtlas") continue;
            Engine::Bytes text;
            if (!bundle->ReadEntry(asset.entry, text, nullptr)) continue;
            auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
            std::string folder = fs::path(asset.entry).parent_path().string();
            for (const auto& page : json.value("pages", nlohmann::json::array())) {
                // Page names are relative to the folder of their atlas: "atlas/Ava.atlas.json"
                // listing "Ava_0.png" gives "atlas/Ava_0.png". An atlas at the root uses the page
                // name as it stands.
                std::string entry =
                    folder.empty() ? page.get<std::string>() : folder + "/" + page.get<std::string>();
                Engine::Bytes bytes;
                // A page that cannot be read is left out of both the list and the byte count. One
                // listed by two atlases is counted twice.
                if (bundle->ReadEntry(entry, bytes, nullptr)) {
                    pageBytes += bytes.size();
                    pages.push_back(std::move(bytes));
                }
            }
        }
        bundle->Unload(true);
    }
};

// The static is built on the first call, so callers fetch it before their timing loop to keep the
// setup out of the results.
Fixture& Get() {
    static Fixture f;
    return f;
}

// Returns elapsed seconds, which BM_CharacterLoad sums for its share. DoNotOptimize keeps the
// unused images from being optimized away.
double DecodeAllPages(const Fixture& f) {
    auto start = std::chrono::steady_clock::now();
    for (const Engine::Bytes& page : f.pages) benchmark::DoNotOptimize(Engine::ImageCodec::Decode(page));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One full load and teardown. It fails if the bundle, template, description or instance is
// missing, or if the description does not parse.
bool LoadOnce(const Fixture& f) {
    auto bundle = Engine::AssetBundle::LoadFromFile(f.path);
    if (!bundle) return false;
    auto prefab = bundle->LoadAsset<Engine::Prefab>(f.name);
    // For "Ava" these are "Ava", "Ava_zs" and "icon_Ava". The results are not checked, so an
    // absent atlas does not fail the pass.
    for (const std::string& atlas : {f.name, f.name + "_zs", "icon_" + f.name})
        benchmark::DoNotOptimize(bundle->LoadAsset<Engine::SpriteAtlas>(atlas));
    auto text = bundle->LoadAsset<Engine::TextAsset>(f.name);
    CharacterDescModel desc;
    std::string error;
    bool ok = prefab && prefab->isValid() && text && CharacterDescModel::Parse(text->text(), desc, error);
    if (ok) {
        Engine::SceneObject* stage = Engine::SceneObject::Create("LevelBase");
        ok = Engine::Instantiate(*prefab, stage->transform()) != nullptr;
        // Destroying the stage at once keeps stages from piling up over the iterations and puts
        // the teardown inside the timed pass.
        Engine::SceneObject::DestroyImmediate(stage);
    }
    // The template reference is dropped before the bundle unloads its assets.
    prefab.reset();
    bundle->Unload(true);
    return ok;
}

void BM_CharacterLoad(benchmark::State& state) {
    Fixture& f = Get();
    // Only a missing path is caught here; a bundle that is found but will not open fails in
    // LoadOnce instead.
    if (f.path.empty()) {
        state.SkipWithError("no character bundle: build the content first");
        return;
    }
    double decodeSeconds = 0;
    double loadSeconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!LoadOnce(f)) {
            state.SkipWithError("the character did not load");
            return;
        }
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The decode pass runs off the benchmark's clock, so it adds to png_share but not to the
        // reported load time.
        state.PauseTiming();
        decodeSeconds += DecodeAllPages(f);
        state.ResumeTiming();
        ++n;
    }
    state.counters["pages"] = static_cast<double>(f.pages.size());
    state.counters["page_MB"] = static_cast<double>(f.pageBytes) / (1024.0 * 1024.0);
    // For example, 0.3 s of decoding against 0.4 s of loading gives 0.75.
    if (n > 0 && loadSeconds > 0) state.counters["png_share"] = decodeSeconds / loadSeconds;
}
BENCHMARK(BM_CharacterLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CharacterPngDecode(benchmark::State& state) {
    Fixture& f = Get();
    // Pages are also empty when a bundle was found but yielded no readable atlas page.
    if (f.pages.empty()) {
        state.SkipWithError("no character bundle: build the content first");
        return;
    }
    for (auto _ : state) DecodeAllPages(f);
    state.counters["pages"] = static_cast<double>(f.pages.size());
}
BENCHMARK(BM_CharacterPngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Configuration at start-up: the language table and the whole six-file load from the package.
// Goals: a 2,000-entry, two-language table parses in under 2 ms; the shipped configuration
// loads (all six files, parsed and checked) in under 5 ms; a text lookup takes under 100 ns.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_runtime.h"
#include "game/core/config_mgr.h"
#include "game/core/game_root.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/language_table.h"
#include "game/core/startup_steps.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"

namespace {

std::string MakeTable(int entries) {
    std::string text = "Key\tEnglish\tChineseSimplified\n";
    for (int i = 0; i < entries; ++i)
        text += "ID_" + std::to_string(i) + "\tA line of text for entry " + std::to_string(i) +
                "\\nwith a second line\t这是第" + std::to_string(i) + "条文本\\n第二行\n";
    return text;
}

void BM_LanguageTableParse(benchmark::State& state) {
    const std::string text = MakeTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Core::LanguageTableContent table = Core::LanguageTable::Parse(text, "English");
        benchmark::DoNotOptimize(table.texts.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LanguageTableParse)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A runtime with a GameRoot, a GPLocalizeMgr and the shipped packaged files.
struct World {
    World() {
        Engine::Log::SetConsoleEnabled(false);
        runtime = Bench::MakeRuntime();
        Engine::Resources::SetSource(
            std::make_shared<Engine::FolderContentSource>(GD_SOURCE_DIR "/content/packaged"));
        Core::StartupSteps::ClearForTests();
        root = Engine::SceneObject::Create("GameRoot")->Add<GameRoot>();
        localize = Engine::SceneObject::Create("GPLocalizeMgr")->Add<GPLocalizeMgr>();
        runtime->RunFrames(2, 1.0 / 60.0);
    }
    ~World() {
        Engine::Resources::SetSource(nullptr);
        runtime.reset();
        Core::Mgrs::ConfigMgr::ResetForTests();
        Engine::Log::SetConsoleEnabled(true);
    }
    std::unique_ptr<Engine::Runtime> runtime;
    GameRoot* root = nullptr;
    GPLocalizeMgr* localize = nullptr;
};

void BM_PackagedConfigLoad(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        Core::Mgrs::ConfigMgr::ResetForTests();
        // Every file is a synchronous package read: the load ends inside this call.
        world.root->StartRoutine(Core::Mgrs::ConfigMgr::Ins().OnInit(true));
        if (Core::Mgrs::ConfigMgr::Ins().loadState() != Core::Mgrs::ConfigMgr::LoadState::Ready) {
            state.SkipWithError("the packaged configuration did not load");
            break;
        }
    }
}
BENCHMARK(BM_PackagedConfigLoad)->Unit(benchmark::kMicrosecond);

void BM_GetLocalizedValue(benchmark::State& state) {
    World world;
    world.localize->OnInit(MakeTable(2000));
    int i = 0;
    const std::string keys[] = {"ID_56", "ID_1999", "ID_700", "ID_missing"};
    for (auto _ : state) benchmark::DoNotOptimize(world.localize->GetLocalizedValue(keys[i++ & 3]).size());
}
BENCHMARK(BM_GetLocalizedValue);

}  // namespace

BENCHMARK_MAIN();

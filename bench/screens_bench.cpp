// Screen opening and toasts, as the game does them. Goals: reopening a kept screen costs no
// creation (well under 50 us); a toast taken from the pool costs no copy (under 50 us); the
// first open of the settings window from its packaged template stays under 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_runtime.h"
#include "game/core/game_root.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_pool.h"
#include "game/core/ui_mgr.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/setting_ui.h"
#include "game/screens/single_btn_popup_ui.h"
#include "game/screens/tips_mgr_ui.h"

namespace {

// Builds what a screen needs before a benchmark body runs: runtime, content source, language
// table, canvas and screen manager, in that order. A benchmark makes its own World, so one does
// not start with the screens another has opened.
struct World {
    World() {
        Engine::Log::SetConsoleEnabled(false);
        runtime = Bench::MakeRuntime();
        // Set before the first object is created, so resource loads read the packaged folder under
        // GD_SOURCE_DIR.
        Engine::Resources::SetSource(
            std::make_shared<Engine::FolderContentSource>(std::string(GD_SOURCE_DIR) + "/content/packaged"));
        Engine::SceneObject::Create("GameRoot")->Add<GameRoot>();
        auto* lang = Engine::SceneObject::Create("GPLocalizeMgr")->Add<GPLocalizeMgr>();
        lang->_systemLanguage = "English";
        // Columns are split by tabs and rows by line ends; the header's second column has to match
        // _systemLanguage, here "English".
        lang->OnInit("Key\tEnglish\nID_1\tOne\n");
        auto* canvas = Engine::SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvas->Add<Engine::Canvas>();
        mgr = Engine::SceneObject::Create("UIMgr")->Add<Core::Mgrs::UIMgr>();
        // Relies on the ScreenType values running from 0 to kScreenTypeCount - 1 without gaps.
        for (int i = 0; i < Core::kScreenTypeCount; ++i) {
            auto type = static_cast<Core::ScreenType>(i);
            mgr->TemplateField(type) = Core::DefaultScreenTemplatePath(type);
        }
        // The canvas and the template paths are filled in before OnInit, so that it finds them
        // set.
        mgr->uiCanvas = canvas->transform();
        mgr->OnInit();
        runtime->RunFrames(2, 1.0 / 60.0);
    }
    ~World() {
        // The pool and the content source are reached through statics and outlive a World, so they
        // are reset by hand, while the runtime still exists.
        ObjectPool::ResetForTests();
        Engine::Resources::SetSource(nullptr);
        runtime.reset();
    }
    std::unique_ptr<Engine::Runtime> runtime;
    Core::Mgrs::UIMgr* mgr = nullptr;
};

void BM_ReopenKeptScreen(benchmark::State& state) {
    World world;
    auto args = Core::Base::UI::UIArgs::Of(std::string("No network connection."));
    // This open pays for creating the screen outside the loop; each pass then times one close
    // together with one reopen.
    world.mgr->OnOpen<SingleBtnPopupUI>(args);
    for (auto _ : state) {
        world.mgr->OnClose<SingleBtnPopupUI>();
        benchmark::DoNotOptimize(world.mgr->OnOpen<SingleBtnPopupUI>(args));
    }
}
BENCHMARK(BM_ReopenKeptScreen)->Unit(benchmark::kMicrosecond);

void BM_ToastFromThePool(benchmark::State& state) {
    World world;
    TipsMgrUI* layer = world.mgr->OnOpen<TipsMgrUI>();
    layer->ShowTip("warm up");
    world.runtime->RunFrames(4 * 60, 1.0 / 60.0);  // the first toast is back in the pool
    for (auto _ : state) {
        layer->ShowTip("Saved to your album!");
        state.PauseTiming();
        // Plays the toast out untimed, 240 frames or 4 simulated seconds, so that it is back in
        // the pool before the next ShowTip.
        world.runtime->RunFrames(4 * 60, 1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["toasts"] = static_cast<double>(ObjectPool::Ins().Members("Tip").size());
}
// The count is fixed because the library would otherwise choose it from the short timed part
// alone; 50 passes already run 12,000 untimed frames.
BENCHMARK(BM_ToastFromThePool)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_FirstOpenOfTheSettingsWindow(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            // A new World each pass makes every open a first one. The inner braces end its life
            // while the timer is paused, so neither building nor tearing down is counted.
            World world;
            state.ResumeTiming();
            benchmark::DoNotOptimize(world.mgr->OnOpen<SettingUI>());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpenOfTheSettingsWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

#include "app/autoplay.h"

#include <stdexcept>

#include "core/config_mgr.h"
#include "core/game_root.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/platform/app.h"

namespace Autoplay {
namespace {

// Headless frames run faster than real time while a download is under way, so waits on the
// network are counted generously.
constexpr int kStartupFrames = 60 * 60 * 10;

}  // namespace

void Start(Engine::App& app) {
    Engine::InputScript script;
    script.WaitUntil(
        "the start-up finished",
        [] {
            if (Core::Mgrs::ConfigMgr::Ins().loadState() == Core::Mgrs::ConfigMgr::LoadState::Failed)
                throw std::runtime_error("the configuration files could not be loaded");
            return GameRoot::Ins() && GameRoot::Ins()->startupFinished();
        },
        kStartupFrames);
    script.WaitFrames(30);
    script.Do("screenshot of the start", [&app] { app.Screenshot("autoplay_01_start"); });

    auto& player = Engine::InputScriptPlayer::Current();
    bool headless = app.config().headless;
    player.SetOnFinished([&app, headless](bool ok, const std::string& failure) {
        if (ok) Engine::Log::Info("Autoplay", "the script played to its end");
        else Engine::Log::Error("Autoplay", "the script stopped: " + failure);
        if (headless) app.runtime().RequestQuit(ok ? 0 : 3);
    });
    player.Play(std::move(script));
}

}  // namespace Autoplay

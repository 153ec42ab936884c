#include "app/autoplay.h"

#include "core/game_root.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/platform/app.h"

namespace Autoplay {
namespace {

constexpr int kStartupFrames = 60 * 30;  // the start-up waits on the configuration files

}  // namespace

void Start(Engine::App& app) {
    Engine::InputScript script;
    script.WaitUntil(
        "the start-up finished",
        [] { return GameRoot::Ins() && GameRoot::Ins()->startupFinished(); }, kStartupFrames);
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

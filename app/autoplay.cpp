#include "app/autoplay.h"

#include <memory>
#include <optional>

#include <stdexcept>

#include "core/config_mgr.h"
#include "core/game_root.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/platform/app.h"
#include "makeover/canvas_controller.h"
#include "app/autoplay_tools.h"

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

    // With a character asked for on the command line: its first level, tool by tool.
    auto withCharacter = std::make_shared<bool>(false);
    script.Do("is a character loading", [withCharacter] {
        CanvasController* controller = CanvasController::Ins();
        *withCharacter = controller && !controller->curCharacterName.empty();
    });
    // Through the task chat: its start button, then the entrance shows the stage.
    auto tapUp = std::make_shared<std::optional<Engine::Vector2>>();
    script.WaitUntil(
        "the task chat has been started",
        [withCharacter, tapUp] {
            if (!*withCharacter) return true;
            if (*tapUp) {
                Engine::InputFeed::PointerUp((*tapUp)->x, (*tapUp)->y);
                tapUp->reset();
                return false;
            }
            CanvasController* controller = CanvasController::Ins();
            if (!controller || !controller->curLevel) return false;  // still loading
            if (controller->curLevelBase && controller->curLevelBase->sceneObject()->activeInHierarchy()) return true;
            if (std::optional<Engine::Vector2> at = Engine::ScreenLocators::Locate("BtnStartTask")) {
                Engine::InputFeed::PointerDown(at->x, at->y);
                *tapUp = at;
            }
            return false;
        },
        kStartupFrames);
    AutoplayTools::Options tools;
    tools.when = [withCharacter] { return *withCharacter; };
    AutoplayTools::AppendPlayLevel(script, tools);
    script.Do("screenshot of the painted face", [&app, withCharacter] {
        if (*withCharacter) app.Screenshot("autoplay_level1_done");
    });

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

#include "app/autoplay_watch.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/platform/app.h"
#include "game/makeover/canvas_controller.h"

namespace AutoplayWatch {

void Install(Engine::App& app) {
    // Faults from before the script started (none in a fresh run) do not count.
    auto seen = std::make_shared<int>(-1);
    app.SetBeforeFrame([&app, seen] {
        CanvasController* c = CanvasController::Ins();
        if (!c) return;
        if (*seen < 0) *seen = c->failureCount();
        auto& player = Engine::InputScriptPlayer::Current();
        if (c->failureCount() <= *seen || !player.running()) return;
        *seen = c->failureCount();
        Engine::Log::Error("Autoplay", "the script cannot go on: " + c->lastFailure());
        app.runtime().RequestQuit(3);
        player.Stop();
    });
}

}  // namespace AutoplayWatch

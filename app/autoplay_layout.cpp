#include "app/autoplay_layout.h"

#include <set>

#include "app/layout_check.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/app.h"
#include "engine/render/camera.h"
#include "game/makeover/canvas_controller.h"

namespace AutoplayLayout {
namespace {

constexpr const char* kModule = "Autoplay";

std::set<std::string>& Seen() {
    static std::set<std::string> seen;
    return seen;
}

void Report(const std::vector<App::LayoutCheck::Problem>& problems, const std::string& where) {
    for (const App::LayoutCheck::Problem& p : problems) {
        const std::string line = p.Line();
        if (!Seen().insert(line).second) continue;
        Engine::Log::Error(kModule, line + " (at " + where + ")");
    }
}

}  // namespace

void Install(Engine::App& app) {
    app.SetOnScreenshot([](const std::string& name) {
        if (name == "final") return;  // the quit frame: screens half torn down
        Report(App::LayoutCheck::CheckCanvases(), name);
    });
}

void ToolAtRest(const std::string& toolName) {
    CanvasController* c = CanvasController::Ins();
    // The tool itself (its box, if it brought one, is on its way out).
    Engine::Transform* tool = c && c->toolParent ? c->toolParent->Find(toolName) : nullptr;
    if (!tool) return;
    Report(App::LayoutCheck::CheckInView(tool->sceneObject(), c->mainCamera.Get()), toolName + " at rest");
}

int ProblemCount() {
    return static_cast<int>(Seen().size());
}

}  // namespace AutoplayLayout

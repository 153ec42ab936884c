#include "game/makeover/wink_mgr.h"

#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/static_init.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"

namespace VivoZa::Scripts {

namespace {

constexpr double kClosedFor = 0.1;  // s the eyes stay shut in one blink
constexpr double kDoubleGap = 0.2;  // s between the two blinks of a double blink
constexpr float kPauseMin = 2.0f;   // s between blinks
constexpr float kPauseMax = 3.5f;

std::shared_ptr<TargetLayer> ControllerLayer() {
    CanvasController* controller = CanvasController::Ins();
    return controller ? controller->globalLayer : nullptr;
}

}  // namespace

WinkMgr::WinkMgr()
    : curRoleLayer(ControllerLayer()),
      drawDouble([] { return Engine::Random::Range(0, 5); }),
      drawPause([] { return Engine::Random::Range(kPauseMin, kPauseMax); }) {}

bool WinkMgr::IsWinking() const {
    GameRoot* host = host_.Get();
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    return winkRoutine && host && runtime && runtime->routines().IsRunning(winkRoutine);
}

void WinkMgr::StartWink() {
    // The controller of this scene, not of the scene the singleton was made in.
    if (std::shared_ptr<TargetLayer> layer = ControllerLayer()) curRoleLayer = std::move(layer);
    if (!curRoleLayer || !curRoleLayer->sbijmRight) return;
    if (IsWinking()) return;
    GameRoot* host = GameRoot::Ins();
    if (!host) {
        Engine::Log::Warning("WinkMgr", "no GameRoot to run the blinking on");
        return;
    }
    host_ = host;
    winkRoutine = host->StartRoutine(KeepWink());
}

void WinkMgr::StopWink() {
    const bool running = IsWinking();
    if (GameRoot* host = host_.Get(); host && winkRoutine) host->StopRoutine(winkRoutine);
    const bool had = static_cast<bool>(winkRoutine);
    winkRoutine = {};
    host_.Reset();
    // A routine that ended with its scene leaves nothing to open.
    if (had && running && curRoleLayer) ToolBase::ApplyEyeState(*curRoleLayer, ToolBase::EyeState::Open);
}

Engine::Routine WinkMgr::KeepWink() {
    // Through the singleton, never a captured binding: curRoleLayer may be taken again.
    auto apply = [](ToolBase::EyeState state) {
        if (const auto& layer = WinkMgr::Ins().curRoleLayer) ToolBase::ApplyEyeState(*layer, state);
    };
    for (;;) {
        apply(ToolBase::EyeState::Closed);
        co_await Engine::Wait::Seconds(kClosedFor);
        apply(ToolBase::EyeState::Open);
        WinkMgr& self = WinkMgr::Ins();
        if (self.drawDouble && self.drawDouble() == 0) {
            co_await Engine::Wait::Seconds(kDoubleGap);
            apply(ToolBase::EyeState::Closed);
            co_await Engine::Wait::Seconds(kClosedFor);
            apply(ToolBase::EyeState::Open);
        }
        co_await Engine::Wait::Seconds(WinkMgr::Ins().drawPause ? WinkMgr::Ins().drawPause() : kPauseMin);
    }
}

void WinkMgr::InstallLinks() {
    MakeoverLinks::hooks().stopWink = [] { WinkMgr::Ins().StopWink(); };
}

}  // namespace VivoZa::Scripts

ENGINE_ON_LOAD {
    VivoZa::Scripts::WinkMgr::InstallLinks();
}

/*
 * Draws the stage camera once into an offscreen target, or gets a still of the screen as seen
 * through a veil. Both paths bring the camera's clear colour up to date first: they may run
 * between frames, when it could still be an earlier plain colour.
 */
#include "game/makeover/stage_snapshot.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_texture.h"
#include "engine/ui/screen_still.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/role_bg_control.h"

namespace StageSnapshot {

Engine::Camera* StageCamera() {
    CanvasController* controller = CanvasController::Ins();
    return controller && controller->mainCamera ? controller->mainCamera.Get() : Engine::Camera::main();
}

void Render(Engine::Camera& camera, const std::shared_ptr<Engine::RenderTexture>& target) {
    // The camera's own target goes back after the draw; left on `target`, later frames would be
    // drawn into the still.
    std::shared_ptr<Engine::RenderTexture> previous = camera.targetTexture();
    camera.SetTargetTexture(target);
    VivoZa::Scripts::UI::RoleBGControl::PrepareStageForRender();
    camera.Render();
    camera.SetTargetTexture(previous);
}

// A screen width or height of zero is raised to 1, so the target is never empty.
std::shared_ptr<Engine::RenderTexture> OfScreen() {
    Engine::Camera* camera = StageCamera();
    if (!camera || !Engine::GraphicsDevice::Instance().isInitialised()) return nullptr;
    // Depth and stencil while drawing (the character's masks use them), colour only after.
    auto target = std::make_shared<Engine::RenderTexture>(std::max(1, Engine::Screen::width()),
                                                          std::max(1, Engine::Screen::height()), 24);
    target->SetName("StageSnapshot");
    Render(*camera, target);
    target->ReleaseDepth();
    return target;
}

std::shared_ptr<Engine::RenderTexture> ThroughVeil(const Engine::Graphic& veil) {
    VivoZa::Scripts::UI::RoleBGControl::PrepareStageForRender();
    return Engine::ScreenStill::Through(veil);
}

}  // namespace StageSnapshot

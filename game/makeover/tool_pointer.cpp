/*
 * Answers pointer questions for the makeup tools by asking the engine's input and main camera and
 * the HUD's links afresh on each call; it keeps no state. PressAllowed joins a new press with both
 * guards.
 */
#include "game/makeover/tool_pointer.h"

#include "engine/input/input.h"
#include "game/core/links/makeover_links.h"
#include "engine/render/camera.h"

namespace ToolPointer {

bool Down() {
    return Engine::Input::GetMouseButtonDown(0);
}

bool Held() {
    return Engine::Input::GetMouseButton(0);
}

bool Up() {
    return Engine::Input::GetMouseButtonUp(0);
}

Engine::Vector3 ScreenPoint() {
    return Engine::Input::mousePosition();
}

bool HasCamera() {
    return Engine::Camera::main() != nullptr;
}

Engine::Vector3 WorldPoint(float z, Engine::Vector3 fallback) {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return fallback;
    Engine::Vector3 world = camera->ScreenToWorldPoint(ScreenPoint());
    // The depth that comes from the camera is replaced, so a dragged tool stays on its caller's
    // plane.
    world.z = z;
    return world;
}

bool GuardOn() {
    return MakeoverLinks::MouseButtonOnUse();
}

bool NotOverHud() {
    return MakeoverLinks::IsPointerOverUIObject();
}

bool PressAllowed() {
    return Down() && GuardOn() && NotOverHud();
}

}  // namespace ToolPointer

#pragma once
// StageSnapshot: the stage as its camera sees it now (the character and her background, never
// the screens over them), rendered once into a target. The booth's blur works on such a still;
// the result screen shows one under its veil, so the character herself can be let go while the
// picture stays the same. Main thread only.
#include <memory>

namespace Engine {
class Camera;
class RenderTexture;
}  // namespace Engine

namespace StageSnapshot {

// The stage camera: the makeover controller's, else the scene's main camera; nullptr without one.
Engine::Camera* StageCamera();

// Renders `camera` into `target` (the stage's plain colour brought up to date first) and gives
// the camera its own target back.
void Render(Engine::Camera& camera, const std::shared_ptr<Engine::RenderTexture>& target);

// A target of the screen's size (colour only once drawn) holding the stage now; nullptr without
// a graphics device or a stage camera.
std::shared_ptr<Engine::RenderTexture> OfScreen();

}  // namespace StageSnapshot

#pragma once
// StageSnapshot: the stage as its camera sees it now (the character and her background, never
// the screens over them), rendered once into a target. The booth's blur works on such a still.
// ThroughVeil pictures the stage with the screens over it up to a screen's veil: the result and
// the gallery show that above their veils (VeilStill), so what lies beneath is drawn once, not
// every frame, and the character herself can be let go while the picture stays the same.
// Main thread only.
#include <memory>

namespace Engine {
class Camera;
class Graphic;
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

// A colour-only target of the screen's size holding what the screen shows now through `veil`:
// the stage, the screens beneath and the veil itself (Engine::ScreenStill::Through); nullptr
// without a graphics device or when the veil is not drawn now.
std::shared_ptr<Engine::RenderTexture> ThroughVeil(const Engine::Graphic& veil);

}  // namespace StageSnapshot

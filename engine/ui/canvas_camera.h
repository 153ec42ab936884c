#pragma once
// The few camera operations the UI needs, in one place (engine-internal to engine/ui).
#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace Engine {

class Camera;

namespace CanvasCamera {
Ref<Camera> Handle(Camera* camera);
Camera* Main();
Vector2 WorldToScreen(Camera* camera, Vector3 world);
// The point where the ray through `screen` meets the plane through `planePoint` with `normal`.
bool ScreenToPlane(Camera* camera, Vector2 screen, Vector3 planePoint, Vector3 normal, Vector3& world);
// Where a camera canvas sits: planeDistance in front of the camera, turned like it, and how
// many world units one screen pixel covers there.
void Placement(Camera* camera, float planeDistance, Vector2 screen, Vector3& position, Quaternion& rotation,
               float& unitsPerPixel);
// The camera's viewport size in pixels (the fallback when it has no real target yet).
Vector2 PixelSize(Camera* camera, Vector2 fallback);
}  // namespace CanvasCamera

}  // namespace Engine

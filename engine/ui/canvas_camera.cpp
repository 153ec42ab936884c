/*
 * Converts between screen pixels and world space for canvases, with or without a camera. A null
 * camera means that world space is screen pixels: points keep their x and y, Placement centres on
 * the screen at one unit per pixel, and PixelSize returns its fallback. With a camera, the
 * conversions assume an orthographic view.
 */
#include "engine/ui/canvas_camera.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace Engine::CanvasCamera {

Ref<Camera> Handle(Camera* camera) {
    return Ref<Camera>(camera);
}

Camera* Main() {
    return Camera::main();
}

Vector2 WorldToScreen(Camera* camera, Vector3 world) {
    if (!camera) return world.xy();
    return camera->WorldToScreenPoint(world).xy();
}

bool ScreenToPlane(Camera* camera, Vector2 screen, Vector3 planePoint, Vector3 normal, Vector3& world) {
    if (!camera) {
        world = {screen.x, screen.y, 0};
        return true;
    }
    // Orthographic: every screen point looks straight along the camera's forward axis.
    Vector3 origin = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    Vector3 dir = camera->transform()->rotation() * Vector3{0, 0, 1};
    float denom = Vector3::Dot(dir, normal);
    // A view direction parallel to the plane has no single meeting point, so this fails and leaves
    // world unwritten.
    if (std::fabs(denom) < 1e-6f) return false;
    float t = Vector3::Dot(planePoint - origin, normal) / denom;
    world = origin + dir * t;
    return std::isfinite(world.x) && std::isfinite(world.y);
}

void Placement(Camera* camera, float planeDistance, Vector2 screen, Vector3& position, Quaternion& rotation,
               float& unitsPerPixel) {
    if (!camera) {
        position = {screen.x * 0.5f, screen.y * 0.5f, 0};
        rotation = {};
        unitsPerPixel = 1;
        return;
    }
    Transform* t = camera->transform();
    rotation = t->rotation();
    Vector3 forward = rotation * Vector3{0, 0, 1};
    // Centre of the camera's viewport, planeDistance along its view.
    Rect px = camera->pixelRect();
    Vector3 centre = camera->ScreenToWorldPoint({px.x + px.width * 0.5f, px.y + px.height * 0.5f, 0});
    position = centre + forward * planeDistance;
    float h = px.height > 0 ? px.height : screen.y;
    // orthographicSize is half the view's height: size 5 over 1000 pixels gives 0.01 units per
    // pixel.
    unitsPerPixel = h > 0 ? camera->orthographicSize() * 2.0f / h : 1.0f;
}

Vector2 PixelSize(Camera* camera, Vector2 fallback) {
    if (!camera) return fallback;
    Rect px = camera->pixelRect();
    // A side of one pixel or less discards the whole viewport size, not just that side.
    if (px.width <= 1 || px.height <= 1) return fallback;
    return px.size();
}

}  // namespace Engine::CanvasCamera

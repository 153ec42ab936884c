/*
 * Fits root canvases to the screen or camera and converts points between screen and world. Nested
 * canvases take their mode, scale and camera from the root, found by climbing the parents, so most
 * queries start with rootCanvas(). UpdateRoot() gets the scale from an enabled CanvasScaler, then
 * sizes and places the root's rect; the point conversions rely on that placement in the overlay
 * mode.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_camera.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace Engine {

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::OnEnable() {
    UISystem::Current().Register(this);
}

void Canvas::OnDisable() {
    // The UI system may already be gone at this point, and then there is nothing to leave.
    if (UISystem* s = UISystem::TryCurrent()) s->Unregister(this);
}

Camera* Canvas::worldCamera() const {
    return worldCamera_.Get();
}
void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = CanvasCamera::Handle(camera);
}

RectTransform* Canvas::rectTransform() const {
    return ComponentCast<RectTransform>(transform());
}

// The search starts at o itself and passes over disabled canvases.
Canvas* Canvas::NearestTo(const SceneObject* o) {
    for (; o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* c = ComponentCast<Canvas>(comp.get()); c && c->enabled()) return c;
    return nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (SceneObject* p = sceneObject() ? sceneObject()->parent() : nullptr; p; p = p->parent())
        if (Canvas* c = NearestTo(p)) {
            root = c;
            // Moves up to the canvas just found, so the loop goes on from its parent. With no
            // enabled canvas above, the result is this canvas, never null.
            p = c->sceneObject();
        }
    return const_cast<Canvas*>(root);
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

float Canvas::scaleFactor() const {
    const Canvas* r = rootCanvas();
    return r->scaleFactor_;
}

RenderMode Canvas::effectiveRenderMode() const {
    const Canvas* r = rootCanvas();
    // Without a camera the canvas falls back to overlay, so eventCamera() has a camera to return
    // in the camera mode.
    if (r->renderMode_ == RenderMode::ScreenSpaceCamera && !r->worldCamera_)
        return RenderMode::ScreenSpaceOverlay;
    return r->renderMode_;
}

Camera* Canvas::eventCamera() const {
    const Canvas* r = rootCanvas();
    switch (effectiveRenderMode()) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return r->worldCamera_.Get();
        case RenderMode::WorldSpace:
            return r->worldCamera_ ? r->worldCamera_.Get() : CanvasCamera::Main();
    }
    return nullptr;
}

Vector2 Canvas::WorldToScreenPoint(Vector3 world) const {
    Camera* cam = eventCamera();
    // In overlay mode UpdateRoot() lays the canvas out in pixels, so world x and y already are
    // screen coordinates.
    if (!cam) return world.xy();
    return CanvasCamera::WorldToScreen(cam, world);
}

bool Canvas::ScreenToWorldPoint(Vector2 screen, Vector3& world) const {
    Camera* cam = eventCamera();
    if (!cam) {
        world = {screen.x, screen.y, 0};
        return true;
    }
    // The canvas plane: through the root rect's position, facing along its forward axis.
    const Canvas* r = rootCanvas();
    Transform* t = r->transform();
    return CanvasCamera::ScreenToPlane(cam, screen, t->position(), t->rotation() * Vector3{0, 0, 1}, world);
}

void Canvas::UpdateRoot() {
    if (!isRootCanvas() || !sceneObject()) return;
    RectTransform* rt = rectTransform();
    if (!rt) {
        // The flag is shared by all canvases, so the error is logged once per run.
        static bool warned = false;
        if (!warned)
            Log::Error("UI", Log::Cat("canvas '", objectName(),
                                      "' needs a RectTransform (create it with CreateWith<RectTransform>)"));
        warned = true;
        return;
    }
    RenderMode mode = effectiveRenderMode();
    // A world-space canvas keeps the size and placement it was given.
    if (mode == RenderMode::WorldSpace) return;
    Vector2 screen = UISystem::Current().screenSize();
    if (mode == RenderMode::ScreenSpaceCamera) screen = CanvasCamera::PixelSize(worldCamera_.Get(), screen);
    if (auto* scaler = sceneObject()->Get<CanvasScaler>(); scaler && scaler->enabled())
        scaleFactor_ = scaler->ComputeScaleFactor(screen);
    // Written as !(x > 0) so that NaN is caught as well as zero and negatives; the size below is
    // divided by this factor.
    if (!(scaleFactor_ > 0) || !std::isfinite(scaleFactor_)) scaleFactor_ = 1;

    float s = scaleFactor_;
    // A 1920 by 1080 screen at scale 2 gives a 960 by 540 rect, which the scale of 2 brings back
    // to full size, centred at (960, 540) in overlay mode.
    Vector2 size{screen.x / s, screen.y / s};
    if (rt->anchorMin() != Vector2{0, 0} || rt->anchorMax() != Vector2{0, 0}) rt->SetAnchors({0, 0}, {0, 0});
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);

    Vector3 pos;
    Quaternion rot;
    Vector3 scale{s, s, s};
    if (mode == RenderMode::ScreenSpaceCamera) {
        Camera* cam = worldCamera_.Get();
        float unitsPerPixel = 1;
        CanvasCamera::Placement(cam, planeDistance_, screen, pos, rot, unitsPerPixel);
        // One canvas unit covers s pixels, and each pixel is unitsPerPixel wide in the world.
        scale = scale * unitsPerPixel;
    } else {
        pos = {screen.x * 0.5f, screen.y * 0.5f, 0};
    }
    if (rt->localScale() != scale) rt->SetLocalScale(scale);
    if (!(rt->rotation() == rot)) rt->SetRotation(rot);
    Vector3 now = rt->position();
    // A small tolerance keeps rounding in the computed world position from causing a new write.
    if (std::fabs(now.x - pos.x) > 1e-4f || std::fabs(now.y - pos.y) > 1e-4f ||
        std::fabs(now.z - pos.z) > 1e-4f)
        rt->SetPosition(pos);
}

// ---------------------------------------------------------------------------------------------

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // Zero or negative sizes would break the divisions and logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float rx = screen.x / referenceResolution.x;
    float ry = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blending the logarithms keeps a 0.5 match neutral between a wide and a tall screen.
            float m = Mathf::Clamp01(matchWidthOrHeight);
            float lw = std::log2(rx), lh = std::log2(ry);
            // With ratios 2 and 0.5 and a match of 0.5, the logarithms 1 and -1 blend to 0, giving
            // scale 1; a plain average would give 1.25.
            return std::exp2(lw + (lh - lw) * m);
        }
        case ScreenMatchMode::Expand:
            // For a reference of 800 by 600 on a 1600 by 900 screen the ratios are 2 and 1.5.
            // Expand takes 1.5, so the canvas is at least the reference size both ways; Shrink
            // takes 2, giving 800 by 450.
            return std::min(rx, ry);
        case ScreenMatchMode::Shrink:
            return std::max(rx, ry);
    }
    return 1;
}

}  // namespace Engine

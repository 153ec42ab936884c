#pragma once
// Canvas: the root of a UI tree, and CanvasScaler, which sizes it from a reference resolution.
//
// Render modes of a root canvas (the canvas drives its own RectTransform every layout pass):
//   ScreenSpaceOverlay  canvas units are screen pixels / scaleFactor; world space = screen
//                       pixels (origin bottom-left), drawn over everything the cameras drew.
//   ScreenSpaceCamera   the same rectangle placed planeDistance in front of `worldCamera` and
//                       scaled so it fills that camera's view (orthographic cameras); events
//                       convert through that camera. Without a camera it acts as an overlay.
//   WorldSpace          the canvas's RectTransform is left as the scene sets it; drawn and hit
//                       through the main camera.
// The root rectangle: anchors (0,0), pivot (0.5,0.5), sizeDelta = screen size / scaleFactor.
//
// A canvas below another canvas is a sub-canvas: it is part of its parent's tree and draws in
// its sibling order, unless overrideSorting is set, in which case its subtree is drawn (and
// hit) as a group of its own, ordered among the groups by sortingOrder.
//
// The screen size is UISystem::screenSize(): the graphics device's drawable size (1080 x 1920
// before a device exists; logic tests pin it with an override).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {

class Camera;
class RectTransform;
class SceneObject;
template <class C>
class TypeBuilder;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
  public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on) { overrideSorting_ = on; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Canvas units to screen pixels (set by a CanvasScaler on the root; 1 without one).
    float scaleFactor() const;
    void SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1.0f; }
    // For a root canvas; a sub-canvas answers its root's.
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }

    // The nearest enabled canvas on `o` or above it (nullptr outside every canvas).
    static Canvas* NearestTo(const SceneObject* o);
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;
    // The mode that applies (a sub-canvas follows its root; camera mode without a camera is an overlay).
    RenderMode effectiveRenderMode() const;
    // The camera that converts screen points for this canvas (nullptr for an overlay).
    Camera* eventCamera() const;

    // Screen pixel <-> canvas world space (world = what Transform::position gives under it).
    Vector2 WorldToScreenPoint(Vector3 world) const;
    // The point on the canvas plane under a screen point; false when it cannot be converted.
    bool ScreenToWorldPoint(Vector2 screen, Vector3& world) const;

    // Drives the root rectangle from the screen and the scaler (UISystem calls it every layout
    // pass; a test may call it after changing the screen size).
    void UpdateRoot();

    static void Describe(TypeBuilder<Canvas>& t);
    void OnEnable() override;
    void OnDisable() override;

  private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
};

class CanvasScaler : public Behaviour {
  public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 = match the width, 1 = match the height, between: a logarithmic blend.
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // ConstantPixelSize only

    // The scale factor for a screen of this size.
    float ComputeScaleFactor(Vector2 screenSize) const;
    static void Describe(TypeBuilder<CanvasScaler>& t);
};

}  // namespace Engine

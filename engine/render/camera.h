#pragma once
// Camera: an orthographic view of the 2D world, centred on its transform's position and
// turned with its rotation about z. It sees orthographicSize world units above and below its
// centre and aspect() times that to each side. z neither clips nor hides anything.
//
// Each rendered frame the Renderer renders every active, enabled camera by ascending depth
// (then in the order they were enabled) into its targetTexture, or the screen when it has
// none; Render() renders one at once (also when the camera is disabled). A camera clears its
// viewport per clearFlags, then draws the renderers on layers in cullingMask (bit n = layer n).
//
// Screen points are pixels of the camera's target from its bottom-left corner; viewport points
// are 0..1 over the camera's rect; z of a screen or viewport point is the distance along the
// view (world z minus the camera's z).
//
// Image effects: behaviours on the camera's object that also derive from CameraImageEffect
// get the rendered image (a temporary render texture) and the destination (the target, null
// for the screen) right after the camera rendered, in component order, chained; each must
// write its destination (Graphics::Blit(source, destination) at the least).
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/core/component.h"

namespace Engine {

class RenderTexture;

enum class CameraClearFlags : uint8_t {
    Skybox,      // there is no sky in 2D: the same as SolidColor
    SolidColor,  // colour, depth and stencil
    Depth,       // depth and stencil only
    Nothing,
};

class CameraImageEffect {
  public:
    virtual ~CameraImageEffect() = default;
    virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                               const std::shared_ptr<RenderTexture>& destination) = 0;
};

class Camera : public Behaviour {
  public:
    // The first active, enabled camera tagged "MainCamera" (in the order cameras were enabled).
    static Camera* main();
    // Active, enabled cameras in the order they will render.
    static std::vector<Camera*> allCameras();

    bool orthographic() const { return true; }
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    float depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { targetTexture_ = std::move(target); }
    // Normalised viewport inside the target, (0, 0, 1, 1) = all of it.
    Rect rect() const { return rect_; }
    void SetRect(Rect r) { rect_ = r; }
    float nearClipPlane() const { return nearClip_; }
    float farClipPlane() const { return farClip_; }
    void SetNearClipPlane(float v) { nearClip_ = v; }
    void SetFarClipPlane(float v) { farClip_ = v; }

    // The viewport in pixels of the target, and its aspect (width / height).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;  // camera space -> clip space (z flattened to 0)
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // Renders now into targetTexture (or the screen). Leaves RenderTexture::active as it was.
    void Render();
    // Render draws straight into the screen and first clears all of it: colour, depth and stencil
    // (no target texture, no image effects, a clearing colour and a viewport over the whole screen).
    bool ClearsWholeScreen() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    int TargetWidth() const;
    int TargetHeight() const;
    float orthographicSize_ = 5.0f;
    Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 1.0f};
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    int cullingMask_ = -1;
    float depth_ = 0;
    std::shared_ptr<RenderTexture> targetTexture_;
    Rect rect_{0, 0, 1, 1};
    float nearClip_ = 0.3f;
    float farClip_ = 1000.0f;
};

}  // namespace Engine

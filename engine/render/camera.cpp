/*
 * Turns the scene into a drawn image and converts points between world, viewport and screen.
 * Render picks a target, clears the camera's viewport in it, collects what the culling mask lets
 * through into a queue, sorts that, and submits it through one batch; active image effects then
 * carry the result to the real target. The conversions and the matrices rest on the same
 * pixelRect, aspect and orthographic size, so a change to one of these shifts both drawing and
 * picking. Enabling and disabling keep the Renderer's camera list current, which main and
 * allCameras read.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/guarded_call.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/gl_state.h"
#include "engine/render/screen_damage.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_target.h"
#include "engine/render/render_target_scope.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_component.h"

namespace Engine {
namespace {

// Walks the tree depth first. An inactive object ends its whole branch, while a layer outside the
// mask skips only the object's own renderers: children are still visited and tested on their own
// layers.
void Gather(SceneObject* object, int mask, const Matrix4x4& view, RenderQueue& queue) {
    if (!object->activeInHierarchy()) return;
    int layer = object->layer();
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. A mask of 5 (binary 101) lets layers 0 and 2 through; -1 lets all 32
    // through.
    if (layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) >> layer) & 1u) {
        for (auto& c : object->components()) {
            auto* r = dynamic_cast<RendererComponent*>(c.get());
            if (!r || !r->enabled() || !r->IsAlive()) continue;
            // Depth is measured in camera space, from the object's position and not from its
            // geometry, so everything on one object shares a depth.
            float depth = view.MultiplyPoint(object->transform()->position()).z;
            queue.AddRenderer(r, r->sortingLayerValue(), r->sortingOrder(), depth);
        }
    }
    for (auto& child : object->children()) Gather(child.get(), mask, view, queue);
}

// ---- the steps of Camera::Render ------------------------------------------------------------

// The image effects on the camera's object that take part, in component order.
std::vector<CameraImageEffect*> ActiveImageEffects(const Camera& camera) {
    // Render and ClearsWholeScreen both ask this function, so they agree on whether the camera
    // draws straight into its target.
    std::vector<CameraImageEffect*> effects;
    if (SceneObject* owner = camera.sceneObject())
        for (auto& c : owner->components())
            if (auto* e = dynamic_cast<CameraImageEffect*>(c.get()); e && c->isActiveAndEnabled())
                effects.push_back(e);
    return effects;
}

// Clears the viewport of the bound target as the camera's clear flags say; the scissor keeps
// the rest of the target as it was.
void ClearViewport(const Camera& camera, const RectInt& viewport) {
    const CameraClearFlags flags = camera.clearFlags();
    if (flags == CameraClearFlags::Nothing) return;
    auto& state = RenderInternal::State();
    const bool color = flags == CameraClearFlags::SolidColor || flags == CameraClearFlags::Skybox;
    ScreenDamage& screen = ScreenDamage::Get();
    // When ScreenDamage takes the bound framebuffer, the clear is handed to it as a record and no
    // GL clear is issued here. It still counts in the stats, and whole is false because it covers
    // just the viewport.
    if (screen.Takes(state.boundFramebuffer())) {
        ScreenClear kept;
        kept.color = color;
        kept.depthStencil = true;
        kept.value = camera.backgroundColor();
        kept.whole = false;
        kept.rect = viewport;
        screen.Submit(kept);
        ++RenderStats::current().clears;
        return;
    }
    if (state.boundFramebuffer() == GraphicsDevice::Instance().screenFramebuffer())
        screen.ScreenDrawnOutsideFrame();
    state.PrepareClear();
    // glClear ignores the GL viewport but obeys the scissor, so the scissor is what confines the
    // clear. It is switched off again below so that it does not cut later drawing.
    state.SetScissor(true, viewport.x, viewport.y, viewport.width, viewport.height);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (flags == CameraClearFlags::SolidColor || flags == CameraClearFlags::Skybox) {
        const Color c = camera.backgroundColor();
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(bits);
    ++RenderStats::current().clears;
    state.SetScissor(false);
}

// What the camera sees: the renderers of loaded scenes on its layers, and the draws the
// renderer's camera sources add, sorted back to front.
void GatherVisible(Camera& camera, RenderQueue& queue) {
    const Matrix4x4 view = camera.worldToCameraMatrix();
    if (Runtime* rt = Runtime::TryCurrent()) {
        for (auto& scene : rt->scenes().scenes()) {
            if (!scene->isLoaded()) continue;
            for (SceneObject* root : scene->GetRootObjects()) Gather(root, camera.cullingMask(), view, queue);
        }
        if (Renderer* renderer = rt->TryService<Renderer>()) renderer->GatherCameraSources(camera, queue);
    }
    auto& items = queue.items();
    // The projection flattens z, so this order alone decides what covers what. Layer outranks
    // order and order outranks depth: with equal layer and order, an item at depth 10 is drawn
    // before one at depth 3 and ends up beneath it.
    std::stable_sort(items.begin(), items.end(), [](const RenderQueue::Item& a, const RenderQueue::Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (std::fabs(a.depth - b.depth) > 1e-5f) return a.depth > b.depth;  // farther first
        return a.sequence < b.sequence;
    });
}

// Draws the sorted queue in batches into the bound target. A draw that throws is logged and
// the rest still draw.
void Submit(const Camera& camera, RenderQueue& queue, const RectInt& viewport) {
    // One batch spans the whole queue, so its order is the drawing order, and End must follow the
    // last item. An item is drawn through its renderer if it has one, otherwise through its draw
    // function, and is skipped if it has neither.
    QuadBatch batch;
    batch.Begin(camera.viewProjectionMatrix(), viewport);
    for (auto& item : queue.items()) {
        GuardedCall(
            "Render",
            [&] {
                return Log::Cat("drawing '",
                                item.renderer ? item.renderer->objectName() : std::string("a camera source"),
                                "'");
            },
            [&] {
                if (item.renderer)
                    item.renderer->Submit(batch, camera);
                else if (item.draw)
                    item.draw(batch);
            });
    }
    batch.End();
}

// Takes the rendered `image` through the effects, chained, to the camera's target; every image
// but the target is a temporary and goes back to the pool once the next effect has read it.
void RunImageEffects(const Camera& camera, const std::vector<CameraImageEffect*>& effects,
                     std::shared_ptr<RenderTexture> image, int width, int height) {
    std::shared_ptr<RenderTexture> source = std::move(image);
    for (size_t i = 0; i < effects.size(); ++i) {
        // With two effects, the first reads the scene image and writes a new temporary, and the
        // second reads that and writes the target. Only the last destination may be null, which
        // stands for the screen.
        const bool last = i + 1 == effects.size();
        std::shared_ptr<RenderTexture> destination =
            last ? camera.targetTexture() : RenderTexture::GetTemporary(width, height, 24);
        GuardedCall(
            "Render", [&] { return Log::Cat("an image effect on '", camera.objectName(), "'"); },
            [&] { effects[i]->OnRenderImage(source, destination); });
        // This sits outside the guarded call, so a throwing effect does not keep its source from
        // going back to the pool. The loop ends before the camera's own target could be released
        // as a source.
        RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
}

}  // namespace

Camera* Camera::main() {
    Renderer* r = Renderer::TryGet();
    if (!r) return nullptr;
    for (Camera* c : r->EnabledCameras())
        if (c->sceneObject() && c->sceneObject()->tag() == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    Renderer* r = Renderer::TryGet();
    if (!r) return {};
    auto cams = r->EnabledCameras();
    // Sorts a local copy, leaving the Renderer's enabling order, on which main depends, untouched.
    // The stable sort keeps that order among cameras of equal depth.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return cams;
}

void Camera::OnEnable() {
    Renderer::Get().RegisterCamera(this);
}

void Camera::OnDisable() {
    // Unlike OnEnable, this accepts that there is no Renderer, in which case there is no list to
    // leave.
    if (Renderer* r = Renderer::TryGet()) r->UnregisterCamera(this);
}

int Camera::TargetWidth() const {
    return std::max(1, targetTexture_ ? targetTexture_->width() : GraphicsDevice::Instance().width());
}

int Camera::TargetHeight() const {
    return std::max(1, targetTexture_ ? targetTexture_->height() : GraphicsDevice::Instance().height());
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    // Edges are clamped, not the size, so a rect that sticks out is cut off and not shifted. With
    // x 0.5 and width 1 on a 200-pixel target, the edges become 0.5 and 1, giving pixels 100 to
    // 200.
    float x0 = Mathf::Clamp01(rect_.xMin()), y0 = Mathf::Clamp01(rect_.yMin());
    float x1 = Mathf::Clamp01(rect_.xMax()), y1 = Mathf::Clamp01(rect_.yMax());
    return Rect::MinMax(x0 * w, y0 * h, x1 * w, y1 * h);
}

int Camera::pixelWidth() const {
    // At least one pixel even when the clamped rect is empty; aspect works from the unrounded rect
    // and falls back to 1 when that has no height.
    return std::max(1, static_cast<int>(std::lround(pixelRect().width)));
}
int Camera::pixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(pixelRect().height)));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    if (!t) return {};
    // The transform's scale is left out on purpose of the matrix: scaling the camera's object does
    // not zoom the view, only orthographicSize does.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    // A size of zero would give an empty box and a division by zero, so a tiny one takes its
    // place. Size 5 with aspect 0.5 shows 5 units up and down and 2.5 to each side.
    float halfH = orthographicSize_ != 0 ? orthographicSize_ : 1e-4f;
    float halfW = halfH * aspect();
    Matrix4x4 p = Matrix4x4::Ortho(-halfW, halfW, -halfH, halfH, -1, 1);
    // z neither clips nor hides in 2D: every point lands on the middle of the depth range.
    p.m[2][2] = 0;
    p.m[3][2] = 0;
    return p;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
    float halfH = orthographicSize_ != 0 ? orthographicSize_ : 1e-4f;
    float halfW = halfH * aspect();
    // Maps -half..half to 0..1: with size 5, a camera-space y of -5 gives 0, 0 gives 0.5 and 5
    // gives 1. Points outside the view are not clamped.
    return {(v.x / halfW + 1) * 0.5f, (v.y / halfH + 1) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    // Nothing is divided here, so zero needs no replacement: x and y then collapse onto the
    // camera's centre.
    float halfH = orthographicSize_;
    float halfW = halfH * aspect();
    Vector3 v{(viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, viewport.z};
    Transform* t = transform();
    if (!t) return v;
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).MultiplyPoint(v);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
    Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
    Rect r = pixelRect();
    // An axis on which the viewport is empty yields 0 instead of dividing by zero.
    return {r.width != 0 ? (p.x - r.x) / r.width : 0, r.height != 0 ? (p.y - r.y) / r.height : 0, p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

bool Camera::ClearsWholeScreen() const {
    if (targetTexture_ || !ActiveImageEffects(*this).empty()) return false;
    if (clearFlags_ != CameraClearFlags::SolidColor && clearFlags_ != CameraClearFlags::Skybox) return false;
    const Rect pr = pixelRect();
    // Uses the same rounding as the viewport in Render, and the two must stay in step. A rect of
    // width 0.9999 on a 1000-pixel target rounds to 1000 and counts as whole.
    return std::lround(pr.x) == 0 && std::lround(pr.y) == 0 && pixelWidth() == TargetWidth() &&
           pixelHeight() == TargetHeight();
}

void Camera::Render() {
    if (!RenderInternal::DeviceReady("Camera.Render")) return;
    const std::vector<CameraImageEffect*> effects = ActiveImageEffects(*this);
    // With effects the scene is drawn into a temporary image that the effects take to the target.
    std::shared_ptr<RenderTexture> image =
        effects.empty() ? targetTexture_ : RenderTexture::GetTemporary(TargetWidth(), TargetHeight(), 24);
    // Lives until Render returns, so it also spans the image effects. It must come before
    // BindActiveTarget, which binds the target made active here.
    RenderTargetScope scope(image);
    if (!RenderInternal::BindActiveTarget().ok) {
        // RunImageEffects normally returns this temporary to the pool; as it is not reached on
        // this path, the image has to be given back here.
        if (!effects.empty()) RenderTexture::ReleaseTemporary(image);
        return;
    }
    const Rect pr = pixelRect();
    // The temporary image has the target's size, so this viewport fits either one.
    const RectInt viewport{static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(pr.y)),
                           pixelWidth(), pixelHeight()};
    ClearViewport(*this, viewport);
    RenderQueue queue;
    GatherVisible(*this, queue);
    Submit(*this, queue, viewport);
    if (!effects.empty()) RunImageEffects(*this, effects, std::move(image), TargetWidth(), TargetHeight());
}

}  // namespace Engine

#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/gl_state.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_target.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_component.h"

namespace Engine {
namespace {

void Gather(SceneObject* object, int mask, const Matrix4x4& view, RenderQueue& queue) {
    if (!object->activeInHierarchy()) return;
    int layer = object->layer();
    if (layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) >> layer) & 1u) {
        for (auto& c : object->components()) {
            auto* r = dynamic_cast<RendererComponent*>(c.get());
            if (!r || !r->enabled() || !r->IsAlive()) continue;
            float depth = view.MultiplyPoint(object->transform()->position()).z;
            queue.AddRenderer(r, r->sortingLayerValue(), r->sortingOrder(), depth);
        }
    }
    for (auto& child : object->children()) Gather(child.get(), mask, view, queue);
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
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return cams;
}

void Camera::OnEnable() {
    Renderer::Get().RegisterCamera(this);
}

void Camera::OnDisable() {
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
    float x0 = Mathf::Clamp01(rect_.xMin()), y0 = Mathf::Clamp01(rect_.yMin());
    float x1 = Mathf::Clamp01(rect_.xMax()), y1 = Mathf::Clamp01(rect_.yMax());
    return Rect::MinMax(x0 * w, y0 * h, x1 * w, y1 * h);
}

int Camera::pixelWidth() const {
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
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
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
    return {(v.x / halfW + 1) * 0.5f, (v.y / halfH + 1) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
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
    return {r.width != 0 ? (p.x - r.x) / r.width : 0, r.height != 0 ? (p.y - r.y) / r.height : 0, p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

void Camera::Render() {
    if (!RenderInternal::DeviceReady("Camera.Render")) return;
    std::shared_ptr<RenderTexture> saved = RenderTexture::active();

    std::vector<CameraImageEffect*> effects;
    if (SceneObject* owner = sceneObject())
        for (auto& c : owner->components())
            if (auto* e = dynamic_cast<CameraImageEffect*>(c.get()); e && c->isActiveAndEnabled())
                effects.push_back(e);

    std::shared_ptr<RenderTexture> image = targetTexture_;
    if (!effects.empty()) image = RenderTexture::GetTemporary(TargetWidth(), TargetHeight(), 24);
    RenderTexture::SetActive(image);
    RenderInternal::TargetInfo target = RenderInternal::BindActiveTarget();
    if (!target.ok) {
        if (!effects.empty()) RenderTexture::ReleaseTemporary(image);
        RenderTexture::SetActive(saved);
        return;
    }
    Rect pr = pixelRect();
    RectInt viewport{static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(pr.y)), pixelWidth(),
                     pixelHeight()};

    if (clearFlags_ != CameraClearFlags::Nothing) {
        auto& state = RenderInternal::State();
        state.PrepareClear();
        state.SetScissor(true, viewport.x, viewport.y, viewport.width, viewport.height);
        GLbitfield bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        if (clearFlags_ == CameraClearFlags::SolidColor || clearFlags_ == CameraClearFlags::Skybox) {
            glClearColor(backgroundColor_.r, backgroundColor_.g, backgroundColor_.b, backgroundColor_.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glClearDepthf(1.0f);
        glClearStencil(0);
        glClear(bits);
        state.SetScissor(false);
    }

    Matrix4x4 view = worldToCameraMatrix();
    RenderQueue queue;
    if (Runtime* rt = Runtime::TryCurrent()) {
        for (auto& scene : rt->scenes().scenes()) {
            if (!scene->isLoaded()) continue;
            for (SceneObject* root : scene->GetRootObjects()) Gather(root, cullingMask_, view, queue);
        }
        if (Renderer* renderer = rt->TryService<Renderer>()) renderer->GatherCameraSources(*this, queue);
    }
    auto& items = queue.items();
    std::stable_sort(items.begin(), items.end(), [](const RenderQueue::Item& a, const RenderQueue::Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (std::fabs(a.depth - b.depth) > 1e-5f) return a.depth > b.depth;  // farther first
        return a.sequence < b.sequence;
    });

    QuadBatch batch;
    batch.Begin(viewProjectionMatrix(), viewport);
    for (auto& item : items) {
        try {
            if (item.renderer)
                item.renderer->Submit(batch, *this);
            else if (item.draw)
                item.draw(batch);
        } catch (const std::exception& e) {
            Log::Error("Render",
                       Log::Cat("drawing '",
                                item.renderer ? item.renderer->objectName() : std::string("a camera source"),
                                "' threw: ", e.what()));
        }
    }
    batch.End();

    if (!effects.empty()) {
        std::shared_ptr<RenderTexture> source = image;
        for (size_t i = 0; i < effects.size(); ++i) {
            bool last = i + 1 == effects.size();
            std::shared_ptr<RenderTexture> destination =
                last ? targetTexture_ : RenderTexture::GetTemporary(TargetWidth(), TargetHeight(), 24);
            try {
                effects[i]->OnRenderImage(source, destination);
            } catch (const std::exception& e) {
                Log::Error("Render", Log::Cat("an image effect on '", objectName(), "' threw: ", e.what()));
            }
            RenderTexture::ReleaseTemporary(source);
            source = destination;
        }
    }
    RenderTexture::SetActive(saved);
}

}  // namespace Engine

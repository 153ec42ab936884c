/*
 * Draws one frame in RenderFrame: the cameras go into their targets, then the passes run over the
 * screen, and ScreenDamage's BeginFrame and EndFrame bracket both. Cameras, passes and camera
 * sources are registered beforehand and kept in lists that outlive the frame; GatherCameraSources
 * lets the sources fill a camera's RenderQueue. The active target and the drawing matrix are
 * shared state, so they are reset before each camera and pass. ReadScreen and CaptureScreenshot
 * work on the finished picture.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/render/camera.h"
#include "engine/render/gl_state.h"
#include "engine/render/graphics.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_target.h"
#include "engine/render/render_target_scope.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_damage.h"
#include "engine/render/texture2d.h"

namespace Engine {

// An item carries either a draw function or, from AddRenderer, a renderer pointer; the other stays
// null. Both take their sequence from next_, so items with equal keys can keep the order they were
// added in.
void RenderQueue::Add(int sortingLayerValue, int sortingOrder, float depth, DrawFn draw) {
    items_.push_back({sortingLayerValue, sortingOrder, depth, next_++, nullptr, std::move(draw)});
}

void RenderQueue::AddRenderer(RendererComponent* renderer, int layer, int order, float depth) {
    items_.push_back({layer, order, depth, next_++, renderer, nullptr});
}

Renderer& Renderer::For(Runtime& runtime) {
    Renderer& r = runtime.Service<Renderer>();
    // The flag lets For be called any number of times: a second hook would render the frame twice.
    if (!r.hooked_) {
        r.hooked_ = true;
        Renderer* self = &r;
        runtime.AddFrameHook(FramePhase::Render, "engine.render", [self] { self->RenderFrame(); });
    }
    return r;
}

Renderer& Renderer::Get() {
    return For(Runtime::Current());
}

Renderer* Renderer::TryGet() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->TryService<Renderer>() : nullptr;
}

// Replacing a pass gives it a new seq, so it moves behind others of its order: with A and B both
// at 10, adding A again runs B, then A.
void Renderer::AddPass(int order, std::string key, PassFn fn) {
    RemovePass(key);
    passes_.push_back({order, passSeq_++, std::move(key), std::move(fn)});
    std::stable_sort(passes_.begin(), passes_.end(), [](const Pass& a, const Pass& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
}

void Renderer::RemovePass(const std::string& key) {
    std::erase_if(passes_, [&](const Pass& p) { return p.key == key; });
}

void Renderer::AddCameraSource(std::string key, CameraSource fn) {
    RemoveCameraSource(key);
    sources_.emplace_back(std::move(key), std::move(fn));
}

void Renderer::RemoveCameraSource(const std::string& key) {
    std::erase_if(sources_, [&](const auto& s) { return s.first == key; });
}

// Items a source added before it threw stay in the queue, and the sources after it still run.
void Renderer::GatherCameraSources(Camera& camera, RenderQueue& queue) {
    auto sources = sources_;  // a source may remove itself
    for (auto& [key, fn] : sources) {
        try {
            fn(camera, queue);
        } catch (const std::exception& e) {
            Log::Error("Render", Log::Cat("camera source '", key, "' threw: ", e.what()));
        }
    }
}

// A camera already listed keeps its place, so registering it twice neither lists it twice nor
// moves it.
void Renderer::RegisterCamera(Camera* camera) {
    for (auto& c : cameras_)
        if (c.Get() == camera) return;
    cameras_.emplace_back(camera);
}

void Renderer::UnregisterCamera(Camera* camera) {
    // Entries whose camera is already gone are dropped here too.
    std::erase_if(cameras_, [&](const Ref<Camera>& c) { return !c || c.Get() == camera; });
}

std::vector<Camera*> Renderer::EnabledCameras() const {
    std::vector<Camera*> out;
    for (auto& c : cameras_)
        if (Camera* cam = c.Get(); cam && cam->isActiveAndEnabled()) out.push_back(cam);
    return out;
}

void Renderer::RenderFrame() {
    // Logic-only runs (most tests, tools) have no device: their frames simply draw nothing.
    if (!GraphicsDevice::Instance().isInitialised()) return;
    RenderStats::BeginFrame();
    ScreenDamage::Get().BeginFrame();
    RenderTexture::TickTemporaryPool();
    ++framesRendered_;

    RenderTexture::SetActive(nullptr);
    RenderInternal::ResetDrawingMatrix();

    bool covered = false;
    if (coverQuery_) {
        try {
            covered = coverQuery_();
        } catch (const std::exception& e) {
            Log::Error("Render", Log::Cat("the screen-cover query threw: ", e.what()));
        }
    }
    const std::vector<Camera*> cameras = Camera::allCameras();
    // The first camera to draw into the screen clears it anyway when it clears all of it: a
    // second full clear before it would cost a software renderer a pass over every pixel.
    const Camera* firstOnScreen = nullptr;
    if (!covered)
        for (Camera* camera : cameras)
            if (!camera->targetTexture()) {
                firstOnScreen = camera;
                break;
            }
    // A null firstOnScreen means that the screen is covered or that no camera draws into it; the
    // clear is then still needed, since no camera will do it.
    if (!firstOnScreen || !firstOnScreen->ClearsWholeScreen()) Graphics::Clear(true, true, Color::black());
    camerasLeftOut_ = 0;
    for (Camera* camera : cameras) {
        if (covered && !camera->targetTexture()) {
            ++camerasLeftOut_;
            continue;
        }
        try {
            camera->Render();
        } catch (const std::exception& e) {
            Log::Error("Render",
                       Log::Cat("camera '", camera->objectName(), "' threw while rendering: ", e.what()));
        }
        // Done after a throw as well, so a half-finished camera can't leave its target or matrix
        // to the next one.
        RenderTexture::SetActive(nullptr);
        RenderInternal::ResetDrawingMatrix();
    }

    auto passes = passes_;  // a pass may add or remove passes
    // The copy fixes this frame's list: a pass removed by an earlier one still runs, and a new one
    // waits for the next frame.
    for (auto& pass : passes) {
        RenderTexture::SetActive(nullptr);
        RenderInternal::ResetDrawingMatrix();
        try {
            pass.fn();
        } catch (const std::exception& e) {
            Log::Error("Render", Log::Cat("render pass '", pass.key, "' threw: ", e.what()));
        }
    }
    RenderTexture::SetActive(nullptr);
    RenderInternal::ResetDrawingMatrix();
    // Comes after the last pass, because draws that ScreenDamage has held back may reach the
    // screen only here.
    ScreenDamage::Get().EndFrame();
}

std::shared_ptr<Texture2D> Renderer::ReadScreen() {
    if (!RenderInternal::DeviceReady("ReadScreen")) return nullptr;
    // ReadPixels reads the active target, so the screen has to be made active first.
    RenderTargetScope screen(nullptr);
    auto& device = GraphicsDevice::Instance();
    auto shot = std::make_shared<Texture2D>(device.width(), device.height(), TextureFormat::RGB24);
    shot->SetName("Screenshot");
    shot->ReadPixels(Rect(0, 0, static_cast<float>(device.width()), static_cast<float>(device.height())), 0,
                     0);
    return shot;
}

bool Renderer::CaptureScreenshot(const std::string& path) {
    auto shot = ReadScreen();
    if (!shot) {
        Log::Error("Render", Log::Cat("screenshot '", path, "' not written: no graphics device"));
        return false;
    }
    Bytes png = shot->EncodeToPNG();
    if (png.empty() || !FileSystem::WriteFileAtomic(path, png)) {
        Log::Error("Render", Log::Cat("screenshot '", path, "' could not be written"));
        return false;
    }
    return true;
}

}  // namespace Engine

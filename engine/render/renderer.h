#pragma once
// Renderer: the runtime's rendering service. It owns the Render phase of the frame:
//   1. the screen is cleared to opaque black, unless the first camera to draw into it clears all
//      of it itself (Camera::ClearsWholeScreen);
//   2. every active, enabled camera renders, by ascending depth (ties: enable order), into
//      its target texture or the screen;
//   3. overlay passes run by ascending order (ties: the order they were added), each with the
//      screen as the active target and no drawing matrix loaded — the UI canvases are one.
// When the screen-cover query answers true (asked once a frame, before step 2), the overlay
// passes paint every pixel of the screen opaquely this frame: the cameras that draw into the
// screen are left out (nothing they draw could show); cameras with a target texture render as
// always.
// Nothing is drawn while no GraphicsDevice has started (frames go on silently).
//
// Passes and camera sources are called inside the frame on the main thread; an exception
// escaping one is logged and the frame goes on.
//
// Camera sources let another module put sorted items into a camera's list (a canvas drawn by
// a camera sorts among the sprites by sorting layer and order, like a renderer).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace Engine {

class Camera;
class QuadBatch;
class RendererComponent;
class Texture2D;

// What a camera draws this time, before sorting.
class RenderQueue {
  public:
    using DrawFn = std::function<void(QuadBatch&)>;
    // Sorted like a renderer: layer value, order, depth (larger z first), then add order
    // (after the scene's renderers of equal keys).
    void Add(int sortingLayerValue, int sortingOrder, float depth, DrawFn draw);

    struct Item {
        int layer = 0;
        int order = 0;
        float depth = 0;
        uint64_t sequence = 0;
        RendererComponent* renderer = nullptr;
        DrawFn draw;
    };
    std::vector<Item>& items() { return items_; }
    void AddRenderer(RendererComponent* renderer, int layer, int order, float depth);
    void Clear() {
        items_.clear();
        next_ = 0;
    }

  private:
    std::vector<Item> items_;
    uint64_t next_ = 0;
};

class Renderer : public RuntimeService {
  public:
    // The current runtime's renderer; the first call hooks it into that runtime's frame.
    static Renderer& Get();
    static Renderer& For(Runtime& runtime);
    static Renderer* TryGet();

    using PassFn = std::function<void()>;
    // A pass with the same key replaces the old one.
    void AddPass(int order, std::string key, PassFn fn);
    void RemovePass(const std::string& key);

    using CameraSource = std::function<void(Camera& camera, RenderQueue& queue)>;
    void AddCameraSource(std::string key, CameraSource fn);
    void RemoveCameraSource(const std::string& key);

    using ScreenCoverQuery = std::function<bool()>;
    // Replaces the query (an empty one: the screen is never taken as covered).
    void SetScreenCoverQuery(ScreenCoverQuery query) { coverQuery_ = std::move(query); }
    // Cameras left out of the last rendered frame because the screen was covered.
    int camerasLeftOut() const { return camerasLeftOut_; }

    // The Render phase's work (the frame hook calls it; tools may call it between frames).
    void RenderFrame();
    int framesRendered() const { return framesRendered_; }

    // Writes what the screen shows now as a PNG (RGB, no alpha). Call after the Render phase
    // (and, in a window, before the buffers are swapped). False with a log line on failure.
    bool CaptureScreenshot(const std::string& path);
    // The screen as an RGB24 texture (rows bottom-up); nullptr without a device.
    std::shared_ptr<Texture2D> ReadScreen();

    // engine/render internal: the cameras in enable order, and their queue.
    void RegisterCamera(Camera* camera);
    void UnregisterCamera(Camera* camera);
    std::vector<Camera*> EnabledCameras() const;
    void GatherCameraSources(Camera& camera, RenderQueue& queue);

  private:
    struct Pass {
        int order;
        uint64_t seq;
        std::string key;
        PassFn fn;
    };
    std::vector<Pass> passes_;
    uint64_t passSeq_ = 0;
    std::vector<std::pair<std::string, CameraSource>> sources_;
    std::vector<Ref<Camera>> cameras_;
    ScreenCoverQuery coverQuery_;
    bool hooked_ = false;
    int framesRendered_ = 0;
    int camerasLeftOut_ = 0;
};

}  // namespace Engine

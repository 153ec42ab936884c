#pragma once
// RenderTexture: an offscreen target (colour texture + optional depth/stencil) that cameras,
// Graphics and the batcher draw into and that materials can sample.
//
// RenderTexture::active is the target of Graphics draws, Clear and Texture2D::ReadPixels;
// null means the screen. Setting it keeps the texture alive while it is active.
//
// Temporary textures: GetTemporary hands out a pooled texture of the asked size, depth and
// format (contents undefined); ReleaseTemporary gives it back. A released texture that is not
// asked for again within kTemporaryLifetimeFrames rendered frames is freed.
#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace Engine {

enum class RenderTextureFormat : uint8_t {
    ARGB32,  // 8-bit RGBA (the default)
    Default = ARGB32,
    R8,  // one 8-bit channel
};

class RenderTexture : public Texture {
  public:
    static constexpr int kTemporaryLifetimeFrames = 30;

    // depth: 0 = no depth buffer, 16 = 16-bit depth, 24 or more = 24-bit depth + 8-bit stencil.
    // Sizes are clamped to 1..16384. GPU storage is made on first use (or by Create).
    RenderTexture(int width, int height, int depth = 0,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);
    ~RenderTexture() override;

    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    bool hasStencil() const { return depth_ >= 24; }

    // Makes the GPU storage now, cleared to transparent black. False without a device.
    bool Create();
    // Frees the depth (and stencil) buffer of a target that is only read from now on (a finished
    // picture a screen shows); the colour stays. Draws into it afterwards test no depth.
    void ReleaseDepth();
    bool IsCreated() const;
    // Frees the GPU storage; the next use makes it again (cleared). The object stays valid.
    void Release();
    // The contents are not needed any more (a hint; kept for code that says so).
    void DiscardContents() {}

    static std::shared_ptr<RenderTexture> active();
    static void SetActive(std::shared_ptr<RenderTexture> target);

    static std::shared_ptr<RenderTexture> GetTemporary(
        int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::ARGB32);
    // Returning a texture that is not a lent temporary (or returning one twice) is logged and ignored.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Frees every pooled texture not lent out (tests, shutdown, low memory).
    static void ReleaseUnusedTemporaries();
    // Pooled textures: lent out now / held in total.
    static int temporariesInUse();
    static int temporariesPooled();
    // Called once per rendered frame by the Renderer: frees long-unused temporaries.
    static void TickTemporaryPool();

    uint32_t BindableName() override;
    // The GL framebuffer name (made on demand); 0 when it cannot be made. engine/render internal.
    uint32_t FramebufferName();

  private:
    void ReleaseGpu();
    int depth_ = 0;
    RenderTextureFormat format_ = RenderTextureFormat::ARGB32;
    uint32_t texture_ = 0;
    uint32_t fbo_ = 0;
    uint32_t depthBuffer_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace Engine

#pragma once
// Internal to engine/render: GL headers, a cache of the bound GL state so that repeated binds
// cost nothing, and a GL name that knows which context made it. Never include this from
// outside engine/render: the rest of the engine and the game see no GL.
#include <GLES3/gl3.h>

#include <cstdint>

#include "engine/core/rect.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_state.h"

namespace Engine::RenderInternal {

inline constexpr int kMaxTextureUnits = 8;

class GlState {
  public:
    void UseProgram(GLuint program);
    // Binds `texture` to `unit` and leaves that unit active (texture uploads go to it).
    void BindTexture(int unit, GLuint texture);
    void BindFramebuffer(GLuint framebuffer);
    GLuint boundFramebuffer() const { return framebuffer_; }
    void SetBlend(BlendMode mode);
    void SetStencil(const StencilState& state);
    void SetColorWrite(bool enabled);
    void SetViewport(int x, int y, int width, int height);
    RectInt viewport() const { return viewport_; }
    void SetScissor(bool enabled, int x = 0, int y = 0, int width = 0, int height = 0);
    // glClear obeys the colour and stencil write masks: open them all before clearing.
    void PrepareClear();

    // Objects being deleted must leave the cache so a recycled name is bound again.
    void ForgetTexture(GLuint texture);
    void ForgetProgram(GLuint program);
    void ForgetFramebuffer(GLuint framebuffer);
    // Everything unknown: the next call of each kind goes to GL.
    void Invalidate();

  private:
    bool valid_ = false;
    GLuint program_ = 0;
    GLuint textures_[kMaxTextureUnits] = {};
    int activeUnit_ = -1;
    GLuint framebuffer_ = 0;
    bool framebufferKnown_ = false;
    BlendMode blend_ = BlendMode::Opaque;
    bool blendKnown_ = false;
    StencilState stencil_{};
    bool stencilKnown_ = false;
    bool colorWrite_ = true;
    bool colorWriteKnown_ = false;
    RectInt viewport_{};
    bool viewportKnown_ = false;
    bool scissor_ = false;
    RectInt scissorRect_{};
    bool scissorKnown_ = false;
    bool textureKnown_[kMaxTextureUnits] = {};
    bool programKnown_ = false;
};

GlState& State();

// A GL object name tagged with the context generation that made it.
struct GlName {
    GLuint id = 0;
    uint64_t generation = 0;
    // True when the name belongs to the current, live context.
    bool live() const {
        auto& d = GraphicsDevice::Instance();
        return id != 0 && d.isInitialised() && generation == d.generation();
    }
};

// True once the device can take GL calls (logs once per process when it cannot).
bool DeviceReady(const char* what);

// Drains GL's error queue; logs the first error with `where` and returns false when there was one.
bool CheckGl(const char* where);

}  // namespace Engine::RenderInternal

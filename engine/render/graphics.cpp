/*
 * Draws single textured quads and clears straight into the active target. DrawTexture and Blit
 * both build four vertices and send them through one shared QuadBatch; DrawTexture uses the
 * current drawing matrix, while Blit works in clip space and ignores it. The matrix and its stack
 * are process-wide statics without a lock, so calls must not overlap between threads. Draws and
 * clears return early when no device is running, but the matrix functions work without one.
 */
#include "engine/render/graphics.h"

#include <chrono>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl_state.h"
#include "engine/render/material.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_target.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_damage.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace Engine::Graphics {
namespace {

// When `loaded` is false, `matrix` is not used and the default is worked out from the active
// target at each draw.
struct MatrixState {
    Matrix4x4 matrix;
    bool loaded = false;
};

MatrixState& Current() {
    static MatrixState state;
    return state;
}

std::vector<MatrixState>& Stack() {
    static std::vector<MatrixState> stack;
    return stack;
}

// The batch is reused by every immediate draw and never destroyed, so no destructor runs for it at
// exit.
QuadBatch& Immediate() {
    static auto* batch = new QuadBatch();
    return *batch;
}

void ActiveTargetSize(int& w, int& h) {
    auto active = RenderTexture::active();
    if (active) {
        w = active->width();
        h = active->height();
    } else {
        w = GraphicsDevice::Instance().width();
        h = GraphicsDevice::Instance().height();
    }
}

const std::shared_ptr<Material>& BlitCopy() {
    static auto* m = new std::shared_ptr<Material>(std::make_shared<Material>("Hidden/BlitCopy"));
    return *m;
}

}  // namespace

void PushMatrix() {
    // The loaded flag is saved along with the matrix, so a pop can also bring back the state where
    // no matrix is loaded.
    Stack().push_back(Current());
}

void PopMatrix() {
    if (Stack().empty()) {
        Log::Error("Render", "Graphics::PopMatrix without a matching PushMatrix");
        return;
    }
    Current() = Stack().back();
    Stack().pop_back();
}

// Takes the size of the target active now and keeps it: after a switch from a 512-wide target to a
// 1024-wide one, x = 512 still maps to the right edge until a matrix is loaded again. With a zero
// size the call below logs and changes nothing.
void LoadPixelMatrix() {
    int w = 0, h = 0;
    ActiveTargetSize(w, h);
    LoadPixelMatrix(0, static_cast<float>(w), 0, static_cast<float>(h));
}

void LoadPixelMatrix(float left, float right, float bottom, float top) {
    // Ortho divides by right - left and top - bottom, so an empty range has no usable matrix.
    // Reversed ranges are accepted and flip the axis.
    if (left == right || bottom == top) {
        Log::Error("Render", "LoadPixelMatrix: an empty range; the matrix is left as it was");
        return;
    }
    Current() = {Matrix4x4::Ortho(left, right, bottom, top, -1, 1), true};
}

void LoadProjectionMatrix(const Matrix4x4& projection) {
    Current() = {projection, true};
}

Matrix4x4 currentMatrix() {
    if (Current().loaded) return Current().matrix;
    int w = 0, h = 0;
    ActiveTargetSize(w, h);
    // The device reports a size of 0 after Shutdown; the floor of 1 keeps the division in Ortho
    // valid.
    return Matrix4x4::Ortho(0, static_cast<float>(std::max(w, 1)), 0, static_cast<float>(std::max(h, 1)), -1,
                            1);
}

void DrawTexture(const Rect& r, const std::shared_ptr<Texture>& texture,
                 const std::shared_ptr<Material>& material) {
    DrawTexture(r, texture, Rect(0, 0, 1, 1), Color::white(), material);
}

// The quad goes into a batch of its own, so it is drawn before the function returns. The source
// rectangle is in UV units: Rect(0, 0, 1, 1) is the whole texture, and xMin 0.5 starts halfway
// across.
void DrawTexture(const Rect& r, const std::shared_ptr<Texture>& texture, const Rect& source, Color color,
                 const std::shared_ptr<Material>& material) {
    if (!RenderInternal::DeviceReady("Graphics::DrawTexture")) return;
    Color32 c = Color32::From(color);
    // The texture's top row (v = source.yMax) lands on the rectangle's yMin edge.
    Vertex quad[4] = {
        {{r.xMin(), r.yMax(), 0}, {source.xMin(), source.yMin()}, c},
        {{r.xMin(), r.yMin(), 0}, {source.xMin(), source.yMax()}, c},
        {{r.xMax(), r.yMin(), 0}, {source.xMax(), source.yMax()}, c},
        {{r.xMax(), r.yMax(), 0}, {source.xMax(), source.yMin()}, c},
    };
    DrawState state;
    state.texture = texture;
    state.material = material;
    QuadBatch& batch = Immediate();
    batch.Begin(currentMatrix());
    batch.AddQuad(state, quad);
    batch.End();
}

void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
          const std::shared_ptr<Material>& material) {
    if (!RenderInternal::DeviceReady("Graphics::Blit")) return;
    std::shared_ptr<Texture> from = source;
    std::shared_ptr<RenderTexture> copy;
    if (source && destination && source == destination) {
        // Sampling the target being drawn is undefined in GL: go through a copy.
        copy = RenderTexture::GetTemporary(destination->width(), destination->height(), 0,
                                           destination->format());
        // The nested call has a different source and destination, so it goes no deeper. It leaves
        // the copy active, which is why SetActive(destination) comes after it.
        Blit(source, copy, nullptr);
        from = copy;
    }
    RenderTexture::SetActive(destination);
    // With the identity matrix, -1 to 1 covers the whole target. Corner (-1, -1) takes UV (0, 0),
    // so the image keeps its orientation, unlike in DrawTexture, which pairs yMin with the top
    // row.
    Vertex quad[4] = {
        {{-1, -1, 0}, {0, 0}, {255, 255, 255, 255}},
        {{-1, 1, 0}, {0, 1}, {255, 255, 255, 255}},
        {{1, 1, 0}, {1, 1}, {255, 255, 255, 255}},
        {{1, -1, 0}, {1, 0}, {255, 255, 255, 255}},
    };
    DrawState state;
    state.texture = from;
    state.material = material ? material : BlitCopy();
    QuadBatch& batch = Immediate();
    batch.Begin(Matrix4x4::identity());
    batch.AddQuad(state, quad);
    batch.End();
    // Released only after End, because the draw above samples it; releasing earlier would offer it
    // for reuse too soon.
    if (copy) RenderTexture::ReleaseTemporary(copy);
}

void Clear(bool clearDepth, bool clearColor, Color color) {
    if (!RenderInternal::DeviceReady("Graphics::Clear")) return;
    RenderInternal::TargetInfo target = RenderInternal::BindActiveTarget();
    if (!target.ok) return;
    if (!clearColor && !clearDepth) return;
    // Counted before the choice below, so a clear handed to ScreenDamage is counted although no
    // glClear runs here. A call with both flags false returns earlier and is not counted.
    ++RenderStats::current().clears;
    ScreenDamage& screen = ScreenDamage::Get();
    if (screen.Takes(target.fbo)) {
        ScreenClear kept;
        kept.color = clearColor;
        kept.depthStencil = clearDepth;
        kept.value = color;
        screen.Submit(kept);
        return;
    }
    // Reached for the screen only when ScreenDamage did not take the clear; it is told before GL
    // changes the pixels.
    if (target.fbo == GraphicsDevice::Instance().screenFramebuffer()) screen.ScreenDrawnOutsideFrame();
    auto& state = RenderInternal::State();
    state.PrepareClear();
    // glClear is limited by the scissor rectangle, so a scissor left from an earlier draw would
    // clear only part of the target.
    state.SetScissor(false);
    GLbitfield bits = 0;
    if (clearColor) {
        glClearColor(color.r, color.g, color.b, color.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        glClearDepthf(1.0f);
        glClearStencil(0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (!RenderStats::timingDraws()) {
        glClear(bits);
        return;
    }
    // GL queues work, so this first wait keeps earlier commands out of the measured time and the
    // second makes the clear itself finish inside it. Both stall the pipeline, hence only when
    // draw timing is on.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    glClear(bits);
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RenderStats::current().trace.push_back(
        Log::Cat("clear ", target.width, 'x', target.height, ' ', ms, " ms"));
}

}  // namespace Engine::Graphics

namespace Engine::RenderInternal {
// Drops pushed matrices as well as the loaded one, so a push left unmatched does not carry over. A
// PopMatrix after this counts as unmatched unless a new push precedes it.
void ResetDrawingMatrix() {
    Graphics::Stack().clear();
    Graphics::Current() = {};
}
}  // namespace Engine::RenderInternal

/*
 * Remembers the GL state last set through it and calls GL only when a requested value differs or
 * is not yet known. The setters compare the cached value together with its Known flag, call GL on
 * a mismatch, then record both. The flags start false, so a setter does not take a default value
 * in the cache for GL's real one. GL calls that go round the cache must be followed by Invalidate,
 * or a later setter may skip a change that GL needs. Helpers translate engine enums to GL and
 * guard or check GL work.
 */
#include "engine/render/gl_state.h"

#include <atomic>

#include "engine/core/log.h"

namespace Engine::RenderInternal {
namespace {

GLenum GlCompare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunction::Always:
            return GL_ALWAYS;
    }
    // Reached only by a value outside the enum, such as a bad cast; the test then passes
    // everything.
    return GL_ALWAYS;
}

GLenum GlStencilOp(StencilOp op) {
    switch (op) {
        case StencilOp::Keep:
            return GL_KEEP;
        case StencilOp::Zero:
            return GL_ZERO;
        case StencilOp::Replace:
            return GL_REPLACE;
        case StencilOp::IncrementSaturate:
            // GL_INCR stops at the top of the range and GL_INCR_WRAP goes round: in an 8-bit
            // stencil buffer 255 stays 255 here, but becomes 0 with IncrementWrap.
            return GL_INCR;
        case StencilOp::DecrementSaturate:
            return GL_DECR;
        case StencilOp::Invert:
            return GL_INVERT;
        case StencilOp::IncrementWrap:
            return GL_INCR_WRAP;
        case StencilOp::DecrementWrap:
            return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

}  // namespace

GlState& State() {
    static GlState* state = new GlState();  // never torn down: GL objects may outlive statics
    return *state;
}

// Assigning a fresh object clears every Known flag and puts activeUnit_ back to -1, which matches
// no valid unit. No GL call is made, and boundFramebuffer() and viewport() read as zero until they
// are set again.
void GlState::Invalidate() {
    *this = GlState();
}

void GlState::UseProgram(GLuint program) {
    if (programKnown_ && program_ == program) return;
    glUseProgram(program);
    program_ = program;
    programKnown_ = true;
}

void GlState::BindTexture(int unit, GLuint texture) {
    if (unit < 0 || unit >= kMaxTextureUnits) return;
    // The unit is made active even when it holds the texture already: an upload that follows
    // writes the texture of the active unit.
    if (activeUnit_ != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        activeUnit_ = unit;
    }
    // GL keeps one 2D binding per unit, so the check is per unit: texture 5 on unit 0 says nothing
    // about unit 1.
    if (textureKnown_[unit] && textures_[unit] == texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    textures_[unit] = texture;
    textureKnown_[unit] = true;
}

void GlState::BindFramebuffer(GLuint framebuffer) {
    if (framebufferKnown_ && framebuffer_ == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    framebuffer_ = framebuffer;
    framebufferKnown_ = true;
}

void GlState::SetBlend(BlendMode mode) {
    if (blendKnown_ && blend_ == mode) return;
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        switch (mode) {
            case BlendMode::Alpha:
                // Alpha has its own factors so that drawing over an opaque target keeps it opaque.
                // Source alpha 0.5 over 1 gives 0.5 * 1 + 1 * 0.5 = 1; with GL_SRC_ALPHA for alpha
                // too it would be 0.25 + 0.5 = 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::PremultipliedAlpha:
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glBlendFunc(GL_ONE, GL_ONE);
                break;
            case BlendMode::Multiply:
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                break;
            case BlendMode::Opaque:
                break;
        }
    }
    blend_ = mode;
    blendKnown_ = true;
}

void GlState::SetStencil(const StencilState& s) {
    if (stencilKnown_ && stencil_ == s) return;
    if (!s.enabled) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GlCompare(s.compare), s.reference, s.readMask);
        // The middle argument is the action when the stencil test passes but the depth test fails;
        // it is fixed to keep the stored value.
        glStencilOp(GlStencilOp(s.fail), GL_KEEP, GlStencilOp(s.pass));
        glStencilMask(s.writeMask);
    }
    stencil_ = s;
    stencilKnown_ = true;
}

void GlState::SetColorWrite(bool enabled) {
    if (colorWriteKnown_ && colorWrite_ == enabled) return;
    glColorMask(enabled, enabled, enabled, enabled);
    colorWrite_ = enabled;
    colorWriteKnown_ = true;
}

void GlState::SetViewport(int x, int y, int width, int height) {
    RectInt r{x, y, width, height};
    if (viewportKnown_ && viewport_ == r) return;
    glViewport(x, y, width, height);
    viewport_ = r;
    viewportKnown_ = true;
}

void GlState::SetScissor(bool enabled, int x, int y, int width, int height) {
    RectInt r{x, y, width, height};
    // While the test stays off the rectangle is ignored, so repeated disables cost nothing
    // whatever rectangle they carry. Going from off to on differs in scissor_ and therefore sends
    // the rectangle to GL again.
    if (scissorKnown_ && scissor_ == enabled && (!enabled || scissorRect_ == r)) return;
    if (enabled) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    scissor_ = enabled;
    scissorRect_ = r;
    scissorKnown_ = true;
}

// The scissor also limits glClear but is not touched here; a caller that clears the whole target
// turns it off itself.
void GlState::PrepareClear() {
    SetColorWrite(true);
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    // Without this, a SetStencil call equal to the cached state would return early and leave the
    // 0xFF mask in force.
    stencilKnown_ = false;  // the write mask no longer matches the cached state
}

void GlState::ForgetTexture(GLuint texture) {
    // Unbind it from every unit first, so nothing in the driver holds on to a deleted texture.
    for (int i = 0; i < kMaxTextureUnits; ++i)
        if (textures_[i] == texture) BindTexture(i, 0);
}

// Only the flag is dropped; GL is not called. If program 7 is deleted and a new one is given the
// name 7, UseProgram(7) must reach GL instead of matching the old entry.
void GlState::ForgetProgram(GLuint program) {
    if (program_ == program) programKnown_ = false;
}

// Deleting the bound framebuffer makes GL fall back to framebuffer 0, so the cached name would no
// longer be true.
void GlState::ForgetFramebuffer(GLuint framebuffer) {
    if (framebuffer_ == framebuffer) framebufferKnown_ = false;
}

bool DeviceReady(const char* what) {
    if (GraphicsDevice::Instance().isInitialised()) return true;
    static std::atomic<bool> logged{false};
    // exchange returns the old value, so just one caller sees false and logs, even when several
    // threads arrive together. Later callers get false silently, whatever their `what`.
    if (!logged.exchange(true))
        Log::Warning("Render",
                     Log::Cat(what, ": no graphics device yet; GPU work is skipped until one starts"));
    return false;
}

bool CheckGl(const char* where) {
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return true;
    // Errors left in the queue would be blamed on the next caller's `where`, so the rest are read
    // and dropped.
    while (glGetError() != GL_NO_ERROR) {
    }
    Log::Error("Render", Log::Cat("GL error 0x", std::hex, first, std::dec, " in ", where));
    return false;
}

}  // namespace Engine::RenderInternal

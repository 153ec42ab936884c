/*
 * Manages textures that can be drawn into: their GL storage, the choice of the active target and a
 * pool of temporaries. The constructor only records size and format; storage is made when a GL
 * name is first asked for, and again after a release or a change of GL context. Drawing code sets
 * the active target, which is only a shared pointer, and BindActiveTarget later turns it into a
 * bound framebuffer and viewport. Temporaries are marked free when given back and dropped after
 * idling for some frames.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/driver_scene_pool.h"
#include "engine/render/gl_state.h"
#include "engine/render/render_target.h"
#include "engine/render/texture_inventory.h"

namespace Engine {
namespace {

using RenderInternal::State;

std::shared_ptr<RenderTexture>& ActiveSlot() {
    // Allocated once and not deleted, so no render texture destructor is run from here at program
    // exit, when the GL context may be gone. The pool below does the same.
    static auto* slot = new std::shared_ptr<RenderTexture>();
    return *slot;
}

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
    int idleFrames = 0;
};

std::vector<PoolEntry>& Pool() {
    static auto* pool = new std::vector<PoolEntry>();
    return *pool;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture("RenderTexture"), depth_(depth), format_(format) {
    // Keeps both sides within 1 to 16384: a request of 0x20000 becomes 1x16384 and is logged.
    width_ = std::clamp(width, 1, 16384);
    height_ = std::clamp(height, 1, 16384);
    if (width != width_ || height != height_)
        Log::Error("Render", Log::Cat("a render texture of ", width, "x", height, " was asked for; made ",
                                      width_, "x", height_));
    TextureInventory::Add(this);
}

RenderTexture::~RenderTexture() {
    TextureInventory::Remove(this);
    ReleaseGpu();
}

bool RenderTexture::IsCreated() const {
    // A framebuffer name counts only together with the device generation it was made in, so names
    // from a lost context read as not created.
    return RenderInternal::GlName{fbo_, generation_}.live();
}

void RenderTexture::ReleaseGpu() {
    // When the names belong to an older context nothing is deleted, because the same numbers may
    // now name other objects; they are just zeroed below.
    if (IsCreated()) {
        ContentChanging();
        State().ForgetTexture(texture_);
        State().ForgetFramebuffer(fbo_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &texture_);
        if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
        RenderInternal::DriverScenePool::Get().StorageDeleted(static_cast<size_t>(width_) * height_ * 4);
    }
    texture_ = fbo_ = depthBuffer_ = 0;
}

// The object stays usable: the next request for a GL name creates the storage again, cleared to
// transparent black.
void RenderTexture::Release() {
    ReleaseGpu();
}

void RenderTexture::ReleaseDepth() {
    if (depth_ == 0) return;
    // Set before the check for storage, so a texture not yet created is later made without a depth
    // buffer.
    depth_ = 0;
    if (!IsCreated() || !depthBuffer_) return;
    GLuint previous = State().boundFramebuffer();
    State().BindFramebuffer(fbo_);
    // Both attachment points are emptied because Create may have used either one. This happens
    // while the framebuffer is bound, since deleting a renderbuffer detaches it only from the
    // bound framebuffer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    State().BindFramebuffer(previous);
    glDeleteRenderbuffers(1, &depthBuffer_);
    depthBuffer_ = 0;
    RenderInternal::CheckGl("RenderTexture.ReleaseDepth");
}

bool RenderTexture::Create() {
    if (IsCreated()) return true;
    if (!RenderInternal::DeviceReady("render texture")) return false;
    texture_ = fbo_ = depthBuffer_ = 0;  // names from an older context are not ours to delete
    ContentChanging();
    generation_ = GraphicsDevice::Instance().generation();
    glGenTextures(1, &texture_);
    State().BindTexture(0, texture_);
    bool r8 = format_ == RenderTextureFormat::R8;
    glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, width_, height_, 0, r8 ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // A new GL texture starts with a minifying filter that expects mipmaps, and this one has only
    // level 0, so sampling must be applied even if the settings did not change.
    MarkSamplingDirty();
    ApplySampling(texture_, false);
    // Creation can happen on demand in the middle of other drawing, so the caller's framebuffer is
    // remembered and bound again on success and on failure.
    GLuint previous = State().boundFramebuffer();
    glGenFramebuffers(1, &fbo_);
    State().BindFramebuffer(fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (depth_ > 0) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        bool stencil = hasStencil();
        glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, width_,
                              height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer_);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        State().PrepareClear();
        // glClear obeys the scissor box, and storage allocated without data has undefined content,
        // so the whole surface must be cleared.
        State().SetScissor(false);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | (depth_ > 0 ? GL_DEPTH_BUFFER_BIT : 0) |
                (hasStencil() ? GL_STENCIL_BUFFER_BIT : 0));
    }
    State().BindFramebuffer(previous);
    if (!complete) {
        Log::Error("Render", Log::Cat("render texture '", name(), "' (", width_, "x", height_,
                                      ") is not a complete framebuffer"));
        ReleaseGpu();
        return false;
    }
    return RenderInternal::CheckGl("render texture creation");
}

uint32_t RenderTexture::BindableName() {
    if (!IsCreated() && !Create()) return 0;
    ApplySampling(texture_, false);
    return texture_;
}

uint32_t RenderTexture::FramebufferName() {
    if (!IsCreated() && !Create()) return 0;
    return fbo_;
}

std::shared_ptr<RenderTexture> RenderTexture::active() {
    return ActiveSlot();
}

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) {
    ActiveSlot() = std::move(target);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format) {
    // Clamped as in the constructor, so that a request for 20000 matches a pooled texture of
    // 16384.
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    // Depths are compared by class: 8 counts as 16, and 32 counts as 24. A caller may therefore
    // get a texture whose depth() differs from the number asked for.
    int depthClass = depth <= 0 ? 0 : depth < 24 ? 16 : 24;
    for (auto& e : Pool()) {
        auto& t = *e.texture;
        int tClass = t.depth() <= 0 ? 0 : t.depth() < 24 ? 16 : 24;
        if (!e.inUse && t.width() == width && t.height() == height && tClass == depthClass &&
            t.format() == format) {
            e.inUse = true;
            e.idleFrames = 0;
            return e.texture;
        }
    }
    auto t = std::make_shared<RenderTexture>(width, height, depth, format);
    t->SetName("TempBuffer");
    // The pool holds its own reference, so a temporary that is never given back stays in it,
    // marked in use, even after the caller drops its pointer.
    Pool().push_back({t, true, 0});
    return t;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    for (auto& e : Pool()) {
        if (e.texture != texture) continue;
        if (!e.inUse) {
            Log::Warning("Render",
                         Log::Cat("ReleaseTemporary: '", texture->name(), "' was already given back"));
            return;
        }
        e.inUse = false;
        e.idleFrames = 0;
        return;
    }
    Log::Warning("Render",
                 Log::Cat("ReleaseTemporary: '", texture->name(), "' is not a temporary render texture"));
}

void RenderTexture::ReleaseUnusedTemporaries() {
    // Drops only the pool's reference. A caller still holding such a texture keeps it alive, but
    // it no longer counts as a temporary.
    std::erase_if(Pool(), [](const PoolEntry& e) { return !e.inUse; });
}

int RenderTexture::temporariesInUse() {
    return static_cast<int>(
        std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.inUse; }));
}

int RenderTexture::temporariesPooled() {
    return static_cast<int>(Pool().size());
}

void RenderTexture::TickTemporaryPool() {
    // Idle time starts from zero at each return, so an entry survives kTemporaryLifetimeFrames
    // ticks and goes on the next one.
    for (auto& e : Pool())
        if (!e.inUse) ++e.idleFrames;
    std::erase_if(Pool(),
                  [](const PoolEntry& e) { return !e.inUse && e.idleFrames > kTemporaryLifetimeFrames; });
}

namespace RenderInternal {

TargetInfo BindActiveTarget() {
    TargetInfo info;
    auto& device = GraphicsDevice::Instance();
    if (!device.isInitialised()) return info;
    const auto& active = ActiveSlot();
    if (active) {
        info.fbo = active->FramebufferName();
        // Leaves ok false and the current binding as it is, so callers must check ok before
        // drawing.
        if (info.fbo == 0) return info;
        // Bound to be drawn into (or read, which changes nothing but costs only a redraw).
        active->ContentChanging();
        info.width = active->width();
        info.height = active->height();
    } else {
        info.fbo = device.screenFramebuffer();
        info.width = device.width();
        info.height = device.height();
    }
    State().BindFramebuffer(info.fbo);
    State().SetViewport(0, 0, info.width, info.height);
    info.ok = true;
    return info;
}

}  // namespace RenderInternal
}  // namespace Engine

/*
 * Counts deleted bytes and, at the end of a quiet frame, submits a burst of tiny clears to flush
 * out what the driver still holds. StorageDeleted only touches the atomics, while AtFrameEnd
 * decides, Run issues the GL work and MakeTarget supplies its 1x1 target on first need.
 */
#include "engine/render/driver_scene_pool.h"

#include <cstring>

#include "engine/render/gl_state.h"

namespace Engine::RenderInternal {

DriverScenePool& DriverScenePool::Get() {
    static DriverScenePool pool;
    return pool;
}

void DriverScenePool::SetDriver(const char* rendererName) {
    applies_ = rendererName && std::strstr(rendererName, "llvmpipe");
}

void DriverScenePool::StorageDeleted(size_t bytes) {
    pending_ += bytes;
    deletedThisFrame_ = true;
}

void DriverScenePool::AtFrameEnd() {
    // The frame that deleted them may still have drawn from them: its own scenes are taken
    // back by the run of a later frame.
    if (deletedThisFrame_.exchange(false)) return;
    // Smaller deletions add up: 3 MiB alone waits, a second 3 MiB passes the 4 MiB threshold. A
    // failed run leaves pending_ as it is, so the next quiet frame tries again, until the eighth
    // failure drops the count.
    if (!applies_ || pending_.load() < kReleaseAfterBytes) return;
    if (Run()) {
        pending_ = 0;
        tries_ = 0;
        ++completedRuns_;
    } else if (++tries_ >= kTriesPerDeletion) {
        pending_ = 0;
        tries_ = 0;
    }
}

void DriverScenePool::ContextGone() {
    // Zeroing the names without GL deletes is enough, and a zero framebuffer_ makes MakeTarget
    // build anew.
    framebuffer_ = color_ = 0;
    generation_ = 0;
    tries_ = 0;
    pending_ = 0;
    deletedThisFrame_ = false;
}

bool DriverScenePool::MakeTarget() {
    const uint64_t generation = GraphicsDevice::Instance().generation();
    if (framebuffer_ != 0 && generation_ == generation) return true;
    GLuint framebuffer = 0, color = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLuint previous = State().boundFramebuffer();
    State().BindFramebuffer(framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    State().BindFramebuffer(previous);
    if (!complete || !CheckGl("the driver's scene run target")) {
        // GL may hand a deleted name out again, so the cached state must drop it first.
        State().ForgetFramebuffer(framebuffer);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &color);
        return false;
    }
    framebuffer_ = framebuffer;
    color_ = color;
    generation_ = generation;
    return true;
}

bool DriverScenePool::Run() {
    if (!MakeTarget()) return false;
    // Sends the frame's last scene to be rasterised: the run's scenes queue up behind it.
    GLsync frame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!frame) return false;
    GlState& state = State();
    const GLuint previous = state.boundFramebuffer();
    state.BindFramebuffer(framebuffer_);
    // A leftover scissor would restrict the clears.
    state.SetScissor(false);
    state.PrepareClear();
    // A clear flushed on its own is a scene of its own.
    for (int i = 0; i < kScenesPerRun; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
    }
    const GLenum frameStatus = glClientWaitSync(frame, 0, 0);
    glDeleteSync(frame);
    state.BindFramebuffer(previous);
    CheckGl("the driver's scene run");
    // A zero timeout polls without blocking, and here expiry means success: the frame was still
    // unfinished after the last clear.
    return frameStatus == GL_TIMEOUT_EXPIRED;
}

}  // namespace Engine::RenderInternal

/*
 * Starts, resizes, presents and shuts down the process's one GL device. It can create a headless
 * EGL context or adopt one that the caller has made current, and both ways go through FinishInit,
 * which sets GL defaults and starts a new generation. The screen is then either framebuffer 0 or
 * an offscreen framebuffer built by MakeScreenTarget. A headless start may add a second context,
 * sharing objects with the first, for work on other threads; a mutex guards it. The rest belongs
 * on the thread that ran FinishInit.
 */
#include "engine/render/graphics_device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/driver_scene_pool.h"
#include "engine/render/gl_state.h"

namespace Engine {
namespace {

std::string EglErrorText(EGLint code) {
    return Log::Cat("EGL error 0x", std::hex, code);
}

}  // namespace

GraphicsDevice& GraphicsDevice::Instance() {
    // Leaked on purpose: textures and shaders held in statics may be released after main
    // returns, and they ask the device whether their GL names are still theirs.
    static GraphicsDevice* device = new GraphicsDevice();
    return *device;
}

// Returns false so that a failing start can report and leave in one statement. The text stays in
// lastError_ until a later FinishInit succeeds.
bool GraphicsDevice::Fail(const std::string& message) {
    lastError_ = message;
    Log::Error("Render", message);
    return false;
}

// On a device that is already headless this only resizes. Otherwise each failing step undoes the
// EGL steps before it, in reverse order, so a later attempt starts afresh.
bool GraphicsDevice::InitHeadless(int width, int height) {
    if (initialised_) {
        if (!headless_) return Fail("InitHeadless: a window context is already in use");
        Resize(width, height);
        return true;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return Fail(
            "headless start failed: EGL has no eglGetPlatformDisplayEXT (is Mesa's libegl-mesa0 installed?)");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return Fail("headless start failed: no surfaceless EGL display (" + EglErrorText(eglGetError()) +
                    "); Mesa's libegl-mesa0 and libgl1-mesa-dri provide it");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return Fail("headless start failed: eglInitialize: " + EglErrorText(eglGetError()));
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglTerminate(display);
        return Fail("headless start failed: OpenGL ES is not available through EGL");
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A driver may offer no matching config. The null then becomes EGL_NO_CONFIG_KHR below, which
    // asks for a context without one; that is enough because no EGL surface is ever made here.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        // Read before eglTerminate, since each EGL call replaces the stored error code.
        EGLint err = eglGetError();
        eglTerminate(display);
        return Fail("headless start failed: no OpenGL ES 3.0 context (" + EglErrorText(err) + ")");
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        EGLint err = eglGetError();
        eglDestroyContext(display, context);
        eglTerminate(display);
        return Fail("headless start failed: eglMakeCurrent without a surface: " + EglErrorText(err));
    }
    // Shares the main context's objects; a driver that cannot make it leaves storage to the
    // main thread.
    EGLContext shared =
        eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, context, contextAttribs);
    if (shared == EGL_NO_CONTEXT)
        Log::Info("Render", Log::Cat("no second context (", EglErrorText(eglGetError()),
                                     "): large textures get their storage in the frame"));
    // The handles are stored before FinishInit so that Shutdown can release them if a later step
    // fails.
    eglDisplay_ = display;
    eglContext_ = context;
    headless_ = true;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    if (!FinishInit()) {
        Shutdown();
        return false;
    }
    if (!MakeScreenTarget()) {
        Shutdown();
        return Fail("headless start failed: the offscreen screen framebuffer is incomplete");
    }
    // Published last, when generation_ has its final value for this start. Until then
    // hasSharedContext() is false and other threads cannot begin work on it.
    if (shared != EGL_NO_CONTEXT) {
        std::lock_guard<std::mutex> lock(sharedMutex_);
        eglSharedContext_ = shared;
        sharedGeneration_ = generation_;
    }
    Log::Info("Render", Log::Cat("headless OpenGL ES on ", rendererName_, ", screen ", width_, "x", height_));
    return true;
}

// The caller must already have made a context current on this thread. The context stays the
// caller's: eglDisplay_ is not set on this path, so Shutdown does not destroy it.
bool GraphicsDevice::InitWithCurrentContext(int width, int height) {
    if (initialised_) {
        if (headless_) return Fail("InitWithCurrentContext: the headless context is already in use");
        Resize(width, height);
        return true;
    }
    headless_ = false;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // Framebuffer 0 is the window's own; the offscreen variant replaces this value afterwards.
    screenFbo_ = 0;
    if (!FinishInit()) return false;
    Log::Info("Render", Log::Cat("OpenGL ES on ", rendererName_, ", drawable ", width_, "x", height_));
    return true;
}

bool GraphicsDevice::FinishInit() {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    if (!renderer || !version) return Fail("no current OpenGL ES context");
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // An older context does not know GL_MAJOR_VERSION: it raises an error and leaves major at 0,
    // so either test turns it down.
    if (glGetError() != GL_NO_ERROR || major < 3)
        return Fail(
            Log::Cat("OpenGL ES 3.0 is needed, the context offers ", reinterpret_cast<const char*>(version)));
    rendererName_ = reinterpret_cast<const char*>(renderer);
    RenderInternal::DriverScenePool::Get().SetDriver(rendererName_.c_str());
    // RunOnSharedContext later refuses this thread, so FinishInit has to run on the thread that
    // does the rendering.
    mainThread_ = std::this_thread::get_id();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    // Rows are tightly packed everywhere (RGB24 rows are not 4-byte multiples).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Names made in an earlier context stop being live: a GlName tagged 1 fails its check once the
    // counter is 2, even if the new context hands out the same number.
    ++generation_;
    initialised_ = true;
    // The cache may still describe a previous context, or guess at one that the caller has already
    // used.
    RenderInternal::State().Invalidate();
    Application::SetGraphicsDeviceType("OpenGLES3");
    lastError_.clear();
    return true;
}

// Builds the offscreen screen at width_ by height_, so both must be set first. The names are
// stored even when the framebuffer is incomplete, which lets DeleteScreenTarget free them.
bool GraphicsDevice::MakeScreenTarget() {
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    screenFbo_ = fbo;
    screenColor_ = color;
    screenDepth_ = depth;
    // The framebuffer was bound above without the cache. Dropping the cache and binding again
    // through it makes boundFramebuffer() report the new screen.
    RenderInternal::State().Invalidate();
    RenderInternal::State().BindFramebuffer(fbo);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return complete;
}

bool GraphicsDevice::InitWithCurrentContextOffscreen(int width, int height) {
    if (initialised_) {
        if (!offscreenScreen_)
            return Fail("InitWithCurrentContextOffscreen: the device already runs another way");
        Resize(width, height);
        return true;
    }
    if (!InitWithCurrentContext(width, height)) return false;
    // Set before the target is built, so that Shutdown also frees a target whose creation failed.
    offscreenScreen_ = true;
    if (!MakeScreenTarget()) return Fail("the window's offscreen screen framebuffer is incomplete");
    return true;
}

// With no window to swap to, the end of a frame is a wait until GL has finished everything queued.
void GraphicsDevice::PresentHeadless() {
    if (!initialised_ || !headless_) return;
    RenderInternal::DriverScenePool::Get().AtFrameEnd();
    glFinish();
}

// Copies the offscreen screen into the rectangle at (vx, vy), sized vw by vh, scaling if the sizes
// differ. In a 1920x1080 drawable with vx = 240 and vw = 1440, the picture covers x from 240 to
// 1680 and leaves a black bar of 240 on each side. Swapping the window's buffers is left to the
// caller.
void GraphicsDevice::PresentToWindow(int drawableWidth, int drawableHeight, int vx, int vy, int vw, int vh) {
    if (!initialised_ || !offscreenScreen_) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor would cut both the clear and the blit, and a closed colour mask would stop the
    // clear from blackening the bars.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    glBlitFramebuffer(0, 0, width_, height_, vx, vy, vx + vw, vy + vh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The calls above changed the framebuffer, viewport, scissor and colour mask directly, so the
    // cached values no longer hold.
    RenderInternal::State().Invalidate();
    RenderInternal::DriverScenePool::Get().AtFrameEnd();
}

void GraphicsDevice::DeleteScreenTarget() {
    // In plain window mode the screen is framebuffer 0, which is not ours to delete.
    if (!headless_ && !offscreenScreen_) return;
    RenderInternal::State().ForgetFramebuffer(screenFbo_);
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (screenColor_) glDeleteRenderbuffers(1, &screenColor_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
    screenFbo_ = screenColor_ = screenDepth_ = 0;
}

// Sizes are raised to at least 1 before the comparison, so Resize(0, 0) on a 1x1 screen does
// nothing. A plain window only records the size; an offscreen screen is rebuilt, and its old
// contents are not carried over.
void GraphicsDevice::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (initialised_ && (headless_ || offscreenScreen_)) {
        DeleteScreenTarget();
        if (!MakeScreenTarget())
            Log::Error("Render",
                       Log::Cat("resizing the offscreen screen to ", width, "x", height, " failed"));
    }
}

bool GraphicsDevice::hasSharedContext() const {
    std::lock_guard<std::mutex> lock(sharedMutex_);
    return eglSharedContext_ != nullptr;
}

// The answer can be out of date as soon as the lock is released. RunOnSharedContext checks again
// under its own lock, so its result is the one to rely on.
bool GraphicsDevice::sharedContextUsableHere() const {
    return std::this_thread::get_id() != mainThread_ && hasSharedContext();
}

// Returns true only if `work` ran; on false the caller still has the job to do. The lock is held
// throughout, so jobs run one at a time and Shutdown waits for a running one. `work` must not call
// RunOnSharedContext or hasSharedContext, which would lock the same non-recursive mutex again. It
// receives the generation with which to tag the names it makes.
bool GraphicsDevice::RunOnSharedContext(const std::function<void(uint64_t generation)>& work) {
    // Making the second context current here would push the main context off its own thread.
    if (std::this_thread::get_id() == mainThread_) return false;
    std::lock_guard<std::mutex> lock(sharedMutex_);
    if (!eglSharedContext_ || !eglDisplay_) return false;
    // EGL keeps the bound API per thread, so the bind done at start does not count on this one.
    eglBindAPI(EGL_OPENGL_ES_API);
    if (!eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, eglSharedContext_)) {
        Log::Warning("Render",
                     Log::Cat("the second context cannot be made current: ", EglErrorText(eglGetError())));
        return false;
    }
    try {
        work(sharedGeneration_);
    } catch (...) {
        glFinish();
        eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        throw;
    }
    // What the main context sees of a shared object is only sure once the commands that
    // changed it have finished.
    glFinish();
    // A context can be current on only one thread at a time; without letting go of it here, the
    // next job on another thread would fail in eglMakeCurrent.
    eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return true;
}

// GL objects go first, while their context still exists, then the second context, then the main
// one. It also serves as cleanup for a headless start that failed halfway, so each step checks
// what is there.
void GraphicsDevice::Shutdown() {
    if (initialised_ && (headless_ || offscreenScreen_)) DeleteScreenTarget();
    RenderInternal::DriverScenePool::Get().ContextGone();
    offscreenScreen_ = false;
    {
        // Waits for a job running on the second context, so the context is not destroyed under it.
        std::lock_guard<std::mutex> lock(sharedMutex_);
        if (eglDisplay_ && eglSharedContext_) eglDestroyContext(eglDisplay_, eglSharedContext_);
        eglSharedContext_ = nullptr;
    }
    if (eglDisplay_) {
        eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglContext_) eglDestroyContext(eglDisplay_, eglContext_);
        eglTerminate(eglDisplay_);
    }
    // A start that failed before FinishInit completed never announced a device type, so there is
    // none to take back.
    bool was = initialised_;
    eglDisplay_ = nullptr;
    eglContext_ = nullptr;
    initialised_ = false;
    headless_ = false;
    screenFbo_ = 0;
    width_ = height_ = 0;
    RenderInternal::State().Invalidate();
    if (was) Application::SetGraphicsDeviceType("Null");
}

// For code that has called GL directly: the next call of each setter then reaches GL whatever was
// cached.
void GraphicsDevice::InvalidateStateCache() {
    RenderInternal::State().Invalidate();
}

namespace Screen {
int width() {
    return GraphicsDevice::Instance().width();
}
int height() {
    return GraphicsDevice::Instance().height();
}
}  // namespace Screen

}  // namespace Engine

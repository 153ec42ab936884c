#pragma once
// GraphicsDevice: the process's one OpenGL ES 3.0 context and its "screen".
//
// One code path for a window and for no display at all:
//   - window:   the platform layer creates the window and makes a GL ES 3 context current,
//               then calls InitWithCurrentContext(drawable width, height). The screen is
//               framebuffer 0 and the platform swaps buffers after each frame.
//   - headless: InitHeadless(width, height) opens EGL on Mesa's surfaceless platform (no
//               display, no GPU needed: llvmpipe renders), makes an ES 3.0 context current and
//               makes an offscreen framebuffer (RGBA8 colour + 24-bit depth / 8-bit stencil)
//               that stands in for the screen.
// Everything else (textures, render textures, cameras, screenshots) is the same in both.
//
// Origin convention, used everywhere in engine/render: GL's. Pixel (0, 0) is the bottom-left
// corner of a target; texture row 0 is the bottom row; ReadPixels and GetPixels give rows
// bottom-up; screen points count from the bottom-left. Image files are stored top-down, so
// the codecs flip rows on decode and encode, and atlas files (top-left rects, as drawn in the
// PNG) are converted when they are read.
//
// GL work happens on the main thread, with one exception: a headless device also makes a second
// context that shares its objects (RunOnSharedContext), where worker threads make the storage of
// large textures before the main thread fills it, or decode large pictures straight into it.
// The device lives for the whole process (it is never destroyed by static teardown); Shutdown
// releases the context, after which every GL object made under it reads as gone and is remade
// on demand under a later context.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {

class GraphicsDevice {
  public:
    static GraphicsDevice& Instance();

    // Headless start. Returns false with lastError() set (and a log line) when EGL or the
    // context cannot be made. Called again while headless: only resizes the screen.
    bool InitHeadless(int width, int height);
    // Window start: a GL ES 3 context is current on this thread; the screen is framebuffer 0.
    bool InitWithCurrentContext(int width, int height);
    // Window start where the screen is an offscreen framebuffer of `width` x `height` that
    // PresentToWindow scales into the window (the window keeps the game's portrait aspect by
    // letterboxing instead of stretching).
    bool InitWithCurrentContextOffscreen(int width, int height);
    // Window with an offscreen screen: clears framebuffer 0 to black and scales the screen
    // into `viewport` (drawable pixels, bottom-left origin). The platform swaps afterwards.
    void PresentToWindow(int drawableWidth, int drawableHeight, int viewportX, int viewportY,
                         int viewportWidth, int viewportHeight);
    // Headless: the frame's drawing is finished, as a window's swap finishes it. Without it a
    // software renderer keeps binning frame after frame (and keeps alive every texture those
    // frames name) until something reads pixels back: the story autoplay grew past 900 MB so.
    void PresentHeadless();
    // Releases the context (headless) or forgets it (window). Safe to call when not started.
    void Shutdown();

    bool isInitialised() const { return initialised_; }
    bool isHeadless() const { return headless_; }
    // The screen keeps its pixels from one frame to the next (the headless screen, a window's
    // own framebuffer), so a frame may draw only what changed.
    bool screenKeepsItsPixels() const { return headless_ || offscreenScreen_; }
    std::thread::id mainThread() const { return mainThread_; }
    // Drawable size of the screen in pixels (0 x 0 before start).
    int width() const { return width_; }
    int height() const { return height_; }
    // New drawable size: the window was resized, or the headless screen is re-allocated
    // (its contents are then undefined). Sizes below 1 are taken as 1.
    void Resize(int width, int height);

    // The GL name of the framebuffer that is the screen (0 in a window).
    uint32_t screenFramebuffer() const { return screenFbo_; }
    // Bumped every time a context is made; GL names made under another one are stale.
    uint64_t generation() const { return generation_; }
    const std::string& rendererName() const { return rendererName_; }
    const std::string& lastError() const { return lastError_; }
    int maxTextureSize() const { return maxTextureSize_; }

    // Someone outside engine/render touched GL state: forget what the state cache believes.
    void InvalidateStateCache();

    // Any thread but the main one: runs `work` with the second context current (objects made
    // there are the main context's too), waits until its GL work has finished, so that the main
    // thread may use what it made from then on, and passes it the generation its names belong
    // to. One thread at a time; the context is let go again afterwards. False (and `work` not
    // run) on the main thread, without a device or without a second context (a window: its
    // context is the platform's).
    bool RunOnSharedContext(const std::function<void(uint64_t generation)>& work);
    bool hasSharedContext() const;
    // RunOnSharedContext would run its work on this thread (not the main one, a second context).
    bool sharedContextUsableHere() const;

  private:
    GraphicsDevice() = default;
    bool FinishInit();
    bool MakeScreenTarget();
    void DeleteScreenTarget();
    bool Fail(const std::string& message);

    bool initialised_ = false;
    bool headless_ = false;
    bool offscreenScreen_ = false;  // a window whose screen is our own framebuffer
    int width_ = 0;
    int height_ = 0;
    uint32_t screenFbo_ = 0;
    uint32_t screenColor_ = 0;
    uint32_t screenDepth_ = 0;
    uint64_t generation_ = 0;
    int maxTextureSize_ = 0;
    void* eglDisplay_ = nullptr;
    void* eglContext_ = nullptr;
    // The second context and what guards it (RunOnSharedContext, Shutdown).
    mutable std::mutex sharedMutex_;
    void* eglSharedContext_ = nullptr;
    uint64_t sharedGeneration_ = 0;
    std::thread::id mainThread_;
    std::string rendererName_;
    std::string lastError_;
};

// The size of the screen the game draws into (the device's drawable size; 0 before start).
namespace Screen {
int width();
int height();
}  // namespace Screen

}  // namespace Engine

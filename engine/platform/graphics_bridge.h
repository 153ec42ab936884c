#pragma once
// Where the platform hands the graphics context to the renderer. Engine-internal.
namespace Engine {
// Starts the renderer on an offscreen target of this size (EGL surfaceless). False when no
// GL ES 3 context could be had.
bool StartHeadlessGraphics(int width, int height);
// The window's GL ES 3 context is current: start the renderer on its default framebuffer.
bool StartWindowGraphics(int drawableWidth, int drawableHeight);
void ResizeWindowGraphics(int drawableWidth, int drawableHeight);
// Scales the frame into the window (before the platform swaps buffers).
void PresentWindowGraphics();
// The headless screen's frame is done (the stand-in for a window's swap).
void PresentHeadlessGraphics();
void StopGraphics();
}  // namespace Engine

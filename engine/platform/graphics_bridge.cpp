/*
 * Connects a window or headless target to the graphics device and keeps the window's size for
 * presenting. Starting and resizing both fit a 9:16 screen into the drawable, size the device's
 * target to it and tell WindowView both sizes. Presenting then asks WindowView where that screen
 * lies and has the device draw it there.
 */
#include "engine/platform/graphics_bridge.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/window_view.h"
#include "engine/render/graphics_device.h"
#include "engine/render/renderer.h"

namespace Engine {
namespace {

// The game is drawn portrait at 9:16; a window of another shape shows it letterboxed.
constexpr int kAspectW = 9, kAspectH = 16;
int drawableW = 1, drawableH = 1;

// A 1920x1080 drawable gives a scale of min(213.3, 67.5) = 67.5, so the screen is 608x1080 after
// rounding. The lower bound of 1 keeps a collapsed window from asking for an empty target.
void FitScreen(int dw, int dh, int& sw, int& sh) {
    double scale = std::min(static_cast<double>(dw) / kAspectW, static_cast<double>(dh) / kAspectH);
    sw = std::max(1, static_cast<int>(std::lround(kAspectW * scale)));
    sh = std::max(1, static_cast<int>(std::lround(kAspectH * scale)));
}

}  // namespace

bool StartHeadlessGraphics(int width, int height) {
    if (!GraphicsDevice::Instance().InitHeadless(width, height)) return false;
    Renderer::Get();  // hooks the renderer into this runtime's frame
    return true;
}

bool StartWindowGraphics(int dw, int dh) {
    int sw = 1, sh = 1;
    FitScreen(dw, dh, sw, sh);
    if (!GraphicsDevice::Instance().InitWithCurrentContextOffscreen(sw, sh)) return false;
    // The sizes are stored only once the device has started, so a failed start leaves them as they
    // were.
    drawableW = dw;
    drawableH = dh;
    WindowView::Set(dw, dh, sw, sh);
    Renderer::Get();
    return true;
}

void ResizeWindowGraphics(int dw, int dh) {
    int sw = 1, sh = 1;
    FitScreen(dw, dh, sw, sh);
    GraphicsDevice::Instance().Resize(sw, sh);
    drawableW = dw;
    drawableH = dh;
    WindowView::Set(dw, dh, sw, sh);
}

void PresentWindowGraphics() {
    Rect v = WindowView::ViewportInDrawable();
    GraphicsDevice::Instance().PresentToWindow(
        drawableW, drawableH, static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
        static_cast<int>(std::lround(v.width)), static_cast<int>(std::lround(v.height)));
}

void PresentHeadlessGraphics() {
    GraphicsDevice::Instance().PresentHeadless();
}

void StopGraphics() {
    GraphicsDevice::Instance().Shutdown();
}

}  // namespace Engine

#include "engine/platform/graphics_bridge.h"

#include "engine/render/graphics_device.h"
#include "engine/render/renderer.h"
#include "engine/platform/window_view.h"

namespace Engine {

bool StartHeadlessGraphics(int width, int height) {
    if (!GraphicsDevice::Instance().InitHeadless(width, height)) return false;
    Renderer::Get();  // hooks the renderer into this runtime's frame
    return true;
}

bool StartWindowGraphics(int drawableWidth, int drawableHeight) {
    if (!GraphicsDevice::Instance().InitWithCurrentContext(drawableWidth, drawableHeight)) return false;
    WindowView::Set(drawableWidth, drawableHeight, drawableWidth, drawableHeight);
    Renderer::Get();
    return true;
}

void ResizeWindowGraphics(int drawableWidth, int drawableHeight) {
    GraphicsDevice::Instance().Resize(drawableWidth, drawableHeight);
    WindowView::Set(drawableWidth, drawableHeight, drawableWidth, drawableHeight);
}

void StopGraphics() { GraphicsDevice::Instance().Shutdown(); }

}  // namespace Engine

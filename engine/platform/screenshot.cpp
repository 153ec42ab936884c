/*
 * Passes the path to the renderer and reports false without one.
 */
#include "engine/platform/screenshot.h"

#include "engine/render/renderer.h"

namespace Engine {

bool WriteScreenshot(const std::string& path) {
    Renderer* r = Renderer::TryGet();
    return r && r->CaptureScreenshot(path);
}

}  // namespace Engine

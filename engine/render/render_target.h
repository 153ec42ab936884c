#pragma once
// Internal to engine/render: the active render target as GL sees it.
#include "engine/render/gl_state.h"

namespace Engine::RenderInternal {

struct TargetInfo {
    GLuint fbo = 0;
    int width = 0;
    int height = 0;
    bool ok = false;  // false without a device or when the render texture cannot be made
};

// Binds RenderTexture::active (made on demand) or the screen, with a viewport over all of it.
TargetInfo BindActiveTarget();

// Drops every pushed and loaded drawing matrix (each pass and camera starts from none).
void ResetDrawingMatrix();

}  // namespace Engine::RenderInternal

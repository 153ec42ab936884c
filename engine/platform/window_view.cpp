/*
 * Keeps the sizes last given to Set and works the letterbox out anew on each call, so both
 * mappings follow a resize once Set has run.
 */
#include "engine/platform/window_view.h"

#include <algorithm>

namespace Engine::WindowView {
namespace {
int dw = 1, dh = 1, sw = 1, sh = 1;
}

void Set(int drawableWidth, int drawableHeight, int screenWidth, int screenHeight) {
    dw = std::max(1, drawableWidth);
    dh = std::max(1, drawableHeight);
    sw = std::max(1, screenWidth);
    sh = std::max(1, screenHeight);
}

Rect ViewportInDrawable() {
    // The smaller ratio fits both axes: a 500x1000 screen in a 1000x1000 drawable gets scale 1 and
    // starts at x 250.
    float scale = std::min(static_cast<float>(dw) / sw, static_cast<float>(dh) / sh);
    float w = sw * scale, h = sh * scale;
    return {(dw - w) * 0.5f, (dh - h) * 0.5f, w, h};
}

Vector2 DrawableToScreen(Vector2 p) {
    Rect v = ViewportInDrawable();
    float x = (p.x - v.x) / v.width * sw;
    float y = (p.y - v.y) / v.height * sh;
    return {std::clamp(x, 0.0f, static_cast<float>(sw)), std::clamp(y, 0.0f, static_cast<float>(sh))};
}

}  // namespace Engine::WindowView

#pragma once
// The window shows the game's screen letterboxed: the screen keeps the portrait reference
// aspect and is scaled to fit the drawable, with bars on the other axis. This is the one place
// that maps between the two. Engine-internal.
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace Engine::WindowView {

void Set(int drawableWidth, int drawableHeight, int screenWidth, int screenHeight);
// Where the screen lands inside the drawable (pixels, bottom-left origin).
Rect ViewportInDrawable();
// Drawable pixel (bottom-left origin) to screen pixel; points in the bars clamp to the edge.
Vector2 DrawableToScreen(Vector2 drawable);

}  // namespace Engine::WindowView

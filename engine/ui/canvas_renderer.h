#pragma once
// Drawing canvases through engine/render's QuadBatch (engine-internal to engine/ui).
//
// Screen-space overlay canvases are drawn by one Renderer pass (order kCanvasPassOrder, after
// every camera) under a pixel matrix; camera and world canvases are handed to their camera as
// a RenderQueue item (sorting layer 0, the canvas's sortingOrder), so they sort among sprites.
//
// Per item: colour = graphic colour x tint x vertex colour, alpha x CanvasGroup alpha. Graphics a
// player cannot see are skipped (they still take taps; masks are not: they still write the
// stencil): alpha 0, and on the default UI shader blending by alpha an alpha under 1.5 / 255, at
// which no pixel changes by more than one level.
// Masks: the mask graphic writes depth d into the stencil where it has alpha (Equal d-1,
// increment), its children test Equal d, and after the children the graphic is drawn again
// with colour writes off to decrement the stencil back. A material with an int "_StencilComp"
// (numbered as material files number them: 3 Equal, 6 NotEqual, 8 Always ...) overrides the children's
// comparison, which cuts holes ("draw only outside the mask"). RectMask2D clips upright quads on
// the CPU (so clipped and unclipped graphics share runs) and the rest by the shader's clip rect.
// Graphics that share no pixel may be drawn out of their order to share a run (see SubmitInRuns).
// Covered screens: the front-most overlay graphic that paints the whole screen opaquely (full
// alpha, outside masks, on the default material or one whose shader keeps opaque texels opaque (a
// blur), with opaque texels — a plain colour, a sprite the atlas marks opaque, a picture its owner
// vouches for — and a quad over all of the screen) hides everything drawn before it. The overlay
// pass starts at it (on the default material drawn without blending), and the renderer leaves out the cameras
// that draw into the screen that frame (Renderer::SetScreenCoverQuery). What is hidden stays as it is and is
// drawn again the first frame nothing covers it.
#include "engine/ui/ui_system.h"

namespace Engine {

class QuadBatch;

namespace CanvasRenderer {
inline constexpr int kCanvasPassOrder = 1000;

// Draws one group into a begun batch whose matrix maps the group's world space to clip space,
// from its item `firstItem` on; `firstCovers`: that item is the screen's cover (drawn unblended).
void DrawGroup(QuadBatch& batch, const UIFrame& frame, const UIDrawGroup& group, UISystem::Stats& stats,
               size_t firstItem = 0, bool firstCovers = false);

// The front-most overlay item that paints all of `screen` opaquely (see the header comment).
struct UICover {
    bool found = false;
    size_t group = 0, item = 0;  // indices into UIFrame::groups and that group's items
};
UICover FindScreenCover(const UIFrame& frame, const Rect& screen);
// Draws the overlay groups of `frame` into the active target under a pixel matrix of `screen`,
// from `cover` on when it was found.
void DrawOverlays(const UIFrame& frame, const UICover& cover, const Rect& screen, UISystem::Stats& stats);
// Lays out every text the frame will draw (what `cover` hides is left out) and sends the glyph
// atlas once, before the frame's first draw: a driver that draws in software waits for all the
// drawing so far to finish before a texture it reads changes.
void LayOutTextsAhead(const UIFrame& frame, const UICover& cover);
// Hooks the overlay pass and the camera source into the current runtime's Renderer.
void Install(UISystem& ui);
}  // namespace CanvasRenderer

}  // namespace Engine

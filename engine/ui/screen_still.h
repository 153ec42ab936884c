#pragma once
// ScreenStill: what the screen shows now up to one overlay graphic, drawn once into a target of
// the screen's size: the cameras that draw into the screen, then the overlay canvases back to
// front as the canvas pass draws them (a cover among them hides what lies before it), that graphic
// the last one drawn and nothing in front of it. A screen that lays a translucent veil over a
// picture that does not change shows such a still of it, veil included, opaquely above the veil
// (RawImage::SetOpaqueTexels): the cover search then leaves out the veil, everything beneath it and
// the cameras, and a frame draws one full-screen picture where it drew all of them.
// Main thread; cameras drawing into textures of their own are not redrawn.
#include <memory>

namespace Engine {

class Graphic;
class RenderTexture;

namespace ScreenStill {

// A colour-only target holding the screen through `last`; nullptr without a graphics device or
// when `last` is not on an overlay canvas now (inactive or disabled).
std::shared_ptr<RenderTexture> Through(const Graphic& last);

}  // namespace ScreenStill
}  // namespace Engine

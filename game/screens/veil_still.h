#pragma once
// VeilStill: a screen's translucent veil and everything beneath it shown as one opaque picture
// (StageSnapshot::ThroughVeil) lying just above the veil. The canvas renderer's cover search then
// leaves out the veil, the screens under it and the stage camera: a frame draws that picture
// once where it drew all of them, and what only they showed can be let go meanwhile. The
// picture is taken by Show and stays as it was until Drop, so its owner shows it only while
// nothing beneath can move where the screen lets it through, and drops it before that changes.
// Main thread only.
#include <memory>

#include "engine/core/object.h"

namespace Engine {
class Graphic;
class RawImage;
class RenderTexture;
}  // namespace Engine

class VeilStill {
  public:
    // Pictures the screen through `veil` now and shows it right above the veil in drawing order:
    // an object named `name`, the veil's next sibling stretched over the veil's parent, or, when the
    // veil has children (a panel's background under its content), its first child stretched over
    // the veil (which then must cover the screen, unfaded, while the still shows). False, with
    // nothing shown, when the screen cannot be pictured (no graphics device, the veil not drawn now).
    bool Show(Engine::Graphic& veil, const char* name);
    // Takes the picture away (and frees it): what it showed is drawn again from the next frame.
    void Drop();
    bool shown() const { return still_ != nullptr; }

  private:
    Engine::Ref<Engine::RawImage> image_;
    std::shared_ptr<Engine::RenderTexture> still_;
};

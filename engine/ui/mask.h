#pragma once
// Mask: clips the drawing (stencil) and the pointer hits of its children to its own graphic.
// The object needs a Graphic (usually an Image): its shape is written into the stencil buffer,
// and drawn as well while showMaskGraphic is set. Children draw only where the stencil holds
// this mask's depth; nested masks clip to their intersection (up to 255 levels).
// Hits: a child takes a hit only when the point is inside every mask rect above it.
//
// RectMask2D: clips children to its rectangle by a scissor rect (no stencil, no graphic
// needed). The rectangle is taken axis-aligned in screen space, so it is meant for unrotated
// scroll views.
#include "engine/core/component.h"

namespace Engine {

template <class C>
class TypeBuilder;
class Graphic;
class RectTransform;

class Mask : public Behaviour {
  public:
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool on) { showMaskGraphic_ = on; }
    Graphic* graphic() const;
    RectTransform* rectTransform() const;
    // Enabled, active and with an enabled graphic to mask with.
    bool MaskEnabled() const;
    static void Describe(TypeBuilder<Mask>& t);

  private:
    bool showMaskGraphic_ = true;
};

class RectMask2D : public Behaviour {
  public:
    RectTransform* rectTransform() const;
    static void Describe(TypeBuilder<RectMask2D>& t);
};

}  // namespace Engine

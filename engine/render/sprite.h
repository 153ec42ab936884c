#pragma once
// Sprite: a rectangle of a texture with a pivot, drawn at 100 texture pixels per world unit
// unless told otherwise, and an optional 9-slice border.
//
// rect is in texture pixels with the texture's bottom-left origin (see graphics_device.h).
// pivot is normalised over the rect: (0, 0) bottom-left, (0.5, 0.5) the centre, (1, 1)
// top-right; the sprite's local origin sits on it. border is (left, bottom, right, top) in
// pixels from the rect's edges: the parts that keep their size when a sliced sprite stretches.
// visibleParts, when set, are rectangles of the rect (texture pixels, bottom-left origin) outside
// which every texel, and every bilinear sample, is fully transparent: drawing only them shows
// the same picture while the transparent margins cost the renderer nothing.
// opaque says every texel of the rect is fully opaque (the atlas packer marks such sprites): a
// picture of it hides whatever lies beneath it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace Engine {

class Texture2D;

class Sprite : public Object {
  public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    // A rect reaching outside the texture is clipped to it (and logged); pixelsPerUnit <= 0 is taken as 100.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = kDefaultPixelsPerUnit, Vector4 border = {},
                                          std::string name = {});
    // The whole texture as a centred sprite.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, std::string name = {});

    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border,
           std::string name);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Rect& textureRect() const { return rect_; }  // no trimming: the same as rect
    Vector2 pivot() const { return pivot_; }           // normalised 0..1
    Vector2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector4 border() const { return border_; }  // (left, bottom, right, top) pixels
    bool hasBorder() const { return border_.x > 0 || border_.y > 0 || border_.z > 0 || border_.w > 0; }

    // Size in world units (rect / pixelsPerUnit) and the local box, pivot at the origin.
    Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    Rect localBounds() const;
    // The rect in UV units (0..1) of its texture.
    Rect uvRect() const;

    // Empty: the whole rect is drawn. SetVisibleParts keeps the parts clipped to the rect and
    // drops the empty ones.
    const std::vector<Rect>& visibleParts() const { return visibleParts_; }
    void SetVisibleParts(std::vector<Rect> parts);

    bool opaque() const { return opaque_; }
    void SetOpaque(bool opaque) { opaque_ = opaque; }

  private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    Vector4 border_;
    std::vector<Rect> visibleParts_;
    bool opaque_ = false;
};

}  // namespace Engine

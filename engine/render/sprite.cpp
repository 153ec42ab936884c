/*
 * Turns a texture region into a sprite and answers for its geometry in three spaces: texture
 * pixels, world units and UVs. Both Create forms end in the longer one, which repairs rect and
 * border before construction. The bounds and UVs are computed from the stored rect on each call.
 */
#include "engine/render/sprite.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/texture2d.h"

namespace Engine {

// Replaces a pixelsPerUnit that is not positive, because size() divides by it. The clipping and
// border repair happen in Create, so a direct call skips them.
Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
               Vector4 border, std::string name)
    : Object(std::move(name)),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit),
      border_(border) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border, std::string name) {
    if (texture) {
        float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        // Clamps the edges, not the size: on a 64 pixel wide texture, x 50 with width 20 ends at
        // 64 and keeps width 14.
        Rect clipped = Rect::MinMax(std::clamp(rect.xMin(), 0.0f, w), std::clamp(rect.yMin(), 0.0f, h),
                                    std::clamp(rect.xMax(), 0.0f, w), std::clamp(rect.yMax(), 0.0f, h));
        if (!(clipped == rect)) {
            Log::Warning("Render",
                         Log::Cat("sprite '", name, "': its rect reaches outside its ", texture->width(), "x",
                                  texture->height(), " texture and is clipped"));
            rect = clipped;
        }
    }
    border.x = std::max(0.0f, border.x);
    border.y = std::max(0.0f, border.y);
    border.z = std::max(0.0f, border.z);
    border.w = std::max(0.0f, border.w);
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border, std::move(name));
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, std::string name) {
    Rect r = texture ? Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                     : Rect();
    // The name and size must be read before the texture is moved into the next call.
    if (name.empty() && texture) name = texture->name();
    return Create(std::move(texture), r, {0.5f, 0.5f}, kDefaultPixelsPerUnit, {}, std::move(name));
}

void Sprite::SetVisibleParts(std::vector<Rect> parts) {
    visibleParts_.clear();
    for (const Rect& p : parts) {
        // A part outside the rect ends with its far edge before its near one, so the size test
        // below drops it.
        Rect clipped = Rect::MinMax(std::max(p.xMin(), rect_.xMin()), std::max(p.yMin(), rect_.yMin()),
                                    std::min(p.xMax(), rect_.xMax()), std::min(p.yMax(), rect_.yMax()));
        if (clipped.width > 0 && clipped.height > 0) visibleParts_.push_back(clipped);
    }
}

Rect Sprite::localBounds() const {
    Vector2 s = size();
    // A 2 x 1 sprite with pivot (0.5, 0) spans x -1 to 1 and y 0 to 1.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect Sprite::uvRect() const {
    // Avoids dividing by zero; the full UV range stands in.
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace Engine

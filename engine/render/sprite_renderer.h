#pragma once
// SpriteRenderer: draws a sprite at its object's transform, pivot on the object's origin,
// sprite->size() world units big (Simple) or stretched to `size` with its border kept
// (Sliced, 9-slice). The colour tints the texels (texel x colour x the material's _Color).
// flipX / flipY mirror the drawing about the pivot without touching the transform.
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/render/quad_batch.h"
#include "engine/render/renderer_component.h"

namespace Engine {

class Sprite;

enum class SpriteDrawMode : uint8_t { Simple, Sliced };

class SpriteRenderer : public RendererComponent {
  public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool f) { flipY_ = f; }

    SpriteDrawMode drawMode() const { return drawMode_; }
    void SetDrawMode(SpriteDrawMode mode) { drawMode_ = mode; }
    // Size in local units used by Sliced (the sprite's own size until set).
    Vector2 size() const;
    void SetSize(Vector2 size) {
        size_ = size;
        sizeSet_ = true;
    }

    // World-space axis-aligned box of the sprite (empty without one), its transparent parts included.
    Rect bounds() const;
    // The quads in local space (before the transform), as Submit draws them: a Simple sprite's
    // visible parts only (Sprite::visibleParts).
    void BuildLocalQuads(std::vector<Vertex>& out) const;

    void Submit(QuadBatch& batch, const Camera& camera) override;

  private:
    // `whole`: the sprite's full rect even where it has visible parts.
    void BuildQuads(std::vector<Vertex>& out, bool whole) const;
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    Vector2 size_{};
    bool sizeSet_ = false;
};

}  // namespace Engine

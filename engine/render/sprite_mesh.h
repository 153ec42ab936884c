#pragma once
// Sprite geometry shared by SpriteRenderer and the UI's images: quads (bottom-left,
// top-left, top-right, bottom-right; 4 vertices each) appended to `out` in a local space the
// caller then transforms (TransformVertices) and submits to a QuadBatch.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"
#include "engine/render/quad_batch.h"

namespace Engine {

class Sprite;

namespace SpriteMesh {

// The whole sprite stretched over `rect`; flipX/flipY mirror the texture inside it.
void Simple(const Sprite& sprite, const Rect& rect, Color32 color, std::vector<Vertex>& out,
            bool flipX = false, bool flipY = false);

// Like Simple, but one quad for each of the sprite's visible parts (Sprite::visibleParts),
// placed where Simple would show them; Simple's one quad when it has none.
void Visible(const Sprite& sprite, const Rect& rect, Color32 color, std::vector<Vertex>& out,
             bool flipX = false, bool flipY = false);

// Nine-slice: corners keep their size (border pixels x `unitsPerPixel`), edges stretch one
// way, the centre both ways. When `rect` is narrower (or lower) than the two borders together,
// both borders shrink in proportion to fit. Empty cells are left out, so a sprite without a
// border gives one quad. fillCenter false leaves the middle cell out.
void Sliced(const Sprite& sprite, const Rect& rect, float unitsPerPixel, Color32 color,
            std::vector<Vertex>& out, bool fillCenter = true);

// Applies `matrix` to the positions of out[first..].
void TransformVertices(std::vector<Vertex>& vertices, size_t first, const Matrix4x4& matrix);

}  // namespace SpriteMesh
}  // namespace Engine

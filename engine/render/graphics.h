#pragma once
// Graphics: immediate draws into the active target (RenderTexture::active, or the screen).
// Each call draws at once (its own draw call); scene rendering batches instead.
//
// The drawing matrix maps the coordinates of DrawTexture's rectangle to the target.
// LoadPixelMatrix(left, right, bottom, top) makes x run from left to right and y from bottom
// to top of the target: (0, w, 0, h) counts pixels up from the bottom-left corner, and
// (0, w, h, 0) counts them down from the top-left corner. Until a matrix is loaded, draws use
// (0, w, 0, h) of whatever target is active at the time.
//
// DrawTexture treats its rectangle the way on-screen GUI code does: the texture's top row
// goes to the rectangle's yMin edge and its bottom row to yMax. Under a top-left pixel matrix
// (0, w, h, 0) the texture therefore appears upright, with the rectangle measured from the
// top-left corner (a logo drawn at y = 1860, height 191 in a 2100-high photo ends 49 px above
// its bottom edge); under the default bottom-up matrix it appears upside down.
#include <memory>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"

namespace Engine {

class Material;
class RenderTexture;
class Texture;

namespace Graphics {

void PushMatrix();
void PopMatrix();  // an unmatched pop is logged and ignored
void LoadPixelMatrix();
void LoadPixelMatrix(float left, float right, float bottom, float top);
void LoadProjectionMatrix(const Matrix4x4& projection);
// The matrix draws use now (the default pixel matrix of the active target when none is loaded).
Matrix4x4 currentMatrix();

// Draws `texture` into `screenRect` (drawing-matrix coordinates) with `material` (null: the
// default sprite material), tinted by `color`. sourceRect is the part of the texture in UV
// units (0..1, bottom-left origin).
void DrawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture,
                 const std::shared_ptr<Material>& material = nullptr);
void DrawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture, const Rect& sourceRect,
                 Color color, const std::shared_ptr<Material>& material = nullptr);

// Copies `source` over all of `destination` (null: the screen) through `material` (null: a
// plain copy that replaces the target's pixels, alpha included). Leaves `destination` as
// RenderTexture::active. Source and destination may be the same texture.
void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
          const std::shared_ptr<Material>& material = nullptr);

// Clears the whole active target: colour to `color` and/or depth and stencil.
void Clear(bool clearDepth, bool clearColor, Color color);

}  // namespace Graphics
}  // namespace Engine

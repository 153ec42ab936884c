/*
 * Builds sprite quads by pairing positions in a target rect with UVs from the sprite's texture.
 * Simple emits one quad, Visible one for each visible part, and Sliced up to nine. They append to
 * `out` and leave earlier vertices alone, so a caller notes the size beforehand and passes it to
 * TransformVertices as `first`.
 */
#include "engine/render/sprite_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"

namespace Engine::SpriteMesh {
namespace {

// Corner (x0, y0) takes (u0, v0) and (x1, y1) takes (u1, v1). Swapping a UV pair therefore mirrors
// the picture while the corner order stays the same.
void Quad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
          float v1, Color32 c) {
    out.push_back({{x0, y0, 0}, {u0, v0}, c});
    out.push_back({{x0, y1, 0}, {u0, v1}, c});
    out.push_back({{x1, y1, 0}, {u1, v1}, c});
    out.push_back({{x1, y0, 0}, {u1, v0}, c});
}

}  // namespace

void Simple(const Sprite& sprite, const Rect& rect, Color32 color, std::vector<Vertex>& out, bool flipX,
            bool flipY) {
    Rect uv = sprite.uvRect();
    float u0 = uv.xMin(), u1 = uv.xMax(), v0 = uv.yMin(), v1 = uv.yMax();
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    Quad(out, rect.xMin(), rect.yMin(), rect.xMax(), rect.yMax(), u0, v0, u1, v1, color);
}

void Visible(const Sprite& sprite, const Rect& rect, Color32 color, std::vector<Vertex>& out, bool flipX,
             bool flipY) {
    const std::vector<Rect>& parts = sprite.visibleParts();
    const Rect& px = sprite.rect();
    const Texture2D* texture = sprite.texture().get();
    // Besides the case without parts, this keeps the divisions by rect and texture size below away
    // from zero.
    if (parts.empty() || px.width <= 0 || px.height <= 0 || !texture || texture->width() <= 0 ||
        texture->height() <= 0) {
        Simple(sprite, rect, color, out, flipX, flipY);
        return;
    }
    const float texW = static_cast<float>(texture->width()), texH = static_cast<float>(texture->height());
    for (const Rect& part : parts) {
        // The part's share of the sprite, mirrored with the texture.
        float f0 = (part.xMin() - px.xMin()) / px.width, f1 = (part.xMax() - px.xMin()) / px.width;
        float g0 = (part.yMin() - px.yMin()) / px.height, g1 = (part.yMax() - px.yMin()) / px.height;
        float u0 = part.xMin() / texW, u1 = part.xMax() / texW, v0 = part.yMin() / texH,
              v1 = part.yMax() / texH;
        // Mirroring moves the part as well as its texels. In a 100 pixel wide sprite, a part from
        // 10 to 40 has shares 0.1 and 0.4; flipped they become 0.9 and 0.6, and the last swap
        // restores the order to 0.6 and 0.9.
        if (flipX) {
            std::swap(u0, u1);
            f0 = 1 - f0;
            f1 = 1 - f1;
            std::swap(f0, f1);
        }
        if (flipY) {
            std::swap(v0, v1);
            g0 = 1 - g0;
            g1 = 1 - g1;
            std::swap(g0, g1);
        }
        Quad(out, rect.xMin() + f0 * rect.width, rect.yMin() + g0 * rect.height,
             rect.xMin() + f1 * rect.width, rect.yMin() + g1 * rect.height, u0, v0, u1, v1, color);
    }
}

void Sliced(const Sprite& sprite, const Rect& rect, float unitsPerPixel, Color32 color,
            std::vector<Vertex>& out, bool fillCenter) {
    Vector4 b = sprite.border();
    const Rect& px = sprite.rect();
    // Without a usable texture these stay 1, so the UV divisions remain defined.
    float texW = 1, texH = 1;
    if (sprite.texture() && sprite.texture()->width() > 0 && sprite.texture()->height() > 0) {
        texW = static_cast<float>(sprite.texture()->width());
        texH = static_cast<float>(sprite.texture()->height());
    }
    // Border sizes in local units, shrunk together when they do not fit.
    float left = b.x * unitsPerPixel, right = b.z * unitsPerPixel;
    float bottom = b.y * unitsPerPixel, top = b.w * unitsPerPixel;
    float w = std::fabs(rect.width), h = std::fabs(rect.height);
    // With left 30 and right 10 in a width of 20, f is 0.5 and the borders become 15 and 5. They
    // then meet, leaving the middle column no width apart from rounding.
    if (left + right > w && left + right > 0) {
        float f = w / (left + right);
        left *= f;
        right *= f;
    }
    if (bottom + top > h && bottom + top > 0) {
        float f = h / (bottom + top);
        bottom *= f;
        top *= f;
    }
    const float xs[4] = {rect.xMin(), rect.xMin() + left, rect.xMax() - right, rect.xMax()};
    const float ys[4] = {rect.yMin(), rect.yMin() + bottom, rect.yMax() - top, rect.yMax()};
    // The UV cuts use the full border in pixels, not the shrunk sizes, so a squeezed corner still
    // shows all of its art.
    const float us[4] = {px.xMin() / texW, (px.xMin() + b.x) / texW, (px.xMax() - b.z) / texW,
                         px.xMax() / texW};
    const float vs[4] = {px.yMin() / texH, (px.yMin() + b.y) / texH, (px.yMax() - b.w) / texH,
                         px.yMax() / texH};
    for (int row = 0; row < 3; ++row) {
        // Skips rows without height, as the column test does for width; a zero border therefore
        // adds no empty quads.
        if (ys[row + 1] - ys[row] <= 0) continue;
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] - xs[col] <= 0) continue;
            if (!fillCenter && row == 1 && col == 1) continue;
            Quad(out, xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1], vs[row + 1],
                 color);
        }
    }
}

// Starts at `first` because earlier vertices may already be transformed, and a second pass would
// move them again.
void TransformVertices(std::vector<Vertex>& vertices, size_t first, const Matrix4x4& matrix) {
    for (size_t i = first; i < vertices.size(); ++i)
        vertices[i].position = matrix.MultiplyPoint(vertices[i].position);
}

}  // namespace Engine::SpriteMesh

/*
 * Builds the quads for one sprite and hands them to the batcher. BuildQuads appends local-space
 * vertices in the current draw mode, then mirrors them. Submit draws just the visible parts, moved
 * to world space, while bounds() measures the whole rect through the same transform, so the box
 * does not shrink where the texels are transparent.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/quad_batch.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/texture2d.h"

namespace Engine {

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
}

Vector2 SpriteRenderer::size() const {
    if (sizeSet_) return size_;
    return sprite_ ? sprite_->size() : Vector2{};
}

void SpriteRenderer::BuildLocalQuads(std::vector<Vertex>& out) const {
    BuildQuads(out, false);
}

void SpriteRenderer::BuildQuads(std::vector<Vertex>& out, bool whole) const {
    if (!sprite_) return;
    Color32 c = Color32::From(color_);
    // The caller's buffer may already hold vertices, so mirroring starts at the first one appended
    // here.
    size_t first = out.size();
    if (drawMode_ == SpriteDrawMode::Sliced) {
        Vector2 s = size();
        Vector2 p = sprite_->pivot();
        // The pivot is a fraction of the size: 4x2 with pivot (0.5, 0.5) gives a rect from (-2,
        // -1) to (2, 1), the pivot on the origin.
        SpriteMesh::Sliced(*sprite_, Rect(-p.x * s.x, -p.y * s.y, s.x, s.y), 1.0f / sprite_->pixelsPerUnit(),
                           c, out);
    } else if (!whole) {
        SpriteMesh::Visible(*sprite_, sprite_->localBounds(), c, out);
    } else {
        SpriteMesh::Simple(*sprite_, sprite_->localBounds(), c, out);
    }
    // Mirror about the pivot (the local origin).
    if (flipX_ || flipY_)
        for (size_t i = first; i < out.size(); ++i) {
            if (flipX_) out[i].position.x = -out[i].position.x;
            if (flipY_) out[i].position.y = -out[i].position.y;
        }
}

Rect SpriteRenderer::bounds() const {
    std::vector<Vertex> quads;
    BuildQuads(quads, true);
    if (quads.empty()) return {};
    Matrix4x4 m = transform()->localToWorldMatrix();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& v : quads) {
        Vector3 p = m.MultiplyPoint(v.position);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

void SpriteRenderer::Submit(QuadBatch& batch, const Camera&) {
    if (!sprite_ || !sprite_->texture()) return;
    // Kept per thread, so its capacity is reused from one call to the next.
    thread_local std::vector<Vertex> quads;
    quads.clear();
    BuildLocalQuads(quads);
    SpriteMesh::TransformVertices(quads, 0, transform()->localToWorldMatrix());
    DrawState state;
    state.texture = sprite_->texture();
    state.material = material();
    for (size_t i = 0; i + 3 < quads.size(); i += 4) batch.AddQuad(state, &quads[i]);
}

}  // namespace Engine

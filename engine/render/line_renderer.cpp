/*
 * Draws a list of points as a flat ribbon in the XY plane. On each Submit, BuildMesh turns the
 * points into two vertices apiece, joined by two triangles per segment, and the result goes to the
 * batch with the material and optional clip rectangle.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"

namespace Engine {

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the line; shrinking drops points from the end.
    positions_.resize(static_cast<size_t>(std::max(0, count)));
}

Vector3 LineRenderer::GetPosition(int index) const {
    // Reading outside the range quietly gives a default point, whereas SetPosition logs an error
    // and changes nothing.
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("Render", Log::Cat("LineRenderer.SetPosition: index ", index, " is outside 0..",
                                      positionCount() - 1));
        return;
    }
    positions_[static_cast<size_t>(index)] = p;
}

void LineRenderer::BuildMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) const {
    std::vector<Vector3> pts;
    pts.reserve(positions_.size() + 1);
    Matrix4x4 m = useWorldSpace_ ? Matrix4x4::identity() : transform()->localToWorldMatrix();
    for (auto& p : positions_) {
        Vector3 w = m.MultiplyPoint(p);
        // Repeated points give no direction; drop them.
        if (pts.empty() || (w - pts.back()).xy().SqrMagnitude() > 1e-12f) pts.push_back(w);
    }
    // Repeating the first point adds the closing segment; two points stay an open line.
    if (loop_ && pts.size() > 2) pts.push_back(pts.front());
    if (pts.size() < 2) return;
    // Running length in XY, depth ignored. It drives width, colour and the u coordinate by
    // distance rather than by point index.
    std::vector<float> along(pts.size(), 0.0f);
    for (size_t i = 1; i < pts.size(); ++i)
        along[i] = along[i - 1] + Vector2::Distance(pts[i].xy(), pts[i - 1].xy());
    float total = along.back() > 0 ? along.back() : 1.0f;
    auto normalOf = [&](size_t a, size_t b) {
        Vector2 d = (pts[b].xy() - pts[a].xy()).Normalized();
        // Direction turned left by 90 degrees: (1, 0) gives (0, 1).
        return Vector2{-d.y, d.x};
    };
    bool closed = loop_ && pts.size() > 3;
    // The vectors may already hold another mesh, so indices start after its vertices.
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        float t = along[i] / total;
        float half = Mathf::LerpUnclamped(startWidth_, endWidth_, t) * widthMultiplier_ * 0.5f;
        Vector2 n;
        float scale = 1.0f;
        bool first = i == 0, last = i + 1 == pts.size();
        if ((first || last) && !closed) {
            n = first ? normalOf(0, 1) : normalOf(i - 1, i);
        } else {
            // In a closed line the first and last points coincide, so their neighbours skip the
            // duplicate and both ends get the same joint direction.
            size_t prev = first ? pts.size() - 2 : i - 1;
            size_t next = last ? 1 : i + 1;
            Vector2 n0 = normalOf(prev, first ? 0 : i);
            Vector2 n1 = normalOf(last ? 0 : i, next);
            n = (n0 + n1).Normalized();
            if (n.SqrMagnitude() < 1e-12f) n = n0;  // a full turn back
            float cosHalf = Vector2::Dot(n, n0);
            // Keeps the ribbon's width through a bend: at a right angle cosHalf is 0.707 and the
            // scale 1.414. Turns of 120 degrees or more reach the limit.
            scale = cosHalf > 0.5f ? 1.0f / cosHalf : 2.0f;  // mitre, at most twice the half width
        }
        Color32 c = Color32::From(Color::LerpUnclamped(startColor_, endColor_, t));
        Vector2 off = n * (half * scale);
        Vector3 p = pts[i];
        vertices.push_back({{p.x - off.x, p.y - off.y, p.z}, {t, 0}, c});
        vertices.push_back({{p.x + off.x, p.y + off.y, p.z}, {t, 1}, c});
    }
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        // Vertices a and a + 1 are the right and left edge at point i, a + 2 and a + 3 those at
        // the next. Three points give 6 vertices and 12 indices.
        uint32_t a = base + i * 2;
        const uint32_t tri[6] = {a, a + 1, a + 3, a + 3, a + 2, a};
        indices.insert(indices.end(), tri, tri + 6);
    }
}

void LineRenderer::Submit(QuadBatch& batch, const Camera&) {
    // Kept between calls to reuse their memory and shared by the renderers on a thread, hence the
    // clearing first.
    thread_local std::vector<Vertex> vertices;
    thread_local std::vector<uint32_t> indices;
    vertices.clear();
    indices.clear();
    BuildMesh(vertices, indices);
    // Fewer than two distinct points leave nothing to draw.
    if (indices.empty()) return;
    DrawState state;
    state.material = material();
    if (clipRect_) {
        state.clip = true;
        state.clipRect = *clipRect_;
    }
    batch.AddTriangles(state, vertices.data(), vertices.size(), indices.data(), indices.size());
}

}  // namespace Engine

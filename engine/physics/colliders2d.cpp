/*
 * Turns the settings of the concrete colliders into the primitive shapes the physics world holds.
 * Setters only store a value and mark the shape dirty; BuildShapes reads the stored values later,
 * adds the offset, maps the result through the given transform and hands it to the ShapeList. A
 * setter that changes what BuildShapes reads must therefore mark the shape, or the world keeps the
 * old one.
 */
#include "engine/physics/colliders2d.h"

#include <cmath>

#include "engine/physics/world_impl.h"

namespace Engine {

using PhysicsDetail::Affine2;
using PhysicsDetail::ShapeList;

// ---------------------------------------------------------------------------------------------
// Box

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    MarkShapeDirty();
}

void BoxCollider2D::BuildShapes(const Affine2& m, ShapeList& out) const {
    Vector2 h{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f};
    Vector2 o = offset();
    // The offset is added before mapping, so it turns and scales with the object. Size (2, 1) with
    // offset (3, 0) spans x 2 to 4 and y -0.5 to 0.5 before m is applied.
    Vector2 corners[4] = {m.Apply({o.x - h.x, o.y - h.y}), m.Apply({o.x + h.x, o.y - h.y}),
                          m.Apply({o.x + h.x, o.y + h.y}), m.Apply({o.x - h.x, o.y + h.y})};
    out.AddConvex(corners, 4);
}

// ---------------------------------------------------------------------------------------------
// Circle

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    MarkShapeDirty();
}

void CircleCollider2D::BuildShapes(const Affine2& m, ShapeList& out) const {
    // One factor scales the radius, so the shape stays a circle under non-uniform scale: radius
    // 0.5 at scale (2, 3) becomes 1.5.
    out.AddCircle(m.Apply(offset()), radius_ * m.MaxScale());
}

// ---------------------------------------------------------------------------------------------
// Polygon

const std::vector<Vector2>& PolygonCollider2D::points() const {
    // Shared empty list, so the returned reference stays valid when there is no path.
    static const std::vector<Vector2> none;
    return paths_.empty() ? none : paths_[0];
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    SetPath(0, std::move(points));
}

void PolygonCollider2D::SetPathCount(int count) {
    // Clamped before the cast, since a negative int would turn into a huge size_t.
    paths_.resize(static_cast<size_t>(std::max(0, count)));
    MarkShapeDirty();
}

std::vector<Vector2> PolygonCollider2D::GetPath(int index) const {
    if (index < 0 || index >= pathCount()) return {};
    return paths_[static_cast<size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
    if (index < 0) return;
    // Setting path 3 on a collider with one path also creates paths 1 and 2, both empty.
    if (index >= pathCount()) paths_.resize(static_cast<size_t>(index) + 1);
    auto& path = paths_[static_cast<size_t>(index)];
    // A stroke is handed over every frame while drawn, mostly unchanged: no rebuild then.
    if (path == points) return;
    path = std::move(points);
    MarkShapeDirty();
}

void PolygonCollider2D::BuildShapes(const Affine2& m, ShapeList& out) const {
    Vector2 o = offset();
    std::vector<Vector2> mapped;
    for (auto& path : paths_) {
        mapped.clear();
        mapped.reserve(path.size());
        for (Vector2 p : path) mapped.push_back(m.Apply(p + o));
        out.AddPolygon(mapped);
    }
}

// ---------------------------------------------------------------------------------------------
// Edge

bool EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() < 2) return false;
    if (points == points_) return true;
    points_ = std::move(points);
    MarkShapeDirty();
    return true;
}

void EdgeCollider2D::SetEdgeRadius(float radius) {
    // With 0 as the first argument a NaN radius also becomes 0, because the comparison fails.
    edgeRadius_ = std::max(0.0f, radius);
    MarkShapeDirty();
}

void EdgeCollider2D::BuildShapes(const Affine2& m, ShapeList& out) const {
    // Drop points Box2D could not tell apart (a stroke stores each point twice).
    std::vector<Vector2> pts;
    pts.reserve(points_.size());
    Vector2 o = offset();
    for (Vector2 p : points_) {
        Vector2 q = m.Apply(p + o);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        // Measured from the last point kept, so short steps add up: at x 0, 0.003 and 0.006 the
        // second is dropped and the third kept.
        if (!pts.empty() && (q - pts.back()).SqrMagnitude() <= b2_linearSlop * b2_linearSlop) continue;
        pts.push_back(q);
    }
    float r = edgeRadius_ * m.MaxScale();
    if (r <= 0) {
        out.AddLine(pts);
        return;
    }
    // A rounded line: a box along each segment and a circle at each point.
    for (size_t i = 0; i < pts.size(); ++i) {
        // The circle fills the wedge that two boxes leave open at a bend, and rounds the ends.
        out.AddCircle(pts[i], r);
        if (i == 0) continue;
        Vector2 a = pts[i - 1], b = pts[i];
        Vector2 dir = (b - a).Normalized();
        // The direction turned a quarter left, r long. From (0, 0) to (2, 0) with r 0.5, n is (0,
        // 0.5) and the box spans y -0.5 to 0.5.
        Vector2 n{-dir.y * r, dir.x * r};
        Vector2 quad[4] = {a - n, b - n, b + n, a + n};
        out.AddConvex(quad, 4);
    }
}

}  // namespace Engine

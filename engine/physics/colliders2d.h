#pragma once
// The concrete 2D colliders. Sizes and points are in the object's local space (see collider2d.h).
#include <vector>

#include "engine/physics/collider2d.h"

namespace Engine {

// An axis-aligned box in local space (rotated and scaled with the transform).
class BoxCollider2D final : public Collider2D {
  public:
    Vector2 size() const { return size_; }  // default (1, 1); negative sizes are taken as positive
    void SetSize(Vector2 size);
    static void Describe(TypeBuilder<BoxCollider2D>& t);

  protected:
    void BuildShapes(const PhysicsDetail::Affine2& toBody, PhysicsDetail::ShapeList& out) const override;

  private:
    Vector2 size_{1, 1};
};

class CircleCollider2D final : public Collider2D {
  public:
    float radius() const { return radius_; }  // default 0.5; 0 or less gives no shape
    void SetRadius(float radius);
    static void Describe(TypeBuilder<CircleCollider2D>& t);

  protected:
    void BuildShapes(const PhysicsDetail::Affine2& toBody, PhysicsDetail::ShapeList& out) const override;

  private:
    float radius_ = 0.5f;
};

// One or more closed outlines (paths), each a simple polygon in either winding; concave
// outlines are split into convex pieces, and an outline that pinches to a point (a stroke
// outline) is fine. A self-crossing outline still gives pieces, though not an exact cover.
// Starts with no path (no shape) until points are set.
class PolygonCollider2D final : public Collider2D {
  public:
    const std::vector<Vector2>& points() const;   // path 0 (empty when there is none)
    void SetPoints(std::vector<Vector2> points);  // path 0; the path count becomes at least 1
    int pathCount() const { return static_cast<int>(paths_.size()); }
    void SetPathCount(int count);                   // new paths are empty; negative counts are taken as 0
    std::vector<Vector2> GetPath(int index) const;  // empty when out of range
    void SetPath(int index, std::vector<Vector2> points);  // grows the path list when needed
    static void Describe(TypeBuilder<PolygonCollider2D>& t);

  protected:
    void BuildShapes(const PhysicsDetail::Affine2& toBody, PhysicsDetail::ShapeList& out) const override;

  private:
    std::vector<std::vector<Vector2>> paths_;
};

// An open line through points (a drawn stroke, a slope). Two-sided, and smooth at its joints
// (a ball rolls over them without a hop); it has no inside, so point tests never hit it. With
// edgeRadius > 0 it is a chain of capsules instead. Points closer together than 0.005 units
// are merged, so a stroke whose points are stored twice in a row is fine. shapeCount() is two
// per segment (one per side).
class EdgeCollider2D final : public Collider2D {
  public:
    const std::vector<Vector2>& points() const { return points_; }  // default (-0.5, 0), (0.5, 0)
    // False (and nothing changed) with fewer than two points.
    bool SetPoints(std::vector<Vector2> points);
    int pointCount() const { return static_cast<int>(points_.size()); }
    int edgeCount() const { return points_.size() < 2 ? 0 : static_cast<int>(points_.size()) - 1; }
    float edgeRadius() const { return edgeRadius_; }  // default 0; scales like a circle's radius
    void SetEdgeRadius(float radius);
    static void Describe(TypeBuilder<EdgeCollider2D>& t);

  protected:
    void BuildShapes(const PhysicsDetail::Affine2& toBody, PhysicsDetail::ShapeList& out) const override;

  private:
    std::vector<Vector2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    float edgeRadius_ = 0;
};

}  // namespace Engine

#pragma once
// Collider2D: the base of the 2D shapes. A collider belongs to the nearest Rigidbody2D on its
// object or an ancestor; without one it is static and follows its transform when code moves
// it. Shapes are given in the object's local space: the transform's position, rotation and
// scale (also a parent's, also non-uniform for boxes, polygons and edges) apply; circles scale
// by the larger of |x| and |y| scale.
//
// A collider is in the world while it is active and enabled. Property changes take effect at
// the next sync (the next step or query). Contact callbacks: collision_handler.h.
//
// Queries on a collider (OverlapPoint, IsTouching, Distance, OverlapCollider) use the current
// transforms: moved objects are synced into the world first. A disabled collider, or one whose
// shape is degenerate (zero size, fewer than three distinct points), reports no overlap.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/physics/physics_types.h"

namespace Engine {

template <class C>
class TypeBuilder;
namespace PhysicsDetail {
struct Affine2;
class ShapeList;
struct ColliderRecord;
class WorldImpl;
}  // namespace PhysicsDetail

class Collider2D : public Behaviour {
  public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    // nullopt: the defaults of PhysicsMaterial2D.
    const std::optional<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::optional<PhysicsMaterial2D> material);
    // Mass per unit area, used to place the centre of mass of a body made of several colliders
    // (the body's mass is set on the Rigidbody2D). Default 1.
    float density() const { return density_; }
    void SetDensity(float density);

    // The body this collider moves with (nullptr: a static collider). Resolved at the last sync.
    Rigidbody2D* attachedRigidbody() const;
    int layer() const;  // the object's layer

    bool OverlapPoint(Vector2 worldPoint) const;
    bool IsTouching(const Collider2D* other) const;
    bool IsTouchingLayers(int layerMask = ~0) const;
    ColliderDistance2D Distance(const Collider2D* other) const;
    // Every other collider whose shape overlaps this one (colliders of the same body excluded),
    // in the order the world's broad phase reports them.
    std::vector<Collider2D*> OverlapCollider(const ContactFilter2D& filter = {}) const;
    // World-space box around the shapes (a zero-size rect at the transform when there are none).
    Rect bounds() const;
    // Convex pieces the shape was built from in the world (0 while not in the world).
    int shapeCount() const;

    void OnEnable() final;
    void OnDisable() final;

    static void Describe(TypeBuilder<Collider2D>& t);

  protected:
    Collider2D() = default;
    // Call after changing what BuildShapes reads.
    void MarkShapeDirty();
    // Adds the shape, mapped by `toBody` from the object's local space into the body's.
    virtual void BuildShapes(const PhysicsDetail::Affine2& toBody, PhysicsDetail::ShapeList& out) const = 0;

  private:
    friend class PhysicsDetail::WorldImpl;
    PhysicsDetail::ColliderRecord* record_ = nullptr;
    bool isTrigger_ = false;
    Vector2 offset_;
    std::optional<PhysicsMaterial2D> material_;
    float density_ = 1.0f;
};

}  // namespace Engine

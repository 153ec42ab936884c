#pragma once
// Value types of the 2D physics module: body kinds, constraints, materials, query filters and
// query results. Lengths are world units (100 sprite pixels per unit), angles are degrees,
// velocities are units (or degrees) per second, unless a name says otherwise.
#include <limits>

#include "engine/core/vector.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class Transform;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// Bit flags; FreezeRotation keeps the body's angle, the position flags keep one axis.
enum class RigidbodyConstraints2D : int {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Force: applied over the next step (units: mass * units / s^2). Impulse: a change of momentum now.
enum class ForceMode2D { Force = 0, Impulse = 1 };

// Surface of a collider. A collider without a material uses these defaults.
struct PhysicsMaterial2D {
    float friction = 0.4f;    // 0 (ice) and up
    float bounciness = 0.0f;  // 0 (no bounce) to 1 (keeps all speed)
};

// Which colliders a query may report. The default filters nothing (triggers included, every
// layer, every depth), so a caller only states what it wants left out.
struct ContactFilter2D {
    bool useTriggers = true;
    bool useLayerMask = false;
    int layerMask = ~0;
    bool useDepth = false;  // depth: the collider transform's world z
    float minDepth = -std::numeric_limits<float>::infinity();
    float maxDepth = std::numeric_limits<float>::infinity();

    static ContactFilter2D NoFilter() { return {}; }
    ContactFilter2D& SetLayerMask(int mask) {
        useLayerMask = true;
        layerMask = mask;
        return *this;
    }
    ContactFilter2D& SetDepth(float minZ, float maxZ) {
        useDepth = true;
        minDepth = minZ;
        maxDepth = maxZ;
        return *this;
    }
    bool Accepts(const Collider2D& collider) const;
};

// One hit of a ray. Pointers are valid until the next destroy takes effect; keep a Ref to hold
// on to a collider longer. A hit that tests false means nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;       // world point where the ray enters the shape (the origin when it starts inside)
    Vector2 normal;      // surface normal there (the reverse of the ray when it starts inside)
    float distance = 0;  // from the origin along the ray
    float fraction = 0;  // distance / the query's distance (0 for a ray starting inside)
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
    explicit operator bool() const { return collider != nullptr; }
};

// Separation of two colliders. Overlapping shapes report isOverlapped and a distance of 0 or
// less (circles report their exact depth; other shapes 0).
struct ColliderDistance2D {
    bool isValid = false;  // false when either collider has no shape in the world
    bool isOverlapped = false;
    float distance = 0;
    Vector2 pointA;  // closest point on the first collider
    Vector2 pointB;  // closest point on the second
    Vector2 normal;  // from A toward B (zero when overlapped)
};

}  // namespace Engine

// The physics components as they appear in scene and prefab files.
#include "engine/physics/colliders2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/serial/component_registry.h"

namespace Engine {

// Each property pairs a getter with a setter rather than naming a field, so a value read from a
// file goes through the same setter that code calls. Material is not among the properties listed
// here.
void Collider2D::Describe(TypeBuilder<Collider2D>& t) {
    t.Base<Behaviour>()
        .Property("isTrigger", &Collider2D::isTrigger, &Collider2D::SetIsTrigger)
        .Property("offset", &Collider2D::offset, &Collider2D::SetOffset)
        .Property("density", &Collider2D::density, &Collider2D::SetDensity);
}

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& t) {
    t.Base<Collider2D>().Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
}

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& t) {
    t.Base<Collider2D>().Property("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius);
}

// Files hold the first path; further paths are made by code.
void PolygonCollider2D::Describe(TypeBuilder<PolygonCollider2D>& t) {
    // The lambdas pick the calls without a path index. The setter takes the list by value and
    // moves it on, so the loaded points are handed over without another copy.
    t.Base<Collider2D>().Property(
        "points", [](const PolygonCollider2D& c) { return c.points(); },
        [](PolygonCollider2D& c, std::vector<Vector2> pts) { c.SetPoints(std::move(pts)); });
}

void EdgeCollider2D::Describe(TypeBuilder<EdgeCollider2D>& t) {
    t.Base<Collider2D>()
        .Property("edgeRadius", &EdgeCollider2D::edgeRadius, &EdgeCollider2D::SetEdgeRadius)
        .Property(
            "points", [](const EdgeCollider2D& c) { return c.points(); },
            [](EdgeCollider2D& c, std::vector<Vector2> pts) { c.SetPoints(std::move(pts)); });
}

void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& t) {
    // The names in the enum table are plain strings, separate from the C++ enumerators: renaming
    // an enumerator leaves them unchanged, while editing a string changes the name the property is
    // known by. Velocity and pending forces are not described here, so only settings are listed
    // and no motion.
    t.Property("bodyType", &Rigidbody2D::bodyType, &Rigidbody2D::SetBodyType)
        .Enum<RigidbodyType2D>({{"Dynamic", RigidbodyType2D::Dynamic},
                                {"Kinematic", RigidbodyType2D::Kinematic},
                                {"Static", RigidbodyType2D::Static}})
        .Property("simulated", &Rigidbody2D::simulated, &Rigidbody2D::SetSimulated)
        .Property("mass", &Rigidbody2D::mass, &Rigidbody2D::SetMass)
        .Property("gravityScale", &Rigidbody2D::gravityScale, &Rigidbody2D::SetGravityScale)
        .Property("drag", &Rigidbody2D::drag, &Rigidbody2D::SetDrag)
        .Property("angularDrag", &Rigidbody2D::angularDrag, &Rigidbody2D::SetAngularDrag)
        .Property("constraints", &Rigidbody2D::constraints, &Rigidbody2D::SetConstraints);
}

// Collider2D is registered as abstract because it only supplies the shared properties that the
// four shapes pull in through Base<Collider2D>.
ENGINE_ABSTRACT_COMPONENT(Collider2D, "Collider2D")
ENGINE_COMPONENT(BoxCollider2D, "BoxCollider2D")
ENGINE_COMPONENT(CircleCollider2D, "CircleCollider2D")
ENGINE_COMPONENT(PolygonCollider2D, "PolygonCollider2D")
ENGINE_COMPONENT(EdgeCollider2D, "EdgeCollider2D")
ENGINE_COMPONENT(Rigidbody2D, "Rigidbody2D")

}  // namespace Engine

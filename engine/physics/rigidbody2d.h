#pragma once
// Rigidbody2D: makes its object (and the colliders on it and below it, up to the next body) a
// body of the physics world.
//   Dynamic    moved by gravity, forces and contacts; writes its pose to the transform after
//              each step (world x, y and z-rotation; z position kept).
//   Kinematic  moved only by its velocity and MovePosition/MoveRotation; pushes dynamic
//              bodies; its pose is written back too.
//   Static     does not move by itself.
// Code that moves the transform teleports the body at the next sync (velocity kept).
//
// A body is in the world while its object is active. Settings may be changed at any time;
// velocity(), position() and rotation() read the live body (the stored values before it exists).
// Forces and impulses given before the body exists are applied when it is made.
#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/physics/physics_types.h"

namespace Engine {

template <class C>
class TypeBuilder;
namespace PhysicsDetail {
struct BodyRecord;
class WorldImpl;
}  // namespace PhysicsDetail

class Rigidbody2D final : public Component {
  public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic) {
        SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }
    // Not simulated: the body and its colliders leave the world (no contacts, no queries)
    // but keep their settings and velocity.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    float mass() const { return mass_; }  // default 1; kept at 0.0001 or more
    void SetMass(float mass);
    float gravityScale() const { return gravityScale_; }  // default 1
    void SetGravityScale(float scale);
    float drag() const { return drag_; }  // linear damping, default 0
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }  // default 0.05
    void SetAngularDrag(float drag);

    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    float angularVelocity() const;  // degrees per second, counter-clockwise positive
    void SetAngularVelocity(float degreesPerSecond);

    RigidbodyConstraints2D constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints2D constraints);
    bool freezeRotation() const {
        return HasConstraint(constraints_, RigidbodyConstraints2D::FreezeRotation);
    }
    void SetFreezeRotation(bool freeze);

    Vector2 position() const;  // world position of the body (the transform's before it exists)
    float rotation() const;    // degrees about z

    // Moves the body to the target during the next step by giving it the velocity that gets it
    // there (contacts on the way are made); the velocity it had is restored afterwards. Kinematic
    // bodies end exactly on the target. For a static body this is a teleport.
    void MovePosition(Vector2 position);
    void MoveRotation(float degrees);

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddImpulse(Vector2 impulse) { AddForce(impulse, ForceMode2D::Impulse); }
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsAwake() const;
    bool IsSleeping() const { return !IsAwake(); }
    void WakeUp();
    void Sleep();

    void OnEnable() final;
    void OnDisable() final;

    static void Describe(TypeBuilder<Rigidbody2D>& t);

  private:
    friend class PhysicsDetail::WorldImpl;
    PhysicsDetail::BodyRecord* record_ = nullptr;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    Vector2 velocity_;
    float angularVelocity_ = 0;  // degrees per second
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
    // Given before the body exists.
    Vector2 pendingForce_, pendingImpulse_;
    float pendingTorque_ = 0, pendingAngularImpulse_ = 0;
};

}  // namespace Engine

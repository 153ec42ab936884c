/*
 * Passes a component's settings and motion calls on to its Box2D body, or keeps them in fields
 * while there is no live body. The link is record_, taken from the world in OnEnable and handed
 * back in OnDisable or the destructor; both clear the pointer, so a record is removed once.
 * Velocity setters store the value and then push it, while the matching getters ask the body
 * first, because a step changes it behind the stored copy. Angles are degrees on this side and
 * radians in Box2D, so conversions sit at this border.
 */
#include "engine/physics/rigidbody2d.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"

namespace Engine {

using PhysicsDetail::FromB2;
using PhysicsDetail::ToB2;

namespace {
// A record can exist while its body is null or no longer alive; both cases give nullptr, which
// callers take as the sign to use their fields.
b2Body* BodyOf(PhysicsDetail::BodyRecord* r) {
    return r && r->alive ? r->body : nullptr;
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    if (record_) record_->world->Remove(record_);
    record_ = nullptr;
}

void Rigidbody2D::OnEnable() {
    // The check keeps a repeated enable from adding a second record for the same component.
    if (!record_) record_ = PhysicsWorld::Current().impl().Add(this);
}

void Rigidbody2D::OnDisable() {
    if (record_) record_->world->Remove(record_);
    record_ = nullptr;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (record_) record_->world->ApplySettings(*record_);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (simulated == simulated_) return;
    simulated_ = simulated;
    if (record_) record_->world->ApplySettings(*record_);
}

void Rigidbody2D::SetMass(float mass) {
    // Box2D divides by the mass, so zero and negative values are raised to 0.0001. A NaN also ends
    // as 0.0001, since std::max keeps its first argument when the comparison fails.
    mass_ = std::max(0.0001f, mass);
    if (record_) record_->world->ApplyMass(*record_);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (b2Body* b = BodyOf(record_)) {
        b->SetGravityScale(scale);
        // Box2D skips sleeping bodies in its step, so a resting body would ignore the new scale
        // until something else woke it.
        b->SetAwake(true);
    }
}

void Rigidbody2D::SetDrag(float drag) {
    // Negative damping would add speed with every step, hence the floor at zero.
    drag_ = std::max(0.0f, drag);
    if (b2Body* b = BodyOf(record_)) b->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (b2Body* b = BodyOf(record_)) b->SetAngularDamping(angularDrag_);
}

Vector2 Rigidbody2D::velocity() const {
    if (b2Body* b = BodyOf(record_)) return FromB2(b->GetLinearVelocity());
    return velocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    velocity_ = v;
    if (b2Body* b = BodyOf(record_)) {
        b->SetLinearVelocity(ToB2(v));
        // A zero velocity leaves a sleeping body asleep, so code that keeps stopping a resting
        // body does not keep it awake.
        if (v.SqrMagnitude() > 0) b->SetAwake(true);
    }
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = BodyOf(record_)) return b->GetAngularVelocity() * Mathf::Rad2Deg;
    return angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    // With rotation frozen the request becomes 0, and the parameter is then overwritten so that
    // field and body get the same value.
    angularVelocity_ = freezeRotation() ? 0.0f : degreesPerSecond;
    degreesPerSecond = angularVelocity_;
    if (b2Body* b = BodyOf(record_)) {
        b->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
        if (degreesPerSecond != 0) b->SetAwake(true);
    }
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    constraints_ = constraints;
    if (record_) record_->world->ApplySettings(*record_);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    int bits = static_cast<int>(constraints_);
    int rot = static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
    // Sets or clears the rotation bits alone; position constraints already in the mask survive.
    SetConstraints(static_cast<RigidbodyConstraints2D>(freeze ? bits | rot : bits & ~rot));
}

Vector2 Rigidbody2D::position() const {
    if (b2Body* b = BodyOf(record_)) {
        // Code may have moved the transform since the last sync; the transform is the truth then.
        if (record_->stamp == transform()->changeStamp()) return FromB2(b->GetPosition());
    }
    return PhysicsDetail::PoseOf(*transform()).p;
}

float Rigidbody2D::rotation() const {
    // Same stamp test as in position(). The body's angle is not wrapped and can read 720 after two
    // turns, while the transform path comes from atan2 and stays within -180 to 180.
    if (b2Body* b = BodyOf(record_))
        if (record_->stamp == transform()->changeStamp()) return b->GetAngle() * Mathf::Rad2Deg;
    return PhysicsDetail::PoseOf(*transform()).angle * Mathf::Rad2Deg;
}

void Rigidbody2D::MovePosition(Vector2 p) {
    // Without a record the target is dropped, not kept for later as forces are. A second call
    // before the step replaces the first target.
    if (!record_) return;
    record_->hasMovePosition = true;
    record_->movePosition = p;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!record_) return;
    record_->hasMoveRotation = true;
    record_->moveRotation = degrees * Mathf::Deg2Rad;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic) return;
    if (b2Body* b = BodyOf(record_)) {
        // An impulse changes the velocity at once; a force is summed by Box2D and acts during the
        // next step. The true argument wakes the body.
        if (mode == ForceMode2D::Impulse)
            b->ApplyLinearImpulseToCenter(ToB2(force), true);
        else
            b->ApplyForceToCenter(ToB2(force), true);
        return;
    }
    (mode == ForceMode2D::Impulse ? pendingImpulse_ : pendingForce_) += force;
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic) return;
    if (b2Body* b = BodyOf(record_)) {
        if (mode == ForceMode2D::Impulse)
            b->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
        else
            b->ApplyForce(ToB2(force), ToB2(worldPoint), true);
        return;
    }
    // Before the body exists its centre is taken to be the transform's position.
    Vector2 arm = worldPoint - PhysicsDetail::PoseOf(*transform()).p;
    // The 2D cross product: an arm of (2, 0) and a force of (0, 3) give 2*3 - 0*0 = 6, a
    // counter-clockwise torque.
    float torque = arm.x * force.y - arm.y * force.x;
    if (mode == ForceMode2D::Impulse) {
        pendingImpulse_ += force;
        pendingAngularImpulse_ += torque;
    } else {
        pendingForce_ += force;
        pendingTorque_ += torque;
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic) return;
    if (b2Body* b = BodyOf(record_)) {
        if (mode == ForceMode2D::Impulse)
            b->ApplyAngularImpulse(torque, true);
        else
            b->ApplyTorque(torque, true);
        return;
    }
    (mode == ForceMode2D::Impulse ? pendingAngularImpulse_ : pendingTorque_) += torque;
}

bool Rigidbody2D::IsAwake() const {
    if (b2Body* b = BodyOf(record_)) return b->IsAwake();
    // With no body the answer is awake, so IsSleeping() is false then.
    return true;
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = BodyOf(record_)) b->SetAwake(true);
}

void Rigidbody2D::Sleep() {
    // Box2D also zeroes the velocities and summed forces of a body put to sleep, so velocity()
    // reads zero afterwards.
    if (b2Body* b = BodyOf(record_)) b->SetAwake(false);
}

}  // namespace Engine

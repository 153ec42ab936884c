#pragma once
// Contact callbacks. After each physics step the world compares the pairs of colliders that
// touch with the pairs that touched after the step before, and tells both sides:
//
//   trigger pair (either collider isTrigger)   OnTriggerEnter2D once, OnTriggerStay2D on every
//                                              later step while they overlap, OnTriggerExit2D once
//   solid pair   (neither is a trigger)        OnCollisionEnter2D once, OnCollisionStay2D on every
//                                              later step, OnCollisionExit2D once
//
// Solid pairs need a dynamic body on one side (kinematic and static bodies pass through each
// other silently); trigger pairs touch whatever the bodies are, colliders without a body too.
//
// Receivers: every component on the collider's object and, when it differs, on the object of
// the Rigidbody2D the collider belongs to — on both sides of the pair. Objects inactive at
// delivery time are skipped; disabled behaviours still receive (so a handler can enable itself).
// A component receives through either or both of:
//   - this interface (class MyZone : public Behaviour, public ICollisionHandler2D), and
//   - messages by name registered with MessageTable (data-described components), with the other
//     collider as the argument, a Ref<Object> (read it with `.As<Collider2D>()`):
//       ENGINE_ON_LOAD { MessageTable::Register(Physics2DMessages::TriggerEnter, &MyStep::OnEnter); }
// Register one or the other for a class: a component that has both is called twice.
//
// Timing: callbacks run in the FixedStep phase, after the step, outside the Box2D step (the world
// is locked only inside it). Exits run first, then enters, then stays. Colliders and bodies that
// handlers enable, add, disable or destroy join or leave the world when the callbacks are over;
// queries made inside a callback see the transforms as they are at that moment.
//
// Exits are also raised when one side is disabled, deactivated or destroyed, or its body stops
// being simulated — at the next step. The other collider pointer is then nullptr when that
// collider no longer exists; destroyed components are never called.
//
// Pointers handed to a callback are valid for that call only.
#include <vector>

#include "engine/core/vector.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class SceneObject;

struct ContactPoint2D {
    Vector2 point;         // world point
    Vector2 normal;        // unit normal pointing from the other collider toward this one
    float separation = 0;  // negative while the shapes overlap
};

// One side's view of a solid contact.
struct Collision2D {
    Collider2D* collider = nullptr;         // the other side's collider (nullptr when it no longer exists)
    Collider2D* otherCollider = nullptr;    // this side's collider ("other" as seen from the other side)
    Rigidbody2D* rigidbody = nullptr;       // the other side's body (nullptr for a static collider)
    Rigidbody2D* otherRigidbody = nullptr;  // this side's body
    Vector2 relativeVelocity;               // the other's velocity minus this one's, when they met
    std::vector<ContactPoint2D> contacts;   // empty on exit
    SceneObject* sceneObject() const;       // the other side's object
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

class ICollisionHandler2D {
  public:
    virtual ~ICollisionHandler2D() = default;
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
};

// Message names for data-described receivers (argument: Ref<Object> naming the other collider).
namespace Physics2DMessages {
inline constexpr const char* TriggerEnter = "OnTriggerEnter2D";
inline constexpr const char* TriggerStay = "OnTriggerStay2D";
inline constexpr const char* TriggerExit = "OnTriggerExit2D";
inline constexpr const char* CollisionEnter = "OnCollisionEnter2D";
inline constexpr const char* CollisionStay = "OnCollisionStay2D";
inline constexpr const char* CollisionExit = "OnCollisionExit2D";
}  // namespace Physics2DMessages

}  // namespace Engine

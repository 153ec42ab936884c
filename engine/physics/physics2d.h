#pragma once
// Physics2D: queries and settings of the current runtime's physics world, by static call.
// Every query first syncs transforms moved by code into the world, so it sees the objects where
// they are now, even when no step ran since they moved.
//
// Layer masks: bit i selects layer i. Query results: pointers valid until the next destroy
// takes effect (hold a Ref<Collider2D> to keep one longer). Whether triggers are reported is
// PhysicsWorld::queriesHitTriggers (default true).
//
// Result order:
//   Overlap...All   by increasing world z of the collider's transform (nearest the camera
//                   first in a 2D scene looked at from -z); equal z: in the order colliders
//                   joined the world. The single-result form returns the first of that order.
//   RaycastAll      by increasing distance; equal distance: as above.
// A ray with zero direction or zero distance reports the colliders that contain its origin.
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/vector.h"
#include "engine/physics/physics_types.h"

namespace Engine::Physics2D {

inline constexpr int IgnoreRaycastLayer = 1 << 2;
inline constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
inline constexpr int AllLayers = ~0;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

Vector2 gravity();
void SetGravity(Vector2 gravity);
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool on);

void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
int NameToLayer(std::string_view name);
int GetMask(std::initializer_list<std::string_view> names);

// Steps the world now (see PhysicsWorld::Simulate) / syncs moved transforms now.
void Simulate(float dt);
void SyncTransforms();

Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers);
std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = DefaultRaycastLayers);
Collider2D* OverlapCircle(Vector2 center, float radius, int layerMask = DefaultRaycastLayers);
std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, int layerMask = DefaultRaycastLayers);
// Box of `size` centred on `center`, turned by `angle` degrees.
Collider2D* OverlapBox(Vector2 center, Vector2 size, float angle, int layerMask = DefaultRaycastLayers);
std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                       int layerMask = DefaultRaycastLayers);
// Same as collider->OverlapCollider(filter); empty for a null collider.
std::vector<Collider2D*> OverlapCollider(const Collider2D* collider, const ContactFilter2D& filter = {});

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Infinity,
                     int layerMask = DefaultRaycastLayers);
std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Infinity,
                                     int layerMask = DefaultRaycastLayers);

}  // namespace Engine::Physics2D

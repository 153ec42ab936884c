#pragma once
// PhysicsWorld: the 2D physics of one runtime (a Box2D world behind it). Made on first use by a
// Rigidbody2D, a collider or a query; it steps in the FixedStep phase of the frame, once per
// fixed step (0.02 s of scaled time), after FixedUpdate:
//
//   1. sync:      transforms moved by code since the last sync move their bodies (a teleport);
//                 changed shapes, scales, layers and body settings are applied
//   2. step:      kinematic MovePosition/MoveRotation targets, then the Box2D step (locked)
//   3. write back: dynamic and kinematic bodies put their pose into their transforms
//                 (world x, y and the rotation about z; the z position is kept)
//   4. contacts:  touching pairs are read from the world, plus an overlap pass of our own for
//                 trigger pairs in which neither body is dynamic (Box2D makes no contacts there:
//                 kinematic or static bodies, colliders without a body moved by code)
//   5. callbacks: enter / stay / exit to both sides (see collision_handler.h)
//   6. deferred:  colliders and bodies enabled or disabled by the callbacks join or leave
//
// Layers: the object's layer (0..31) decides which pairs may touch, through a 32x32 matrix
// (everything touches everything at first). Queries filter by a layer mask instead.
//
// Programmer errors (a layer out of range, a step from inside a callback) are logged once per
// call and ignored.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/runtime.h"
#include "engine/core/vector.h"

namespace Engine {

namespace PhysicsDetail {
class WorldImpl;
}

class PhysicsWorld final : public RuntimeService {
  public:
    static constexpr int kLayerCount = 32;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current runtime (made now when it does not exist yet).
    static PhysicsWorld& Current();
    // nullptr when there is no runtime or it has no world yet.
    static PhysicsWorld* TryCurrent();

    Vector2 gravity() const;  // default (0, -9.81)
    void SetGravity(Vector2 gravity);
    int velocityIterations() const;  // default 8
    int positionIterations() const;  // default 3
    void SetIterations(int velocity, int position);
    // False: the frame hook does not step (tests and tools call Simulate themselves).
    bool autoSimulation() const;
    void SetAutoSimulation(bool on);
    // Whether ray casts and overlap queries report trigger colliders (default true) and whether
    // a ray starting inside a collider reports it (default true).
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool on);
    bool queriesStartInColliders() const;
    void SetQueriesStartInColliders(bool on);

    // Layer names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI" at first.
    const std::string& LayerToName(int layer) const;  // "" when unnamed or out of range
    int NameToLayer(std::string_view name) const;     // -1 when no layer has that name
    void SetLayerName(int layer, std::string name);
    // The mask of the named layers; an unknown name is logged and adds nothing.
    int GetMask(std::initializer_list<std::string_view> names) const;

    // The collision matrix (symmetric).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    uint32_t GetLayerCollisionMask(int layer) const;  // bit i: touches layer i
    void SetLayerCollisionMask(int layer, uint32_t mask);

    // One step of `dt` seconds, phases 1-6 above. Refused (with a log line) inside callbacks.
    void Simulate(float dt);
    // Phase 1 alone. Queries and Simulate call it themselves.
    void SyncTransforms();

    // Counts, for tests and tools.
    int bodyCount() const;      // Rigidbody2D in the world
    int colliderCount() const;  // enabled colliders in the world
    int touchingPairCount() const;
    bool inCallbacks() const;
    int64_t stepCount() const;

    PhysicsDetail::WorldImpl& impl() { return *impl_; }  // for the module's own files

  private:
    std::unique_ptr<PhysicsDetail::WorldImpl> impl_;
};

}  // namespace Engine

#pragma once
// Module-private: the state behind PhysicsWorld. Only engine/physics .cpp files include this
// header (it exposes Box2D, which the rest of the engine never sees).
//
// Ownership: the world owns one record per collider and per Rigidbody2D in it, and every Box2D
// body and fixture. A component points at its record while it is in the world; a record points
// back at its component only while that component is alive and enabled (`alive`). Box2D
// fixtures carry their collider record in their user data. Records that leave the world are
// only marked dead; their Box2D objects go at the next structural sync, never inside a step or
// while callbacks run.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/matrix4x4.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/physics/collision_handler.h"
#include "engine/physics/physics_types.h"

namespace Engine {
class Collider2D;
class Rigidbody2D;
class Transform;
class Runtime;
}  // namespace Engine

namespace Engine::PhysicsDetail {

// 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const;  // this after o
    float MaxScale() const;
    bool NearlyEquals(const Affine2& o) const;
    // The x/y part of a 3D matrix acting on points with z = 0.
    static Affine2 FromMatrix(const Matrix4x4& m);
};

// Rigid 2D pose; angle in radians.
struct Pose2 {
    Vector2 p;
    float angle = 0;
    Affine2 ToAffine() const;
    Affine2 Inverse() const;
    bool NearlyEquals(const Pose2& o) const;
};
// Where the transform stands in the 2D world: its world position and the direction its x axis
// turns to (scale does not enter; shapes carry it).
Pose2 PoseOf(const Transform& t);

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Box2D shapes of one collider, in its body's local space. Adders drop degenerate input
// (zero size, points closer than Box2D can tell apart) instead of handing it to Box2D.
class ShapeList {
  public:
    void AddCircle(Vector2 center, float radius);
    // The convex hull of the points (split when it has more corners than Box2D allows).
    void AddConvex(const Vector2* points, int count);
    // Any simple outline, split into convex pieces.
    void AddPolygon(const std::vector<Vector2>& outline);
    // An open line through the points, two-sided, without the bumps separate edges give at
    // their joints: each segment once per side, one-sided, knowing its neighbours.
    void AddLine(const std::vector<Vector2>& points);
    size_t size() const { return circles.size() + polygons.size() + edges.size(); }

    std::vector<b2CircleShape> circles;
    std::vector<b2PolygonShape> polygons;
    std::vector<b2EdgeShape> edges;
};

// Concave outline -> convex pieces of at most `maxVertices` corners, counter-clockwise.
// Consecutive points closer than `weld` are merged; collinear and zero-area parts vanish. An
// outline that touches itself at single points is fine; one that crosses itself still gives
// pieces (not an exact cover). Always terminates; an outline with no area gives no pieces.
std::vector<std::vector<Vector2>> DecomposeConvex(const std::vector<Vector2>& outline, int maxVertices,
                                                  float weld);

class WorldImpl;
struct BodyRecord;

struct ColliderRecord {
    WorldImpl* world = nullptr;
    int id = 0;                      // order of joining the world; pair keys and tie-breaks use it
    Collider2D* collider = nullptr;  // null once dead
    Ref<Collider2D> handle;
    bool alive = true;
    BodyRecord* attached = nullptr;  // its Rigidbody2D's record, or null for a static collider
    b2Body* ownBody = nullptr;       // the static body of a collider without a Rigidbody2D
    Pose2 ownPose;
    std::vector<b2Fixture*> fixtures;
    Affine2 toBody;      // the map the fixtures were built with
    uint64_t stamp = 0;  // transform change stamp at the last sync
    int layer = 0;
    bool trigger = false;  // as built
    bool built = false;    // fixtures exist for the current attachment
    bool shapeDirty = true;

    b2Body* body() const;
};

struct BodyRecord {
    WorldImpl* world = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // null once dead
    Ref<Rigidbody2D> handle;
    bool alive = true;
    b2Body* body = nullptr;
    Pose2 pose;                 // pose the transform had at the last sync or write-back
    uint64_t stamp = 0;         // transform change stamp then
    uint64_t writtenStamp = 0;  // the stamp our own write-back gave the transform
    bool massDirty = true;
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector2 movePosition;
    float moveRotation = 0;  // radians
    // Kept across one step while a move target drives the body.
    bool moving = false;
    b2Vec2 savedVelocity{0, 0};
    float savedAngularVelocity = 0;
};

// Whether an object has anyone to tell about contacts, remembered against a signature of its
// component list (instance ids, which are never reused) so that a pile of silent bodies costs
// almost nothing per step.
struct ListenerCache {
    uint64_t signature = 0;
    bool known = false;
    bool silent = false;
};

// A pair of colliders that touch after a step. `a` is the one that joined the world first.
struct TouchingPair {
    static constexpr int kMaxPoints = 4;
    uint64_t key = 0;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> bodyA, bodyB;
    bool trigger = false;
    int pointCount = 0;
    ContactPoint2D points[kMaxPoints];  // normals point from a toward b
    Vector2 relativeVelocity;           // b's velocity minus a's when they met
    ListenerCache listeners[2][2];      // [side a, side b][collider's object, body's object]
};

class WorldImpl final : public b2ContactFilter, public b2ContactListener {
  public:
    explicit WorldImpl(Runtime* runtime);
    ~WorldImpl() override;

    ColliderRecord* Add(Collider2D* collider);
    void Remove(ColliderRecord* record);
    BodyRecord* Add(Rigidbody2D* rigidbody);
    void Remove(BodyRecord* record);

    // Moved transforms into the world, and (unless callbacks are running, when that waits for
    // their end) bodies and fixtures made, rebuilt and dropped.
    void Sync();
    void Step(float dt);

    // Body settings from the component (made bodies only).
    void ApplySettings(BodyRecord& record);
    void ApplyMass(BodyRecord& record);
    static BodyRecord* Resolve(const Collider2D& collider);

    // Queries (call Sync first).
    bool Accepts(const ColliderRecord& r, int layerMask, bool triggers) const;
    template <class F>
    void QueryAABB(const b2AABB& box, F&& fn) const;  // fn(b2Fixture*, ColliderRecord&) for live records
    static ColliderRecord* RecordOf(const b2Fixture* f) {
        return reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }
    // Live colliders whose shapes overlap `shape` at `xf`, in broad-phase order without repeats.
    std::vector<ColliderRecord*> OverlapShape(const b2Shape& shape, const b2Transform& xf, int layerMask,
                                              bool triggers) const;
    std::vector<ColliderRecord*> OverlapPoint(Vector2 p, int layerMask, bool triggers) const;
    // Sorts by world z of the transform, then by id.
    static void SortByDepth(std::vector<ColliderRecord*>& list);

    bool LayersTouch(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && (matrix[a] >> b & 1u) != 0;
    }

    // b2ContactFilter / b2ContactListener (called by Box2D inside the step: record only).
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;

    b2World world;
    Runtime* runtime;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<TouchingPair> touching;
    std::array<uint32_t, 32> matrix;
    std::array<std::string, 32> layerNames;
    int velocityIterations = 8;
    int positionIterations = 3;
    bool autoSimulation = true;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    int64_t steps = 0;
    int dispatching = 0;
    bool stepping = false;
    bool refilterAll = false;  // the layer matrix changed

  private:
    void CreateBody(BodyRecord& r);
    void DestroyFixtures(ColliderRecord& r);
    void BuildFixtures(ColliderRecord& r);
    void SyncCollider(ColliderRecord& r, bool structural);
    void Attach(ColliderRecord& r, BodyRecord* body);
    void WakeTouching(b2Body* body);
    void WriteBack();
    void CollectTouching(std::vector<TouchingPair>& out);
    void AddSensorPairs(std::vector<TouchingPair>& out);
    void Dispatch(std::vector<TouchingPair>& previous);

    int nextId_ = 1;
    bool attachDirty_ = false;
    bool cleanup_ = false;
    std::unordered_map<const b2Contact*, Vector2> beginVelocity_;
};

template <class F>
void WorldImpl::QueryAABB(const b2AABB& box, F&& fn) const {
    struct Callback final : b2QueryCallback {
        F* fn;
        bool ReportFixture(b2Fixture* f) override {
            ColliderRecord* r = RecordOf(f);
            if (r && r->alive && r->collider) (*fn)(f, *r);
            return true;
        }
    } cb;
    cb.fn = &fn;
    world.QueryAABB(&cb, box);
}

}  // namespace Engine::PhysicsDetail

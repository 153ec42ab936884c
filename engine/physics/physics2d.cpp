/*
 * Answers overlap and ray queries against the current physics world and forwards the global
 * physics settings to it. A query first syncs moved objects, then finds candidate fixtures through
 * the broad phase or a ray cast, filters them by layer and trigger setting, and reduces them to
 * one entry per collider. Overlap results are ordered by z and then by id, ray hits by distance
 * first. The single-result versions run the full query and take its first entry, so both forms
 * agree on which collider comes first.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"

namespace Engine {
namespace PhysicsDetail {

// The filter shared by the overlap and ray queries. It also guarantees a non-null collider, which
// the sorting and the result building rely on when they dereference it.
bool WorldImpl::Accepts(const ColliderRecord& r, int layerMask, bool triggers) const {
    if (!r.alive || !r.collider || !r.built) return false;
    if (!triggers && r.trigger) return false;
    // The range is checked first because shifting by a negative count or by 32 is undefined. With
    // mask 8 and layer 3, 8 >> 3 leaves bit 1, so the collider passes.
    return r.layer >= 0 && r.layer < 32 && (static_cast<uint32_t>(layerMask) >> r.layer & 1u) != 0;
}

// Works in two stages: the bounding box picks candidates cheaply, then the exact shape test
// decides. The records returned belong to the world.
std::vector<ColliderRecord*> WorldImpl::OverlapShape(const b2Shape& shape, const b2Transform& xf,
                                                     int layerMask, bool triggers) const {
    std::vector<ColliderRecord*> out;
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    QueryAABB(box, [&](b2Fixture* f, ColliderRecord& r) {
        if (!Accepts(r, layerMask, triggers)) return;
        // A collider built from several pieces shows up once per fixture. Skipping one already
        // found avoids both a duplicate and another exact test.
        if (std::find(out.begin(), out.end(), &r) != out.end()) return;
        if (b2TestOverlap(&shape, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) out.push_back(&r);
    });
    return out;
}

std::vector<ColliderRecord*> WorldImpl::OverlapPoint(Vector2 p, int layerMask, bool triggers) const {
    std::vector<ColliderRecord*> out;
    b2Vec2 q = ToB2(p);
    b2AABB box;
    // The small margin only gives the broad phase a box to search; TestPoint below uses q itself,
    // so the margin does not widen the result.
    box.lowerBound = q - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q + b2Vec2(1e-4f, 1e-4f);
    QueryAABB(box, [&](b2Fixture* f, ColliderRecord& r) {
        if (!Accepts(r, layerMask, triggers)) return;
        if (std::find(out.begin(), out.end(), &r) != out.end()) return;
        if (f->TestPoint(q)) out.push_back(&r);
    });
    return out;
}

// Puts the smallest z first and breaks ties by id, so equal depths give a repeatable order. Each z
// is read once up front instead of on every comparison.
void WorldImpl::SortByDepth(std::vector<ColliderRecord*>& list) {
    std::vector<std::pair<float, ColliderRecord*>> keyed;
    keyed.reserve(list.size());
    for (ColliderRecord* r : list) keyed.emplace_back(r->collider->transform()->position().z, r);
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second->id < y.second->id;
    });
    for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

}  // namespace PhysicsDetail

namespace Physics2D {
namespace {

using PhysicsDetail::ColliderRecord;
using PhysicsDetail::WorldImpl;

// The way into the world for queries. Syncing here lets them see transforms changed since the last
// step; going straight to the world would test old positions.
WorldImpl& World() {
    WorldImpl& w = PhysicsWorld::Current().impl();
    w.Sync();
    return w;
}

// Takes the list by value because sorting rearranges it.
std::vector<Collider2D*> Colliders(std::vector<ColliderRecord*> list) {
    WorldImpl::SortByDepth(list);
    std::vector<Collider2D*> out;
    out.reserve(list.size());
    for (ColliderRecord* r : list) out.push_back(r->collider);
    return out;
}

Collider2D* First(const std::vector<Collider2D*>& list) {
    return list.empty() ? nullptr : list.front();
}

std::vector<Collider2D*> Overlap(const b2Shape& shape, const b2Transform& xf, int layerMask) {
    WorldImpl& w = World();
    return Colliders(w.OverlapShape(shape, xf, layerMask, w.queriesHitTriggers));
}

}  // namespace

// The functions from here to SyncTransforms keep no state; each acts on the world that is current
// when it is called.
Vector2 gravity() {
    return PhysicsWorld::Current().gravity();
}
void SetGravity(Vector2 g) {
    PhysicsWorld::Current().SetGravity(g);
}
bool queriesHitTriggers() {
    return PhysicsWorld::Current().queriesHitTriggers();
}
void SetQueriesHitTriggers(bool on) {
    PhysicsWorld::Current().SetQueriesHitTriggers(on);
}
void IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Current().IgnoreLayerCollision(a, b, ignore);
}
bool GetIgnoreLayerCollision(int a, int b) {
    return PhysicsWorld::Current().GetIgnoreLayerCollision(a, b);
}
int NameToLayer(std::string_view name) {
    return PhysicsWorld::Current().NameToLayer(name);
}
int GetMask(std::initializer_list<std::string_view> names) {
    return PhysicsWorld::Current().GetMask(names);
}
void Simulate(float dt) {
    PhysicsWorld::Current().Simulate(dt);
}
void SyncTransforms() {
    PhysicsWorld::Current().SyncTransforms();
}

std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask) {
    WorldImpl& w = World();
    return Colliders(w.OverlapPoint(point, layerMask, w.queriesHitTriggers));
}
Collider2D* OverlapPoint(Vector2 point, int layerMask) {
    return First(OverlapPointAll(point, layerMask));
}

std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, int layerMask) {
    // Written as a negation so that a NaN radius is turned away together with negative ones.
    if (!(radius >= 0)) return {};
    b2CircleShape circle;
    // Radius 0 is allowed and acts as a point probe, with a tiny radius in place of zero.
    circle.m_radius = std::max(radius, 1e-6f);
    b2Transform xf;
    xf.Set(PhysicsDetail::ToB2(center), 0);
    return Overlap(circle, xf, layerMask);
}
Collider2D* OverlapCircle(Vector2 center, float radius, int layerMask) {
    return First(OverlapCircleAll(center, radius, layerMask));
}

std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle, int layerMask) {
    float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    // Half extents are compared, so one side shorter than twice the slop is enough to take this
    // branch, however long the other side is.
    if (hx < b2_linearSlop || hy < b2_linearSlop) {
        // Thinner than Box2D can hold: a point or a segment's worth; probe with its centre.
        return OverlapPointAll(center, layerMask);
    }
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    // Box2D gives polygons a thin skin that counts in overlap tests. Without this reset the box
    // would also report colliders slightly outside its edges.
    box.m_radius = 0;
    b2Transform xf;
    xf.Set(PhysicsDetail::ToB2(center), angle * Mathf::Deg2Rad);
    return Overlap(box, xf, layerMask);
}
Collider2D* OverlapBox(Vector2 center, Vector2 size, float angle, int layerMask) {
    return First(OverlapBoxAll(center, size, angle, layerMask));
}

std::vector<Collider2D*> OverlapCollider(const Collider2D* collider, const ContactFilter2D& filter) {
    return collider ? collider->OverlapCollider(filter) : std::vector<Collider2D*>{};
}

std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    WorldImpl& w = World();
    struct Hit {
        ColliderRecord* record;
        RaycastHit2D hit;
    };
    std::vector<Hit> hits;
    // Keeps one hit per collider, the one with the smallest fraction. A ray crossing three pieces
    // of a collider at 0.2, 0.5 and 0.7 leaves only the hit at 0.2.
    auto keep = [&](ColliderRecord* r, const RaycastHit2D& h) {
        for (auto& e : hits)
            if (e.record == r) {
                if (h.fraction < e.hit.fraction) e.hit = h;
                return;
            }
        hits.push_back({r, h});
    };

    Vector2 dir = direction.Normalized();
    // A direction that normalizes to zero, or a distance that is zero, negative or NaN, leaves no
    // ray to cast; only the origin is tested then. The negated comparison is what catches NaN.
    bool pointOnly = dir.SqrMagnitude() == 0 || !(distance > 0);
    // A ray that starts inside a collider hits it where it starts.
    if (pointOnly || w.queriesStartInColliders) {
        for (ColliderRecord* r : w.OverlapPoint(origin, layerMask, w.queriesHitTriggers)) {
            RaycastHit2D h;
            h.collider = r->collider;
            h.point = origin;
            h.normal = -dir;
            keep(r, h);
        }
    }
    if (!pointOnly) {
        // The cap keeps the end point finite when the caller passes an infinite distance.
        float length = std::min(distance, 1e6f);
        b2RayCastInput in;
        in.p1 = PhysicsDetail::ToB2(origin);
        in.p2 = PhysicsDetail::ToB2(origin + dir * length);
        in.maxFraction = 1;
        struct Callback final : b2RayCastCallback {
            const WorldImpl* w;
            int mask;
            float length;
            // The stored copy of the lambda still refers to the same hits list, so cast hits merge
            // with those found at the origin.
            std::function<void(ColliderRecord*, const RaycastHit2D&)> keep;
            float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
                ColliderRecord* r = WorldImpl::RecordOf(f);
                if (!r || !w->Accepts(*r, mask, w->queriesHitTriggers)) return -1;  // ignore, go on
                RaycastHit2D h;
                h.collider = r->collider;
                h.point = PhysicsDetail::FromB2(p);
                h.normal = PhysicsDetail::FromB2(n);
                h.fraction = fraction;
                // The fraction is relative to the capped length, the one the ray was cast with:
                // 0.25 of length 8 gives distance 2.
                h.distance = fraction * length;
                keep(r, h);
                return 1;  // every hit, not only the nearest
            }
        } cb;
        cb.w = &w;
        cb.mask = layerMask;
        cb.length = length;
        cb.keep = keep;
        w.world.RayCast(&cb, in.p1, in.p2);
    }

    // Box2D reports fixtures in no useful order, so hits are sorted here: nearest first, then
    // smaller z, then lower id.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.hit.fraction != b.hit.fraction) return a.hit.fraction < b.hit.fraction;
        float za = a.record->collider->transform()->position().z;
        float zb = b.record->collider->transform()->position().z;
        return za != zb ? za < zb : a.record->id < b.record->id;
    });
    std::vector<RaycastHit2D> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(h.hit);
    return out;
}

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto all = RaycastAll(origin, direction, distance, layerMask);
    // A miss returns a default-constructed hit.
    return all.empty() ? RaycastHit2D{} : all.front();
}

}  // namespace Physics2D
}  // namespace Engine

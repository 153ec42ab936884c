/*
 * Ties colliders to a Box2D world and answers geometric questions about them. Enabling a collider
 * adds a record to the current PhysicsWorld, disabling or destroying it removes that record, and
 * the setters just store a value and mark the record dirty. Shape queries go through Synced before
 * they read fixtures; without a live record they give an empty or fallback answer. They test the
 * fixtures' present poses and do not look at contacts from the last physics step.
 * ContactFilter2D::Accepts decides which colliders OverlapCollider may report.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collision_handler.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/world_impl.h"

namespace Engine {

using PhysicsDetail::ColliderRecord;
using PhysicsDetail::FromB2;
using PhysicsDetail::WorldImpl;

namespace {

// The world holding `c`, synced, or null when the collider is not in one.
WorldImpl* Synced(const ColliderRecord* r) {
    // alive is read a second time because Sync runs in between and the record may not have
    // survived it.
    if (!r || !r->alive) return nullptr;
    r->world->Sync();
    return r->alive ? r->world : nullptr;
}

// Gives 0 for other shapes because their m_radius is Box2D's skin, not part of the shape the
// caller defined.
float CircleRadius(const b2Shape* s) {
    return s->GetType() == b2Shape::e_circle ? s->m_radius : 0.0f;
}

}  // namespace

Collider2D::~Collider2D() {
    // Removal goes through the record's own world, not PhysicsWorld::Current(), which may be a
    // different one by now.
    if (record_) record_->world->Remove(record_);
    record_ = nullptr;
}

void Collider2D::OnEnable() {
    // The check keeps a repeated enable from adding a second record and losing the first.
    if (!record_) record_ = PhysicsWorld::Current().impl().Add(this);
}

void Collider2D::OnDisable() {
    if (record_) record_->world->Remove(record_);
    record_ = nullptr;
}

void Collider2D::MarkShapeDirty() {
    // Without a record there is nothing to mark; the setters have stored their value in the
    // collider by then.
    if (record_) record_->shapeDirty = true;
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkShapeDirty();
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    MarkShapeDirty();
}

void Collider2D::SetSharedMaterial(std::optional<PhysicsMaterial2D> material) {
    material_ = material;
    MarkShapeDirty();
}

void Collider2D::SetDensity(float density) {
    // Negative densities become 0. With this argument order NaN does too, as the comparison 0 <
    // NaN is false.
    density_ = std::max(0.0f, density);
    MarkShapeDirty();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    PhysicsDetail::BodyRecord* b = WorldImpl::Resolve(*this);
    return b ? b->rigidbody : nullptr;
}

int Collider2D::layer() const {
    return sceneObject() ? sceneObject()->layer() : 0;
}

bool Collider2D::OverlapPoint(Vector2 p) const {
    if (!Synced(record_)) return false;
    for (b2Fixture* f : record_->fixtures)
        if (f->TestPoint(PhysicsDetail::ToB2(p))) return true;
    return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    if (!other || other == this || !Synced(record_) || !Synced(other->record_)) return false;
    // One overlapping fixture pair is enough. Layers and triggers are not consulted, and unlike
    // OverlapCollider this also accepts two colliders on the same body.
    for (b2Fixture* f : record_->fixtures)
        for (b2Fixture* g : other->record_->fixtures)
            if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                              g->GetBody()->GetTransform()))
                return true;
    return false;
}

bool Collider2D::IsTouchingLayers(int layerMask) const {
    ContactFilter2D filter;
    filter.SetLayerMask(layerMask);
    return !OverlapCollider(filter).empty();
}

ColliderDistance2D Collider2D::Distance(const Collider2D* other) const {
    ColliderDistance2D best;
    if (!other || !Synced(record_) || !Synced(other->record_)) return best;
    for (b2Fixture* f : record_->fixtures) {
        for (b2Fixture* g : other->record_->fixtures) {
            b2DistanceInput in;
            in.proxyA.Set(f->GetShape(), 0);
            in.proxyB.Set(g->GetShape(), 0);
            in.transformA = f->GetBody()->GetTransform();
            in.transformB = g->GetBody()->GetTransform();
            // Measures between the bare cores, a circle being its centre point, so that real radii
            // can be subtracted below and polygon skins left out.
            in.useRadii = false;
            b2SimplexCache cache;
            // b2Distance starts from the cached simplex, so the count must be 0 when there is no
            // earlier result.
            cache.count = 0;
            b2DistanceOutput out;
            b2Distance(&out, &cache, &in);
            // Circles are a point plus a radius; polygon skins are Box2D's business, not the shape's.
            float ra = CircleRadius(f->GetShape()), rb = CircleRadius(g->GetShape());
            // Circles of radius 1 at x=0 and 0.5 at x=4: 4 - 1 - 0.5 = 2.5, with the points at x=1
            // and x=3.5. With centres 1 apart the result is -0.5.
            float d = out.distance - ra - rb;
            Vector2 pa = FromB2(out.pointA), pb = FromB2(out.pointB);
            Vector2 n = (pb - pa).Normalized();
            bool overlapped = b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, in.transformA, in.transformB);
            // b2TestOverlap does count skins. Two polygons 0.015 apart with skins of 0.01 each
            // overlap for it, so the distance is lowered to 0 to agree with isOverlapped.
            if (overlapped) d = std::min(d, 0.0f);
            // The strict comparison keeps the first pair on a tie; isValid stays unset when either
            // collider has no fixtures.
            if (!best.isValid || d < best.distance) {
                best.isValid = true;
                best.distance = d;
                best.isOverlapped = overlapped;
                best.pointA = pa + n * ra;
                best.pointB = pb - n * rb;
                best.normal = overlapped ? Vector2{} : n;
            }
        }
    }
    return best;
}

std::vector<Collider2D*> Collider2D::OverlapCollider(const ContactFilter2D& filter) const {
    std::vector<Collider2D*> out;
    WorldImpl* w = Synced(record_);
    if (!w) return out;
    b2Body* own = record_->body();
    std::vector<ColliderRecord*> seen;
    for (b2Fixture* f : record_->fixtures) {
        const b2Transform& xf = f->GetBody()->GetTransform();
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, xf, 0);
        // The box query only narrows the candidates; the exact shape test comes last because it
        // costs the most.
        w->QueryAABB(box, [&](b2Fixture* g, ColliderRecord& o) {
            if (&o == record_ || g->GetBody() == own) return;
            // A collider with several fixtures can turn up repeatedly, also for different fixtures
            // of this one. It enters seen only after passing the exact test, so a near miss by one
            // fixture does not rule out its others.
            if (std::find(seen.begin(), seen.end(), &o) != seen.end()) return;
            if (!filter.Accepts(*o.collider)) return;
            if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, xf, g->GetBody()->GetTransform())) return;
            seen.push_back(&o);
        });
    }
    for (ColliderRecord* r : seen) out.push_back(r->collider);
    return out;
}

Rect Collider2D::bounds() const {
    WorldImpl* w = Synced(record_);
    if (!w || record_->fixtures.empty()) {
        // Without fixtures the result is an empty rectangle at the transform's position, or at the
        // origin when there is no transform.
        Vector3 p = transform() ? transform()->position() : Vector3{};
        return {p.x, p.y, 0, 0};
    }
    b2AABB all;
    bool first = true;
    for (b2Fixture* f : record_->fixtures) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
        if (f->GetShape()->GetType() == b2Shape::e_polygon || f->GetShape()->GetType() == b2Shape::e_edge) {
            // Box2D pads polygons and edges with a skin; the shape's own box is what callers mean.
            b2Vec2 skin(f->GetShape()->m_radius, f->GetShape()->m_radius);
            // With a skin of 0.01, a box from 0 to 1 arrives as -0.01 to 1.01 and is trimmed back.
            // Circles are left alone since their radius is real extent.
            box.lowerBound += skin;
            box.upperBound -= skin;
        }
        // A default b2AABB holds no usable values, so the first box is assigned and not combined.
        if (first)
            all = box;
        else
            all.Combine(box);
        first = false;
    }
    return Rect::MinMax(all.lowerBound.x, all.lowerBound.y, all.upperBound.x, all.upperBound.y);
}

int Collider2D::shapeCount() const {
    if (!Synced(record_)) return 0;
    return static_cast<int>(record_->fixtures.size());
}

// ---------------------------------------------------------------------------------------------

bool ContactFilter2D::Accepts(const Collider2D& c) const {
    if (!useTriggers && c.isTrigger()) return false;
    if (useLayerMask) {
        int layer = c.layer();
        // The range check comes first because shifting a 32-bit value by 32 or more, or by a
        // negative count, is undefined. With mask 5 (binary 101), layers 0 and 2 pass and layer 1
        // does not.
        if (layer < 0 || layer > 31 || (static_cast<uint32_t>(layerMask) >> layer & 1u) == 0) return false;
    }
    if (useDepth) {
        float z = c.transform()->position().z;
        // Both depth limits are inclusive.
        if (z < minDepth || z > maxDepth) return false;
    }
    return true;
}

Rigidbody2D* RaycastHit2D::rigidbody() const {
    // A hit without a collider gives null here, as in the two accessors below.
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    return collider ? collider->transform() : nullptr;
}

SceneObject* Collision2D::sceneObject() const {
    return collider ? collider->sceneObject() : nullptr;
}

}  // namespace Engine

// Contact bookkeeping: which pairs touch after a step, compared with the step before, turned
// into enter / stay / exit callbacks on both sides. Nothing here runs inside the Box2D step.
#include <algorithm>
#include <numeric>
#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/world_impl.h"

namespace Engine::PhysicsDetail {
namespace {

uint64_t PairKey(int a, int b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

Ref<Rigidbody2D> BodyRef(const ColliderRecord& r) {
    return r.attached && r.attached->alive ? r.attached->handle : Ref<Rigidbody2D>();
}

TouchingPair MakePair(const ColliderRecord& x, const ColliderRecord& y, bool trigger) {
    const ColliderRecord& a = x.id < y.id ? x : y;
    const ColliderRecord& b = x.id < y.id ? y : x;
    TouchingPair p;
    p.key = PairKey(a.id, b.id);
    p.a = a.handle;
    p.b = b.handle;
    p.bodyA = BodyRef(a);
    p.bodyB = BodyRef(b);
    p.trigger = trigger;
    return p;
}

enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit, KindCount };

// Made once: the message table takes std::string, and these are longer than the short-string buffer.
const std::string& MessageOf(Kind k) {
    static const std::string names[KindCount] = {
        Physics2DMessages::TriggerEnter,  Physics2DMessages::TriggerStay,
        Physics2DMessages::TriggerExit,   Physics2DMessages::CollisionEnter,
        Physics2DMessages::CollisionStay, Physics2DMessages::CollisionExit};
    return names[k];
}

uint64_t Signature(const SceneObject& o) {
    uint64_t h = 1469598103934665603ull;
    for (auto& c : o.components()) h = (h ^ static_cast<uint32_t>(c->GetInstanceID())) * 1099511628211ull;
    return h ^ o.components().size();
}

bool AnyListener(const SceneObject& o) {
    for (auto& c : o.components()) {
        if (dynamic_cast<const ICollisionHandler2D*>(c.get())) return true;
        for (int k = 0; k < KindCount; ++k)
            if (MessageTable::Has(*c, MessageOf(static_cast<Kind>(k)))) return true;
    }
    return false;
}

bool Silent(const SceneObject& o, ListenerCache& cache) {
    uint64_t sig = Signature(o);
    if (!cache.known || cache.signature != sig) {
        cache.signature = sig;
        cache.known = true;
        cache.silent = !AnyListener(o);
    }
    return cache.silent;
}

// This side's view of a solid pair, with the pointers as they are right now.
Collision2D SideView(const TouchingPair& p, bool sideA, bool withContacts) {
    Collision2D c;
    c.otherCollider = sideA ? p.a.Get() : p.b.Get();
    c.collider = sideA ? p.b.Get() : p.a.Get();
    c.otherRigidbody = sideA ? p.bodyA.Get() : p.bodyB.Get();
    c.rigidbody = sideA ? p.bodyB.Get() : p.bodyA.Get();
    c.relativeVelocity = sideA ? p.relativeVelocity : -p.relativeVelocity;
    if (withContacts) {
        c.contacts.assign(p.points, p.points + p.pointCount);
        // Stored normals point from a toward b; each side sees them pointing at itself.
        if (sideA)
            for (auto& cp : c.contacts) cp.normal = -cp.normal;
    }
    return c;
}

void Call(ICollisionHandler2D& h, Kind kind, const TouchingPair& pair, bool sideA) {
    Collider2D* other = sideA ? pair.b.Get() : pair.a.Get();
    switch (kind) {
        case TriggerEnter:
            h.OnTriggerEnter2D(other);
            break;
        case TriggerStay:
            h.OnTriggerStay2D(other);
            break;
        case TriggerExit:
            h.OnTriggerExit2D(other);
            break;
        case CollisionEnter:
            h.OnCollisionEnter2D(SideView(pair, sideA, true));
            break;
        case CollisionStay:
            h.OnCollisionStay2D(SideView(pair, sideA, true));
            break;
        case CollisionExit:
            h.OnCollisionExit2D(SideView(pair, sideA, false));
            break;
        default:
            break;
    }
}

void Deliver(Lifecycle& lifecycle, Kind kind, TouchingPair& pair, bool sideA) {
    Collider2D* self = sideA ? pair.a.Get() : pair.b.Get();
    if (!self) return;  // that side no longer exists: nobody to tell
    const int side = sideA ? 0 : 1;
    Ref<SceneObject> targets[2] = {Ref<SceneObject>(self->sceneObject()), {}};
    if (Rigidbody2D* rb = sideA ? pair.bodyA.Get() : pair.bodyB.Get())
        if (rb->sceneObject() != self->sceneObject()) targets[1] = Ref<SceneObject>(rb->sceneObject());

    const std::string& message = MessageOf(kind);
    std::vector<Ref<Component>> snapshot;
    for (int t = 0; t < 2; ++t) {
        // Read again for each object: a handler on the first may have destroyed the second.
        SceneObject* o = targets[t].Get();
        if (!o || !o->activeInHierarchy() || Silent(*o, pair.listeners[side][t])) continue;
        snapshot.clear();
        for (auto& c : o->components()) snapshot.emplace_back(c.get());
        for (auto& ref : snapshot) {
            Component* c = ref.Get();
            if (!c || !targets[t] || !o->activeInHierarchy()) continue;
            auto* handler = dynamic_cast<ICollisionHandler2D*>(c);
            if (!handler) continue;
            // The pair's pointers are read at the call: an earlier handler may have destroyed either side.
            lifecycle.Guarded(c, "Physics", message, [&] { Call(*handler, kind, pair, sideA); });
        }
        if (targets[t] && o->activeInHierarchy()) {
            Collider2D* other = sideA ? pair.b.Get() : pair.a.Get();
            o->TrySendMessage(message, MessageArg(Ref<Object>(other)));
        }
    }
}

}  // namespace

void WorldImpl::CollectTouching(std::vector<TouchingPair>& out) {
    std::vector<TouchingPair> raw;
    raw.reserve(static_cast<size_t>(world.GetContactCount()));
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        ColliderRecord* ra = RecordOf(c->GetFixtureA());
        ColliderRecord* rb = RecordOf(c->GetFixtureB());
        if (!ra || !rb || !ra->alive || !rb->alive || ra == rb) continue;
        bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        raw.push_back(MakePair(*ra, *rb, trigger));
        if (trigger) continue;
        TouchingPair& p = raw.back();
        // Box2D's normal points from fixture A to B; ours from the pair's a to b.
        float flip = ra->id < rb->id ? 1.0f : -1.0f;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        Vector2 n = FromB2(wm.normal) * flip;
        int count = std::min(c->GetManifold()->pointCount, TouchingPair::kMaxPoints);
        for (int i = 0; i < count; ++i) p.points[i] = {FromB2(wm.points[i]), n, wm.separations[i]};
        p.pointCount = count;
        Vector2 rel;
        if (auto it = beginVelocity_.find(c); it != beginVelocity_.end()) {
            rel = it->second;
        } else {
            b2Vec2 at = count > 0 ? wm.points[0] : c->GetFixtureA()->GetBody()->GetWorldCenter();
            rel = FromB2(c->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                         c->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(at));
        }
        p.relativeVelocity = rel * flip;
    }
    beginVelocity_.clear();
    AddSensorPairs(raw);

    // One entry per collider pair (a collider made of several pieces touches once), by key.
    std::vector<uint32_t> order(raw.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        return raw[x].key != raw[y].key ? raw[x].key < raw[y].key : x < y;
    });
    out.clear();
    out.reserve(raw.size());
    for (uint32_t i : order) {
        TouchingPair& p = raw[i];
        if (!out.empty() && out.back().key == p.key) {
            TouchingPair& m = out.back();
            m.trigger = m.trigger || p.trigger;
            for (int k = 0; k < p.pointCount && m.pointCount < TouchingPair::kMaxPoints; ++k)
                m.points[m.pointCount++] = p.points[k];
            continue;
        }
        out.push_back(std::move(p));
    }
}

// Box2D makes no contacts unless one body is dynamic. Trigger pairs in which neither is
// (kinematic or static bodies, colliders without a body that code moves) are found here.
void WorldImpl::AddSensorPairs(std::vector<TouchingPair>& out) {
    for (auto& rec : colliders) {
        ColliderRecord& r = *rec;
        if (!r.alive || !r.built || !r.trigger || r.fixtures.empty()) continue;
        b2Body* body = r.body();
        if (!body || !body->IsEnabled() || body->GetType() == b2_dynamicBody) continue;
        const b2Transform& xf = body->GetTransform();
        for (b2Fixture* f : r.fixtures) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, xf, 0);
            QueryAABB(box, [&](b2Fixture* g, ColliderRecord& o) {
                if (&o == &r) return;
                b2Body* ob = g->GetBody();
                if (ob == body || ob->GetType() == b2_dynamicBody)
                    return;  // Box2D's own contacts cover those
                if (!LayersTouch(r.layer, o.layer)) return;
                if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, xf, ob->GetTransform())) return;
                out.push_back(MakePair(r, o, true));
            });
        }
    }
}

void WorldImpl::Dispatch(std::vector<TouchingPair>& previous) {
    // Exits, then enters, then stays; each in pair order (the order colliders joined).
    std::vector<std::pair<Kind, TouchingPair*>> events;
    std::vector<TouchingPair*> enters, stays;
    size_t i = 0, j = 0;
    while (i < previous.size() || j < touching.size()) {
        if (j >= touching.size() || (i < previous.size() && previous[i].key < touching[j].key)) {
            events.emplace_back(previous[i].trigger ? TriggerExit : CollisionExit, &previous[i]);
            ++i;
        } else if (i >= previous.size() || touching[j].key < previous[i].key) {
            enters.push_back(&touching[j]);
            ++j;
        } else {
            // The same pair on both steps; a pair that turned from solid to trigger (or back)
            // leaves as what it was and enters as what it is.
            if (previous[i].trigger != touching[j].trigger) {
                events.emplace_back(previous[i].trigger ? TriggerExit : CollisionExit, &previous[i]);
                enters.push_back(&touching[j]);
            } else {
                std::copy(&previous[i].listeners[0][0], &previous[i].listeners[0][0] + 4,
                          &touching[j].listeners[0][0]);
                stays.push_back(&touching[j]);
            }
            ++i;
            ++j;
        }
    }
    for (auto* p : enters) events.emplace_back(p->trigger ? TriggerEnter : CollisionEnter, p);
    for (auto* p : stays) events.emplace_back(p->trigger ? TriggerStay : CollisionStay, p);
    if (events.empty()) return;

    struct Depth {
        int& n;
        explicit Depth(int& d) : n(d) { ++n; }
        ~Depth() { --n; }
    } depth(dispatching);
    for (auto& [kind, pair] : events) {
        Deliver(runtime->lifecycle(), kind, *pair, true);
        Deliver(runtime->lifecycle(), kind, *pair, false);
    }
}

}  // namespace Engine::PhysicsDetail

/*
 * Keeps a Box2D world in step with the scene's colliders and rigidbodies. Components join and
 * leave through records that are only marked at first; Sync later creates, attaches, rebuilds or
 * destroys the Box2D objects and carries transforms moved by code into the world. Step syncs,
 * turns move requests into velocities, runs Box2D, writes the poses back to the transforms,
 * dispatches the contact changes and syncs again. Change stamps and stored poses tell a move made
 * by code from one the step itself wrote. Structural changes wait while a step or its callbacks
 * run, and PhysicsWorld is the public face over this state.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/world_impl.h"

namespace Engine {
namespace PhysicsDetail {
namespace {

// The constructor adds the frame hook under this key and the destructor removes it by the same
// key, so both must use this constant.
constexpr const char* kHookKey = "physics2d";

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

}  // namespace

// An attached collider lives on its rigidbody's body, which is null until CreateBody has run; an
// unattached one uses its own static body, which may also not exist yet.
b2Body* ColliderRecord::body() const {
    return attached ? attached->body : ownBody;
}

// Every matrix bit starts set, so all layers collide until told otherwise. Layer 3 and those from
// 6 up stay unnamed.
WorldImpl::WorldImpl(Runtime* rt) : world(b2Vec2(0.0f, -9.81f)), runtime(rt) {
    matrix.fill(0xFFFFFFFFu);
    layerNames[0] = "Default";
    layerNames[1] = "TransparentFX";
    layerNames[2] = "Ignore Raycast";
    layerNames[4] = "Water";
    layerNames[5] = "UI";
    world.SetContactFilter(this);
    world.SetContactListener(this);
    world.SetAllowSleeping(true);
}

WorldImpl::~WorldImpl() {
    // Components normally leave before the world goes (scenes are torn down first); any that
    // are still here must not keep a pointer into it.
    for (auto& c : colliders)
        if (c->alive && c->collider) c->collider->record_ = nullptr;
    for (auto& b : bodies)
        if (b->alive && b->rigidbody) b->rigidbody->record_ = nullptr;
    // The world is a member and outlives this body, so it is left with no pointer to an object
    // that is being torn down.
    world.SetContactFilter(nullptr);
    world.SetContactListener(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving

ColliderRecord* WorldImpl::Add(Collider2D* collider) {
    // Only the record is made here; body and fixtures come with a later Sync. The id grows with
    // each call and so keeps the order in which colliders joined.
    auto r = std::make_unique<ColliderRecord>();
    r->world = this;
    r->id = nextId_++;
    r->collider = collider;
    r->handle = Ref<Collider2D>(collider);
    r->layer = collider->sceneObject() ? collider->sceneObject()->layer() : 0;
    ColliderRecord* raw = r.get();
    colliders.push_back(std::move(r));
    return raw;
}

// Only marks the record, since this may run while Box2D objects are in use. The fixtures stay
// until a Sync outside callbacks, and ShouldCollide rejects dead records until then. A null or
// already removed record is ignored.
void WorldImpl::Remove(ColliderRecord* r) {
    if (!r || !r->alive) return;
    r->alive = false;
    r->collider = nullptr;
    cleanup_ = true;
}

BodyRecord* WorldImpl::Add(Rigidbody2D* rb) {
    auto r = std::make_unique<BodyRecord>();
    r->world = this;
    r->rigidbody = rb;
    r->handle = Ref<Rigidbody2D>(rb);
    BodyRecord* raw = r.get();
    bodies.push_back(std::move(r));
    // Colliders on this object or below it may now belong to this body, so the next structural
    // Sync resolves all of them again.
    attachDirty_ = true;
    return raw;
}

void WorldImpl::Remove(BodyRecord* r) {
    if (!r || !r->alive) return;
    if (r->body && r->rigidbody) {
        // Keep the motion so that re-enabling the object goes on where it stopped.
        r->rigidbody->velocity_ = FromB2(r->body->GetLinearVelocity());
        // Box2D works in radians and the component in degrees; CreateBody converts back the other
        // way.
        r->rigidbody->angularVelocity_ = r->body->GetAngularVelocity() * Mathf::Rad2Deg;
    }
    r->alive = false;
    r->rigidbody = nullptr;
    // Both flags are needed: colliders must first be attached elsewhere, and only then may the
    // dead body be destroyed.
    attachDirty_ = true;
    cleanup_ = true;
}

BodyRecord* WorldImpl::Resolve(const Collider2D& collider) {
    // Starts at the collider's own object and climbs, so the nearest rigidbody wins. One without a
    // live record is passed over and the search goes on to its ancestors; with none found the
    // collider gets a static body of its own.
    for (const SceneObject* o = collider.sceneObject(); o; o = o->parent()) {
        Rigidbody2D* rb = o->Get<Rigidbody2D>();
        if (rb && rb->record_ && rb->record_->alive) return rb->record_;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bodies and fixtures

void WorldImpl::CreateBody(BodyRecord& r) {
    Rigidbody2D& rb = *r.rigidbody;
    Transform* t = rb.transform();
    b2BodyDef def;
    def.type = ToB2(rb.bodyType_);
    // Pose and stamp are recorded together with the new body, so the next Sync does not take the
    // starting position for a move made by code.
    r.pose = PoseOf(*t);
    r.stamp = t->changeStamp();
    def.position = PhysicsDetail::ToB2(r.pose.p);
    def.angle = r.pose.angle;
    def.linearVelocity = PhysicsDetail::ToB2(rb.velocity_);
    def.angularVelocity = rb.freezeRotation() ? 0.0f : rb.angularVelocity_ * Mathf::Deg2Rad;
    def.linearDamping = rb.drag_;
    def.angularDamping = rb.angularDrag_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation();
    def.enabled = rb.simulated_;
    def.awake = true;
    r.body = world.CreateBody(&def);
    r.massDirty = true;
    // The body has no fixtures yet, so this gives it the component's mass directly. It has to come
    // before the pending impulse, which Box2D divides by mass: an impulse of 10 on a mass of 2
    // adds 5 units per second.
    ApplyMass(r);
    if (rb.bodyType_ == RigidbodyType2D::Dynamic) {
        if (rb.pendingForce_.SqrMagnitude() > 0)
            r.body->ApplyForceToCenter(PhysicsDetail::ToB2(rb.pendingForce_), true);
        if (rb.pendingImpulse_.SqrMagnitude() > 0)
            r.body->ApplyLinearImpulseToCenter(PhysicsDetail::ToB2(rb.pendingImpulse_), true);
        if (rb.pendingTorque_ != 0) r.body->ApplyTorque(rb.pendingTorque_, true);
        if (rb.pendingAngularImpulse_ != 0) r.body->ApplyAngularImpulse(rb.pendingAngularImpulse_, true);
    }
    // Cleared for every body type, so forces stored on a kinematic or static body are dropped and
    // do not show up if it becomes dynamic later.
    rb.pendingForce_ = rb.pendingImpulse_ = {};
    rb.pendingTorque_ = rb.pendingAngularImpulse_ = 0;
}

void WorldImpl::ApplySettings(BodyRecord& r) {
    if (!r.body || !r.rigidbody) return;
    Rigidbody2D& rb = *r.rigidbody;
    b2BodyType type = ToB2(rb.bodyType_);
    // Changing type, enabled state or fixed rotation has side effects in Box2D, such as dropped
    // contacts or a zeroed spin, so each is set only when it differs.
    if (r.body->GetType() != type) r.body->SetType(type);
    if (r.body->IsEnabled() != rb.simulated_) r.body->SetEnabled(rb.simulated_);
    r.body->SetGravityScale(rb.gravityScale_);
    r.body->SetLinearDamping(rb.drag_);
    r.body->SetAngularDamping(rb.angularDrag_);
    if (r.body->IsFixedRotation() != rb.freezeRotation()) r.body->SetFixedRotation(rb.freezeRotation());
    // Must follow the type and rotation changes, because Box2D recomputes the mass from the
    // fixtures in both and would lose the component's value.
    r.massDirty = true;
    ApplyMass(r);
}

void WorldImpl::ApplyMass(BodyRecord& r) {
    r.massDirty = false;
    if (!r.body || !r.rigidbody || r.body->GetType() != b2_dynamicBody) return;
    // Box2D derives mass from fixture densities; the body's mass is the component's, so the
    // computed mass (and inertia with it) is scaled to match, keeping the centre of mass.
    r.body->ResetMassData();
    b2MassData md;
    r.body->GetMassData(&md);
    float mass = r.rigidbody->mass_;
    if (md.mass > 0) {
        // Inertia is scaled first, while md.mass still holds the computed value. With a computed
        // mass of 4, an inertia of 8 and a component mass of 2, the inertia becomes 4.
        md.I *= mass / md.mass;
        md.mass = mass;
    } else {
        // Without fixtures, or with densities of zero, there is nothing to scale: the mass sits at
        // the body's origin with no inertia.
        md.mass = mass;
        md.center.SetZero();
        md.I = 0;
    }
    r.body->SetMassData(&md);
}

void WorldImpl::WakeTouching(b2Body* body) {
    // A sleeping neighbour does not notice that its support moved or vanished, so a stack could
    // hang in the air. Contacts are the only link to those neighbours, so this must run before
    // fixtures are destroyed.
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

void WorldImpl::DestroyFixtures(ColliderRecord& r) {
    b2Body* body = r.body();
    if (body) {
        WakeTouching(body);
        // Newest first: Box2D keeps a body's fixtures newest first, so each is found at once.
        for (auto it = r.fixtures.rbegin(); it != r.fixtures.rend(); ++it) body->DestroyFixture(*it);
        // Box2D recomputes the body's mass from the fixtures that remain, so the component's mass
        // has to be applied again. Static own bodies need no such step.
        if (r.attached) r.attached->massDirty = true;
    }
    r.fixtures.clear();
    r.built = false;
}

void WorldImpl::Attach(ColliderRecord& r, BodyRecord* target) {
    // Nothing to do when the fixtures already sit on the right body. A null target counts as right
    // only if the collider has its own static body.
    if (r.built && r.attached == target && (target || r.ownBody)) return;
    // Has to run before attached changes, because body() reads it to find the body that holds the
    // old fixtures.
    DestroyFixtures(r);
    if (target && r.ownBody) {
        // The own body goes only when a rigidbody takes over. In the other direction SyncCollider
        // creates one when it finds none.
        world.DestroyBody(r.ownBody);
        r.ownBody = nullptr;
    }
    r.attached = target;
    r.built = false;
}

void WorldImpl::BuildFixtures(ColliderRecord& r) {
    DestroyFixtures(r);
    b2Body* body = r.body();
    Collider2D* c = r.collider;
    if (!body || !c) return;
    ShapeList shapes;
    // The shapes are asked for in body space, and one collider may yield several fixtures, all
    // with the same material and density.
    c->BuildShapes(r.toBody, shapes);
    PhysicsMaterial2D mat = c->material_.value_or(PhysicsMaterial2D{});
    b2FixtureDef fd;
    fd.density = std::max(0.0f, c->density_);
    fd.friction = std::max(0.0f, mat.friction);
    fd.restitution = std::max(0.0f, mat.bounciness);
    fd.isSensor = c->isTrigger_;
    // Contact callbacks get from a fixture back to its record through this pointer. Records are
    // held by unique_ptr, so their address stays the same when the colliders vector grows.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&r);
    auto add = [&](const b2Shape& s) {
        // Box2D clones the shape inside CreateFixture, so pointing at an element of the local list
        // is enough.
        fd.shape = &s;
        r.fixtures.push_back(body->CreateFixture(&fd));
    };
    for (auto& s : shapes.circles) add(s);
    for (auto& s : shapes.polygons) add(s);
    for (auto& s : shapes.edges) add(s);
    r.trigger = c->isTrigger_;
    // Set even when the collider produced no shapes, so an empty collider is not rebuilt on every
    // Sync.
    r.built = true;
    r.shapeDirty = false;
    if (r.attached) r.attached->massDirty = true;
    WakeTouching(body);
}

// ---------------------------------------------------------------------------------------------
// Sync: code-moved transforms into the world

void WorldImpl::Sync() {
    // Box2D's world is locked during a step and cannot be changed.
    if (stepping) return;
    // Inside callbacks only existing bodies are moved; creating, attaching and destroying wait for
    // a Sync with no dispatch running.
    const bool structural = dispatching == 0;

    if (structural && cleanup_) {
        for (auto& c : colliders) {
            if (c->alive) continue;
            // Dead colliders go first, while the bodies holding their fixtures still exist.
            // Destroying a body frees its fixtures too, which would leave the record with dangling
            // pointers.
            DestroyFixtures(*c);
            if (c->ownBody) world.DestroyBody(c->ownBody);
            c->ownBody = nullptr;
        }
        std::erase_if(colliders, [](const std::unique_ptr<ColliderRecord>& c) { return !c->alive; });
    }
    if (structural)
        for (auto& b : bodies)
            if (b->alive && !b->body) {
                // Bodies are created before the attach pass, so colliders that move over to them
                // find a body to build on.
                CreateBody(*b);
                attachDirty_ = true;
            }
    if (structural && attachDirty_) {
        attachDirty_ = false;
        for (auto& c : colliders)
            if (c->alive) Attach(*c, Resolve(*c->collider));
    }
    if (structural && cleanup_) {
        cleanup_ = false;
        for (auto& b : bodies)
            if (!b->alive && b->body) {
                // Comes after the attach pass, which has moved live colliders off this body. Only
                // now is cleanup finished, which is why the flag stayed set through the collider
                // pass above.
                world.DestroyBody(b->body);
                b->body = nullptr;
            }
        std::erase_if(bodies, [](const std::unique_ptr<BodyRecord>& b) { return !b->alive; });
    }

    // Bodies whose transforms code moved: teleport, keeping their velocity.
    for (auto& b : bodies) {
        if (!b->alive || !b->body) continue;
        Transform* t = b->rigidbody->transform();
        uint64_t stamp = t->changeStamp();
        if (stamp == b->stamp) continue;
        // Stored even when the pose turns out nearly equal, so a change of scale or z alone is
        // looked at once. The old pose is kept in that case, so many tiny moves add up against it
        // until they pass the tolerance.
        b->stamp = stamp;
        Pose2 pose = PoseOf(*t);
        if (pose.NearlyEquals(b->pose)) continue;
        b->pose = pose;
        b->body->SetTransform(PhysicsDetail::ToB2(pose.p), pose.angle);
        WakeTouching(b->body);
    }

    // Runs after the bodies because attached colliders are placed relative to the pose just stored
    // for their body.
    for (auto& c : colliders)
        if (c->alive) SyncCollider(*c, structural);

    if (structural) {
        // Mass is settled once per body after all fixtures are built, rather than after each
        // collider.
        for (auto& b : bodies)
            if (b->alive && b->massDirty) ApplyMass(*b);
        if (refilterAll) {
            refilterAll = false;
            // Refilter makes Box2D ask ShouldCollide again for existing contacts; without it,
            // pairs already touching would keep the old layer rules.
            for (auto& c : colliders)
                for (b2Fixture* f : c->fixtures) f->Refilter();
        }
    }
}

void WorldImpl::SyncCollider(ColliderRecord& r, bool structural) {
    Collider2D* c = r.collider;
    SceneObject* o = c->sceneObject();
    if (o->layer() != r.layer) {
        // The record's layer is updated before Refilter, since ShouldCollide reads it from there
        // and not from the scene object.
        r.layer = o->layer();
        for (b2Fixture* f : r.fixtures) f->Refilter();
    }
    Transform* t = c->transform();
    uint64_t stamp = t->changeStamp();
    if (stamp == r.stamp && r.built && !r.shapeDirty) return;
    // Moved by its own body's write-back: the shape in body space is unchanged.
    if (r.built && !r.shapeDirty && r.attached && stamp == r.attached->writtenStamp &&
        r.attached->rigidbody && r.attached->rigidbody->transform() == t) {
        // A collider on a child object fails the transform test above and goes on to compute
        // toBody, which then comes out nearly equal and ends the work there.
        r.stamp = stamp;
        return;
    }
    if (!structural && !r.built) return;                         // joins when the callbacks are over
    if (structural && stamp != r.stamp) Attach(r, Resolve(*c));  // a new parent may bring a body
    r.stamp = stamp;

    Pose2 bodyPose;
    if (r.attached) {
        if (!r.attached->body) return;
        bodyPose = r.attached->pose;
    } else {
        bodyPose = PoseOf(*t);
        if (!r.ownBody) {
            if (!structural) return;
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = PhysicsDetail::ToB2(bodyPose.p);
            def.angle = bodyPose.angle;
            r.ownBody = world.CreateBody(&def);
            r.ownPose = bodyPose;
            r.built = false;
        } else if (!bodyPose.NearlyEquals(r.ownPose)) {
            // Only the static body moves; the fixtures keep their place within it and need no
            // rebuild.
            r.ownPose = bodyPose;
            r.ownBody->SetTransform(PhysicsDetail::ToB2(bodyPose.p), bodyPose.angle);
            WakeTouching(r.ownBody);
        }
    }
    // A pose holds position and angle but no scale, so scale ends up in toBody and is baked into
    // the shapes. For a body at (3, 0) and an unscaled child at (4, 0), both unrotated, toBody is
    // a shift of (1, 0), and it stays the same when both move together.
    Affine2 toBody = bodyPose.Inverse() * Affine2::FromMatrix(t->localToWorldMatrix());
    if (r.built && !r.shapeDirty && toBody.NearlyEquals(r.toBody)) return;
    if (!structural) return;  // a new shape waits for the end of the callbacks too
    r.toBody = toBody;
    BuildFixtures(r);
}

// ---------------------------------------------------------------------------------------------
// Step

void WorldImpl::Step(float dt) {
    if (stepping || dispatching > 0) {
        Log::Error("Physics", "a physics step was asked for from inside a physics callback; ignored");
        return;
    }
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0)) return;
    Sync();

    for (auto& b : bodies) {
        if (!b->alive || !b->body) continue;
        b->moving = false;
        if (!b->hasMovePosition && !b->hasMoveRotation) continue;
        b2Body* body = b->body;
        b2Vec2 targetP = b->hasMovePosition ? PhysicsDetail::ToB2(b->movePosition) : body->GetPosition();
        // The short way round: a target of 0 from an angle of 4 pi is no turn at all.
        float targetA = body->GetAngle();
        if (b->hasMoveRotation) targetA += std::remainder(b->moveRotation - targetA, 2.0f * b2_pi);
        // Keeps the unwrapped angle, so the snap after the step lands on the same turn. From 3.0
        // rad with a request of -3.0, the stored target is about 3.28, not -3.0.
        b->moveRotation = targetA;
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) {
            body->SetTransform(targetP, targetA);
            b->hasMovePosition = b->hasMoveRotation = false;
            continue;
        }
        b->moving = true;
        // The velocity set below exists only to carry out the move; the saved one comes back after
        // the step, so a moved body does not fly on.
        b->savedVelocity = body->GetLinearVelocity();
        b->savedAngularVelocity = body->GetAngularVelocity();
        // The speed that covers the distance in exactly one step: 0.5 units at a dt of 0.02 gives
        // 25 units per second. Moving by velocity rather than by teleport lets the body push what
        // is in its way.
        if (b->hasMovePosition) body->SetLinearVelocity((1.0f / dt) * (targetP - body->GetPosition()));
        if (b->hasMoveRotation) body->SetAngularVelocity((targetA - body->GetAngle()) / dt);
        body->SetAwake(true);
    }

    stepping = true;
    world.Step(dt, velocityIterations, positionIterations);
    stepping = false;
    ++steps;

    for (auto& b : bodies) {
        if (!b->alive || !b->body) continue;
        b2Body* body = b->body;
        if (b->moving) {
            // A kinematic body is put exactly on its target, which removes rounding left by the
            // solver. A dynamic one stays where contacts allowed it to go.
            if (body->GetType() == b2_kinematicBody) {
                b2Vec2 p = b->hasMovePosition ? PhysicsDetail::ToB2(b->movePosition) : body->GetPosition();
                float a = b->hasMoveRotation ? b->moveRotation : body->GetAngle();
                body->SetTransform(p, a);
            }
            // Only the part that was driven is restored; a body that was just turned keeps the
            // linear velocity the solver gave it.
            if (b->hasMovePosition) body->SetLinearVelocity(b->savedVelocity);
            if (b->hasMoveRotation) body->SetAngularVelocity(b->savedAngularVelocity);
            b->moving = false;
        }
        b->hasMovePosition = b->hasMoveRotation = false;
        RigidbodyConstraints2D cons = b->rigidbody->constraints_;
        bool fx = HasConstraint(cons, RigidbodyConstraints2D::FreezePositionX);
        bool fy = HasConstraint(cons, RigidbodyConstraints2D::FreezePositionY);
        if ((fx || fy) && body->GetType() == b2_dynamicBody) {
            b2Vec2 p = body->GetPosition();
            b2Vec2 v = body->GetLinearVelocity();
            // The stored pose is still the one from before the step, because WriteBack has not run
            // yet; this block must stay ahead of it. The frozen axis returns to that value and
            // loses its speed, while the other axis keeps the solver's result.
            if (fx) p.x = b->pose.p.x, v.x = 0;
            if (fy) p.y = b->pose.p.y, v.y = 0;
            body->SetTransform(p, body->GetAngle());
            body->SetLinearVelocity(v);
        }
    }

    WriteBack();

    std::vector<TouchingPair> current;
    CollectTouching(current);
    std::vector<TouchingPair> previous;
    // The new list is in place before Dispatch runs, so touchingPairCount called from a callback
    // already reports this step. Dispatch receives the old list as its argument.
    previous.swap(touching);
    touching = std::move(current);
    Dispatch(previous);

    // What the callbacks enabled, disabled, added or destroyed joins or leaves now.
    Sync();
}

void WorldImpl::WriteBack() {
    for (auto& b : bodies) {
        if (!b->alive || !b->body || !b->rigidbody) continue;
        b2Body* body = b->body;
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
        Pose2 now{FromB2(body->GetPosition()), body->GetAngle()};
        // An exact comparison: a sleeping body has not changed at all, so its transform is not
        // touched and its stamp does not advance.
        if (now.p == b->pose.p && now.angle == b->pose.angle) continue;
        Transform* t = b->rigidbody->transform();
        if (!(now.p == b->pose.p)) {
            // Physics knows only x and y, so the transform's own z is read back and kept.
            Vector3 wp = t->position();
            t->SetPosition({now.p.x, now.p.y, wp.z});
        }
        float turned = now.angle - b->pose.angle;
        if (turned != 0) {
            Quaternion q = t->rotation();
            // With x and y near zero the rotation is purely about z and is set from the absolute
            // angle, which avoids drift. A tilted object gets only this step's turn applied on
            // top, so its tilt survives: a change from 30 to 32 degrees adds 2.
            if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f)
                t->SetRotation(Quaternion::Euler(0, 0, now.angle * Mathf::Rad2Deg));
            else
                t->SetRotation(Quaternion::Euler(0, 0, turned * Mathf::Rad2Deg) * q);
        }
        b->pose = now;
        // Read after both setters, so the next Sync sees this write as already known. Otherwise
        // every moving body would be teleported to its own pose and woken again.
        b->stamp = b->writtenStamp = t->changeStamp();
    }
}

// ---------------------------------------------------------------------------------------------
// Box2D callbacks (inside the step: bookkeeping only, never user code)

bool WorldImpl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    ColliderRecord* ra = RecordOf(a);
    ColliderRecord* rb = RecordOf(b);
    // Fixtures without a record fall back to colliding. A removed collider stops matching at once,
    // though its fixtures remain until cleanup.
    if (!ra || !rb) return true;
    if (!ra->alive || !rb->alive) return false;
    return LayersTouch(ra->layer, rb->layer);
}

void WorldImpl::BeginContact(b2Contact* contact) {
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    // Sensor contacts have no manifold points, so wm.points would hold nothing usable; the
    // midpoint between the two mass centres stands in.
    b2Vec2 at = contact->GetManifold()->pointCount > 0 ? wm.points[0]
                                                       : 0.5f * (a->GetWorldCenter() + b->GetWorldCenter());
    // Velocity of the second body relative to the first, taken before the solver responds to this
    // contact and changes it. The contact pointer is the key for finding it later.
    beginVelocity_[contact] =
        FromB2(b->GetLinearVelocityFromWorldPoint(at) - a->GetLinearVelocityFromWorldPoint(at));
}

}  // namespace PhysicsDetail

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsDetail::WorldImpl>(&Runtime::Current())) {
    // The hook captures the raw implementation pointer, so it must be removed before the
    // implementation is freed; the destructor does so. autoSimulation is read on each fixed step,
    // so switching it needs no new hook.
    PhysicsDetail::WorldImpl* impl = impl_.get();
    impl->runtime->AddFrameHook(FramePhase::FixedStep, PhysicsDetail::kHookKey, [impl] {
        if (impl->autoSimulation) impl->Step(impl->runtime->time().fixedDeltaTime);
    });
}

PhysicsWorld::~PhysicsWorld() {
    impl_->runtime->RemoveFrameHook(PhysicsDetail::kHookKey);
}

PhysicsWorld& PhysicsWorld::Current() {
    return Runtime::Current().Service<PhysicsWorld>();
}

// Gives null when there is no runtime, which lets callers ask during shutdown or before startup.
PhysicsWorld* PhysicsWorld::TryCurrent() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->TryService<PhysicsWorld>() : nullptr;
}

Vector2 PhysicsWorld::gravity() const {
    return PhysicsDetail::FromB2(impl_->world.GetGravity());
}
void PhysicsWorld::SetGravity(Vector2 g) {
    impl_->world.SetGravity(PhysicsDetail::ToB2(g));
    // Sleeping bodies are not integrated and would ignore the new gravity until something touched
    // them.
    for (auto& b : impl_->bodies)
        if (b->body) b->body->SetAwake(true);
}
int PhysicsWorld::velocityIterations() const {
    return impl_->velocityIterations;
}
int PhysicsWorld::positionIterations() const {
    return impl_->positionIterations;
}
void PhysicsWorld::SetIterations(int velocity, int position) {
    // Values below 1 are raised to 1, so the solver makes at least one pass of each kind.
    impl_->velocityIterations = std::max(1, velocity);
    impl_->positionIterations = std::max(1, position);
}
bool PhysicsWorld::autoSimulation() const {
    return impl_->autoSimulation;
}
void PhysicsWorld::SetAutoSimulation(bool on) {
    impl_->autoSimulation = on;
}
bool PhysicsWorld::queriesHitTriggers() const {
    return impl_->queriesHitTriggers;
}
void PhysicsWorld::SetQueriesHitTriggers(bool on) {
    impl_->queriesHitTriggers = on;
}
bool PhysicsWorld::queriesStartInColliders() const {
    return impl_->queriesStartInColliders;
}
void PhysicsWorld::SetQueriesStartInColliders(bool on) {
    impl_->queriesStartInColliders = on;
}

namespace {
// Guards both the array index and the shift by layer, which is undefined for a negative count or
// one of 32 and up.
bool ValidLayer(int layer, const char* what) {
    if (layer >= 0 && layer < PhysicsWorld::kLayerCount) return true;
    Log::Error("Physics", Log::Cat(what, ": layer ", layer, " is out of range (0..31)"));
    return false;
}
}  // namespace

const std::string& PhysicsWorld::LayerToName(int layer) const {
    // A static string, so the returned reference stays valid for an out-of-range layer. Unlike the
    // setters, this logs nothing.
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? impl_->layerNames[layer] : none;
}

int PhysicsWorld::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty names, so without this check an empty name would match the first
    // of them. When two layers share a name, the lowest index wins.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (impl_->layerNames[i] == name) return i;
    return -1;
}

void PhysicsWorld::SetLayerName(int layer, std::string name) {
    if (ValidLayer(layer, "SetLayerName")) impl_->layerNames[layer] = std::move(name);
}

int PhysicsWorld::GetMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0)
            Log::Warning("Physics", Log::Cat("GetMask: no layer is named '", n, "'"));
        else
            mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a, "IgnoreLayerCollision") || !ValidLayer(b, "IgnoreLayerCollision")) return;
    auto& m = impl_->matrix;
    // The matrix is kept symmetric, so LayersTouch gives one answer whichever collider comes
    // first. Ignoring 4 and 5 clears bit 5 in row 4 and bit 4 in row 5.
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    // Existing contacts are filtered again at the next Sync outside callbacks, not here.
    impl_->refilterAll = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (!ValidLayer(a, "GetIgnoreLayerCollision") || !ValidLayer(b, "GetIgnoreLayerCollision")) return false;
    return !impl_->LayersTouch(a, b);
}

uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
    return ValidLayer(layer, "GetLayerCollisionMask") ? impl_->matrix[layer] : 0u;
}

void PhysicsWorld::SetLayerCollisionMask(int layer, uint32_t mask) {
    if (!ValidLayer(layer, "SetLayerCollisionMask")) return;
    // Replaces the whole row and mirrors each bit into the other layer's row. A mask of 1 for
    // layer 3 leaves it touching layer 0 only, and every other row loses bit 3.
    for (int other = 0; other < kLayerCount; ++other) {
        bool on = (mask >> other & 1u) != 0;
        if (on) {
            impl_->matrix[layer] |= 1u << other;
            impl_->matrix[other] |= 1u << layer;
        } else {
            impl_->matrix[layer] &= ~(1u << other);
            impl_->matrix[other] &= ~(1u << layer);
        }
    }
    impl_->refilterAll = true;
}

void PhysicsWorld::Simulate(float dt) {
    // Runs whether or not autoSimulation is on, under Step's rules: ignored with an error inside
    // callbacks, and silently for a dt that is not positive.
    impl_->Step(dt);
}
void PhysicsWorld::SyncTransforms() {
    impl_->Sync();
}

int PhysicsWorld::bodyCount() const {
    int n = 0;
    // Removed records stay in the list until cleanup, so its size would count too many.
    for (auto& b : impl_->bodies) n += b->alive ? 1 : 0;
    return n;
}

int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (auto& c : impl_->colliders) n += c->alive ? 1 : 0;
    return n;
}

int PhysicsWorld::touchingPairCount() const {
    // Reflects the last completed step; colliders moved or removed since then do not change it.
    return static_cast<int>(impl_->touching.size());
}
bool PhysicsWorld::inCallbacks() const {
    return impl_->dispatching > 0;
}
int64_t PhysicsWorld::stepCount() const {
    // Counts only steps that ran, not refused calls, and already includes the current step when
    // read from a callback.
    return impl_->steps;
}

}  // namespace Engine

/*
 * Gives the physics tests a small scene-building kit and a record of contact callbacks that can be
 * compared as text. The builders create objects with an optional body and a collider, and Log
 * attaches a ContactLog that writes into the fixture's one journal. During a step, a callback
 * becomes a journal line first and then reaches the test's own onEvent handler. Because components
 * share that journal, line order shows who was told first.
 */
#pragma once
// Shared pieces of the physics tests: a fixture that runs exactly one fixed step per frame,
// object builders, and a behaviour that writes every contact callback into a journal.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/collision_handler.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "tests/support/engine_test.h"

namespace PhysicsTest {

using namespace Engine;

// Lines like "Zone TriggerEnter Mover"; a destroyed other side reads "<gone>".
struct Journal {
    std::vector<std::string> lines;
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }
    // rfind with position 0 matches at the start of the line only, so "Box CollisionExit" counts
    // exits whatever the other side is called.
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        for (auto& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::string Joined() const {
        std::string s;
        for (auto& l : lines) s += (s.empty() ? "" : " | ") + l;
        return s;
    }
    void Clear() { lines.clear(); }
};

class ContactLog : public Behaviour, public ICollisionHandler2D {
  public:
    explicit ContactLog(Journal* j) : journal(j) {}
    // Not owned: it points at the fixture's journal and must stay valid while callbacks can
    // arrive.
    Journal* journal;
    // May be left empty. It runs after the line is written, and for solid contacts after
    // lastCollision is set.
    std::function<void(ContactLog&, const std::string& kind, Collider2D* other)> onEvent;
    // Replaced by solid enter, stay and exit alike, and untouched by triggers, so a test that
    // needs one event must copy it in onEvent.
    std::optional<Collision2D> lastCollision;

    void OnTriggerEnter2D(Collider2D* o) override { Note("TriggerEnter", o); }
    void OnTriggerStay2D(Collider2D* o) override { Note("TriggerStay", o); }
    void OnTriggerExit2D(Collider2D* o) override { Note("TriggerExit", o); }
    void OnCollisionEnter2D(const Collision2D& c) override { Solid("CollisionEnter", c); }
    void OnCollisionStay2D(const Collision2D& c) override { Solid("CollisionStay", c); }
    void OnCollisionExit2D(const Collision2D& c) override { Solid("CollisionExit", c); }

  private:
    void Solid(const std::string& kind, const Collision2D& c) {
        lastCollision = c;
        Note(kind, c.collider);
    }
    // The line is added before the handler runs, so it remains even if the handler throws or
    // destroys the other object. A null other side is written as <gone>.
    void Note(const std::string& kind, Collider2D* other) {
        journal->lines.push_back(objectName() + " " + kind + " " + (other ? other->objectName() : "<gone>"));
        if (onEvent) onEvent(*this, kind, other);
    }
};

class PhysicsFixture : public TestSupport::EngineTest {
  protected:
    // One frame of 0.02 s: exactly one fixed step.
    void Steps(int n) { Frames(n, 0.02); }

    // An empty body leaves the object without a Rigidbody2D. The position is set before the
    // components are added, and depth starts at 0.
    SceneObject* BoxObject(const std::string& name, Vector2 pos, Vector2 size,
                           std::optional<RigidbodyType2D> body = std::nullopt, bool trigger = false) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition({pos.x, pos.y, 0});
        if (body) o->Add<Rigidbody2D>()->SetBodyType(*body);
        auto* box = o->Add<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    SceneObject* CircleObject(const std::string& name, Vector2 pos, float radius,
                              std::optional<RigidbodyType2D> body = std::nullopt, bool trigger = false) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition({pos.x, pos.y, 0});
        if (body) o->Add<Rigidbody2D>()->SetBodyType(*body);
        auto* c = o->Add<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return o;
    }
    // Calling this twice on an object adds two logs, and both write their own lines.
    ContactLog* Log(SceneObject* o) { return o->Add<ContactLog>(&journal); }
    // Changes the transform alone and keeps the depth, so a body has to pick the move up as a
    // teleport.
    static void Place(SceneObject* o, float x, float y) {
        o->transform()->SetPosition({x, y, o->transform()->position().z});
    }

    Journal journal;
};

}  // namespace PhysicsTest

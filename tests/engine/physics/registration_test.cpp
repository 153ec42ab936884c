// The physics components in files and copies.
#include <gtest/gtest.h>

#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Checks that the 2D physics components can be found by name with their fields, and that their
// settings survive a copy. The first test only asks the registry, while the second builds an
// object, clones it with Instantiate and then asks both the copied components and the physics
// world. The original stays at (5, 5) and the copy is moved to (-5, -5), so a point query can hit
// just one of them.
class RegistrationTest : public PhysicsFixture {};

TEST_F(RegistrationTest, EveryPhysicsComponentIsRegisteredWithItsFields) {
    for (const char* name :
         {"BoxCollider2D", "CircleCollider2D", "PolygonCollider2D", "EdgeCollider2D", "Rigidbody2D"}) {
        const ComponentType* t = ComponentRegistry::Find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_FALSE(t->isAbstract()) << name;
    }
    const ComponentType* box = ComponentRegistry::Find("BoxCollider2D");
    for (const char* field : {"enabled", "isTrigger", "offset", "density", "size"})
        EXPECT_NE(box->FindField(field), nullptr) << field;
    const ComponentType* rb = ComponentRegistry::Find("Rigidbody2D");
    for (const char* field :
         {"bodyType", "simulated", "mass", "gravityScale", "drag", "angularDrag", "constraints"})
        EXPECT_NE(rb->FindField(field), nullptr) << field;
}

TEST_F(RegistrationTest, ACopyCollidesLikeTheOriginal) {
    SceneObject* original = SceneObject::Create("Crate");
    original->transform()->SetPosition({5, 5, 0});
    auto* rb = original->Add<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetMass(3);
    auto* box = original->Add<BoxCollider2D>();
    box->SetSize({2, 1});
    box->SetIsTrigger(true);
    box->SetOffset({0.5f, 0});
    auto* edge = original->Add<EdgeCollider2D>();
    edge->SetPoints({{0, 0}, {1, 1}, {2, 0}});

    SceneObject* copy = Instantiate(original);
    ASSERT_NE(copy, nullptr);
    Place(copy, -5, -5);
    auto* cbox = copy->Get<BoxCollider2D>();
    EXPECT_EQ(cbox->size(), (Vector2{2, 1}));
    EXPECT_TRUE(cbox->isTrigger());
    EXPECT_EQ(cbox->offset(), (Vector2{0.5f, 0}));
    EXPECT_EQ(copy->Get<EdgeCollider2D>()->pointCount(), 3);
    EXPECT_EQ(copy->Get<Rigidbody2D>()->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(copy->Get<Rigidbody2D>()->mass(), 3.0f);
    // The copied box is centred at x = -5 + 0.5 with half width 1, so it spans -5.5 to -3.5. A hit
    // at -3.6 needs both the size and the offset: without the offset the box would end at -4.
    EXPECT_EQ(Physics2D::OverlapPoint({-3.6f, -5}), cbox);
    EXPECT_EQ(Physics2D::OverlapPoint({6.4f, 5}), box);
}

}  // namespace

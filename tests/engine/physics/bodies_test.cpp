// Bodies: write-back, teleports, kinematic moves, settings, layers.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Checks how rigidbodies and scene transforms drive each other, through gravity, moves made by
// code, impulses, activation and layer filtering. A test builds objects with the fixture's
// helpers, configures them through Rigidbody2D, runs frames and compares the resulting transform
// or velocity with a value worked out by hand. Steps(n) advances n frames of 0.02 s, so an
// expected distance is a sum over n fixed steps. Settings made before the first step are expected
// to hold from that step on.
class BodiesTest : public PhysicsFixture {};

TEST_F(BodiesTest, DynamicBodyFallsUnderGravityAndKeepsItsDepth) {
    SceneObject* ball = CircleObject("Ball", {0, 0}, 0.5f, RigidbodyType2D::Dynamic);
    // Physics works in x and y, so the z given here has to survive the write-back unchanged.
    ball->transform()->SetPosition({0, 0, 7});
    EXPECT_EQ(Physics2D::gravity(), (Vector2{0, -9.81f}));
    // The fall is 9.81 * 0.02 * 0.02 * (1 + 2 + ... + 50) = 5.003 units against 4.905 by the
    // formula; the tolerance of 0.15 below covers that gap.
    Steps(50);  // one second
    Vector3 p = ball->transform()->position();
    // Box2D integrates velocity first: a little more than g t^2 / 2.
    EXPECT_NEAR(p.y, -0.5f * 9.81f, 0.15f);
    EXPECT_EQ(p.z, 7.0f);
    EXPECT_NEAR(ball->Get<Rigidbody2D>()->velocity().y, -9.81f, 1e-3f);
}

TEST_F(BodiesTest, StepsFollowTheFixedClockAndTimeScale) {
    SceneObject* ball = CircleObject("Ball", {0, 0}, 0.5f, RigidbodyType2D::Dynamic);
    // The 0.01 s left over is less than a step and must not be counted as an eighth.
    Frames(3, 0.05);  // 0.15 s: seven steps of 0.02 s
    EXPECT_EQ(PhysicsWorld::Current().stepCount(), 7);
    // With time stopped, ten more frames may not add a step, so y is compared exactly rather than
    // within a tolerance.
    Time::SetTimeScale(0);
    float y = ball->transform()->position().y;
    Frames(10, 0.05);
    EXPECT_EQ(PhysicsWorld::Current().stepCount(), 7);
    EXPECT_EQ(ball->transform()->position().y, y);
}

TEST_F(BodiesTest, CodeMovingATransformTeleportsTheBodyKeepingItsVelocity) {
    SceneObject* ball = CircleObject("Ball", {0, 0}, 0.5f, RigidbodyType2D::Dynamic);
    auto* rb = ball->Get<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({1, 0});
    Steps(10);
    EXPECT_NEAR(ball->transform()->position().x, 0.2f, 1e-4f);
    // Ten steps at 1 unit/s gave 0.2. The jump itself must not become velocity: the next step adds
    // the usual 0.02, giving 5.02.
    Place(ball, 5, 5);
    Steps(1);
    EXPECT_NEAR(ball->transform()->position().x, 5.02f, 1e-4f);
    EXPECT_NEAR(ball->transform()->position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

TEST_F(BodiesTest, RotationIsWrittenBackAboutZ) {
    SceneObject* box = BoxObject("Spinner", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    auto* rb = box->Get<Rigidbody2D>();
    rb->SetGravityScale(0);
    // Drag would slow the spin, and 90 degrees/s over 50 steps would then fall short of 90
    // degrees.
    rb->SetAngularDrag(0);
    rb->SetAngularVelocity(90);
    Steps(50);
    EXPECT_NEAR(box->transform()->eulerAngles().z, 90.0f, 0.1f);
    EXPECT_NEAR(rb->rotation(), 90.0f, 0.1f);

    rb->SetAngularVelocity(0);
    rb->SetFreezeRotation(true);
    // Set after the freeze on purpose: without the freeze, ten steps at this speed would turn the
    // box another 18 degrees.
    rb->SetAngularVelocity(90);
    Steps(10);
    EXPECT_NEAR(box->transform()->eulerAngles().z, 90.0f, 0.1f);
}

TEST_F(BodiesTest, KinematicMovePositionEndsOnTheTargetAndPushesDynamicBodies) {
    SceneObject* paddle = BoxObject("Paddle", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    SceneObject* ball = CircleObject("Ball", {1.5f, 0}, 0.4f, RigidbodyType2D::Dynamic);
    ball->Get<Rigidbody2D>()->SetGravityScale(0);
    auto* rb = paddle->Get<Rigidbody2D>();
    for (int i = 1; i <= 20; ++i) {
        // The target advances 0.1 per step, which amounts to 5 units/s. The paddle's right face
        // starts at 0.5 and the ball's left edge at 1.1, so pushing begins around the sixth step.
        rb->MovePosition({0.1f * static_cast<float>(i), 0});
        Steps(1);
        EXPECT_NEAR(paddle->transform()->position().x, 0.1f * static_cast<float>(i), 1e-4f);
    }
    EXPECT_EQ(rb->velocity(), (Vector2{0, 0}));  // its own velocity is untouched
    // The paddle ends at x = 2 with its face at 2.5, so a ball that was really pushed has its
    // centre well beyond 2.45.
    EXPECT_GT(ball->transform()->position().x, 2.45f);
    rb->MoveRotation(45);
    Steps(1);
    EXPECT_NEAR(paddle->transform()->eulerAngles().z, 45.0f, 1e-3f);
}

TEST_F(BodiesTest, MassAndImpulse) {
    SceneObject* a = BoxObject("A", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    SceneObject* b = BoxObject("B", {5, 0}, {2, 2}, RigidbodyType2D::Dynamic);
    for (auto* o : {a, b}) o->Get<Rigidbody2D>()->SetGravityScale(0);
    a->Get<Rigidbody2D>()->SetMass(2);
    b->Get<Rigidbody2D>()->SetMass(2);          // bigger box, same mass: same response
    // An impulse given this early has to be kept until the first step; 4 / 2 gives the expected 2
    // units/s.
    a->Get<Rigidbody2D>()->AddImpulse({4, 0});  // before the body exists
    Steps(1);
    b->Get<Rigidbody2D>()->AddForce({4, 0}, ForceMode2D::Impulse);
    Steps(1);
    EXPECT_NEAR(a->Get<Rigidbody2D>()->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(b->Get<Rigidbody2D>()->velocity().x, 2.0f, 1e-4f);
    // A force acts for one step: dv = F / m * dt.
    a->Get<Rigidbody2D>()->AddForce({100, 0});
    // The second step shows that the force was used up: one step adds 100 / 2 * 0.02 = 1, while a
    // force that lingered would add 2.
    Steps(2);
    EXPECT_NEAR(a->Get<Rigidbody2D>()->velocity().x, 2.0f + 100.0f / 2.0f * 0.02f, 1e-3f);
}

TEST_F(BodiesTest, ReleasedBallFallsWithTheVelocityItWasGiven) {
    // The ball-drop release: simulation off until the stroke is done, then on with (0, -10).
    SceneObject* ball = CircleObject("Ball", {0, 5}, 0.3f, RigidbodyType2D::Dynamic);
    auto* rb = ball->Get<Rigidbody2D>();
    rb->SetSimulated(false);
    // Twenty simulated steps would have dropped the ball by about 0.82, so the exact comparison
    // shows that gravity did not act.
    Steps(20);
    EXPECT_EQ(ball->transform()->position().y, 5.0f);
    rb->SetSimulated(true);
    rb->SetVelocity({0, -10});
    Steps(1);
    // Gravity is added to the velocity before the move, so the step covers 0.02 * 10.196 = 0.204
    // units.
    EXPECT_NEAR(ball->transform()->position().y, 5.0f - 0.02f * (10.0f + 9.81f * 0.02f), 1e-3f);
}

TEST_F(BodiesTest, ColliderMovesToABodyAddedLaterAndBackWhenItGoes) {
    SceneObject* o = BoxObject("Box", {0, 0}, {1, 1});
    Steps(2);
    EXPECT_EQ(o->Get<Collider2D>()->attachedRigidbody(), nullptr);
    auto* rb = o->Add<Rigidbody2D>();
    // The collider has to be reattached as soon as the body is added, with no step in between.
    EXPECT_EQ(o->Get<Collider2D>()->attachedRigidbody(), rb);
    Steps(25);
    EXPECT_LT(o->transform()->position().y, -0.5f);
    float y = o->transform()->position().y;
    // Once the body is gone the collider stands on its own again: it stops falling at exactly this
    // height, and queries must find it there, not where it started.
    SceneObject::DestroyImmediate(rb);
    Steps(5);
    EXPECT_EQ(o->transform()->position().y, y);
    EXPECT_EQ(Physics2D::OverlapPoint({0, y}), o->Get<Collider2D>());
}

TEST_F(BodiesTest, DeactivatedBodyKeepsItsVelocity) {
    SceneObject* ball = CircleObject("Ball", {0, 0}, 0.5f, RigidbodyType2D::Dynamic);
    auto* rb = ball->Get<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({3, 0});
    Steps(2);
    ball->SetActive(false);
    // The body leaves the world at once on deactivation, before another step runs.
    EXPECT_EQ(PhysicsWorld::Current().bodyCount(), 0);
    Steps(5);
    ball->SetActive(true);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-4f);
    Steps(1);
    // Two steps before the pause and one after it cover 3 * 0.06 = 0.18; the five steps spent
    // inactive add nothing.
    EXPECT_NEAR(ball->transform()->position().x, 0.18f, 1e-4f);
}

TEST_F(BodiesTest, LayerMatrixDecidesWhoTouches) {
    SceneObject* ground = BoxObject("Ground", {0, 0}, {10, 1});
    ground->SetLayer(9);
    SceneObject* ghost = BoxObject("Ghost", {0, 2}, {1, 1}, RigidbodyType2D::Dynamic);
    ghost->SetLayer(8);
    SceneObject* solid = BoxObject("Solid", {3, 2}, {1, 1}, RigidbodyType2D::Dynamic);
    SceneObject* zone = BoxObject("Zone", {-3, 0}, {1, 1}, std::nullopt, true);
    zone->SetLayer(9);
    SceneObject* sensor = CircleObject("Sensor", {-3, 3}, 0.2f, RigidbodyType2D::Kinematic);
    sensor->SetLayer(8);
    // Logs go on the ghost and the sensor alone, so the solid box may land without filling the
    // journal that is later expected to be empty.
    Log(ghost);
    Log(sensor);
    Physics2D::IgnoreLayerCollision(8, 9);
    // The layers are read in the opposite order to the call above, because the setting applies to
    // the pair both ways.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 8));
    Steps(60);
    EXPECT_LT(ghost->transform()->position().y, -1.0f);          // fell through
    EXPECT_NEAR(solid->transform()->position().y, 1.0f, 0.02f);  // landed
    Place(sensor, -3, 0);
    Steps(2);
    EXPECT_TRUE(journal.lines.empty()) << journal.Joined();  // the kinematic sensor pass filters too

    // Moving to another layer at run time takes effect.
    sensor->SetLayer(0);
    Steps(1);
    EXPECT_EQ(journal.Count("Sensor TriggerEnter Zone"), 1) << journal.Joined();
    // The sensor is still inside the zone, so ignoring the pair must itself end the contact and
    // raise an exit.
    Physics2D::IgnoreLayerCollision(0, 9);
    Steps(1);
    EXPECT_EQ(journal.Count("Sensor TriggerExit Zone"), 1) << journal.Joined();
}

TEST_F(BodiesTest, LayerNamesAndBadLayers) {
    PhysicsWorld& w = PhysicsWorld::Current();
    w.SetLayerName(11, "Forbidden");
    EXPECT_EQ(w.NameToLayer("Forbidden"), 11);
    EXPECT_EQ(w.GetMask({"Forbidden"}), 2048);
    // An unknown name adds no bit and is logged, while the known name still gives 1 << 11 = 2048.
    EXPECT_EQ(w.GetMask({"Forbidden", "Missing"}), 2048);
    EXPECT_TRUE(log.Contains("Physics: GetMask: no layer is named 'Missing'"));
    EXPECT_EQ(w.LayerToName(40), "");
    w.IgnoreLayerCollision(3, 40);
    EXPECT_TRUE(log.Contains("Physics: IgnoreLayerCollision: layer 40 is out of range"));
    // The mask replaces the whole row for layer 3 with bit 3 alone, so layer 3 still meets itself
    // but no longer meets layer 0.
    w.SetLayerCollisionMask(3, 1u << 3);
    EXPECT_TRUE(w.GetIgnoreLayerCollision(3, 0));
    EXPECT_FALSE(w.GetIgnoreLayerCollision(3, 3));
}

}  // namespace

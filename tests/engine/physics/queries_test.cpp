// Queries: on the transforms as they are now, with layer masks, triggers and result order.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Checks that overlap, ray, distance and bounds queries answer from the scene as it stands at the
// moment of the call. Tests place shapes whose edges are easy to work out, often run no step at
// all, and compare the colliders found by identity, name or count. Layer masks, the trigger
// setting and body membership narrow the results, while depth orders point overlaps and distance
// orders rays. Moving, disabling or reconfiguring an object between two queries must change the
// second answer.
class QueriesTest : public PhysicsFixture {};

TEST_F(QueriesTest, QueriesSeeTransformsMovedThisFrameWithoutAStep) {
    SceneObject* box = BoxObject("Box", {0, 0}, {1, 1});
    SceneObject* body = CircleObject("Body", {0, 5}, 0.5f, RigidbodyType2D::Kinematic);
    Steps(1);

    // No step follows these moves, so the queries themselves have to bring the world up to date
    // with the transforms.
    Place(box, 10, 0);
    Place(body, -10, 0);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({10.4f, 0.4f}), box->Get<Collider2D>());
    // The two radii add up to 1: a centre 0.9 away overlaps the body's circle, and the next query,
    // 1.1 away, misses it.
    EXPECT_EQ(Physics2D::OverlapCircle({-10.9f, 0}, 0.5f), body->Get<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapCircle({-11.1f, 0}, 0.5f), nullptr);
    RaycastHit2D hit = Physics2D::Raycast({5, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, box->Get<Collider2D>());
    // The box now spans 9.5 to 10.5, so a ray from x = 5 meets its left face after 4.5 units.
    EXPECT_NEAR(hit.point.x, 9.5f, 1e-4f);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_TRUE(box->Get<Collider2D>()->OverlapPoint({10, 0}));
    EXPECT_FALSE(box->Get<Collider2D>()->OverlapPoint({0, 0}));
    EXPECT_EQ(body->Get<Rigidbody2D>()->position(), (Vector2{-10, 0}));

    // A collider added this frame is there too.
    BoxObject("New", {20, 0}, {1, 1});
    ASSERT_NE(Physics2D::OverlapPoint({20, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({20, 0})->objectName(), "New");
}

TEST_F(QueriesTest, OverlapAllIsOrderedByDepthAndFilteredByLayerAndTrigger) {
    SceneObject* back = BoxObject("Back", {0, 0}, {4, 4});
    SceneObject* front = BoxObject("Front", {0, 0}, {2, 2});
    SceneObject* mid = CircleObject("Mid", {0, 0}, 1.0f, std::nullopt, true);
    // Depths are chosen out of creation order, so the expected order, smallest z first, cannot
    // come from creation order alone.
    back->transform()->SetPosition({0, 0, 5});
    front->transform()->SetPosition({0, 0, -1});
    mid->transform()->SetPosition({0, 0, 2});
    SceneObject* ignored = BoxObject("Ignored", {0, 0}, {1, 1});
    ignored->SetLayer(2);  // "Ignore Raycast": left out by the default mask
    SceneObject* layered = BoxObject("Layered", {0, 0}, {1, 1});
    layered->SetLayer(8);

    auto names = [](const std::vector<Collider2D*>& list) {
        std::string s;
        for (auto* c : list) s += (s.empty() ? "" : " ") + c->objectName();
        return s;
    };
    EXPECT_EQ(names(Physics2D::OverlapPointAll({0.2f, 0.2f})), "Front Layered Mid Back");
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f})->objectName(), "Front");
    // Ignored and Layered share depth 0; the one created first is expected first.
    EXPECT_EQ(names(Physics2D::OverlapPointAll({0.2f, 0.2f}, Physics2D::AllLayers)),
              "Front Ignored Layered Mid Back");
    EXPECT_EQ(names(Physics2D::OverlapPointAll({0.2f, 0.2f}, 1 << 8)), "Layered");
    // At x = 1.5 the query circle is past Front and Mid, which end at 1, and still inside Back,
    // which ends at 2.
    EXPECT_EQ(names(Physics2D::OverlapCircleAll({1.5f, 0}, 0.1f)), "Back");
    EXPECT_EQ(names(Physics2D::OverlapBoxAll({0, 1.8f}, {0.5f, 0.5f}, 0)), "Back");
    // Default is layer 0, so its bit is 1 and the combined mask is 4 | 1 = 5.
    EXPECT_EQ(Physics2D::GetMask({"Ignore Raycast", "Default"}), (1 << 2) | 1);
    EXPECT_EQ(Physics2D::NameToLayer("UI"), 5);
    EXPECT_EQ(Physics2D::NameToLayer("Nope"), -1);

    // Mid is the one trigger in the scene and is the one name that drops out.
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(names(Physics2D::OverlapPointAll({0.2f, 0.2f})), "Front Layered Back");
}

TEST_F(QueriesTest, RaycastAllIsOrderedByDistanceAndReportsAStartInside) {
    BoxObject("Near", {2, 0}, {1, 1});
    BoxObject("Far", {6, 0}, {1, 1});
    BoxObject("Around", {0, 0}, {1, 1});
    BoxObject("Off", {4, 3}, {1, 1});
    // The direction has length 2 but the limit of 10 is in world units: Near's face at 1.5 gives
    // fraction 0.15, which shows that the direction's length does not scale the ray.
    auto hits = Physics2D::RaycastAll({0, 0}, {2, 0}, 10);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->objectName(), "Around");
    // The origin lies inside Around, so that hit has fraction 0 and its point is the origin
    // itself.
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].point, (Vector2{0, 0}));
    EXPECT_EQ(hits[1].collider->objectName(), "Near");
    EXPECT_NEAR(hits[1].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[1].fraction, 0.15f, 1e-4f);
    EXPECT_EQ(hits[2].collider->objectName(), "Far");
    // Short of the far box.
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 5).size(), 2u);
    // Nothing in that direction.
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {-1, 0}));
}

TEST_F(QueriesTest, AZeroRayReportsWhatContainsItsOrigin) {
    // The sticker pick: a ray of no length at the pointer's world point.
    SceneObject* sticker = BoxObject("Sticker", {1, 1}, {1, 1});
    // Both boxes contain the point and both hits have distance 0, so the smaller z has to decide
    // which is returned first.
    sticker->transform()->SetPosition({1, 1, -1});
    BoxObject("Face", {1, 1}, {3, 3});
    RaycastHit2D hit = Physics2D::Raycast({1.2f, 1.2f}, {0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->objectName(), "Sticker");
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(Physics2D::RaycastAll({1.2f, 1.2f}, {0, 0}).size(), 2u);
    EXPECT_FALSE(Physics2D::Raycast({9, 9}, {0, 0}));
}

TEST_F(QueriesTest, OverlapColliderFindsOthersButNotItselfOrItsBody) {
    SceneObject* item = BoxObject("Item", {0, 0}, {1, 1}, std::nullopt, true);
    BoxObject("Partner", {0.8f, 0}, {1, 1});
    CircleObject("Zone", {-0.6f, 0}, 0.2f, std::nullopt, true);
    BoxObject("Away", {5, 0}, {1, 1});
    SceneObject* sibling = SceneObject::Create("Sibling", item->transform());
    // With no rigidbody on the parent, the two are not parts of one body, so Sibling counts as an
    // overlap.
    sibling->Add<CircleCollider2D>()->SetRadius(0.3f);  // static like its parent: a collider of its own

    auto found = item->Get<Collider2D>()->OverlapCollider();
    std::vector<std::string> names;
    for (auto* c : found) names.push_back(c->objectName());
    // Sorted because the order of the results is not what this test checks.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Partner", "Sibling", "Zone"}));

    ContactFilter2D noTriggers;
    noTriggers.useTriggers = false;
    // Zone is a trigger and is filtered out, leaving Partner and Sibling.
    EXPECT_EQ(item->Get<Collider2D>()->OverlapCollider(noTriggers).size(), 2u);
    EXPECT_TRUE(item->Get<Collider2D>()->IsTouching(SceneObject::Find("Partner")->Get<Collider2D>()));
    EXPECT_FALSE(item->Get<Collider2D>()->IsTouching(SceneObject::Find("Away")->Get<Collider2D>()));

    // Parts of one body do not overlap each other.
    SceneObject* body = BoxObject("Body", {10, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    SceneObject* part = SceneObject::Create("Part", body->transform());
    // It sits on top of the body's own box, and the result below is empty just because both belong
    // to the same body.
    part->Add<CircleCollider2D>();
    EXPECT_TRUE(body->Get<Collider2D>()->OverlapCollider().empty());
}

TEST_F(QueriesTest, ForbiddenZoneLayerMaskFindsTheStroke) {
    // The coverage judge asks whether the stroke's collider touches any collider on layer 11.
    SceneObject* stroke = SceneObject::Create("Stroke");
    stroke->Add<PolygonCollider2D>()->SetPoints({{-2, -0.1f}, {2, -0.1f}, {2, 0.1f}, {-2, 0.1f}});
    SceneObject* zone = BoxObject("Forbidden", {1.5f, 0}, {0.5f, 3});
    zone->SetLayer(11);
    // Overlaps the stroke too but stays on the default layer, so a result of 1 shows that the mask
    // was applied.
    BoxObject("Target", {0, 0}, {4, 3});
    ContactFilter2D onlyForbidden;
    onlyForbidden.SetLayerMask(1 << 11);
    EXPECT_EQ(stroke->Get<Collider2D>()->OverlapCollider(onlyForbidden).size(), 1u);
    EXPECT_TRUE(stroke->Get<Collider2D>()->IsTouchingLayers(2048));
    // The zone now lies far beyond the stroke's end at x = 2, and the answer has to change without
    // a step.
    Place(zone, 9, 0);
    EXPECT_FALSE(stroke->Get<Collider2D>()->IsTouchingLayers(2048));
}

TEST_F(QueriesTest, DistanceBetweenColliders) {
    SceneObject* a = CircleObject("A", {0, 0}, 0.5f);
    SceneObject* b = BoxObject("B", {3, 0}, {1, 1});
    ColliderDistance2D d = a->Get<Collider2D>()->Distance(b->Get<Collider2D>());
    ASSERT_TRUE(d.isValid);
    EXPECT_FALSE(d.isOverlapped);
    // A's edge is at 0.5 and B's left face at 2.5, so the gap is 2 and the normal points from A to
    // B.
    EXPECT_NEAR(d.distance, 2.0f, 1e-3f);
    EXPECT_NEAR(d.pointA.x, 0.5f, 1e-3f);
    EXPECT_NEAR(d.pointB.x, 2.5f, 1e-3f);
    EXPECT_NEAR(d.normal.x, 1.0f, 1e-4f);
    // B now spans 0.3 to 1.3 and cuts into A; the distance is then zero or negative, so callers
    // should test isOverlapped.
    Place(b, 0.8f, 0);
    d = a->Get<Collider2D>()->Distance(b->Get<Collider2D>());
    EXPECT_TRUE(d.isOverlapped);
    EXPECT_LE(d.distance, 0.0f);
    a->Get<Collider2D>()->SetEnabled(false);
    // A disabled collider has no distance to report, so isValid must be checked before the other
    // fields are used.
    EXPECT_FALSE(a->Get<Collider2D>()->Distance(b->Get<Collider2D>()).isValid);
}

TEST_F(QueriesTest, BodiesThatAreNotSimulatedAreNotFound) {
    SceneObject* ball = CircleObject("Ball", {0, 0}, 0.5f, RigidbodyType2D::Dynamic);
    ball->Get<Rigidbody2D>()->SetSimulated(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    Steps(10);
    EXPECT_EQ(ball->transform()->position().y, 0.0f);  // and it does not fall
    ball->Get<Rigidbody2D>()->SetSimulated(true);
    ball->Get<Rigidbody2D>()->SetVelocity({0, -10});
    // Found as soon as simulation is switched back on, before any step has run.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), ball->Get<Collider2D>());
    Steps(1);
    // One step moves the ball about 0.02 * 10.2 = 0.2 units, past the 0.15 limit.
    EXPECT_LT(ball->transform()->position().y, -0.15f);
}

TEST_F(QueriesTest, BoundsFollowTheShape) {
    SceneObject* o = BoxObject("Box", {1, 2}, {2, 4});
    // The bounds are right before any step: centre (1, 2) with half sizes (1, 2) spans 0 to 2 in x
    // and 0 to 4 in y.
    Rect r = o->Get<Collider2D>()->bounds();
    EXPECT_NEAR(r.xMin(), 0, 1e-4f);
    EXPECT_NEAR(r.yMin(), 0, 1e-4f);
    EXPECT_NEAR(r.xMax(), 2, 1e-4f);
    EXPECT_NEAR(r.yMax(), 4, 1e-4f);
}

}  // namespace

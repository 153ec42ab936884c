// The event system's world raycaster: colliders under a screen point through the main camera.
#include "engine/ui/physics_raycaster.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "tests/engine/physics/physics_fixture.h"  // the physics tests' builders

using namespace Engine;
using namespace PhysicsTest;

namespace {

class RaycasterTest : public PhysicsFixture {
  protected:
    // Other tests of this program swap the event system's world raycaster for their own.
    RaycasterTest() { PhysicsRaycaster::Install(); }

    Camera* MainCamera() {
        SceneObject* o = SceneObject::Create("Main Camera");
        o->SetTag("MainCamera");
        o->transform()->SetPosition({0, 0, -10});
        return o->Add<Camera>();
    }
    // The screen point over a world point.
    static Vector2 Screen(Camera* cam, Vector2 world) {
        Vector3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }
    static std::string Names(const std::vector<RaycastResult>& hits) {
        std::string s;
        for (auto& h : hits) s += (s.empty() ? "" : " ") + (h.gameObject ? h.gameObject->name() : "?");
        return s;
    }
};

TEST_F(RaycasterTest, HitsAreTopmostFirstBySortingThenDepth) {
    Camera* cam = MainCamera();
    SceneObject* back = BoxObject("Back", {1, 1}, {2, 2});
    back->Add<SpriteRenderer>()->SetSortingOrder(0);
    SceneObject* front = BoxObject("Front", {1, 1}, {1, 1});
    front->Add<SpriteRenderer>()->SetSortingOrder(5);
    SceneObject* bare = BoxObject("Bare", {1, 1}, {1, 1});  // no renderer: Default, order 0
    bare->transform()->SetPosition({1, 1, -1});
    SceneObject* hidden = BoxObject("Hidden", {1, 1}, {1, 1});
    hidden->SetLayer(2);  // Ignore Raycast

    std::vector<RaycastResult> hits;
    PhysicsRaycaster::Raycast(Screen(cam, {1.1f, 1.1f}), hits);
    EXPECT_EQ(Names(hits), "Front Bare Back");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_FALSE(hits[0].isUI);
    EXPECT_EQ(hits[0].eventCamera, cam);
    EXPECT_NEAR(hits[0].worldPosition.x, 1.1f, 1e-3f);
    EXPECT_NEAR(hits[0].distance, 10.0f, 1e-3f);

    hits.clear();
    PhysicsRaycaster::Raycast(Screen(cam, {4, 4}), hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(RaycasterTest, TheEventSystemReportsWorldHitsAfterMovesThisFrame) {
    Camera* cam = MainCamera();
    SceneObject* sticker = BoxObject("Sticker", {0, 0}, {1, 1});
    Place(sticker, -2, 1);  // moved by code, no step since
    auto hits = EventSystem::current().RaycastAll(Screen(cam, {-2, 1}));
    EXPECT_EQ(Names(hits), "Sticker");
}

TEST_F(RaycasterTest, NoCameraOrNoWorldMeansNoHits) {
    std::vector<RaycastResult> hits;
    PhysicsRaycaster::Raycast({10, 10}, hits);  // no physics world yet
    EXPECT_EQ(PhysicsWorld::TryCurrent(), nullptr);
    BoxObject("Box", {0, 0}, {100, 100});
    PhysicsRaycaster::Raycast({10, 10}, hits);  // no main camera
    EXPECT_TRUE(hits.empty());
}

}  // namespace

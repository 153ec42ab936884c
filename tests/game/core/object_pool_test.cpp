/*
 * Checks a pool that keeps copies of a template under a key and hands out inactive ones again.
 * CreateObject reuses the first free member of the key or else makes a copy, CollectObject puts a
 * member to sleep, at once or after a delay, and the Clear calls destroy members. An inactive
 * member counts as free unless its destruction was requested. Destroying takes effect with the
 * next frame, so the tests run one before they look at what is left.
 */
#include <gtest/gtest.h>

#include "game/core/object_pool.h"
#include "engine/core/transform.h"
#include "tests/game/core/core_fixture.h"

using Engine::SceneObject;
using Engine::Vector3;

namespace {

class ObjectPoolTest : public CoreTesting::CoreTest {
  protected:
    ObjectPoolTest() {
        layer = SceneObject::Create("TipsLayer");
        prefab = SceneObject::Create("TipItem");
        SceneObject::Create("Label", prefab->transform());
        prefab->SetActive(false);  // templates wait asleep
    }
    ObjectPool& pool() { return ObjectPool::Ins(); }
    SceneObject* Make(const char* key = "TipItem", Vector3 at = {}) {
        return pool().CreateObject(key, prefab, layer->transform(), at);
    }
    SceneObject* layer = nullptr;
    SceneObject* prefab = nullptr;
};

TEST_F(ObjectPoolTest, CreatesAnActiveCopyNamedByItsKeyUnderTheParent) {
    SceneObject* a = Make("Toast", {1, 2, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, prefab);
    EXPECT_EQ(a->name(), "Toast");
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), layer->transform());
    EXPECT_EQ(a->transform()->localPosition(), (Vector3{1, 2, 0}));
    EXPECT_NE(a->transform()->Find("Label"), nullptr);
    EXPECT_FALSE(prefab->activeSelf());
}

TEST_F(ObjectPoolTest, ActiveMembersAreNotReusedCollectedOnesAre) {
    SceneObject* first = Make();
    SceneObject* second = Make();
    EXPECT_NE(first, second);
    pool().CollectObject(first);
    EXPECT_FALSE(first->activeSelf());
    // Moved while free, so the position checked after reuse must come from CreateObject and not
    // from the last use.
    first->transform()->SetLocalPosition({9, 9, 0});
    SceneObject* third = Make("TipItem", {0, 3, 0});
    EXPECT_EQ(third, first);
    EXPECT_TRUE(third->activeSelf());
    EXPECT_EQ(third->transform()->localPosition(), (Vector3{0, 3, 0}));
    EXPECT_EQ(pool().Members("TipItem").size(), 2u);
}

TEST_F(ObjectPoolTest, ReuseTakesTheFirstFreeMemberInCreationOrder) {
    SceneObject* a = Make();
    SceneObject* b = Make();
    SceneObject* c = Make();
    // Collected in the order c, b, yet b comes back first because it was created first. The last
    // Make finds a, b and c active and has to make a fourth object.
    pool().CollectObject(c);
    pool().CollectObject(b);
    EXPECT_EQ(Make(), b);
    EXPECT_EQ(Make(), c);
    EXPECT_NE(Make(), a);
}

TEST_F(ObjectPoolTest, ClearDestroysTheKeysMembersAndStartsAnew) {
    SceneObject* a = Make();
    // The raw pointer cannot be asked after the destroy; the Ref turns false once the object is
    // gone.
    Engine::Ref<SceneObject> ra(a);
    pool().CollectObject(a);
    Make("Other");
    pool().Clear("TipItem");
    pool().Clear("NoSuchKey");
    Frames(1);
    EXPECT_FALSE(ra);
    EXPECT_EQ(pool().Members("Other").size(), 1u);
    SceneObject* fresh = Make();
    EXPECT_TRUE(fresh->activeSelf());
    EXPECT_EQ(pool().Members("TipItem").size(), 1u);

    pool().ClearAll();
    Frames(1);
    EXPECT_TRUE(pool().Members("Other").empty());
    EXPECT_TRUE(pool().Members("TipItem").empty());
}

TEST_F(ObjectPoolTest, MemberDestroyedElsewhereIsDroppedNotReused) {
    SceneObject* a = Make();
    pool().CollectObject(a);
    SceneObject::Destroy(a);  // someone else destroys a free member
    SceneObject* b = Make();  // same frame: the destroy is only requested
    EXPECT_NE(b, a);
    Frames(1);
    EXPECT_EQ(pool().Members("TipItem"), (std::vector<SceneObject*>{b}));
    pool().CollectObject(b);
    EXPECT_EQ(Make(), b);
}

TEST_F(ObjectPoolTest, DelayedCollectWaitsScaledTimeAndSkipsAGoneObject) {
    SceneObject* a = Make();
    SceneObject* b = Make();
    pool().CollectObject(a, 0.5f);
    pool().CollectObject(b, 0.5f);
    SceneObject::Destroy(b);
    // At sixty frames a second 0.5 s is 30 frames: after 29, about 0.483 s, a is still active, and
    // the next frame collects it. By then b is gone, and its pending collect must not disturb the
    // pool.
    Frames(29);
    EXPECT_TRUE(a->activeSelf());
    Frames(1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool().Members("TipItem"), (std::vector<SceneObject*>{a}));
}

TEST_F(ObjectPoolTest, CollectOfNothingIsIgnoredAndNoTemplateMakesNothing) {
    pool().CollectObject(nullptr);
    EXPECT_EQ(pool().CreateObject("Empty", nullptr, layer->transform(), {}), nullptr);
    EXPECT_TRUE(log.Contains("ObjectPool: no template to create 'Empty' from"));
}

}  // namespace

/*
 * Checks transforms inside a live scene tree: local values composing into world values and back,
 * parenting, sibling order, path lookup, and what reparenting does to activity and scene
 * membership. Objects made without a parent become roots of the active scene, and the tests work
 * on bare Transform pointers that they do not own. Lifecycle calls of a Recorder land in the
 * journal inherited from the fixture, and refusals are read from the inherited log. Both pile up
 * during a test, so the order of steps and checks matters.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/engine_test.h"

using namespace Engine;
using CoreTest::Journal;
using CoreTest::Recorder;

namespace {

class TransformTest : public CoreTest::RecorderTest {
  protected:
    Transform* Make(const std::string& name, Transform* parent = nullptr) {
        return SceneObject::Create(name, parent)->transform();
    }
};

// Copies both arguments first, so each expression is evaluated once for the three checks, and the
// do-while makes the macro one statement. The tolerance is absolute per axis, and #a prints the
// source text of the value that failed.
#define EXPECT_VEC3_NEAR(a, b)                  \
    do {                                        \
        Vector3 va_ = (a), vb_ = (b);           \
        EXPECT_NEAR(va_.x, vb_.x, 1e-4f) << #a; \
        EXPECT_NEAR(va_.y, vb_.y, 1e-4f) << #a; \
        EXPECT_NEAR(va_.z, vb_.z, 1e-4f) << #a; \
    } while (0)

TEST_F(TransformTest, WorldValuesComposeThroughTheParentChain) {
    Transform* p = Make("P");
    p->SetLocalPosition({1, 2, 0});
    p->SetLocalEulerAngles({0, 0, 90});
    p->SetLocalScale({2, 2, 1});
    Transform* c = Make("C", p);
    c->SetLocalPosition({1, 0, 0});
    c->SetLocalEulerAngles({0, 0, 45});
    c->SetLocalScale({0.5f, 3, 1});
    Transform* g = Make("G", c);
    g->SetLocalPosition({0, 1, 0});

    EXPECT_VEC3_NEAR(c->position(), Vector3(1, 4, 0));  // (1,2) + rot90(2 * (1,0))
    EXPECT_NEAR(c->eulerAngles().z, 135.0f, 1e-3f);
    // Scales multiply axis by axis down the chain: 2 * 0.5 = 1, 2 * 3 = 6, 1 * 1 = 1.
    EXPECT_VEC3_NEAR(c->lossyScale(), Vector3(1, 6, 1));
    // G: c's local (0,1) scaled by 3 -> (0,3), rotated 45 -> (-2.1213, 2.1213), then by P.
    Vector3 inP = Vector3(1, 0, 0) + Quaternion::Euler(0, 0, 45) * Vector3(0, 3, 0);
    // P scales just x and y, but inP has z 0, so doubling the whole vector gives the same point.
    // inP is (-1.1213, 2.1213), doubled (-2.2426, 4.2426), turned by 90 degrees (-4.2426,
    // -2.2426), and moved by P to (-3.2426, -0.2426).
    Vector3 world = Vector3(1, 2, 0) + Quaternion::Euler(0, 0, 90) * (inP * 2.0f);
    EXPECT_VEC3_NEAR(g->position(), world);
    EXPECT_VEC3_NEAR(g->TransformPoint({0, 0, 0}), world);
    EXPECT_VEC3_NEAR(g->InverseTransformPoint(world), Vector3(0, 0, 0));
    // The inverse undoes the steps in reverse order: (1,4) - (1,2) = (0,2), turned back by 90
    // degrees to (2,0), then divided by 2 to (1,0).
    EXPECT_VEC3_NEAR(p->InverseTransformPoint(c->position()), Vector3(1, 0, 0));
}

TEST_F(TransformTest, SettingWorldValuesUnderAParentSetsTheMatchingLocalOnes) {
    Transform* p = Make("P");
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 0, 90});
    p->SetLocalScale({2, 2, 1});
    Transform* c = Make("C", p);
    // The parent's transform is taken out of the world point: (10,4) - (10,0) = (0,4), turned by
    // -90 degrees to (4,0), halved to (2,0).
    c->SetPosition({10, 4, 0});
    EXPECT_VEC3_NEAR(c->localPosition(), Vector3(2, 0, 0));
    EXPECT_VEC3_NEAR(c->position(), Vector3(10, 4, 0));
    c->SetEulerAngles({0, 0, 120});
    EXPECT_NEAR(c->localEulerAngles().z, 30.0f, 1e-3f);
    // The step is taken along world axes and is not scaled by the parent. Along the child's own
    // axes, at 120 degrees, it would end near (9.5, 4.87) instead.
    c->Translate({1, 0, 0});
    EXPECT_VEC3_NEAR(c->position(), Vector3(11, 4, 0));
}

TEST_F(TransformTest, LocalEulerAnglesReadBackNormalised) {
    Transform* t = Make("T");
    // Angles read back in the range from 0 up to 360, so -90 becomes 270 and a full turn becomes
    // 0.
    t->SetLocalEulerAngles({0, 0, -90});
    EXPECT_NEAR(t->localEulerAngles().z, 270.0f, 1e-3f);
    t->SetLocalEulerAngles({0, 0, 360});
    EXPECT_NEAR(t->localEulerAngles().z, 0.0f, 1e-3f);
    // The same rotation can also be written as (180, 0, 210), so this fixes which of the equal
    // triples is returned.
    t->SetLocalEulerAngles({0, 180, 30});
    EXPECT_VEC3_NEAR(t->localEulerAngles(), Vector3(0, 180, 30));
}

TEST_F(TransformTest, SetParentKeepsWorldValuesOrLocalValuesAsAsked) {
    Transform* p = Make("P");
    p->SetLocalPosition({5, 5, 0});
    p->SetLocalEulerAngles({0, 0, 90});
    p->SetLocalScale({2, 2, 1});
    Transform* a = Make("A");
    a->SetLocalPosition({1, 0, 0});
    a->SetLocalEulerAngles({0, 0, 30});
    Transform* b = Make("B");
    b->SetLocalPosition({1, 0, 0});

    // Keeping world values means new local ones are worked out: scale 1 / 2 = 0.5, angle 30 - 90 =
    // -60, position (1,0) - (5,5) = (-4,-5), turned back to (-5,4) and halved to (-2.5,2).
    a->SetParent(p, true);
    EXPECT_EQ(a->parent(), p);
    EXPECT_VEC3_NEAR(a->position(), Vector3(1, 0, 0));
    EXPECT_NEAR(a->eulerAngles().z, 30.0f, 1e-3f);
    EXPECT_VEC3_NEAR(a->lossyScale(), Vector3(1, 1, 1));
    EXPECT_VEC3_NEAR(a->localScale(), Vector3(0.5f, 0.5f, 1));

    // Keeping local values lets the object jump in the world: (5,5) plus (2,0) turned by 90
    // degrees is (5,7).
    b->SetParent(p, false);
    EXPECT_VEC3_NEAR(b->localPosition(), Vector3(1, 0, 0));
    EXPECT_VEC3_NEAR(b->position(), Vector3(5, 7, 0));

    // A null parent makes it a root again, here in the active scene, with the parent's scale and
    // turn folded back into its own values.
    a->SetParent(nullptr, true);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_VEC3_NEAR(a->position(), Vector3(1, 0, 0));
    EXPECT_EQ(a->sceneObject()->scene(), runtime().scenes().activeScene());
}

TEST_F(TransformTest, SetParentRefusesCycles) {
    Transform* a = Make("A");
    Transform* b = Make("B", a);
    Transform* c = Make("C", b);
    // Parenting to a grandchild or to itself would close a loop in the parent chain. Both are
    // refused with the same log line and leave the tree as it was.
    a->SetParent(c);
    a->SetParent(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->parent(), b);
    EXPECT_EQ(log.Count("cannot parent 'A' under its own descendant"), 2);
}

TEST_F(TransformTest, SiblingOrder) {
    Transform* p = Make("P");
    Transform* a = Make("A", p);
    Transform* b = Make("B", p);
    Transform* c = Make("C", p);
    auto names = [&] {
        std::string s;
        for (int i = 0; i < p->childCount(); ++i) s += p->GetChild(i)->sceneObject()->name();
        return s;
    };
    EXPECT_EQ(names(), "ABC");
    EXPECT_EQ(c->GetSiblingIndex(), 2);
    c->SetAsFirstSibling();
    EXPECT_EQ(names(), "CAB");
    c->SetAsLastSibling();
    EXPECT_EQ(names(), "ABC");
    // The index is the place after the move: taking A out of ABC leaves BC, and inserting it at 1
    // gives BAC.
    a->SetSiblingIndex(1);
    EXPECT_EQ(names(), "BAC");
    // An index out of range is clamped, not refused: 99 means last and -5 means first. GetChild,
    // by contrast, answers null outside the range.
    a->SetSiblingIndex(99);
    EXPECT_EQ(names(), "BCA");
    a->SetSiblingIndex(-5);
    EXPECT_EQ(names(), "ABC");
    EXPECT_EQ(p->GetChild(3), nullptr);
    EXPECT_EQ(p->GetChild(-1), nullptr);
    // A reparented child is appended last.
    Transform* d = Make("D");
    d->SetParent(p);
    EXPECT_EQ(names(), "ABCD");
    (void)b;
}

TEST_F(TransformTest, RootsHaveASiblingOrderInTheirScene) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    // A root has no parent to hold the order, so the scene's own list of roots must change.
    b->SetAsFirstSibling();
    EXPECT_EQ(runtime().scenes().activeScene()->GetRootObjects().front(), b->sceneObject());
}

TEST_F(TransformTest, FindWalksExactChildNamesIncludingInactiveOnes) {
    Transform* root = Make("Root");
    Transform* a = Make("A", root);
    Transform* b = Make("B", a);
    Transform* c = Make("C", b);
    Make("Bee", a);
    // An inactive object must still be found, and the walk must also pass through it to reach C.
    b->sceneObject()->SetActive(false);
    // The walk starts at the children of root, so a bare "B" finds nothing although B lies deeper.
    // An empty path is the start itself, while the empty part in "A//B" matches no child. Names
    // must match in full and in case: "A/Be" does not find Bee.
    struct Case {
        const char* path;
        Transform* expected;
    } cases[] = {
        {"A/B/C", c},         {"A/B", b},        {"A", a},       {"", root},     {"A/Bee", a->GetChild(1)},
        {"A/X/C", nullptr},   {"A/Be", nullptr}, {"a", nullptr}, {"B", nullptr}, {"A//B", nullptr},
        {"A/B/C/D", nullptr},
    };
    for (auto& k : cases) EXPECT_EQ(root->Find(k.path), k.expected) << "path '" << k.path << "'";
    EXPECT_EQ(b->Find("C"), c);
}

TEST_F(TransformTest, FindWorksOnDetachedTreesAndOnALoneTransform) {
    auto detached = SceneObject::NewDetached("D");
    auto child = SceneObject::NewDetached("K");
    // Attach takes the child over, so child is moved from here and the returned pointer is the way
    // to reach it.
    SceneObject* k = SceneObject::Attach(std::move(child), detached->transform());
    EXPECT_EQ(detached->transform()->Find("K"), k->transform());
    EXPECT_EQ(detached->transform()->Find("Q"), nullptr);
    // A transform without a scene object has no siblings or scene. Lookups must still answer, and
    // the two setters below leave it unchanged.
    Transform lone;
    EXPECT_EQ(lone.Find("X"), nullptr);
    EXPECT_EQ(lone.Find(""), &lone);
    EXPECT_EQ(lone.childCount(), 0);
    EXPECT_EQ(lone.GetSiblingIndex(), 0);
    lone.SetSiblingIndex(3);
    lone.SetParent(detached->transform());
    EXPECT_EQ(lone.parent(), nullptr);
}

TEST_F(TransformTest, ReparentingChangesActivity) {
    Transform* off = Make("Off");
    off->sceneObject()->SetActive(false);
    Transform* on = Make("On");
    Transform* a = Make("A");
    a->sceneObject()->Add<Recorder>(&j, "A");
    // Drops what was recorded while the component was added, so each later Take holds just the
    // calls of the move before it.
    j.Take();
    a->SetParent(off);
    EXPECT_FALSE(a->sceneObject()->activeInHierarchy());
    EXPECT_EQ(j.Take(), "A.OnDisable");
    a->SetParent(on);
    EXPECT_TRUE(a->sceneObject()->activeInHierarchy());
    EXPECT_EQ(j.Take(), "A.OnEnable");
    // The object goes from an active parent to being an active root. Its activity does not change,
    // so no callback may run.
    a->SetParent(nullptr);
    EXPECT_EQ(j.Take(), "");
}

TEST_F(TransformTest, SetParentAcrossScenesMovesOwnership) {
    runtime().scenes().Register("Extra", [](Scene&) {
        SceneObject::Create("ExtraRoot");
        return true;
    });
    // The additive load leaves the first scene active, so objects made without a parent still go
    // there. The new scene can be looked up straight away, with no frame in between.
    runtime().scenes().LoadScene("Extra", LoadSceneMode::Additive);
    Scene* main = runtime().scenes().activeScene();
    Scene* extra = runtime().scenes().GetSceneByName("Extra");
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(main, extra);
    SceneObject* extraRoot = extra->GetRootObjects().at(0);
    Transform* holder = Make("Holder");
    Transform* moved = SceneObject::Create("Moved", extraRoot->transform())->transform();

    moved->SetParent(holder);
    EXPECT_EQ(moved->sceneObject()->scene(), main);
    // The subtree follows its root: Holder takes Moved along. Holder was the one root of main,
    // which is now empty.
    holder->SetParent(extraRoot->transform());
    EXPECT_EQ(holder->sceneObject()->scene(), extra);
    EXPECT_EQ(main->rootCount(), 0u);
    holder->SetParent(nullptr);  // back to being a root of the scene it is in now
    EXPECT_EQ(holder->sceneObject()->scene(), extra);
    EXPECT_EQ(extra->rootCount(), 2u);

    Ref<SceneObject> keep(moved->sceneObject());
    // MainRoot is created in the active scene, so this brings Holder and Moved out of extra before
    // it is unloaded. If the move had left them with extra, the unload would destroy them and the
    // Ref would no longer hold.
    holder->SetParent(SceneObject::Create("MainRoot")->transform());
    runtime().scenes().UnloadScene(extra);
    EXPECT_TRUE(keep);
    EXPECT_EQ(keep->scene(), main);
}

TEST_F(TransformTest, ChangeStampFollowsAncestors) {
    Transform* p = Make("P");
    Transform* c = Make("C", p);
    // Stamps are compared with an earlier reading, not with fixed numbers, so the reading is
    // renewed before each change. A change passes down to children but not up: the last step
    // alters the child and expects the parent's stamp to be equal.
    uint64_t before = c->changeStamp();
    p->SetLocalPosition({1, 0, 0});
    EXPECT_GT(c->changeStamp(), before);
    before = c->changeStamp();
    c->SetLocalScale({2, 2, 2});
    EXPECT_GT(c->changeStamp(), before);
    before = p->changeStamp();
    c->SetLocalScale({3, 3, 3});
    EXPECT_EQ(p->changeStamp(), before);
}

TEST_F(TransformTest, IsChildOfAndRoot) {
    Transform* a = Make("A");
    Transform* b = Make("B", a);
    Transform* c = Make("C", b);
    EXPECT_TRUE(c->IsChildOf(a));
    // A transform counts as a child of itself, so callers that mean strict descent must test for
    // equality too.
    EXPECT_TRUE(c->IsChildOf(c));
    EXPECT_FALSE(a->IsChildOf(c));
    EXPECT_EQ(c->root(), a);
}

}  // namespace

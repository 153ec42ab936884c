// Deep copies: where they land, what they keep, how refs are remapped, and when they wake.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "tests/engine/serial/serial_fixtures.h"

using namespace Engine;
using namespace SerialTest;

namespace {

class InstantiateTest : public SerialFixture {
  protected:
    // A file that fails to load marks the test failed and yields null, so a caller should assert
    // the result before dereferencing it.
    std::shared_ptr<Prefab> Load(const char* text) {
        auto r = Prefab::FromJson(text, "test.json");
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? r.value() : nullptr;
    }
};

TEST_F(InstantiateTest, RefsIntoTheCopyAreRemappedAndRefsOutsideAreKept) {
    // A root of its own, not under Original, so refs to it point out of the copied tree.
    SceneObject* outside = SceneObject::Create("Outside");
    Probe* outsideProbe = outside->Add<Probe>();
    SceneObject* original = SceneObject::Create("Original");
    SceneObject* child = SceneObject::Create("Child", original->transform());
    Probe* childProbe = child->Add<Probe>();
    Probe* p = original->Add<Probe>();
    p->object = child;
    p->anchor = child->transform();
    p->peer = childProbe;
    p->anything = outsideProbe;
    // One ref into the tree, one out of it and one empty: each element has to be decided
    // separately, and the null must keep its place.
    p->peers = {childProbe, outsideProbe, nullptr};
    p->objects = {outside, original};
    p->sprite = Sprite("Common:star");
    p->onUse.Add(PersistentCall{child, "", "OnOk", {}, false, nullptr});
    // The target lies outside the tree but the argument inside it, so the two must be remapped
    // independently: the copy's call keeps "Outside" and passes the copy's own child.
    p->onUse.Add(PersistentCall{outside, "", "Take", Ref<Object>(child), false, nullptr});

    SceneObject* copy = Instantiate(original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    SceneObject* copyChild = copy->transform()->Find("Child")->sceneObject();
    ASSERT_NE(copyChild, child);
    Probe* q = copy->Get<Probe>();
    EXPECT_EQ(q->object.Get(), copyChild);
    EXPECT_EQ(q->anchor.Get(), copyChild->transform());
    EXPECT_EQ(q->peer.Get(), copyChild->Get<Probe>());
    EXPECT_EQ(q->anything.Get(), outsideProbe);
    EXPECT_EQ(q->peers[0].Get(), copyChild->Get<Probe>());
    EXPECT_EQ(q->peers[1].Get(), outsideProbe);
    EXPECT_FALSE(q->peers[2]);
    EXPECT_EQ(q->objects[0].Get(), outside);
    // A ref to the copied root itself counts as a ref into the copy.
    EXPECT_EQ(q->objects[1].Get(), copy);
    // Assets are shared, not cloned: both probes hold the same sprite pointer.
    EXPECT_EQ(q->sprite, Sprite("Common:star"));
    EXPECT_EQ(q->onUse.calls()[0].target.Get(), copyChild);
    EXPECT_EQ(q->onUse.calls()[1].target.Get(), outside);
    EXPECT_EQ(q->onUse.calls()[1].arg, MessageArg(Ref<Object>(copyChild)));
    // The original is untouched.
    EXPECT_EQ(p->object.Get(), child);
    EXPECT_EQ(p->onUse.calls()[0].target.Get(), child);
}

TEST_F(InstantiateTest, TheCopyIsTheLastChildOfItsParentOrARootOfTheActiveScene) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject::Create("First", parent->transform());
    SceneObject* original = SceneObject::Create("Item");
    original->SetLayer(3);
    original->SetTag("Pickup");
    original->transform()->SetLocalPosition({4, 5, 0});

    SceneObject* copy = Instantiate(original, parent->transform());
    EXPECT_EQ(copy->parent(), parent);
    // "First" has index 0, so the copy appended after it has index 1.
    EXPECT_EQ(copy->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(copy->name(), "Item");
    EXPECT_EQ(copy->layer(), 3);
    EXPECT_EQ(copy->tag(), "Pickup");
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(4, 5, 0));

    // Without a parent argument the copy becomes a root, listed last in the active scene.
    SceneObject* root = Instantiate(original);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(root->scene(), runtime().scenes().activeScene());
    auto roots = runtime().scenes().activeScene()->GetRootObjects();
    EXPECT_EQ(roots.back(), root);
}

TEST_F(InstantiateTest, KeepsTransformClassComponentOrderAndSkipsUnregisteredClasses) {
    SceneObject* original = SceneObject::CreateWith<TestRect>("Panel");
    static_cast<TestRect*>(original->transform())->size = {30, 40};
    original->Add<Receiver>()->id = "first";
    // Placed between registered components so that skipping it must close the gap: TestImage is at
    // index 3 in the original and at index 2 in the copy.
    original->Add<Unregistered>();
    original->Add<TestImage>()->fill = 0.25f;
    original->Add<Receiver>()->id = "second";
    auto* disabled = original->Add<Probe>();
    disabled->SetEnabled(false);
    // The count of warnings below starts here and is not reset before the second copy, which must
    // add none.
    log.Clear();

    SceneObject* copy = Instantiate(original);
    auto* rect = dynamic_cast<TestRect*>(copy->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->size, Vector2(30, 40));
    ASSERT_EQ(copy->components().size(), 5u);  // transform, Receiver, TestImage, Receiver, Probe
    auto receivers = copy->GetAll<Receiver>();
    ASSERT_EQ(receivers.size(), 2u);
    EXPECT_EQ(receivers[0]->id, "first");
    EXPECT_EQ(receivers[1]->id, "second");
    EXPECT_EQ(copy->components()[2].get(), copy->Get<TestImage>());
    EXPECT_FLOAT_EQ(copy->Get<TestImage>()->fill, 0.25f);
    EXPECT_FALSE(copy->Get<Probe>()->enabled());
    EXPECT_EQ(copy->Get<Unregistered>(), nullptr);
    EXPECT_EQ(log.Count("Serial: a component of class"), 1);

    Instantiate(original);
    EXPECT_EQ(log.Count("Serial: a component of class"), 1) << "warned once per class";
}

TEST_F(InstantiateTest, ACopyOfAComponentReturnsItsCounterpart) {
    SceneObject* original = SceneObject::Create("Holder");
    SceneObject* child = SceneObject::Create("Inner", original->transform());
    // A first Receiver that is not the wanted one: returning simply the first match by type would
    // fail the checks below.
    child->Add<Receiver>();
    Receiver* wanted = child->Add<Receiver>();
    wanted->id = "wanted";
    // Copying a component copies its whole object and returns the copy's matching component.
    Receiver* copy = Instantiate(wanted);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, wanted);
    EXPECT_EQ(copy->id, "wanted");
    EXPECT_EQ(copy->sceneObject()->name(), "Inner");
    // Copying starts at the component's own object, so "Holder" is not copied and "Inner" becomes
    // a root.
    EXPECT_EQ(copy->sceneObject()->parent(), nullptr);
    EXPECT_EQ(copy->sceneObject()->GetAll<Receiver>()[1], copy);
    // The cast picks the SceneObject overload, which a bare nullptr could not do. Null input gives
    // null back and a log line, not a crash.
    EXPECT_EQ(Instantiate(static_cast<const SceneObject*>(nullptr)), nullptr);
    EXPECT_TRUE(log.Contains("Serial: Instantiate: the object to copy is null"));
}

// Each Awake entry in the journal shows how many children the watched object has at that moment,
// or "none" without a watch. Root has three children, B two and A one, so a tree still being built
// would give smaller numbers. "Off" is the only inactive object.
const char* kMarkers = R"({
  "name": "Root",
  "components": [{"type": "Marker", "id": "root", "watch": {"ref": "Root/B"}},
                 {"type": "Marker", "id": "root2", "watch": {"ref": "Root"}}],
  "children": [
    {"name": "A", "components": [{"type": "Marker", "id": "a", "watch": {"ref": "Root/A"}}],
     "children": [{"name": "A1", "components": [{"type": "Marker", "id": "a1"}]}]},
    {"name": "Off", "active": false, "components": [{"type": "Marker", "id": "off"}]},
    {"name": "B", "components": [{"type": "Marker", "id": "b"}],
     "children": [{"name": "B1"}, {"name": "B2"}]}
  ]
})";

TEST_F(InstantiateTest, AnActiveCopyWakesInsideTheCallPreOrderAfterTheWholeTreeExists) {
    auto prefab = Load(kMarkers);
    ASSERT_TRUE(prefab);
    EXPECT_EQ(TakeJournal(), "") << "a template never wakes";
    // The template's six Markers exist as real objects, though none of them has woken.
    EXPECT_EQ(Marker::alive, 6);

    SceneObject* copy = Instantiate(*prefab);
    ASSERT_NE(copy, nullptr);
    // root's Awake already sees B's two children and its own three: the whole copy existed.
    EXPECT_EQ(TakeJournal(),
              "root.Awake(2) root.OnEnable root2.Awake(3) root2.OnEnable a.Awake(1) a.OnEnable "
              "a1.Awake(none) a1.OnEnable b.Awake(none) b.OnEnable");
    copy->transform()->Find("Off")->sceneObject()->SetActive(true);
    // Reading the journal also empties it, so only the entries since the last read appear here.
    EXPECT_EQ(TakeJournal(), "off.Awake(none) off.OnEnable");
}

TEST_F(InstantiateTest, ACopyOfAnInactiveTemplateStaysAsleepUntilActivated) {
    auto prefab = Load(R"({"name": "Sleeper", "active": false,
        "components": [{"type": "Marker", "id": "s"}], "children": [{"name": "C", "components": [{"type": "Marker", "id": "c"}]}]})");
    ASSERT_TRUE(prefab);
    SceneObject* copy = Instantiate(*prefab);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->activeInHierarchy());
    // Letting frames pass shows that waking is not merely put off to a later update.
    Frames(2);
    EXPECT_EQ(TakeJournal(), "");
    copy->SetActive(true);
    // Activating the root wakes the whole copy inside the SetActive call, parent before child.
    EXPECT_EQ(TakeJournal(), "s.Awake(none) s.OnEnable c.Awake(none) c.OnEnable");

    // Under an inactive parent an active copy does not wake either.
    SceneObject* closed = SceneObject::Create("Closed");
    closed->SetActive(false);
    auto awake = Load(R"({"name": "Awake", "components": [{"type": "Marker", "id": "w"}]})");
    // The copy's own flag is active; only the closed parent keeps it asleep, so opening that
    // parent is enough to wake it.
    Instantiate(*awake, closed->transform());
    EXPECT_EQ(TakeJournal(), "");
    closed->SetActive(true);
    EXPECT_EQ(TakeJournal(), "w.Awake(none) w.OnEnable");
}

TEST_F(InstantiateTest, APrefabMadeFromALiveObjectIsATemplateOfItsState) {
    SceneObject* live = SceneObject::Create("Live");
    auto* m = live->Add<Marker>();
    m->id = "live";
    // A ref to the object itself: in a copy it must lead to that copy, not back to the live object
    // or to the template.
    m->watch = live;
    // Throws away the entries from the live object's own waking, so the next read sees only what
    // making the template causes.
    TakeJournal();
    auto prefab = Prefab::FromObject(*live);
    EXPECT_EQ(TakeJournal(), "") << "the template is detached and does not wake";
    // Changed after the template was taken: the copy still reads "live", so the template has its
    // own state.
    m->id = "changed";
    SceneObject* copy = Instantiate(*prefab);
    EXPECT_EQ(copy->Get<Marker>()->id, "live");
    EXPECT_EQ(copy->Get<Marker>()->watch.Get(), copy);
    // 0, not "none": the remapped ref was already set when Awake ran, and the copy has no
    // children.
    EXPECT_EQ(TakeJournal(), "live.Awake(0) live.OnEnable");
}

}  // namespace

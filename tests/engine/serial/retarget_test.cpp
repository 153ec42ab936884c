// Swapping an object for a fresh copy of its template: where the copy lands, who follows it,
// and what is left alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/serial/prefab.h"
#include "engine/serial/retarget.h"
#include "tests/engine/serial/serial_fixtures.h"

using namespace Engine;
using namespace SerialTest;

namespace {

// Adds a small level and a template of it to the shared serial fixture. Tests change or swap the
// live level and then compare the result with what `pristine` captured.
class RetargetTest : public SerialFixture {
  protected:
    // A "Level" root with a child "Room/Key" carrying a Probe, its pristine template taken now.
    SceneObject* MakeLevel() {
        SceneObject* level = SceneObject::Create("Level");
        SceneObject* room = SceneObject::Create("Room", level->transform());
        SceneObject* key = SceneObject::Create("Key", room->transform());
        key->Add<Probe>()->label = "first";
        level->Add<Probe>()->object = key;  // a ref inside the level
        // Switched off before the template is taken, so `pristine` records an inactive root and
        // copies of it start inactive, whatever the live level does later.
        level->SetActive(false);
        pristine = Prefab::FromObject(*level, "Level");
        return level;
    }
    std::shared_ptr<Prefab> pristine;
};

// Covers each way a watcher can name the level: a single ref, a list entry, a component ref, a
// call's target and a call's argument. Roots are created in the order Before, Level, After so that
// the copy's place can be checked.
TEST_F(RetargetTest, TheCopyTakesThePlaceAndEveryoneWhoNamedTheOldOneFollows) {
    SceneObject* before = SceneObject::Create("Before");
    SceneObject* level = MakeLevel();
    SceneObject* after = SceneObject::Create("After");
    Probe* watcher = after->Add<Probe>();
    Probe* oldKeyProbe = level->transform()->Find("Room/Key")->sceneObject()->Get<Probe>();
    watcher->object = level;
    watcher->objects = {before, level};
    watcher->peer = oldKeyProbe;
    // Names the level twice over: as the target, and through an argument that refers to a
    // component deeper inside it.
    watcher->onUse.Add(PersistentCall{level, "", "OnOk", Ref<Object>(oldKeyProbe), false, nullptr});
    oldKeyProbe->label = "played";  // the old level has changed since
    // Taken before the swap, so that any later rise shows that an unrelated property was written.
    const int titleSets = watcher->titleSets;
    // A Ref reads as null once its object is destroyed, where the raw `level` pointer would dangle
    // after the swap.
    Ref<SceneObject> old(level);

    SceneObject* fresh = ReplaceWithCopy(*level, *pristine);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name(), "Level");
    EXPECT_FALSE(fresh->activeSelf());
    std::vector<SceneObject*> roots = fresh->scene()->GetRootObjects();
    // An index among the roots: with Before at 0, the copy should be at 1 and After at 2.
    // Appending the copy at the end would put it behind After.
    auto place = std::find(roots.begin(), roots.end(), fresh) - roots.begin();
    auto afterPlace = std::find(roots.begin(), roots.end(), after) - roots.begin();
    EXPECT_EQ(place + 1, afterPlace) << "the copy sits where the old one was";

    Probe* freshKey = fresh->transform()->Find("Room/Key")->sceneObject()->Get<Probe>();
    EXPECT_EQ(freshKey->label, "first") << "the copy is the template's first state";
    // The level's own inner ref must lead to the copy's Key, not back to the Key of the replaced
    // level.
    EXPECT_EQ(fresh->Get<Probe>()->object.Get(), freshKey->sceneObject());
    EXPECT_EQ(watcher->object.Get(), fresh);
    EXPECT_EQ(watcher->objects[0].Get(), before);
    EXPECT_EQ(watcher->objects[1].Get(), fresh);
    EXPECT_EQ(watcher->peer.Get(), freshKey);
    EXPECT_EQ(watcher->onUse.calls()[0].target.Get(), fresh);
    EXPECT_EQ(watcher->onUse.calls()[0].arg, MessageArg(Ref<Object>(freshKey)));
    EXPECT_EQ(watcher->titleSets, titleSets) << "fields that named nothing of the level are not set";
    EXPECT_FALSE(old) << "the old one is gone at once";
}

TEST_F(RetargetTest, WhatTheTemplateLacksReadsAbsentAndTheCopyWakesAsTheTemplateWasTaken) {
    SceneObject* level = MakeLevel();
    level->SetActive(true);
    // Made while the level ran: the template never had it.
    SceneObject* extra = SceneObject::Create("Extra", level->transform());
    Probe* watcher = SceneObject::Create("Watcher")->Add<Probe>();
    watcher->object = extra;
    watcher->anchor = level->transform();

    SceneObject* fresh = ReplaceWithCopy(*level, *pristine);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->activeSelf()) << "the template was taken asleep";
    // Extra has no counterpart in the copy, so the ref ends up null, neither kept on the old
    // object nor moved to some other one.
    EXPECT_FALSE(watcher->object);
    EXPECT_EQ(watcher->anchor.Get(), fresh->transform());
}

TEST_F(RetargetTest, RetargetRefsChangesOnlyTheFieldsThatNameMappedObjects) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* holder = SceneObject::Create("Holder");
    Probe* p = SceneObject::Create("Child", holder->transform())->Add<Probe>();
    p->object = a;
    // Mixes an entry to remap, one that already names the new object and a null. The last two must
    // stay as they are.
    p->objects = {a, b, nullptr};
    RefRemap remap;
    remap.Add(a, b);
    // The two changes are `object` and the one entry of `objects` that named A. The refs sit on a
    // child, so the walk covers the whole tree under `holder`.
    EXPECT_EQ(RetargetRefs(*holder, remap), 2);
    EXPECT_EQ(p->object.Get(), b);
    EXPECT_EQ(p->objects[0].Get(), b);
    EXPECT_EQ(p->objects[1].Get(), b);
    EXPECT_FALSE(p->objects[2]);
    // A second pass with the same map finds nothing to do, because B itself is not mapped to
    // anything.
    EXPECT_EQ(RetargetRefs(*holder, remap), 0) << "nothing names A any more";
}

}  // namespace

// Persistent calls: reaching registered methods by name, with their argument, and skipping
// (with a log line) whatever cannot be reached.
#include <gtest/gtest.h>

#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "tests/engine/serial/serial_fixtures.h"

using namespace Engine;
using namespace SerialTest;

namespace {

class PersistentCallTest : public SerialFixture {
  protected:
    // The prefab is a local, so callers get only the copy and do not hold the template. A broken
    // file gives null, which they must assert against.
    SceneObject* Build(const char* text) {
        auto prefab = Prefab::FromJson(text, "calls.json");
        EXPECT_TRUE(prefab.ok()) << prefab.error();
        if (!prefab.ok()) return nullptr;
        return Instantiate(*prefab.value());
    }
};

// Eight calls on one inactive target. "Missing" and "Boom" sit between calls that work, so
// stopping at either would lose entries from the journal. An argument is accepted both bare, as 3,
// and tagged with its type, as {"int": 9}.
const char* kButton = R"({
  "name": "Root",
  "components": [{"type": "Probe", "onUse": [
      {"target": "Root/Panel/Ok", "component": "Receiver", "method": "OnOk"},
      {"target": "Root/Panel/Ok", "method": "Take", "arg": 3},
      {"target": "Root/Panel/Ok", "method": "Missing"},
      {"target": "Root/Panel/Ok", "method": "Say", "arg": "hello"},
      {"target": "Root/Panel/Ok", "method": "Boom"},
      {"target": "Root/Panel/Ok", "method": "Toggle", "dynamic": true},
      {"target": "Root/Panel/Ok", "method": "Point", "arg": {"ref": "Root/Panel"}},
      {"target": "Root/Panel/Ok", "method": "Take", "arg": {"int": 9}}]}],
  "children": [{"name": "Panel", "children": [
      {"name": "Ok", "active": false, "components": [{"type": "Receiver", "id": "ok"}, {"type": "OtherReceiver"}]}]}]
})";

TEST_F(PersistentCallTest, CallsRunInOrderAndAnUnregisteredMethodIsLoggedAndSkipped) {
    SceneObject* root = Build(kButton);
    ASSERT_NE(root, nullptr);
    // Drops whatever building the object wrote, so the checks below see only the effects of
    // Invoke.
    TakeJournal();
    log.Clear();
    // The value passed here reaches only the call marked dynamic, as Toggle(true); the other calls
    // use the argument stored with them.
    root->Get<Probe>()->onUse.Invoke(true);
    // The target is inactive and still reached; a named component limits the call to it;
    // a thrown exception and an unknown method skip only their own call.
    EXPECT_EQ(TakeJournal(), "ok.OnOk ok.Take(3) ok.Say(hello) ok.Toggle(true) ok.Point(Panel) ok.Take(9)");
    EXPECT_EQ(log.Count("Serial: persistent call 'Missing' is not registered on 'Ok'; skipped"), 1);
    EXPECT_EQ(log.Count("Serial: persistent call 'Boom' on 'Ok' threw: receiver failed"), 1);
}

TEST_F(PersistentCallTest, WithoutAComponentEveryReceiverOnTheTargetIsCalled) {
    SceneObject* root = Build(
        R"({"name": "Root", "components": [{"type": "Probe", "onUse": [{"target": "Root/Ok", "method": "OnOk"}]}],
        "children": [{"name": "Ok", "components": [{"type": "Receiver", "id": "ok"}, {"type": "OtherReceiver"}]}]})");
    ASSERT_NE(root, nullptr);
    root->Get<Probe>()->onUse.Invoke();
    // Receivers on one target answer in component order.
    EXPECT_EQ(TakeJournal(), "ok.OnOk other.OnOk");
}

TEST_F(PersistentCallTest, CopiesCallTheirOwnTargetsAndGoneTargetsAreSkipped) {
    auto prefab = Prefab::FromJson(R"({"name": "Dialog", "components": [{"type": "Probe", "onUse": [
        {"target": "Dialog/Ok", "method": "OnOk"}, {"target": "Dialog/Ok", "component": "TestImage", "method": "OnOk"}]}],
        "children": [{"name": "Ok", "components": [{"type": "Receiver", "id": "?"}]}]})",
                                   "dialog.json");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    SceneObject* first = Instantiate(*prefab.value());
    SceneObject* second = Instantiate(*prefab.value());
    // Both copies start with the id "?", so each is renamed to show in the journal whose receiver
    // was called.
    first->transform()->Find("Ok")->sceneObject()->Get<Receiver>()->id = "first";
    second->transform()->Find("Ok")->sceneObject()->Get<Receiver>()->id = "second";
    log.Clear();
    second->Get<Probe>()->onUse.Invoke();
    EXPECT_EQ(TakeJournal(), "second.OnOk");
    // The second call finds its target but not the named component, so it is skipped and does not
    // fall back to the Receiver that is there.
    EXPECT_TRUE(log.Contains("Serial: persistent call 'OnOk': 'Ok' has no TestImage; skipped"));

    // Destroyed at once, so the target is already gone when the event is invoked.
    SceneObject::DestroyImmediate(first->transform()->Find("Ok")->sceneObject());
    log.Clear();
    first->Get<Probe>()->onUse.Invoke();
    EXPECT_EQ(TakeJournal(), "");
    // Both calls log a missing target, including the one naming TestImage: the target is checked
    // before the component.
    EXPECT_EQ(log.Count("Serial: persistent call 'OnOk': its target is gone; skipped"), 2);
}

TEST_F(PersistentCallTest, ACallMayDestroyTheEventsOwner) {
    SceneObject* owner = SceneObject::Create("Owner");
    auto* probe = owner->Add<Probe>();
    // Shows whether the owner still exists; the raw owner and probe pointers must not be used
    // after Invoke.
    Ref<SceneObject> ownerRef(owner);
    SceneObject* killer = SceneObject::Create("Killer");
    killer->Add<Receiver>()->victim = owner;
    SceneObject* survivor = SceneObject::Create("Survivor");
    survivor->Add<Receiver>()->id = "survivor";
    // Close destroys the receiver's victim, here the object holding this event, while a second
    // call is still waiting to run.
    probe->onUse.Add(PersistentCall{killer, "", "Close", {}, false, nullptr});
    probe->onUse.Add(PersistentCall{survivor, "", "Take", 2, false, nullptr});
    probe->onUse.Invoke();  // the walk goes on over its own copy of the calls
    EXPECT_FALSE(ownerRef);
    // "r" is the id of a Receiver that was given none. The survivor's entry proves that the walk
    // went on after the owner was destroyed.
    EXPECT_EQ(TakeJournal(), "r.Close survivor.Take(2)");
}

TEST_F(PersistentCallTest, AnAssetArgumentIsHeldByTheCall) {
    SceneObject* root = Build(R"({"name": "Root", "components": [{"type": "Probe", "onUse": [
        {"target": "Root/Ok", "method": "Point", "arg": {"asset": "Common:star", "type": "TestSprite"}}]}],
        "children": [{"name": "Ok", "components": [{"type": "Receiver", "id": "ok"}]}]})");
    ASSERT_NE(root, nullptr);
    // The prefab ended with Build, so once this list is emptied a call that did not own its
    // argument would have no sprite to pass.
    assets.clear();  // only the call holds the sprite now
    root->Get<Probe>()->onUse.Invoke();
    EXPECT_EQ(TakeJournal(), "ok.Point(Common:star)");
}

}  // namespace

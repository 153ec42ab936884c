/*
 * Exercises sending messages to components by string name. Load-time blocks bind a name to a
 * member function, and the tests send that name to one object, up through its parents or down
 * through its children. Receivers append what they got to one list shared by the whole file; Take
 * joins it with " | " and empties it, so a single string shows who was called, with what and in
 * which order. Sends that reach nobody are checked through the log or a false result instead.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/messages.h"
#include "engine/core/static_init.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

std::vector<std::string> calls;

struct Receiver : Behaviour {
    void OnUse() { calls.push_back(objectName() + ".OnUse"); }
    void OnCount(int n) { calls.push_back(objectName() + ".OnCount " + std::to_string(n)); }
    void OnScale(float f) { calls.push_back(objectName() + ".OnScale " + std::to_string(f)); }
    void OnText(const std::string& s) { calls.push_back(objectName() + ".OnText " + s); }
    // Takes the raw MessageArg and writes its index(), not its value, so the "OnAny 1" expected
    // after sending true is that index.
    void OnAny(const MessageArg& a) { calls.push_back(objectName() + ".OnAny " + std::to_string(a.index())); }
    // Left out of the registration block below, so a message with this name finds no receiver
    // although the method exists.
    void Hidden() { calls.push_back("hidden"); }
    void Explode() { throw std::runtime_error("kaboom"); }
};

// Registers nothing itself, so whatever it answers comes through Receiver's registrations.
struct SubReceiver : Receiver {};

struct Overrider : Receiver {
    void OwnUse() { calls.push_back(objectName() + ".OwnUse"); }
};

struct Unrelated : Behaviour {};

// Senders use the string, which need not match the method's C++ name: "OnUse" leads to
// Receiver::OnUse or to Overrider::OwnUse, depending on the component's class.
ENGINE_ON_LOAD {
    MessageTable::Register("OnUse", &Receiver::OnUse);
    MessageTable::Register("OnCount", &Receiver::OnCount);
    MessageTable::Register("OnScale", &Receiver::OnScale);
    MessageTable::Register("OnText", &Receiver::OnText);
    MessageTable::Register("OnAny", &Receiver::OnAny);
    MessageTable::Register("Explode", &Receiver::Explode);
    MessageTable::Register("OnUse", &Overrider::OwnUse);  // the subclass's own method wins
}

class MessagesTest : public TestSupport::EngineTest {
  protected:
    // The list outlives each test while the fixture is built anew for every one, so clearing here
    // keeps leftover lines out of the next test.
    MessagesTest() { calls.clear(); }
    std::string Take() {
        std::string out;
        for (auto& c : calls) out += (out.empty() ? "" : " | ") + c;
        calls.clear();
        return out;
    }
};

TEST_F(MessagesTest, RegisteredMethodsAreCalledByNameWithOrWithoutAnArgument) {
    auto* o = SceneObject::Create("A");
    o->Add<Receiver>();
    o->SendMessage("OnUse");
    o->SendMessage("OnCount", 3);
    o->SendMessage("OnText", std::string("hi"));
    o->SendMessage("OnAny", true);
    EXPECT_EQ(Take(), "A.OnUse | A.OnCount 3 | A.OnText hi | A.OnAny 1");
}

TEST_F(MessagesTest, ArgumentOfAnotherKindIsConvertedOrDefaulted) {
    auto* o = SceneObject::Create("A");
    o->Add<Receiver>();
    o->SendMessage("OnCount");         // missing: the type's default
    // The fraction is cut off, not rounded: 2.75 arrives as 2, where rounding would give 3.
    o->SendMessage("OnCount", 2.75f);  // float to int
    // std::to_string writes a float with six decimals, hence "2.000000" below.
    o->SendMessage("OnScale", 2);      // int to float
    o->SendMessage("OnText", 5);       // no sensible text: empty
    EXPECT_EQ(Take(), "A.OnCount 0 | A.OnCount 2 | A.OnScale 2.000000 | A.OnText ");
}

TEST_F(MessagesTest, BaseClassRegistrationReachesSubclassesAndOwnRegistrationWins) {
    auto* o = SceneObject::Create("A");
    o->Add<SubReceiver>();
    o->Add<Overrider>();
    // Has no registration for the name, yet the send is not logged as a miss or stopped by it: the
    // two others still answer in the order they were added.
    o->Add<Unrelated>();
    o->SendMessage("OnUse");
    EXPECT_EQ(Take(), "A.OnUse | A.OwnUse");
    EXPECT_TRUE(MessageTable::Has(*o->Get<SubReceiver>(), "OnUse"));
    EXPECT_FALSE(MessageTable::Has(*o->Get<Unrelated>(), "OnUse"));
    EXPECT_FALSE(MessageTable::Has(*o->Get<SubReceiver>(), "Hidden"));
}

TEST_F(MessagesTest, EveryComponentOfTheObjectIsReachedDisabledOnesIncluded) {
    auto* o = SceneObject::Create("A");
    o->Add<Receiver>();
    // The enabled flag does not keep messages away; only the object's active state does, as the
    // inactive-object test shows.
    o->Add<Receiver>()->SetEnabled(false);
    o->SendMessage("OnUse");
    EXPECT_EQ(Take(), "A.OnUse | A.OnUse");
}

TEST_F(MessagesTest, UnregisteredOrUnknownNameIsLoggedOncePerCall) {
    auto* o = SceneObject::Create("A");
    o->Add<Receiver>();
    o->Add<Receiver>();
    o->SendMessage("Hidden");
    o->SendMessage("NoSuchMethod");
    EXPECT_EQ(Take(), "");
    // Two receivers sit on the object but one line is expected, so a miss is counted for the send
    // as a whole and not for each component.
    EXPECT_EQ(log.Count("'A' has no receiver for Hidden"), 1);
    EXPECT_EQ(log.Count("'A' has no receiver for NoSuchMethod"), 1);
    EXPECT_FALSE(o->TrySendMessage("NoSuchMethod"));
    // Still 1 after the TrySendMessage above, which reports a miss by returning false and logs
    // nothing.
    EXPECT_EQ(log.Count("NoSuchMethod"), 1);
}

TEST_F(MessagesTest, InactiveObjectsAreSkippedWithoutALog) {
    auto* o = SceneObject::Create("A");
    o->Add<Receiver>();
    o->SetActive(false);
    o->SendMessage("OnUse");
    EXPECT_EQ(Take(), "");
    EXPECT_FALSE(log.Contains("no receiver"));
    // The same false as for an unknown name, so a caller cannot tell an inactive object from one
    // without a receiver by this result.
    EXPECT_FALSE(o->TrySendMessage("OnUse"));
}

TEST_F(MessagesTest, UpwardsReachesTheObjectAndItsAncestorsInOrder) {
    auto* g = SceneObject::Create("G");
    auto* p = SceneObject::Create("P", g->transform());
    auto* c = SceneObject::Create("C", p->transform());
    auto* sibling = SceneObject::Create("S", p->transform());
    // The sibling gets a receiver too, so its absence from the expected string proves that the
    // walk follows parents only.
    for (auto* o : {g, p, c, sibling}) o->Add<Receiver>();
    c->SendMessageUpwards("OnCount", 1);
    EXPECT_EQ(Take(), "C.OnCount 1 | P.OnCount 1 | G.OnCount 1");
    c->SendMessageUpwards("Nothing");
    EXPECT_EQ(log.Count("'C' and its parents have no receiver for Nothing"), 1);
}

TEST_F(MessagesTest, BroadcastReachesActiveDescendantsPreOrder) {
    auto* r = SceneObject::Create("R");
    auto* a = SceneObject::Create("A", r->transform());
    auto* a1 = SceneObject::Create("A1", a->transform());
    auto* b = SceneObject::Create("B", r->transform());
    auto* off = SceneObject::Create("Off", r->transform());
    auto* underOff = SceneObject::Create("UnderOff", off->transform());
    for (auto* o : {r, a, a1, b, off, underOff}) o->Add<Receiver>();
    // UnderOff is not switched off itself but is skipped along with its parent. A1 comes before B
    // in the result because a child's subtree is finished before its next sibling.
    off->SetActive(false);
    r->BroadcastMessage("OnUse");
    EXPECT_EQ(Take(), "R.OnUse | A.OnUse | A1.OnUse | B.OnUse");
    r->BroadcastMessage("Nothing");
    EXPECT_EQ(log.Count("'R' and its children have no receiver for Nothing"), 1);
}

TEST_F(MessagesTest, ReceiverThatThrowsIsLoggedAndTheOthersStillGetIt) {
    auto* o = SceneObject::Create("A");
    o->Add<Receiver>();
    o->Add<Receiver>();
    o->SendMessage("Explode");
    // Both receivers throw, so the second log entry proves that the send went on after the first
    // exception.
    EXPECT_EQ(log.Count("kaboom"), 2);
}

// Destroys its own object in the middle of a message and then uses itself again, which works only
// because the destruction is put off while the message is being delivered.
struct SelfDestroyer : Receiver {
    void Go() {
        SceneObject::DestroyImmediate(sceneObject());
        calls.push_back(objectName() + ".still-here");
    }
};
ENGINE_ON_LOAD {
    MessageTable::Register("Go", &SelfDestroyer::Go);
}

TEST_F(MessagesTest, ReceiverDestroyingItsObjectImmediatelyIsDeferredSafely) {
    auto* o = SceneObject::Create("A");
    o->Add<SelfDestroyer>();
    o->Add<Receiver>();
    Ref<SceneObject> ref(o);
    o->SendMessage("Go");
    EXPECT_EQ(Take(), "A.still-here");
    // The object outlives the SendMessage call as well; it goes during the frame run next.
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(MessagesTest, ComponentSendMessageGoesToItsObject) {
    auto* o = SceneObject::Create("A");
    auto* r = o->Add<Receiver>();
    r->SendMessage("OnText", std::string("x"));
    EXPECT_EQ(Take(), "A.OnText x");
}

}  // namespace

namespace {

// Asks for a Ref<Receiver> while the sender passes a Ref<Object>, so the handle has to be
// converted on the way.
struct Picker : Behaviour {
    Ref<Receiver> picked;
    void Pick(Ref<Receiver> r) { picked = r; }
};
ENGINE_ON_LOAD {
    MessageTable::Register("Pick", &Picker::Pick);
}

TEST_F(MessagesTest, ObjectArgumentArrivesAsTheHandleTypeTheReceiverAsksFor) {
    auto* o = SceneObject::Create("A");
    auto* picker = o->Add<Picker>();
    auto* target = SceneObject::Create("T")->Add<Receiver>();
    o->SendMessage("Pick", Ref<Object>(target));
    EXPECT_EQ(picker->picked.Get(), target);
    o->SendMessage("Pick", Ref<Object>(o));  // not a Receiver: an empty handle
    // The method still ran: it replaced the earlier pick with the empty handle.
    EXPECT_FALSE(picker->picked);
}

struct SceneUnloader : Behaviour {
    void UnloadMine() {
        Runtime::Current().scenes().UnloadScene(sceneObject()->scene());
        calls.push_back(objectName() + ".still-here");
    }
};
ENGINE_ON_LOAD {
    MessageTable::Register("UnloadMine", &SceneUnloader::UnloadMine);
}

TEST_F(MessagesTest, UnloadAskedByAReceiverOfThatSceneWaitsForTheEndOfTheNextFrame) {
    runtime().scenes().Register("Extra", [](Scene&) {
        // Created inside the builder, so the object belongs to "Extra" and goes away when that
        // scene is unloaded.
        SceneObject::Create("E")->Add<SceneUnloader>();
        return true;
    });
    runtime().scenes().LoadScene("Extra", LoadSceneMode::Additive);
    SceneObject* e = SceneObject::Find("E");
    // ASSERT rather than EXPECT, because the lines after it dereference the pointer.
    ASSERT_NE(e, nullptr);
    Ref<SceneObject> ref(e);
    e->SendMessage("UnloadMine");
    // The unload was asked for outside a frame, yet the receiver finishes and its object is still
    // there; the scene is gone only after one more frame.
    EXPECT_EQ(Take(), "E.still-here");
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(runtime().scenes().GetSceneByName("Extra"), nullptr);
}

}  // namespace

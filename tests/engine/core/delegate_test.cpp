/*
 * Checks the identity, lifetime and call order of single and multicast delegates. Identity decides
 * what AddUnique, Remove and Contains match: the target and method, the function, the key with its
 * owner, or a fresh identity for an anonymous callable. A delegate tied to an engine object goes
 * dead with it, and a multicast skips and drops it. The later tests change the handler list from
 * inside a running call, where removals count at once and additions wait for the next call.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class DelegateTest : public TestSupport::EngineTest {};

// Writes each call to a shared list as "id:value", so a test can see who was called and in what
// order. The list must be set before a handler runs, because the handlers use the pointer without
// a check.
struct Listener : Behaviour {
    std::vector<std::string>* out = nullptr;
    std::string id;
    void OnValue(int v) { out->push_back(id + ":" + std::to_string(v)); }
    void OnOther(int v) { out->push_back(id + " other:" + std::to_string(v)); }
    int Twice(int v) const { return 2 * v; }
};

// Has no engine base class, which shows that Bind also takes ordinary objects.
struct Plain {
    int hits = 0;
    void Hit(int) { ++hits; }
};

// A free function has no object to count on, so the count is global and the test that reads it
// resets it first.
int freeCalls = 0;
void FreeHandler(int) {
    ++freeCalls;
}
void OtherFreeHandler(int) {}

// The listener keeps only a pointer to the list, so the list must outlive every call to it.
Listener* MakeListener(const std::string& id, std::vector<std::string>* out) {
    auto* l = SceneObject::Create(id)->Add<Listener>();
    l->out = out;
    l->id = id;
    return l;
}

TEST_F(DelegateTest, IdentityOfBoundKeyedFunctionAndAnonymousDelegates) {
    std::vector<std::string> out;
    Listener* a = MakeListener("a", &out);
    Listener* b = MakeListener("b", &out);
    using D = Delegate<void(int)>;
    EXPECT_TRUE(D::Bind(a, &Listener::OnValue) == D::Bind(a, &Listener::OnValue));
    EXPECT_FALSE(D::Bind(a, &Listener::OnValue) == D::Bind(a, &Listener::OnOther));
    EXPECT_FALSE(D::Bind(a, &Listener::OnValue) == D::Bind(b, &Listener::OnValue));
    EXPECT_TRUE(D::Function(&FreeHandler) == D::Function(&FreeHandler));
    EXPECT_FALSE(D::Function(&FreeHandler) == D::Function(&OtherFreeHandler));
    // The two lambdas have different types, yet the equal key makes the delegates equal; the
    // callable itself is not compared.
    EXPECT_TRUE(D::Keyed("k", [](int) {}) == D::Keyed("k", [](int) {}));
    EXPECT_FALSE(D::Keyed("k", [](int) {}) == D::Keyed("j", [](int) {}));
    // The owner is part of a keyed identity: the same key with another owner is another handler.
    EXPECT_FALSE(D::Keyed(
                     "k", [](int) {}, a) ==
                 D::Keyed(
                     "k", [](int) {}, b));
    auto lambda = [](int) {};
    // Each conversion from a callable makes a new identity, even from the same lambda, while a
    // copy of the delegate keeps the identity it was copied from. To remove an anonymous handler
    // later, keep the delegate that was added.
    D anon1 = lambda, anon2 = lambda;
    D copy = anon1;
    EXPECT_FALSE(anon1 == anon2);
    EXPECT_TRUE(anon1 == copy);
    EXPECT_FALSE(D() == D());  // empty delegates name nothing
    EXPECT_FALSE(D());
    Plain p;
    EXPECT_TRUE(D::Bind(&p, &Plain::Hit) == D::Bind(&p, &Plain::Hit));
}

TEST_F(DelegateTest, CallsReachTheTargetAndReturnValues) {
    std::vector<std::string> out;
    Listener* a = MakeListener("a", &out);
    Delegate<void(int)>::Bind(a, &Listener::OnValue)(5);
    EXPECT_EQ(out, (std::vector<std::string>{"a:5"}));
    // The cast picks a const target, which can be bound to a const method.
    auto twice = Delegate<int(int)>::Bind(static_cast<const Listener*>(a), &Listener::Twice);
    EXPECT_EQ(twice(21), 42);
    freeCalls = 0;
    Delegate<void(int)>::Function (&FreeHandler)(1);
    EXPECT_EQ(freeCalls, 1);
}

TEST_F(DelegateTest, DelegateOfADestroyedTargetIsDeadAndDoesNothing) {
    std::vector<std::string> out;
    Listener* a = MakeListener("a", &out);
    auto d = Delegate<void(int)>::Bind(a, &Listener::OnValue);
    auto twice = Delegate<int(int)>::Bind(static_cast<const Listener*>(a), &Listener::Twice);
    int keyedCalls = 0;
    // The last argument makes the listener the owner: the lambda does not use it, but the delegate
    // dies with it.
    auto keyed = Delegate<void(int)>::Keyed(
        "owned", [&](int) { ++keyedCalls; }, a);
    SceneObject::DestroyImmediate(a->sceneObject());
    EXPECT_FALSE(d.IsAlive());
    d(1);
    keyed(1);
    // A dead delegate that returns a value gives 0 for an int instead of calling Twice, which
    // would have given 6.
    EXPECT_EQ(twice(3), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(keyedCalls, 0);
}

TEST_F(DelegateTest, MulticastSkipsDeadHandlersAndForgetsThem) {
    std::vector<std::string> out;
    Listener* a = MakeListener("a", &out);
    Listener* b = MakeListener("b", &out);
    MulticastDelegate<void(int)> event;
    event.Add(Delegate<void(int)>::Bind(a, &Listener::OnValue));
    event.Add(Delegate<void(int)>::Bind(b, &Listener::OnValue));
    SceneObject::DestroyImmediate(a->sceneObject());
    event(7);
    EXPECT_EQ(out, (std::vector<std::string>{"b:7"}));
    // The dead handler no longer counts, although nobody called Remove for it.
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(DelegateTest, AddUniqueRemoveContainsClear) {
    std::vector<std::string> out;
    Listener* a = MakeListener("a", &out);
    using D = Delegate<void(int)>;
    MulticastDelegate<void(int)> event;
    EXPECT_TRUE(event.Empty());
    EXPECT_TRUE(event.AddUnique(D::Bind(a, &Listener::OnValue)));
    EXPECT_FALSE(event.AddUnique(D::Bind(a, &Listener::OnValue)));
    event.Add(D::Bind(a, &Listener::OnValue));  // plain Add allows a second copy
    event.Add(D());                             // an empty handler is not added
    // One copy from the first AddUnique and one from Add; the refused duplicate and the empty
    // delegate add nothing.
    EXPECT_EQ(event.Count(), 2u);
    event(1);
    EXPECT_EQ(out.size(), 2u);
    // Remove takes out a single copy, so one of the two is left.
    EXPECT_TRUE(event.Remove(D::Bind(a, &Listener::OnValue)));
    EXPECT_EQ(event.Count(), 1u);
    EXPECT_TRUE(event.Contains(D::Bind(a, &Listener::OnValue)));
    EXPECT_FALSE(event.Remove(D::Bind(a, &Listener::OnOther)));
    event.Clear();
    EXPECT_TRUE(event.Empty());
    EXPECT_FALSE(event.Remove(D::Bind(a, &Listener::OnValue)));
}

TEST_F(DelegateTest, InvokeWalksASnapshot) {
    using D = Delegate<void(int)>;
    MulticastDelegate<void(int)> event;
    std::vector<std::string> calls;
    D second = D::Keyed("second", [&](int) { calls.push_back("second"); });
    D added = D::Keyed("added", [&](int) { calls.push_back("added"); });
    // Declared before it is assigned because the lambda captures it by reference and needs its
    // final identity to remove itself.
    D self;
    self = D::Keyed("self", [&](int) {
        calls.push_back("self");
        event.Remove(self);    // removing itself
        event.Remove(second);  // and one not reached yet: skipped in this walk
        event.Add(added);      // called from the next Invoke on
    });
    event.Add(self);
    event.Add(second);
    event(0);
    // The walk covers self and second. Self removes second before its turn, and added was not in
    // the list when the walk began.
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    calls.clear();
    event(0);
    // The first call left only added in the list, so neither self nor second runs again.
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(DelegateTest, HandlerReaddedDuringInvokeIsNotCalledTwice) {
    using D = Delegate<void(int)>;
    MulticastDelegate<void(int)> event;
    int calls = 0;
    D h;
    // Removing and adding the same identity during the walk leaves it registered once, but the new
    // entry counts as an addition and waits for the next call.
    h = D::Keyed("h", [&](int) {
        ++calls;
        event.Remove(h);
        event.Add(h);
    });
    event.Add(h);
    event(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(DelegateTest, NestedInvokeAndClearDuringInvoke) {
    using D = Delegate<void(int)>;
    MulticastDelegate<void(int)> event;
    std::vector<int> seen;
    event.Add(D::Keyed("a", [&](int depth) {
        seen.push_back(depth);
        if (depth == 0) event(1);
    }));
    event.Add(D::Keyed("b", [&](int depth) {
        seen.push_back(10 + depth);
        if (depth == 0) event.Clear();
    }));
    event.Add(D::Keyed("c", [&](int depth) { seen.push_back(20 + depth); }));
    event(0);
    // The outer call gives 0 from a, which starts the inner call: 1, 11 and 21 from a, b and c.
    // Back in the outer walk b adds 10 and clears the list, so c is not reached and 20 is missing.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 11, 21, 10}));
}

TEST_F(DelegateTest, HandlerThatThrowsIsLoggedAndTheOthersStillRun) {
    using D = Delegate<void(int)>;
    MulticastDelegate<void(int)> event;
    int after = 0;
    // Registered first, so the good handler can run only if the exception is caught inside the
    // walk.
    event.Add(D::Keyed("bad", [](int) { throw std::runtime_error("handler broke"); }));
    event.Add(D::Keyed("good", [&](int) { ++after; }));
    event(0);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains("handler broke"));
}

}  // namespace

namespace {

TEST_F(DelegateTest, DifferentLambdasMadeAnonymousAreNeverEqual) {
    Delegate<void(int)> a = [](int) {};
    Delegate<void(int)> b = [](int x) { (void)x; };
    Delegate<void(float)> c = [](float) {};
    Delegate<void(float)> d = [](float) {};
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(c == d);
    // The anonymous ids differ even between delegates of different signatures, so they are not
    // numbered separately for each signature.
    EXPECT_NE(a.key().anonymous, c.key().anonymous);
    MulticastDelegate<void(int)> event;
    event.Add(a);
    EXPECT_FALSE(event.Remove(b));
    EXPECT_TRUE(event.Remove(a));
}

}  // namespace

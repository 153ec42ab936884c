// Contact callbacks: enter / stay / exit bookkeeping, both sides, every kind of body.
#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Checks which contact callbacks are raised, in what number and order, and on which side, as
// objects meet, stay together and part. ContactLog components turn callbacks into journal lines,
// which the tests count or compare as one joined string after running steps. A pair is expected to
// raise one enter, then a stay per further step for triggers, then one exit, whether it ends by
// movement, disabling or destruction. Later tests use onEvent to destroy, create, step or throw in
// the middle of a callback, and the last ones cover child colliders and messages sent by name.
class ContactsTest : public PhysicsFixture {};

TEST_F(ContactsTest, FallingBoxLandsOnStaticBoxEntersOnceAndExitsWhenLifted) {
    SceneObject* ground = BoxObject("Ground", {0, 0}, {10, 1});
    SceneObject* box = BoxObject("Box", {0, 3}, {1, 1}, RigidbodyType2D::Dynamic);
    Log(ground);
    ContactLog* boxLog = Log(box);

    // The box has 2 units to fall, about 0.64 s or 32 steps, which leaves most of the 150 steps
    // for resting contact.
    Steps(150);
    EXPECT_EQ(journal.Count("Box CollisionEnter Ground"), 1) << journal.Joined();
    EXPECT_EQ(journal.Count("Ground CollisionEnter Box"), 1);
    EXPECT_EQ(journal.CountPrefix("Box CollisionExit"), 0);
    EXPECT_GT(journal.Count("Box CollisionStay Ground"), 10);
    // Resting on the ground's top (0.5) with its half height (0.5) under its centre.
    EXPECT_NEAR(box->transform()->position().y, 1.0f, 0.02f);
    EXPECT_NEAR(box->transform()->position().x, 0.0f, 1e-3f);
    // No exit has happened yet, so the last stored collision describes the box in contact with the
    // ground.
    ASSERT_TRUE(boxLog->lastCollision.has_value());
    const Collision2D& c = *boxLog->lastCollision;
    // The naming runs from the receiver's view: otherCollider and otherRigidbody are the
    // receiver's own, while collider and rigidbody belong to the object it hit.
    EXPECT_EQ(c.otherCollider, box->Get<Collider2D>());
    EXPECT_EQ(c.collider, ground->Get<Collider2D>());
    EXPECT_EQ(c.otherRigidbody, box->Get<Rigidbody2D>());
    // The ground was built without a Rigidbody2D, so a handler must expect null here.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    // Normal points from the other (the ground) toward this side (the box).
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);

    journal.Clear();
    // The jump ends the contact without any solver motion; the exit has to come in the very next
    // step.
    Place(box, 0, 10);
    Steps(1);
    EXPECT_EQ(journal.Count("Box CollisionExit Ground"), 1) << journal.Joined();
    EXPECT_EQ(journal.Count("Ground CollisionExit Box"), 1);
    // Five more steps show that the exit is not repeated. Near y = 10 the box is still far from
    // landing again.
    Steps(5);
    EXPECT_EQ(journal.CountPrefix("Box CollisionExit"), 1);
    EXPECT_EQ(journal.CountPrefix("Box CollisionEnter"), 0);
}

TEST_F(ContactsTest, ImpactReportsTheVelocityAtWhichTheyMet) {
    BoxObject("Ground", {0, 0}, {10, 1});
    SceneObject* box = BoxObject("Box", {0, 2}, {1, 1}, RigidbodyType2D::Dynamic);
    box->Get<Rigidbody2D>()->SetVelocity({0, -5});
    // This local hides the fixture's member named log for the rest of the test.
    ContactLog* log = Log(box);
    std::optional<Collision2D> enter;
    log->onEvent = [&](ContactLog& self, const std::string& kind, Collider2D*) {
        // The collision is copied at the enter, because the stays that follow overwrite
        // lastCollision with the values of a box at rest.
        if (kind == "CollisionEnter") enter = self.lastCollision;
    };
    Steps(30);
    ASSERT_TRUE(enter.has_value());
    // The ground's velocity minus the box's: upward, about the falling speed.
    EXPECT_GT(enter->relativeVelocity.y, 4.0f);
}

// ---------------------------------------------------------------------------------------------
// Triggers between every kind of body. The mover is placed by code, frame by frame.

enum class Move { Teleport, MovePosition };

// One row of the body-kind matrix. At least one of the two trigger flags must be true, since the
// test expects trigger callbacks and forbids collision ones on the zone's side.
struct TriggerCase {
    const char* name;
    // An empty value builds the object without a Rigidbody2D, which differs from giving it a
    // Static one.
    std::optional<RigidbodyType2D> moverBody;
    bool moverTrigger;
    std::optional<RigidbodyType2D> zoneBody;
    bool zoneTrigger;
    // MovePosition needs a row whose mover has a body, because the test calls it on the
    // Rigidbody2D without checking for null.
    Move move;
};

class TriggerPairs : public ContactsTest, public ::testing::WithParamInterface<TriggerCase> {};

// Walks the mover from outside the zone, through it and out again. Each side should hear one
// enter, three stays and one exit, so the journal ends with 2 * 5 = 10 lines; checking the total
// also catches any unexpected callback.
TEST_P(TriggerPairs, EnterOnceStayEveryStepExitOnceOnBothSides) {
    const TriggerCase& tc = GetParam();
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, tc.zoneBody, tc.zoneTrigger);
    SceneObject* mover = CircleObject("Mover", {-5, 0}, 0.25f, tc.moverBody, tc.moverTrigger);
    // Gravity would pull a dynamic mover off the path that the test sets by x alone.
    if (auto* rb = mover->Get<Rigidbody2D>()) rb->SetGravityScale(0);
    if (auto* rb = zone->Get<Rigidbody2D>()) rb->SetGravityScale(0);
    Log(zone);
    Log(mover);
    auto moveTo = [&](float x) {
        if (tc.move == Move::MovePosition)
            mover->Get<Rigidbody2D>()->MovePosition({x, 0});
        else
            Place(mover, x, 0);
    };

    // The zone reaches from -1 to 1 and the mover's right edge is at -4.75, so nothing may be
    // reported yet.
    Steps(2);
    EXPECT_TRUE(journal.lines.empty()) << journal.Joined();

    // Inside for four steps (moving a little each time), then out.
    for (float x : {-0.5f, -0.25f, 0.0f, 0.25f}) {
        moveTo(x);
        // The first of these four steps must already see the mover at its new place, for
        // MovePosition as well; otherwise there would be two stays instead of three.
        Steps(1);
    }
    EXPECT_EQ(journal.Count("Zone TriggerEnter Mover"), 1) << journal.Joined();
    EXPECT_EQ(journal.Count("Mover TriggerEnter Zone"), 1);
    EXPECT_EQ(journal.Count("Zone TriggerStay Mover"), 3);
    EXPECT_EQ(journal.Count("Mover TriggerStay Zone"), 3);
    EXPECT_EQ(journal.CountPrefix("Zone TriggerExit"), 0);

    moveTo(5);
    // One step is enough for the exit; the other two show that neither a stay nor a second exit
    // follows.
    Steps(3);
    EXPECT_EQ(journal.Count("Zone TriggerExit Mover"), 1) << journal.Joined();
    EXPECT_EQ(journal.Count("Mover TriggerExit Zone"), 1);
    EXPECT_EQ(journal.Count("Zone TriggerStay Mover"), 3);
    EXPECT_EQ(journal.CountPrefix("Zone Collision"), 0);
    EXPECT_EQ(journal.lines.size(), 10u) << journal.Joined();
}

// The last argument turns a row's name into the test's name, so names must be unique in the suite
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    AllBodyKinds, TriggerPairs,
    ::testing::Values(TriggerCase{"DynamicIntoStaticTrigger", RigidbodyType2D::Dynamic, false, std::nullopt,
                                  true, Move::Teleport},
                      TriggerCase{"DynamicTriggerOverStatic", RigidbodyType2D::Dynamic, true, std::nullopt,
                                  false, Move::Teleport},
                      TriggerCase{"KinematicIntoStaticTrigger", RigidbodyType2D::Kinematic, false,
                                  std::nullopt, true, Move::Teleport},
                      TriggerCase{"KinematicMovedIntoStaticTrigger", RigidbodyType2D::Kinematic, false,
                                  std::nullopt, true, Move::MovePosition},
                      TriggerCase{"KinematicTriggerOverStaticBody", RigidbodyType2D::Kinematic, true,
                                  RigidbodyType2D::Static, false, Move::Teleport},
                      TriggerCase{"KinematicIntoKinematicTrigger", RigidbodyType2D::Kinematic, false,
                                  RigidbodyType2D::Kinematic, true, Move::Teleport},
                      TriggerCase{"BodilessTriggerMovedOverBodiless", std::nullopt, true, std::nullopt, false,
                                  Move::Teleport},
                      TriggerCase{"BodilessMovedIntoBodilessTrigger", std::nullopt, false, std::nullopt, true,
                                  Move::Teleport},
                      TriggerCase{"BothTriggersWithoutBodies", std::nullopt, true, std::nullopt, true,
                                  Move::Teleport}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Leaving without moving: disable, deactivate, destroy, stop simulating.

struct LeaveCase {
    const char* name;
    // Receives both objects, since most rows act on the zone but one switches off the mover's
    // body.
    std::function<void(SceneObject* zone, SceneObject* mover)> leave;
    // Ends in the zone's name while its collider still exists and in <gone> once it has been
    // destroyed.
    const char* moverSees;  // the exit line on the mover's side
    // False also when just the zone's collider component is destroyed, even though the zone object
    // and its log live on.
    bool zoneTold;          // whether the zone's own behaviour hears the exit
    // For Destroy, the first of the three steps runs before the frame end and gives one stay per
    // side; the exit follows in the second step.
    int staysFirst = 0;     // steps that still see the pair (a deferred destroy waits for the frame end)
};

class LeavingSide : public ContactsTest, public ::testing::WithParamInterface<LeaveCase> {};

// Lets the pair settle, clears the journal, applies one way of leaving and runs three steps.
// Neither object is moved, so the exit has to come from the change of state alone.
TEST_P(LeavingSide, RaisesExitOnceAndNeverCallsWhatIsGone) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    SceneObject* mover = CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    Ref<ContactLog> zoneLog(Log(zone));
    Log(mover);
    Steps(3);
    ASSERT_EQ(journal.Count("Mover TriggerEnter Zone"), 1) << journal.Joined();
    journal.Clear();

    GetParam().leave(zone, mover);
    Steps(3);
    EXPECT_EQ(journal.Count(GetParam().moverSees), 1) << journal.Joined();
    // Counting by prefix as well rules out a second exit that names the other side differently.
    EXPECT_EQ(journal.CountPrefix("Mover TriggerExit"), 1);
    EXPECT_EQ(journal.CountPrefix("Mover TriggerStay"), GetParam().staysFirst);
    EXPECT_EQ(journal.CountPrefix("Zone TriggerExit"), GetParam().zoneTold ? 1 : 0) << journal.Joined();
    EXPECT_EQ(journal.CountPrefix("Zone TriggerStay"), GetParam().staysFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingSide,
    ::testing::Values(
        LeaveCase{"ColliderDisabled",
                  [](SceneObject* z, SceneObject*) { z->Get<Collider2D>()->SetEnabled(false); },
                  "Mover TriggerExit Zone", true},
        LeaveCase{"ObjectDeactivated", [](SceneObject* z, SceneObject*) { z->SetActive(false); },
                  "Mover TriggerExit Zone", false},
        LeaveCase{"ObjectDestroyedAtFrameEnd", [](SceneObject* z, SceneObject*) { SceneObject::Destroy(z); },
                  "Mover TriggerExit <gone>", false, 1},
        LeaveCase{"ObjectDestroyedNow",
                  [](SceneObject* z, SceneObject*) { SceneObject::DestroyImmediate(z); },
                  "Mover TriggerExit <gone>", false},
        LeaveCase{"ColliderComponentDestroyed",
                  [](SceneObject* z, SceneObject*) { SceneObject::DestroyImmediate(z->Get<Collider2D>()); },
                  "Mover TriggerExit <gone>", false},
        LeaveCase{"OtherBodyNotSimulated",
                  [](SceneObject*, SceneObject* m) { m->Get<Rigidbody2D>()->SetSimulated(false); },
                  "Mover TriggerExit Zone", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, StayingPutRaisesNoExit) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    SceneObject* mover = CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    Log(zone);
    Log(mover);
    // Ten steps make one enter and nine stays. Neither object moves, so stays may not depend on
    // motion.
    Steps(10);
    EXPECT_EQ(journal.Count("Mover TriggerEnter Zone"), 1);
    EXPECT_EQ(journal.Count("Mover TriggerStay Zone"), 9);
    EXPECT_EQ(journal.CountPrefix("Mover TriggerExit"), 0);
}

// ---------------------------------------------------------------------------------------------
// Handlers that change the world while callbacks run.

TEST_F(ContactsTest, HandlerDestroyingTheOtherObjectNowIsSafe) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    SceneObject* mover = CircleObject("Mover", {5, 0}, 0.25f, RigidbodyType2D::Kinematic);
    ContactLog* zoneLog = Log(zone);
    Ref<ContactLog> moverLog(Log(mover));
    zoneLog->onEvent = [&](ContactLog&, const std::string& kind, Collider2D* other) {
        // ContactLog writes its line before calling this handler, so the journal still shows the
        // mover's name although the mover is destroyed here.
        if (kind == "TriggerEnter" && other) SceneObject::DestroyImmediate(other->sceneObject());
    };
    Steps(1);
    Place(mover, 0, 0);
    Steps(1);
    // The zone heard first (it joined first) and destroyed the mover: the mover's own
    // behaviour is gone before its turn and is not called.
    EXPECT_FALSE(moverLog);
    EXPECT_EQ(journal.Joined(), "Zone TriggerEnter Mover");
    Steps(2);
    // The zone is still owed an exit for the enter it heard, but the mover no longer exists to be
    // named, so the line ends in <gone>.
    EXPECT_EQ(journal.Joined(), "Zone TriggerEnter Mover | Zone TriggerExit <gone>");
}

TEST_F(ContactsTest, HandlerDestroyingItsOwnObjectIsDeferredToTheFrameEnd) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    SceneObject* mover = CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    Ref<SceneObject> zoneRef(zone);
    ContactLog* zoneLog = Log(zone);
    Log(mover);
    // Starts as false so that a handler that never ran would also fail the check.
    bool aliveAfterwards = false;
    zoneLog->onEvent = [&](ContactLog& self, const std::string& kind, Collider2D*) {
        if (kind != "TriggerEnter") return;
        SceneObject::DestroyImmediate(self.sceneObject());  // its own code is running: deferred
        aliveAfterwards = static_cast<bool>(zoneRef);
    };
    Steps(1);
    EXPECT_TRUE(aliveAfterwards);
    EXPECT_FALSE(zoneRef);
    // The mover hears its enter after the zone asked to be destroyed and still gets the zone by
    // name, because the destruction waits until the frame ends.
    EXPECT_EQ(journal.Joined(), "Zone TriggerEnter Mover | Mover TriggerEnter Zone");
    Steps(1);
    EXPECT_EQ(journal.Count("Mover TriggerExit <gone>"), 1) << journal.Joined();
}

TEST_F(ContactsTest, CollidersMadeByHandlersJoinWhenTheCallbacksAreOver) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    ContactLog* zoneLog = Log(zone);
    // A non-null marker that is never dereferenced: the null expected later can then only come
    // from the query inside the handler. The -1 below serves the same purpose for the count.
    Collider2D* seenInside = reinterpret_cast<Collider2D*>(1);
    int countInside = -1;
    zoneLog->onEvent = [&](ContactLog&, const std::string& kind, Collider2D*) {
        if (kind != "TriggerEnter") return;
        BoxObject("Spawned", {10, 10}, {1, 1});
        seenInside = Physics2D::OverlapPoint({10, 10});
        countInside = PhysicsWorld::Current().colliderCount();
    };
    Steps(1);
    EXPECT_EQ(seenInside, nullptr);  // not in the world while callbacks run
    // The three are the zone, the mover and the spawned box.
    EXPECT_EQ(countInside, 3);       // though it is known
    ASSERT_NE(Physics2D::OverlapPoint({10, 10}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({10, 10})->objectName(), "Spawned");
}

TEST_F(ContactsTest, AStepAskedForInsideACallbackIsRefused) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    ContactLog* zoneLog = Log(zone);
    zoneLog->onEvent = [&](ContactLog&, const std::string&, Collider2D*) { Physics2D::Simulate(0.02f); };
    Steps(1);
    // The count stays at 1 because the nested request is turned down and logged, not queued for
    // later.
    EXPECT_EQ(PhysicsWorld::Current().stepCount(), 1);
    EXPECT_TRUE(log.Contains("Physics: a physics step was asked for from inside a physics callback"));
}

TEST_F(ContactsTest, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    SceneObject* mover = CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    ContactLog* first = Log(zone);
    Log(zone);
    Log(mover);
    first->onEvent = [](ContactLog&, const std::string&, Collider2D*) { throw std::runtime_error("boom"); };
    Steps(1);
    // Both logs on the zone count, including the one that throws, since it writes its line before
    // running onEvent.
    EXPECT_EQ(journal.Count("Zone TriggerEnter Mover"), 2);
    EXPECT_EQ(journal.Count("Mover TriggerEnter Zone"), 1);
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(ContactsTest, ABehaviourThatIsDisabledStillHearsSoItCanWakeItself) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    ContactLog* zoneLog = Log(zone);
    // Disabling the behaviour does not stop its contact callbacks; the handler relies on that to
    // enable itself again.
    zoneLog->SetEnabled(false);
    zoneLog->onEvent = [](ContactLog& self, const std::string&, Collider2D*) { self.SetEnabled(true); };
    Steps(1);
    EXPECT_EQ(journal.Count("Zone TriggerEnter Mover"), 1);
    EXPECT_TRUE(zoneLog->enabled());
}

// A collider on a child of a body: the body's object hears too.
TEST_F(ContactsTest, TheBodysObjectHearsForColliderOnItsChild) {
    BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetPosition({0, 0, 0});
    parent->Add<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    SceneObject* child = SceneObject::Create("Child", parent->transform());
    // The child has no body of its own, so its collider belongs to the parent's body, and both the
    // child's object and the parent's are told of the enter.
    child->Add<CircleCollider2D>()->SetRadius(0.2f);
    Log(parent);
    Log(child);
    Steps(1);
    EXPECT_EQ(journal.Count("Parent TriggerEnter Zone"), 1) << journal.Joined();
    EXPECT_EQ(journal.Count("Child TriggerEnter Zone"), 1);
    EXPECT_EQ(child->Get<Collider2D>()->attachedRigidbody(), parent->Get<Rigidbody2D>());
}

// ---------------------------------------------------------------------------------------------
// Messages by name, for data-described components.

struct NamedReceiver : Behaviour {
    std::vector<std::string> heard;
    void Enter(Ref<Object> other) { heard.push_back("enter " + Name(other)); }
    void Exit(Ref<Object> other) { heard.push_back("exit " + Name(other)); }
    void Hit(Ref<Object> other) { heard.push_back("hit " + Name(other)); }
    static std::string Name(const Ref<Object>& o) {
        Ref<Collider2D> c = o.As<Collider2D>();
        return c ? c->objectName() : "<none>";
    }
};

// Binds three message names to member functions. No stay method is bound, although the pair in the
// test below stays together for a second step, and that must not bring a complaint about a missing
// receiver.
ENGINE_ON_LOAD {
    MessageTable::Register(Physics2DMessages::TriggerEnter, &NamedReceiver::Enter);
    MessageTable::Register(Physics2DMessages::TriggerExit, &NamedReceiver::Exit);
    MessageTable::Register(Physics2DMessages::CollisionEnter, &NamedReceiver::Hit);
}

TEST_F(ContactsTest, NamedMessagesCarryTheOtherCollider) {
    SceneObject* zone = BoxObject("Zone", {0, 0}, {2, 2}, std::nullopt, true);
    SceneObject* mover = CircleObject("Mover", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
    auto* rz = zone->Add<NamedReceiver>();
    auto* rm = mover->Add<NamedReceiver>();
    Steps(2);
    Place(mover, 9, 0);
    Steps(1);
    // Comparing the whole list checks the order and rules out repeats as well.
    EXPECT_EQ(rz->heard, (std::vector<std::string>{"enter Mover", "exit Mover"}));
    EXPECT_EQ(rm->heard, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_FALSE(log.Contains("has no receiver"));

    BoxObject("Floor", {5, -3}, {4, 1});
    SceneObject* ball = CircleObject("Ball", {5, -1}, 0.25f, RigidbodyType2D::Dynamic);
    // Despite its name, this is the receiver component and not the ball's rigidbody.
    auto* rb = ball->Add<NamedReceiver>();
    // The ball has 1.25 units to fall, about 25 steps, so 40 steps include the landing and some
    // time at rest without a second hit.
    Steps(40);
    EXPECT_EQ(rb->heard, (std::vector<std::string>{"hit Floor"}));
}

}  // namespace

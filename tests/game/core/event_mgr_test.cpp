/*
 * Checks the event manager's contract: handlers are stored under numeric ids, and Notify walks the
 * list of one id in registration order, passing the message along. The tests cover how a handler
 * is recognised as already present, how entries leave the list, and what a walk does when a
 * handler changes the list or throws. Handlers come from a listener component, which records its
 * calls, or from keyed lambdas, which write to locals of the test. The raw numbers given to
 * HandlerCount are the ids pinned by the first test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/event_ids.h"
#include "game/core/event_mgr.h"
#include "game/core/observable_life.h"
#include "tests/game/core/core_fixture.h"

using Core::ECapture;
using Core::EGallery;
using Core::EventMgr;
using Core::EventMsg;
using Engine::SceneObject;

namespace {

// A handler owner, so handlers have identity (target + method).
struct Listener : Engine::Behaviour {
    // Letters in call order, so a test can check which methods ran as well as how often.
    std::vector<std::string> got;
    void OnA(const EventMsg&) { got.push_back("A"); }
    void OnB(const EventMsg&) { got.push_back("B"); }
    // Builds a new Handler on each call; registering and unregistering still match because the
    // comparison uses target and method, not the Handler object.
    EventMgr::Handler A() { return EventMgr::Handler::Bind(this, &Listener::OnA); }
    EventMgr::Handler B() { return EventMgr::Handler::Bind(this, &Listener::OnB); }
};

class EventMgrTest : public CoreTesting::CoreTest {
  protected:
    EventMgr& events() { return EventMgr::Ins(); }
    Listener* MakeListener(const char* name) { return SceneObject::Create(name)->Add<Listener>(); }
};

// Each enumeration closes with an End value and the next one starts after it: ECapture takes 0 to
// 2, EGallery 3 and 4. Inserting a value in the first shifts the ids of the second, and the
// literal ids used in these tests with them.
TEST_F(EventMgrTest, EnumerationsShareOneIdSpaceWithoutOverlap) {
    EXPECT_EQ(Core::EventId(ECapture::OnBGBtnSelected), 0);
    EXPECT_EQ(Core::EventId(ECapture::OnBGBtnCancel), 1);
    EXPECT_EQ(Core::EventId(ECapture::End), 2);
    EXPECT_EQ(Core::EventId(EGallery::OnImgCardClick), 3);
    EXPECT_EQ(Core::EventId(EGallery::End), 4);
    static_assert(sizeof(ECapture) == 2 && sizeof(EGallery) == 2);

    auto* l = MakeListener("L");
    events().RegHandler(ECapture::OnBGBtnSelected, l->A());
    events().RegHandler(EGallery::OnImgCardClick, l->B());
    // Id 3 is notified while A sits under id 0, so a shared or overlapping id would show up as an
    // extra "A".
    events().Notify(EGallery::OnImgCardClick, EventMsg::Of(1));
    EXPECT_EQ(l->got, (std::vector<std::string>{"B"}));
}

TEST_F(EventMgrTest, SameHandlerTwiceKeepsOneEntryPerId) {
    auto* l = MakeListener("L");
    events().RegHandler(ECapture::OnBGBtnCancel, l->A());
    events().RegHandler(ECapture::OnBGBtnCancel, l->A());
    events().RegHandler(EGallery::OnImgCardClick, l->A());
    // The duplicate check is per id: l->A() was given to id 1 twice and is held once, yet the same
    // handler has its own entry under id 3.
    EXPECT_EQ(events().HandlerCount(1), 1u);
    EXPECT_EQ(events().HandlerCount(3), 1u);
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_EQ(l->got.size(), 1u);

    // Keyed lambdas are found by key; anonymous ones are never "the same".
    auto keyed = [] { return EventMgr::Handler::Keyed("k", [](const EventMsg&) {}); };
    events().RegHandler(ECapture::OnBGBtnSelected, keyed());
    events().RegHandler(ECapture::OnBGBtnSelected, keyed());
    events().RegHandler(ECapture::OnBGBtnSelected, [](const EventMsg&) {});
    events().RegHandler(ECapture::OnBGBtnSelected, [](const EventMsg&) {});
    // Two keyed registrations collapse into one entry and the two anonymous lambdas add one each,
    // giving 3. Unregistering with a newly built keyed handler then removes the keyed entry and
    // leaves 2.
    EXPECT_EQ(events().HandlerCount(0), 3u);
    events().UnRegHandler(ECapture::OnBGBtnSelected, keyed());
    EXPECT_EQ(events().HandlerCount(0), 2u);
}

TEST_F(EventMgrTest, HandlersRunInRegistrationOrderAndReadTheMessage) {
    std::vector<std::string> seen;
    auto* l = MakeListener("L");
    // The message is built from (7, "/g/1.jpg"), so index 0 holds the int and index 1 the string.
    // Get returns a pointer that is null on a wrong type or index, which a handler has to check
    // before reading.
    events().RegHandler(EGallery::OnImgCardClick, EventMgr::Handler::Keyed("first", [&](const EventMsg& m) {
                            const std::string* path = m.Get<std::string>(1);
                            seen.push_back(path ? *path : "?");
                            EXPECT_EQ(m.Get<int>(1), nullptr) << "another type at the index reads absent";
                            EXPECT_EQ(m.Get<std::string>(2), nullptr) << "past the end reads absent";
                        }));
    events().RegHandler(EGallery::OnImgCardClick, l->B());
    events().Notify(EGallery::OnImgCardClick, EventMsg::Of(7, std::string("/g/1.jpg")));
    EXPECT_EQ(seen, (std::vector<std::string>{"/g/1.jpg"}));
    EXPECT_EQ(l->got, (std::vector<std::string>{"B"}));
}

TEST_F(EventMgrTest, NotifyWithoutHandlersAndWithoutMessage) {
    events().Notify(ECapture::OnBGBtnCancel);  // nothing registered: nothing happens
    // Starts as true so that the false expected below can come only from the handler having run.
    bool present = true;
    events().RegHandler(ECapture::OnBGBtnCancel, EventMgr::Handler::Keyed("cancel", [&](const EventMsg& m) {
                            present = m.present();
                        }));
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_FALSE(present);
}

TEST_F(EventMgrTest, UnRegHandlerDropsOneOrAll) {
    auto* l = MakeListener("L");
    events().UnRegHandler(ECapture::OnBGBtnCancel, l->A());  // not registered: nothing
    events().RegHandler(ECapture::OnBGBtnCancel, l->A());
    events().RegHandler(ECapture::OnBGBtnCancel, l->B());
    events().UnRegHandler(ECapture::OnBGBtnCancel, l->A());
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_EQ(l->got, (std::vector<std::string>{"B"}));
    // Without a handler argument the call drops the whole list of the id; here that is B, the one
    // entry left.
    events().UnRegHandler(ECapture::OnBGBtnCancel);
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_EQ(l->got.size(), 1u);
    EXPECT_EQ(events().HandlerCount(1), 0u);
}

TEST_F(EventMgrTest, DestroyingTheBoundObjectRemovesTheHandlerDisablingKeepsIt) {
    auto* l = MakeListener("L");
    auto* boundObject = SceneObject::Create("Bound");
    auto* bound = boundObject->Add<Engine::Behaviour>();
    // The third argument ties the entry to the life of another object than the handler's own
    // target. The listener stays alive throughout, so the count falling to 0 later is due to the
    // bound object's end and not to a dead target.
    events().RegHandler(ECapture::OnBGBtnCancel, l->A(), bound);
    boundObject->SetActive(false);
    Frames(1);
    EXPECT_EQ(events().HandlerCount(1), 1u);
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_EQ(l->got.size(), 1u);

    SceneObject::Destroy(boundObject);
    // Destroy is followed by a frame before the check, so that the destruction has been carried
    // out.
    Frames(1);
    EXPECT_EQ(events().HandlerCount(1), 0u);
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_EQ(l->got.size(), 1u);
}

// The same handler registered again adds no second destroy binding: one removal, no error.
TEST_F(EventMgrTest, RegisteringAgainAddsNoSecondBinding) {
    auto* l = MakeListener("L");
    auto* boundObject = SceneObject::Create("Bound");
    auto* bound = boundObject->Add<Engine::Behaviour>();
    events().RegHandler(ECapture::OnBGBtnCancel, l->A(), bound);
    events().RegHandler(ECapture::OnBGBtnCancel, l->A(), bound);
    // The test never adds this component itself: registering with a bound object put it there, and
    // its onDestroy list holds the removal callbacks.
    auto* life = boundObject->Get<QN::ObservableLife>();
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->onDestroy.Count(), 1u);
}

TEST_F(EventMgrTest, HandlerOfADestroyedTargetIsSkipped) {
    auto* l = MakeListener("Gone");
    int after = 0;
    // No bound object is given, so this entry has no destroy binding to remove it; Notify has to
    // notice the dead target itself and still go on to the next handler.
    events().RegHandler(ECapture::OnBGBtnCancel, l->A());
    events().RegHandler(ECapture::OnBGBtnCancel,
                        EventMgr::Handler::Keyed("after", [&](const EventMsg&) { ++after; }));
    SceneObject::DestroyImmediate(l->sceneObject());
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_EQ(after, 1);
}

TEST_F(EventMgrTest, HandlerAppendedDuringTheWalkIsCalledInTheSameWalk) {
    std::vector<std::string> order;
    // Declared outside the first handler, which captures it by reference and registers it in
    // mid-walk. Its key also means that a repeated notification would not add a second entry.
    auto late = EventMgr::Handler::Keyed("late", [&](const EventMsg&) { order.push_back("late"); });
    events().RegHandler(ECapture::OnBGBtnCancel, EventMgr::Handler::Keyed("first", [&](const EventMsg&) {
                            order.push_back("first");
                            EventMgr::Ins().RegHandler(ECapture::OnBGBtnCancel, late);
                        }));
    events().Notify(ECapture::OnBGBtnCancel);
    // The walk has to look at the list's current end as it goes; one over a copy taken at the
    // start would record only "first".
    EXPECT_EQ(order, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventMgrTest, DroppingAllHandlersDuringTheWalkIsSafe) {
    int second = 0;
    events().RegHandler(ECapture::OnBGBtnCancel, EventMgr::Handler::Keyed("drop", [](const EventMsg&) {
                            EventMgr::Ins().UnRegHandler(ECapture::OnBGBtnCancel);
                        }));
    events().RegHandler(ECapture::OnBGBtnCancel,
                        EventMgr::Handler::Keyed("second", [&](const EventMsg&) { ++second; }));
    events().Notify(ECapture::OnBGBtnCancel);
    EXPECT_EQ(events().HandlerCount(1), 0u);
    events().Notify(ECapture::OnBGBtnCancel);
    // Leaves open whether the walk that dropped the list still reaches the second handler. The
    // later Notify must not, so two calls would be a failure.
    EXPECT_LE(second, 1);
}

// The exception is caught inside Notify and logged with the event's id and text. Handlers behind
// the throwing one are not called for that notification, so a handler that must run cannot rely on
// those before it.
TEST_F(EventMgrTest, ThrowingHandlerEndsTheWalkWithoutReachingTheCaller) {
    int after = 0;
    events().RegHandler(ECapture::OnBGBtnCancel, EventMgr::Handler::Keyed("bad", [](const EventMsg&) {
                            throw std::runtime_error("bad");
                        }));
    events().RegHandler(ECapture::OnBGBtnCancel,
                        EventMgr::Handler::Keyed("after", [&](const EventMsg&) { ++after; }));
    EXPECT_NO_THROW(events().Notify(ECapture::OnBGBtnCancel));
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(log.Contains("EventMgr: a handler of event 1 threw: bad"));
}

}  // namespace

/*
 * Checks which object a pointer or finger reaches among overlapping boxes, and which handler calls
 * follow in which order. Input is queued through InputFeed and handled when Frames runs, so a test
 * reads its results only after a frame. Handlers write lines to the fixture's journal, and Take
 * returns them and empties it, so each check sees only what came since the last one. HitNames and
 * RaycastAll ask for the hits at a point directly, topmost first, without any input.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/mask.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

// Adds nothing of its own; it gives these tests a suite name over the shared fixture.
class EventSystemTest : public UIFixture {};

TEST_F(EventSystemTest, ClickOnOverlappingBoxesReachesTheTopOne) {
    auto* below = HitBox("below", top(), {100, 100}, {200, 200});
    auto* above = HitBox("above", top(), {150, 150}, {200, 200});
    Log(below);
    Log(above);
    // Both boxes hold this point (100 to 300 and 150 to 350 on each axis). The later sibling lies
    // on top and takes the whole click; the box below hears nothing.
    Click({200, 200});
    EXPECT_EQ(j.Take(), "above.down above.up above.click");
    Click({120, 120});
    EXPECT_EQ(j.Take(), "below.down below.up below.click");
    Click({900, 900});
    EXPECT_EQ(j.Take(), "");
}

TEST_F(EventSystemTest, RaycastAllIsTopmostFirst) {
    auto* back = HitBox("back", top(), {0, 0}, {500, 500});
    HitBox("child", back->transform(), {0, 0}, {100, 100});
    auto* popup = HitBox("popup", top(), {0, 0}, {300, 300});
    // An early sibling with its own sorting order draws above everything else.
    auto* early = HitBox("early", top(), {0, 0}, {50, 50});
    // The first sibling is drawn first, so it lies under the others and comes last in the hits. A
    // child lies over its parent, hence child before back.
    early->transform()->SetAsFirstSibling();
    EXPECT_EQ(HitNames({10, 10}), (std::vector<std::string>{"popup", "child", "back", "early"}));
    auto* sub = early->Add<Canvas>();
    // Without the override the nested canvas would keep its place among its siblings; with it,
    // order 5 lifts the box above the rest of the parent canvas.
    sub->SetOverrideSorting(true);
    sub->SetSortingOrder(5);
    EXPECT_EQ(HitNames({10, 10}), (std::vector<std::string>{"early", "popup", "child", "back"}));
    EXPECT_EQ(HitNames({400, 400}), (std::vector<std::string>{"back"}));
    (void)popup;
    auto hits = EventSystem::current().RaycastAll({10, 10});
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[2].index, 2);
    EXPECT_TRUE(hits[0].isUI);
    EXPECT_EQ(hits[0].sortingOrder, 5);
}

TEST_F(EventSystemTest, EveryGraphicOfAnObjectIsWalkedHoweverMany) {
    // Twelve graphics on one object, then a child: all of them draw and take hits, in order.
    auto* crowded = Box("crowded", top(), {0, 0}, {200, 200});
    std::vector<Graphic*> added;
    for (int i = 0; i < 12; ++i) added.push_back(crowded->Add<EmptyRaycast>());
    HitBox("child", crowded->transform(), {0, 0}, {50, 50});
    // The frame lists graphics in drawing order, bottom first, the reverse of a raycast. An
    // object's own graphics come in the order they were added, then its children: 12 + 1 = 13. The
    // box made by Box has no graphic to add to the count.
    UIFrame frame;
    UISystem::Current().BuildFrame(frame);
    ASSERT_EQ(frame.groups.size(), 1u);
    const auto& items = frame.groups[0].items;
    ASSERT_EQ(items.size(), 13u);
    for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ(items[i].graphic, added[i]) << "graphic " << i;
    EXPECT_EQ(items[12].graphic->sceneObject()->name(), "child");
    EXPECT_EQ(EventSystem::current().RaycastAll({10, 10}).size(), 13u);
}

TEST_F(EventSystemTest, CanvasSortingOrderOrdersRootCanvases) {
    HitBox("a", top(), {0, 0}, {100, 100});
    auto* second = SceneObject::CreateWith<RectTransform>("Canvas2");
    auto* c2 = second->Add<Canvas>();
    HitBox("b", second->transform(), {0, 0}, {100, 100});
    EXPECT_EQ(HitNames({5, 5}), (std::vector<std::string>{"b", "a"})) << "later canvas on top at equal order";
    // Order 3 now outranks the second canvas, which had been on top only because it was made
    // later.
    canvas->SetSortingOrder(3);
    EXPECT_EQ(HitNames({5, 5}), (std::vector<std::string>{"a", "b"}));
    c2->SetEnabled(false);
    EXPECT_EQ(HitNames({5, 5}), (std::vector<std::string>{"a"}));
}

TEST_F(EventSystemTest, HiddenThingsTakeNoHits) {
    auto* below = HitBox("below", top(), {0, 0}, {400, 400});
    auto* panel = Box("panel", top(), {0, 0}, {400, 400});
    auto* inPanel = HitBox("inPanel", panel->transform(), {0, 0}, {400, 400});
    Log(below);
    Log(inPanel);

    panel->transform()->SetLocalScale({0, 0, 1});
    EXPECT_EQ(HitNames({10, 10}), (std::vector<std::string>{"below"})) << "scale 0";
    panel->transform()->SetLocalScale({1, 1, 1});
    EXPECT_EQ(HitNames({10, 10}), (std::vector<std::string>{"inPanel", "below"}));

    auto* group = panel->Add<CanvasGroup>();
    // The group sits on the panel but acts on the box inside it, so the raycast passes on to the
    // sibling beneath.
    group->SetBlocksRaycasts(false);
    Click({10, 10});
    EXPECT_EQ(j.Take(), "below.down below.up below.click") << "a non-blocking group lets the press through";
    group->SetBlocksRaycasts(true);
    group->SetAlpha(0);
    EXPECT_EQ(HitNames({10, 10}).front(), "inPanel") << "alpha alone does not stop hits";

    inPanel->SetActive(false);
    EXPECT_EQ(HitNames({10, 10}), (std::vector<std::string>{"below"})) << "inactive";
    inPanel->SetActive(true);
    inPanel->Get<EmptyRaycast>()->SetRaycastTarget(false);
    EXPECT_EQ(HitNames({10, 10}), (std::vector<std::string>{"below"})) << "not a raycast target";
}

TEST_F(EventSystemTest, MaskClipsHitsOfItsChildren) {
    auto* window = HitBox("window", top(), {100, 100}, {100, 100});
    window->Add<Mask>();
    // The offset of -100 from the window's corner at 100 makes the content cover 0 to 400. So (50,
    // 50) lies inside the content but outside the window's 100 to 200, and only the mask can
    // refuse it.
    HitBox("content", window->transform(), {-100, -100}, {400, 400});
    EXPECT_EQ(HitNames({150, 150}), (std::vector<std::string>{"content", "window"}));
    EXPECT_TRUE(HitNames({50, 50}).empty()) << "content outside the mask takes no hit";
    auto* clip = Box("clip", top(), {500, 500}, {50, 50});
    clip->Add<RectMask2D>();
    // Covers 500 to 800, of which the clip leaves 500 to 550. The clip object has no graphic, so
    // it is not among the hits itself.
    HitBox("clipped", clip->transform(), {0, 0}, {300, 300});
    EXPECT_EQ(HitNames({510, 510}), (std::vector<std::string>{"clipped"}));
    EXPECT_TRUE(HitNames({600, 600}).empty());
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandler) {
    auto* card = Box("card", top(), {0, 0}, {300, 300});
    auto* icon = HitBox("icon", card->transform(), {10, 10}, {50, 50});
    // The card has no graphic and cannot be hit; its events come up from the icon inside it.
    Log(card);
    Click({20, 20});
    EXPECT_EQ(j.Take(), "card.down card.up card.click");
    // Press and click now have different handlers. A click needs the object that took the press to
    // be the click handler found at release, so neither of the two gets one.
    auto* clicks = icon->Add<ClickLog>();
    clicks->j = &j;
    Click({20, 20});
    EXPECT_EQ(j.Take(), "card.down card.up")
        << "the press bubbles to the card, but the click handler under the pointer is the icon: no click";
    auto* label = Box("label", icon->transform(), {0, 0}, {10, 10});
    label->Add<EmptyRaycast>();
    // A disabled component no longer counts as a handler. Nothing takes the press now, so it falls
    // to the click handler, the icon, and both ends agree again.
    card->Get<EventLog>()->SetEnabled(false);
    Click({12, 12});
    EXPECT_EQ(j.Take(), "icon.click") << "press and click both bubble from the label to the icon";
}

TEST_F(EventSystemTest, DragEventsInOrderAndNoClickAfterADrag) {
    auto* item = HitBox("item", top(), {0, 0}, {500, 500});
    Log(item);
    InputFeed::PointerDown(100, 100);
    Frames(1);
    EXPECT_EQ(j.Take(), "item.down");
    InputFeed::PointerMove(105, 100);
    Frames(1);
    EXPECT_EQ(j.Take(), "") << "below the threshold";
    // 30 px from the press is past the threshold, where 5 px was not. Begin and the first drag
    // come in the same frame.
    InputFeed::PointerMove(130, 100);
    Frames(1);
    EXPECT_EQ(j.Take(), "item.begin item.drag");
    Frames(1);
    EXPECT_EQ(j.Take(), "item.drag") << "a held drag reports every frame";
    // The release ends the drag without another drag line for the last 10 px, and without a click
    // although the pointer is still over the item.
    InputFeed::PointerUp(140, 100);
    Frames(1);
    EXPECT_EQ(j.Take(), "item.up item.end");
    EXPECT_FALSE(EventSystem::current().primaryPointer().pointerDrag);
}

TEST_F(EventSystemTest, DragStartingOnAnotherHandlerTakesThePressAway) {
    auto* list = HitBox("list", top(), {0, 0}, {500, 500});
    auto* cell = HitBox("cell", list->transform(), {0, 0}, {100, 100});
    Log(list);
    auto* c = cell->Add<ClickLog>();
    c->j = &j;
    // The cell only clicks; the list takes press and drag. Make the cell the press handler:
    struct Press : Behaviour, IPointerDownHandler, IPointerUpHandler {
        Journal* j = nullptr;
        void OnPointerDown(PointerEventData&) override { j->lines.push_back("cell.down"); }
        void OnPointerUp(PointerEventData&) override { j->lines.push_back("cell.up"); }
    };
    cell->Add<Press>()->j = &j;
    InputFeed::PointerDown(50, 50);
    Frames(1);
    // The cell has no drag handler, so the drag goes to the list. As that is not the object
    // holding the press, the cell gets its up now, between begin and the first drag, and the
    // release brings only the list's end.
    InputFeed::PointerMove(50, 90);
    Frames(1);
    InputFeed::PointerUp(50, 90);
    Frames(1);
    EXPECT_EQ(j.Take(), "cell.down list.begin cell.up list.drag list.end")
        << "the cell hears up when the list's drag begins, and no click comes";
}

TEST_F(EventSystemTest, DragOutOfAPressedObjectGivesNoClick) {
    auto* a = HitBox("a", top(), {0, 0}, {100, 100});
    auto* b = HitBox("b", top(), {200, 0}, {100, 100});
    // The second argument adds enter and exit to the journal. Within a frame the hover lines come
    // after those of the press and the drag.
    Log(a, true);
    Log(b, true);
    InputFeed::PointerDown(50, 50);
    Frames(1);
    EXPECT_EQ(j.Take(), "a.down a.enter");
    InputFeed::PointerMove(250, 50);
    Frames(1);
    EXPECT_EQ(j.Take(), "a.begin a.drag a.exit b.enter") << "moving far is a drag of the pressed object";
    // Released over b, yet up and end go to a: the pressed and dragged object keeps the pointer
    // until it is let go.
    InputFeed::PointerUp(250, 50);
    Frames(1);
    EXPECT_EQ(j.Take(), "a.up a.end");
}

TEST_F(EventSystemTest, ReleaseOutsideWithoutDragGivesUpButNoClick) {
    auto* a = HitBox("a", top(), {0, 0}, {100, 100});
    // Takes press, release and click but no drag, so the distance moved cannot start one. What
    // rules the click out is the release at x = 105, past the box's right edge at 100.
    struct PressOnly : Behaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
        Journal* j = nullptr;
        void OnPointerDown(PointerEventData&) override { j->lines.push_back("down"); }
        void OnPointerUp(PointerEventData&) override { j->lines.push_back("up"); }
        void OnPointerClick(PointerEventData&) override { j->lines.push_back("click"); }
    };
    a->Add<PressOnly>()->j = &j;
    InputFeed::PointerDown(50, 50);
    Frames(1);
    InputFeed::PointerUp(105, 50);  // 55 px away, but no drag handler: no drag
    Frames(1);
    EXPECT_EQ(j.Take(), "down up");
}

TEST_F(EventSystemTest, DestroyedPressTargetIsCanceledQuietly) {
    auto* a = HitBox("a", top(), {0, 0}, {100, 100});
    Log(a);
    InputFeed::PointerDown(50, 50);
    Frames(1);
    // The box goes while its press is still open. The later release must then reach nobody: no up,
    // no click, and no exception in the log.
    SceneObject::Destroy(a);
    Frames(1);
    InputFeed::PointerUp(50, 50);
    Frames(1);
    EXPECT_EQ(j.Take(), "a.down");
    EXPECT_TRUE(log.Lines().empty() || !log.Contains("threw"));
}

TEST_F(EventSystemTest, SecondaryButtonPressesToo) {
    auto* a = HitBox("a", top(), {0, 0}, {100, 100});
    Log(a);
    // The last argument is the button, numbered as in GetMouseButtonDown. The journal lines do not
    // tell buttons apart.
    InputFeed::PointerDown(10, 10, 1);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    InputFeed::PointerUp(10, 10, 1);
    Frames(1);
    EXPECT_EQ(j.Take(), "a.down a.up a.click");
}

TEST_F(EventSystemTest, WorldHitsComeAfterUIHits) {
    HitBox("button", top(), {0, 0}, {100, 100});
    auto* world = SceneObject::Create("WorldThing");
    // The raycaster is static and outlives the test, so the one in place is kept and put back at
    // the end.
    auto saved = EventSystem::worldRaycaster();
    EventSystem::SetWorldRaycaster([world](Vector2 p, std::vector<RaycastResult>& out) {
        // Stands for a world object filling everything left of x = 500. So (10, 10) meets the
        // button and the object, and (300, 300) only the object. isUI is left at its default,
        // which must be false.
        if (p.x < 500) {
            RaycastResult r;
            r.gameObject = world;
            r.distance = 3;
            out.push_back(r);
        }
    });
    EXPECT_EQ(HitNames({10, 10}), (std::vector<std::string>{"button", "WorldThing"}));
    EXPECT_EQ(HitNames({300, 300}), (std::vector<std::string>{"WorldThing"}));
    auto hits = EventSystem::current().RaycastAll({300, 300});
    EXPECT_FALSE(hits[0].isUI);
    // Null is accepted and means no world hits at all.
    EventSystem::SetWorldRaycaster(nullptr);
    EXPECT_TRUE(HitNames({300, 300}).empty());
    EventSystem::SetWorldRaycaster(saved);
}

TEST_F(EventSystemTest, PointerOverTracksTheTopHit) {
    HitBox("button", top(), {0, 0}, {100, 100});
    // A move without a press is enough to change what the pointer is over.
    InputFeed::PointerMove(50, 50);
    Frames(1);
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject());
    EXPECT_TRUE(EventSystem::current().IsPointerOverUI());
    InputFeed::PointerMove(500, 500);
    Frames(1);
    EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject());
}

TEST_F(EventSystemTest, FingerLiftingLeavesEverything) {
    auto* a = HitBox("a", top(), {0, 0}, {100, 100});
    Log(a, true);
    InputFeed::TouchDown(1, 50, 50);
    Frames(1);
    // A lifted finger is no longer over anything, so exit follows the click with no movement. A
    // mouse stays where it was released and gets no exit.
    InputFeed::TouchUp(1, 50, 50);
    Frames(1);
    EXPECT_EQ(j.Take(), "a.down a.enter a.up a.click a.exit");
}

TEST_F(EventSystemTest, ThrowingHandlerIsLoggedAndTheFrameGoesOn) {
    auto* a = HitBox("a", top(), {0, 0}, {100, 100});
    struct Bad : Behaviour, IPointerDownHandler {
        void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
    };
    // Added before the log so that it runs first; the other way round, the journal line would
    // prove nothing about the throw.
    a->Add<Bad>();
    Log(a);
    InputFeed::PointerDown(10, 10);
    Frames(1);
    EXPECT_EQ(j.Take(), "a.down") << "the next handler on the object still runs";
    EXPECT_TRUE(log.Contains("EventSystem: a handler on 'a' threw: boom"));
}

}  // namespace

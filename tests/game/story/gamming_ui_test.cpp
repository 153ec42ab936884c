// The story HUD: the flight of a found item into the bar, packing and emptying the bar, the
// HUD components, and the win panel's timeline.
#include "game/story/gamming_ui.h"

#include <gtest/gtest.h>

#include "game/story/gaming_msg.h"
#include "game/story/item_container.h"
#include "game/story/jqv_tap.h"
#include "game/story/story_hud_components.h"
#include "game/story/story_level_stuff.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_data.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/input/input_feed.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Drives the story HUD through simulated frames and checks where items, texts and fades end up. A
// test builds the HUD with MakeHud, starts something on it, such as MovingItem or ShowWin, and
// then advances time, because flights and fades need frames to finish. Results are read from the
// hud's own fields, from InSlot and from the log. The order matters: a flight gets 0.7 seconds to
// land before the next one starts, unless a test wants to look at it in mid-air.
class GammingUITest : public StoryTest {};

TEST_F(GammingUITest, AFoundItemLandsInTheLowestEmptySlot) {
    MakeHud(3);
    auto s = MakeSprite(193, 100, "s");
    hud->MovingItem(Item("A", s, {100, 900})->transform(), nullptr, false);
    // 0.7 seconds outlasts the flight, so A is seated in slot 0 before C looks for a place.
    FramesFor(0.7);
    SceneObject* c = Item("C", s, {300, 900});
    hud->MovingItem(c->transform(), nullptr, false);
    FramesFor(0.7);
    // Slot 1 holds C; move it out so slots 0 and 2 are filled and 1 is empty.
    hud->MovingItem(Item("X", s, {500, 900})->transform(), nullptr, false);
    FramesFor(0.7);
    ASSERT_EQ(InSlot(2)->name(), "X");
    // Destroyed at once rather than at the end of a frame, so the next line already sees a gap
    // between two filled slots.
    SceneObject::DestroyImmediate(c);
    ASSERT_EQ(InSlot(1), nullptr);

    SceneObject* b = Item("B", s, {700, 900});
    // The last argument ends up as useItemOnDrag on the container the item carries after landing,
    // which is why it is true here.
    hud->MovingItem(b->transform(), nullptr, true);
    EXPECT_TRUE(hud->doing);
    EXPECT_EQ(b->transform()->parent(), hud->temp.Get());  // in flight under the flight parent
    FramesFor(0.7);
    EXPECT_FALSE(hud->doing);
    EXPECT_EQ(InSlot(1), b);
    ASSERT_TRUE(b->Get<ItemContainer>());
    EXPECT_TRUE(b->Get<ItemContainer>()->useItemOnDrag);
    // The target is the slot's own world position. Half a unit of slack covers rounding in the
    // flight's last step.
    EXPECT_NEAR(b->transform()->position().x, hud->bannerItems->GetChild(1)->position().x, 0.5f);
}

TEST_F(GammingUITest, AFullBarStartsNoFlightAndLeavesTheItemWhereItIs) {
    // With a single slot, A fills the bar and B finds no empty place.
    MakeHud(1);
    auto s = MakeSprite(193, 193, "s");
    hud->MovingItem(Item("A", s, {100, 900})->transform(), nullptr, false);
    FramesFor(0.7);
    SceneObject* b = Item("B", s, {600, 900});
    Vector3 before = b->transform()->position();
    hud->MovingItem(b->transform(), nullptr, false);
    EXPECT_FALSE(hud->doing);
    // Time runs on although doing is false, so a flight that started late would still show up as a
    // moved item or an added container.
    FramesFor(0.7);
    EXPECT_EQ(b->transform()->position(), before);
    EXPECT_FALSE(b->Get<ItemContainer>());
}

TEST_F(GammingUITest, TheFlightScalesByTheSpritesLongerSideAndAnIconLandsAtScaleOneAtNativeSize) {
    struct Case {
        int w, h;
        float scale;
    };
    // The landing scale is 193 divided by the longer side, times flightScaleUnit. For 386x200 that
    // is 193 / 386 * 100 = 50; for 120x193 the height is the longer side and gives 193 / 193 * 100
    // = 100. The two cases make width and height the longer side in turn.
    for (Case c : {Case{386, 200, 50.0f}, Case{120, 193, 100.0f}}) {
        MakeHud(2);
        hud->flightScaleUnit = 100;  // the default: items of a world canvas at a hundredth
        SceneObject* item = Item("I", MakeSprite(c.w, c.h, "i"), {300, 900});
        hud->MovingItem(item->transform(), nullptr, false);
        FramesFor(0.7);
        EXPECT_NEAR(item->transform()->localScale().x, c.scale, 0.01f) << c.w << "x" << c.h;
        // Each case gets a fresh HUD, so the old one is removed before MakeHud runs again.
        SceneObject::DestroyImmediate(hud->sceneObject());
    }
    MakeHud(2);
    auto icon = MakeSprite(150, 90, "icon");
    // Its own 386x386 sprite would give a scale of one half of the unit. The icon replaces the
    // sprite, so that rule must not apply and the size comes from the icon's 150x90.
    SceneObject* item = Item("J", MakeSprite(386, 386, "j"), {300, 900});
    hud->MovingItem(item->transform(), icon, false);
    FramesFor(0.7);
    EXPECT_EQ(item->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(item->Get<Image>()->sprite(), icon);
    EXPECT_EQ(static_cast<RectTransform*>(item->transform())->sizeDelta(), Vector2(150, 90));
}

// Faults: an item without a sprite would divide by zero; an item already in the bar would take
// a second slot.
TEST_F(GammingUITest, AnItemWithoutASpriteFliesUnscaledAndAnItemInTheBarDoesNotFlyAgain) {
    MakeHud(3);
    // Built without a sprite, so there is no longer side to divide by. The item must still land,
    // at scale one, and leave a note in the log.
    SceneObject* bare = UiObject("Bare", nullptr, {300, 900}, {100, 100});
    hud->MovingItem(bare->transform(), nullptr, false);
    FramesFor(0.7);
    EXPECT_EQ(InSlot(0), bare);
    EXPECT_EQ(bare->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(log.Contains("has no sprite"));

    hud->MovingItem(bare->transform(), nullptr, false);  // already in the bar
    EXPECT_FALSE(hud->doing);
    FramesFor(0.7);
    EXPECT_EQ(InSlot(0), bare);
    EXPECT_EQ(InSlot(1), nullptr);
    // A repeated call must not add a second container to the same item.
    EXPECT_EQ(bare->GetAll<ItemContainer>().size(), 1u);
}

TEST_F(GammingUITest, PackingClosesUpFromTheLeftAndEmptyingStopsAFlight) {
    MakeHud(3);
    auto s = MakeSprite(193, 193, "s");
    SceneObject* a = Item("A", s, {100, 900});
    SceneObject* b = Item("B", s, {300, 900});
    SceneObject* c = Item("C", s, {500, 900});
    // One flight after another fills the slots in order: A in 0, B in 1, C in 2.
    for (SceneObject* o : {a, b, c}) {
        hud->MovingItem(o->transform(), nullptr, false);
        FramesFor(0.7);
    }
    SceneObject::DestroyImmediate(b);
    // With B gone, slots 0 and 2 are filled. Packing keeps the order, so A stays and C moves from
    // slot 2 to slot 1.
    hud->ResetItems();
    EXPECT_EQ(InSlot(0), a);
    EXPECT_EQ(InSlot(1), c);
    EXPECT_EQ(InSlot(2), nullptr);
    // A local position of zero means C was seated in its new slot and not merely given a new
    // parent.
    EXPECT_EQ(c->transform()->localPosition(), Vector3(0, 0, 0));

    // A Ref reads as false once its object is destroyed, so it can be tested after CleanItems,
    // where a raw pointer would dangle.
    Ref<SceneObject> flying(Item("D", s, {700, 900}));
    hud->MovingItem(flying->transform(), nullptr, false);
    // 0.2 seconds stops partway through the flight, so CleanItems has something to interrupt.
    FramesFor(0.2);
    ASSERT_TRUE(hud->doing);
    hud->CleanItems();
    EXPECT_FALSE(hud->doing);
    EXPECT_EQ(InSlot(0), nullptr);
    // The slot is already empty above, but the destruction of the flying item is checked after a
    // frame has passed.
    Frames(1);
    EXPECT_FALSE(flying);
    EXPECT_EQ(hud->banner->alpha(), 1.0f);
}

TEST_F(GammingUITest, HudComponentsDriveTheHud) {
    MakeHud();
    hud->MainUI_Visible(true);
    // Starts the buttons as usable, so the component built below visibly turns them off.
    hud->TopBtnInteractable(true);
    SceneObject* o = Build("Step", canvasObject->transform(), [](SceneObject& s) {
        s.Add<JQV_Base>();
        s.Add<JQV__Component_StoryTaskMsg>()->msg = "Find the key";
        s.Add<JQV__Component_StoryTaskShow>();
        s.Add<JQV__Component_StoryBannerVisible>()->visible = false;
        s.Add<JQV__Component_StoryTopButtonInteractable>();
        s.Add<JQV__Component_StoryMainUIVisible>()->visible = false;
    });
    // One start of the step fires all the HUD components attached to it.
    o->Get<JQV_Base>()->JQV_Start();
    EXPECT_EQ(hud->taskMsg->text(), "Find the key");
    EXPECT_TRUE(hud->taskGroup->blocksRaycasts());
    EXPECT_EQ(hud->banner->alpha(), 0.0f);
    EXPECT_FALSE(hud->banner->blocksRaycasts());
    EXPECT_EQ(hud->mainUI->alpha(), 0.0f);
    EXPECT_FALSE(hud->backBtn->interactable());  // hiding the HUD leaves the buttons as they were
    // The task group takes raycasts at once, while its alpha needs time to fade in.
    FramesFor(0.7);
    EXPECT_EQ(hud->taskGroup->alpha(), 1.0f);

    // A closing talk empties the task line: no bare pill stays over it, shown or not.
    hud->SetTaskMsg("");
    EXPECT_EQ(hud->taskGroup->alpha(), 0.0f);
    EXPECT_FALSE(hud->taskGroup->blocksRaycasts());
    hud->ShowTask();
    FramesFor(0.7);
    EXPECT_EQ(hud->taskGroup->alpha(), 0.0f);
    hud->SetTaskMsg("Find the key");
    hud->ShowTask();
    FramesFor(0.7);
    EXPECT_EQ(hud->taskGroup->alpha(), 1.0f);
}

// The hint button says the step's hint, or the task itself while the step has none; a step
// that says how to play it from a keyboard says so on a desktop.
TEST_F(GammingUITest, TheHintButtonShowsTheLevelsHintAndADesktopReadsItsOwnTaskLine) {
    MakeHud();
    SceneObject* layer = BuildUi("Msg", {540, 1200}, {900, 160}, [](SceneObject& o) {
        o.Add<CanvasGroup>();
        o.Add<GamingMsgCtr>();
    });
    UiObject("Text", layer->transform(), {450, 80}, {900, 160})->Add<Text>();
    Frames(1);
    GamingMsgCtr* msg = GamingMsgCtr::Ins();
    // Waits for the message to fade in, then returns its text only while the layer is nearly
    // opaque. Text left on a hidden layer therefore counts as nothing said.
    auto said = [&] {
        FramesFor(0.5);
        return msg->canvasGroup->alpha() > 0.9f ? msg->gamingMsg->text() : std::string();
    };

    hud->ShowHint();
    EXPECT_EQ(said(), "") << "nothing to say before a task";
    SceneObject* step = Build("Step", canvasObject->transform(), [](SceneObject& s) {
        s.Add<JQV_Base>();
        auto* task = s.Add<JQV__Component_StoryTaskMsg>();
        task->msg = "Tilt the phone";
        task->desktopMsg = "Hold the Left arrow key";
    });
    step->Get<JQV_Base>()->JQV_Start();
    EXPECT_EQ(hud->taskMsg->text(), "Tilt the phone") << "a phone's own sensors";
    hud->ShowHint();
    EXPECT_EQ(said(), "Tilt the phone");

    auto* hint = step->Add<JQV__Component_StoryHint>();
    hint->theHint = "The jar is on the left shelf";
    // Fired by hand, because the component was added after the step had started.
    hint->ActiveStuff(nullptr);
    hud->ShowHint();
    EXPECT_EQ(said(), "The jar is on the left shelf");
    hud->SetTaskMsg("Tilt the phone");
    hud->ShowHint();
    EXPECT_EQ(said(), "The jar is on the left shelf") << "the same task keeps its hint";
    hud->SetTaskMsg("Shake the phone");
    hud->ShowHint();
    EXPECT_EQ(said(), "Shake the phone") << "the next task does not say the last one's hint";
    // The change of task dropped the hint, so it is set again. Without this the check after
    // CleanItems would pass with nothing to forget.
    hint->ActiveStuff(nullptr);
    hud->CleanItems();
    EXPECT_EQ(hud->hintMsg, "") << "a level left forgets its hint";

    InputFeed::SetKeyboardSensors(true);
    // The wording is chosen when the component fires, so switching the sensors alone would not
    // change the line on screen.
    step->Get<JQV__Component_StoryTaskMsg>()->ActiveStuff(nullptr);
    EXPECT_EQ(hud->taskMsg->text(), "Hold the Left arrow key");
    // The switch is static and outlives the test, so it is put back for the tests that follow.
    InputFeed::SetKeyboardSensors(false);
}

// Gives an empty name when there is no state or nothing plays on track 0, so a comparison fails
// cleanly instead of reading through null.
std::string CurrentAnimation(SkeletonGraphic* g) {
    TrackEntry* e = g->state() ? g->state()->GetCurrent(0) : nullptr;
    return e ? e->animationName() : "";
}

TEST_F(GammingUITest, TheWinPanelsTimeline) {
    MakeHud();
    auto parsed = SkeletonData::Parse(
        R"({"version": 1, "bones": [{"name": "root"}], "slots": [], "skins": {"default": {}},
            "animations": {"1": {"duration": 0.5}, "2": {"duration": 0.5}, "3": {"duration": 1.0}}})",
        "win");
    ASSERT_TRUE(parsed.data) << parsed.error;
    auto* skeleton =
        UiObject("WinSkeleton", hud->winUI->transform(), {540, 1200}, {400, 400})->Add<SkeletonGraphic>();
    skeleton->SetSkeletonData(parsed.data);
    hud->skeleton = skeleton;
    StoryLevelStuff* level = MakeLevel(2);
    level->levelFinishMsg = "Well done";
    level->finishPic = MakeSprite(64, 64, "pic");
    hud->taskMsg->SetText("task");
    hud->ShowWin();
    EXPECT_TRUE(log.Contains("show win UI !"));
    EXPECT_FALSE(log.Contains("<color")) << "the log carries no markup";
    EXPECT_EQ(hud->winUI->alpha(), 0.0f);  // hidden first, then fading in
    EXPECT_TRUE(hud->winUI->blocksRaycasts());
    EXPECT_EQ(hud->taskMsg->text(), "");
    EXPECT_EQ(hud->finishMsg->text(), "Well done");
    EXPECT_EQ(hud->finishPic->sprite(), level->finishPic);
    Frames(1);
    EXPECT_EQ(CurrentAnimation(skeleton), "1");  // HideWin
    // Just past the panel's 0.6 second fade: the panel is opaque, the second animation plays once,
    // and the inner group is still hidden.
    FramesFor(0.61);
    EXPECT_EQ(hud->winUI->alpha(), 1.0f);
    EXPECT_EQ(hud->fadeGroup->alpha(), 0.0f);
    EXPECT_EQ(CurrentAnimation(skeleton), "2");
    EXPECT_FALSE(skeleton->state()->GetCurrent(0)->loop());
    FramesFor(0.6);  // 1.21 s: before 0.6 + 0.6346
    EXPECT_EQ(hud->fadeGroup->alpha(), 0.0f);
    // Now past 1.2346 seconds, so the inner group's fade has begun. It takes raycasts from the
    // start of the fade, not from its end.
    FramesFor(0.05);
    EXPECT_TRUE(hud->fadeGroup->blocksRaycasts());
    // About 1.47 seconds in, the inner fade is complete and the third animation loops.
    FramesFor(0.21);
    EXPECT_EQ(hud->fadeGroup->alpha(), 1.0f);
    EXPECT_EQ(CurrentAnimation(skeleton), "3");
    EXPECT_TRUE(skeleton->state()->GetCurrent(0)->loop());

    // A second win starts again from hidden.
    hud->ShowWin();
    EXPECT_EQ(hud->winUI->alpha(), 0.0f);
    EXPECT_EQ(hud->fadeGroup->alpha(), 0.0f);
    // The first win left this group visible and taking raycasts, so both must be reset in the call
    // itself, before any frame runs.
    EXPECT_FALSE(hud->fadeGroup->blocksRaycasts());
}

TEST_F(GammingUITest, TheWinComponentWaitsItsDelay) {
    MakeHud();
    MakeLevel(1);
    SceneObject* o = Build("Step", canvasObject->transform(), [](SceneObject& s) {
        s.Add<JQV_Base>();
        s.Add<JQV__Component_StoryLevelWin>()->delay = 2;
    });
    o->Get<JQV_Base>()->JQV_Start();
    // The two waits bracket the delay of 2 seconds: nothing at 1.9, shown by 2.1.
    FramesFor(1.9);
    EXPECT_FALSE(log.Contains("show win UI"));
    FramesFor(0.2);
    EXPECT_TRUE(log.Contains("show win UI"));
}

}  // namespace

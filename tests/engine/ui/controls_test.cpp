/*
 * Drives buttons and toggles with simulated pointer input, direct calls and a scripted tap, then
 * checks which callbacks ran and which tint a graphic shows. Fed input takes effect as frames run,
 * while calls such as Press or SetIsOn act at once. Results gather in the fixture's journal, a
 * local string or a counter, so the order of calls can be compared as well as their number.
 */
#include <gtest/gtest.h>

#include "engine/input/input_script.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

class ControlsTest : public UIFixture {
  protected:
    // The default size puts a button made at {0, 0} under the {50, 50} that the tests click. The
    // Image gives it a graphic to tint.
    Button* MakeButton(const std::string& name, Vector2 pos, Vector2 size = {100, 100}) {
        auto* o = Box(name, top(), pos, size);
        o->Add<Image>();
        return o->Add<Button>();
    }
};

TEST_F(ControlsTest, ButtonClickRunsPersistentCallsThenListeners) {
    Button* b = MakeButton("Play", {0, 0});
    struct Target : Behaviour {
        Journal* j = nullptr;
        void OnPlay() { j->lines.push_back("persistent"); }
    };
    // A static initialiser runs once per process, so repeating the test does not register the name
    // again.
    static bool registered = [] {
        MessageTable::Register("OnPlay", &Target::OnPlay);
        return true;
    }();
    (void)registered;
    auto* target = b->sceneObject()->Add<Target>();
    target->j = &j;
    PersistentCall call;
    call.target = b->sceneObject();
    call.method = "OnPlay";
    b->onClick.persistentCalls().Add(call);
    b->onClick.AddListener([this] { j.lines.push_back("listener"); });
    Click({50, 50});
    EXPECT_EQ(j.Take(), "persistent listener");
}

TEST_F(ControlsTest, NotInteractableButtonsDoNothing) {
    Button* b = MakeButton("Play", {0, 0});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    b->SetInteractable(false);
    Click({50, 50});
    // The button's own flag goes back on first, so only the group above it can stop the next
    // click.
    b->SetInteractable(true);
    auto* group = root->Add<CanvasGroup>();
    group->SetInteractable(false);
    Click({50, 50});
    EXPECT_EQ(clicks, 0);
    group->SetInteractable(true);
    b->SetEnabled(false);
    Click({50, 50});
    EXPECT_EQ(clicks, 0) << "a disabled button is no handler";
    b->SetEnabled(true);
    Click({50, 50});
    // Press raises onClick with no pointer: the two counted are this one and the click just
    // before, and the three blocked clicks added nothing.
    b->Press();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, ListenersRemoveThemselvesAndThrowingOnesAreContained) {
    Button* b = MakeButton("Play", {0, 0});
    std::string seen;
    Delegate<void()> once = Delegate<void()>::Keyed("once", [&] { seen += "once "; });
    b->onClick.AddListener(once);
    // Removes a listener while the event is being raised. The first press has already run it,
    // giving once, remove, last; the second gives remove, last, and removing what is gone does no
    // harm.
    b->onClick.AddListener([&] {
        seen += "remove ";
        b->onClick.RemoveListener(once);
    });
    // Sits ahead of the last listener, so seeing that one in both presses shows the throw did not
    // end the round.
    b->onClick.AddListener([] { throw std::runtime_error("bad listener"); });
    b->onClick.AddListener([&] { seen += "last "; });
    b->Press();
    b->Press();
    EXPECT_EQ(seen, "once remove last remove last ");
    EXPECT_TRUE(log.Contains("UI: an event listener threw: bad listener"));
}

TEST_F(ControlsTest, ColourTintFollowsThePointer) {
    Button* b = MakeButton("Play", {0, 0});
    Graphic* g = b->targetGraphic();
    ASSERT_TRUE(g) << "the image on the button's object is its target";
    b->colors.fadeDuration = 0;
    Frames(1);
    EXPECT_EQ(g->tint(), b->colors.normalColor);
    InputFeed::PointerDown(50, 50);
    Frames(1);
    EXPECT_EQ(g->tint(), b->colors.pressedColor);
    InputFeed::PointerMove(500, 500);
    Frames(1);
    EXPECT_EQ(g->tint(), b->colors.normalColor) << "pressed but the pointer left";
    InputFeed::PointerUp(500, 500);
    InputFeed::PointerMove(50, 50);
    Frames(2);
    EXPECT_EQ(g->tint(), b->colors.highlightedColor);
    b->SetInteractable(false);
    Frames(1);
    EXPECT_EQ(g->tint(), b->colors.disabledColor);
}

TEST_F(ControlsTest, TintFadesOverItsDuration) {
    Button* b = MakeButton("Play", {0, 0});
    Graphic* g = b->targetGraphic();
    // Red fades from 1 to 0 in 0.1 s: a frame of 0.05 s gives 0.5, and a second one gives 0.
    b->colors.fadeDuration = 0.1f;
    b->colors.pressedColor = Color::black();
    InputFeed::PointerDown(50, 50);
    Frames(1, 0.05);  // half the fade has passed once this frame's layout ran
    EXPECT_NEAR(g->tint().r, 0.5f, 0.02f);
    Frames(1, 0.05);
    EXPECT_NEAR(g->tint().r, 0.0f, 1e-5f);
}

TEST_F(ControlsTest, ToggleFlipsAndGroupsKeepOneOn) {
    auto mk = [&](const std::string& name, Vector2 pos) {
        auto* o = Box(name, top(), pos, {100, 100});
        o->Add<Image>();
        return o->Add<Toggle>();
    };
    Toggle* a = mk("a", {0, 0});
    Toggle* b = mk("b", {200, 0});
    std::string changes;
    a->onValueChanged.AddListener([&](bool on) { changes += on ? "a+ " : "a- "; });
    b->onValueChanged.AddListener([&](bool on) { changes += on ? "b+ " : "b- "; });
    Click({50, 50});
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(changes, "a- ");
    changes.clear();

    auto* group = root->Add<ToggleGroup>();
    // Turned on silently, so the "a- " recorded below can only come from the group. Toggle b has
    // been on since it was made, and the group does not keep two on.
    a->SetIsOnWithoutNotify(true);
    a->SetGroup(group);
    b->SetGroup(group);
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn()) << "the toggle joining last turned the other off";
    EXPECT_EQ(changes, "a- ");
    changes.clear();
    // The group turns the other toggle off before the clicked one reports, hence "b- " ahead of
    // "a+ ".
    Click({50, 50});
    EXPECT_EQ(changes, "b- a+ ");
    b->SetIsOn(true);
    EXPECT_FALSE(a->isOn());
    changes.clear();
    Click({250, 50});  // clicking the one that is on
    EXPECT_TRUE(b->isOn()) << "the last toggle of a group stays on";
    EXPECT_EQ(changes, "") << "and nothing changed, so nothing is raised";
    group->allowSwitchOff = true;
    Click({250, 50});
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, ToggleCheckmarkFollowsTheValue) {
    auto* o = Box("t", top(), {0, 0}, {100, 100});
    auto* check = Box("check", o->transform(), {0, 0}, {50, 50})->Add<Image>();
    auto* t = o->Add<Toggle>();
    // Without a transition the checkmark's alpha changes inside SetIsOn, so no frame has to run.
    t->toggleTransition = Toggle::ToggleTransition::None;
    t->SetGraphic(check);
    EXPECT_EQ(check->tint().a, 1);
    t->SetIsOn(false);
    EXPECT_EQ(check->tint().a, 0);
}

TEST_F(ControlsTest, ScriptTapsANamedButton) {
    Button* b = MakeButton("Play", {300, 400});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    auto p = ScreenLocators::Locate("Canvas/Play");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, Vector2(350, 450));
    // The tap on Play goes through before the unknown name fails the script, so its click still
    // counts.
    InputScriptPlayer::Current().Play(std::move(InputScript().TapWhenReady("Play", 10).TapObject("Nope")));
    Frames(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(InputScriptPlayer::Current().failure(), "step 3 (Tap 'Nope'): object not found");
    b->transform()->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(ScreenLocators::Locate("Play")) << "a panel hidden by scale is not on screen";
}

}  // namespace

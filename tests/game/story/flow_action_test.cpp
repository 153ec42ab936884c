// Action components: calls by name, preference keys, colliders, raycast targets, physics,
// re-parenting, destroying components, killing tweens and launching a story tool.
#include "game/story/flow_action_components.h"

#include <gtest/gtest.h>

#include <any>

#include "game/makeover/tool_base.h"
#include "game/story/presentation_motion.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/messages.h"
#include "engine/io/prefs.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/prefab.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Points at the journal of the test that is running. Door and RecordingTool are added without
// arguments and write through this pointer, so their methods may run only between the constructor
// of ActionTest, which sets it, and its destructor, which clears it.
JqvTesting::Journal* gJournal = nullptr;

// A scene script with one method open to calls by name and one that is not.
class Door : public Behaviour {
  public:
    void Open() { gJournal->lines.push_back(objectName() + ".Open"); }
    void OpenBy(Ref<SceneObject> who) {
        // A null reference is written as "-", so a call that passes no object shows up in the
        // journal text.
        gJournal->lines.push_back(objectName() + ".OpenBy(" + (who ? who->name() : "-") + ")");
    }
    void SetLevel(int n) { gJournal->lines.push_back(objectName() + ".SetLevel(" + std::to_string(n) + ")"); }
    // Has no entry in the load block below, so a call by name cannot reach it. A "Secret" line in
    // the journal would fail the test of calls by name.
    void Secret() { gJournal->lines.push_back(objectName() + ".Secret"); }
    static void Describe(TypeBuilder<Door>& t) { t.Base<Behaviour>(); }
};

// A story tool that writes down what it was given.
class RecordingTool : public ToolBase {
  public:
    void InitTool(const ToolInfo* info) override {
        // Builds one line with a comma after each parameter: Face and Receiver on a Lipstick give
        // "Lipstick.InitTool(Face,Receiver,)". A null info gives empty brackets.
        std::string s = objectName() + ".InitTool(";
        if (info)
            for (const std::any& a : *info) {
                // The pointer form of any_cast returns null on a type mismatch where the reference
                // form would throw. The held type must be exactly Ref<SceneObject>; any other type
                // prints "-", as a null reference does.
                const auto* r = std::any_cast<Ref<SceneObject>>(&a);
                s += (r && *r ? (*r)->name() : "-") + ",";
            }
        gJournal->lines.push_back(s + ")");
    }
    static void Describe(TypeBuilder<RecordingTool>& t) { t.Base<ToolBase>(); }
};

}  // namespace

// The string, not the class name, is what the destroy test puts in componentName to remove a Door.
ENGINE_COMPONENT(Door, "TestDoor")
ENGINE_COMPONENT(RecordingTool, "TestRecordingTool")
ENGINE_ON_LOAD {
    // Ties each string to a member function. The three methods differ in what they take (nothing,
    // an object, an int), which the tests match with the plain call, selfAsParameter and the call
    // with a value.
    MessageTable::Register("Open", &Door::Open);
    MessageTable::Register("OpenBy", &Door::OpenBy);
    MessageTable::Register("SetLevel", &Door::SetLevel);
}

namespace {

class ActionTest : public StoryTest {
  protected:
    ActionTest() { gJournal = &journal; }
    // The body of a derived destructor runs before the base fixture is torn down, so the pointer
    // is cleared while the journal still exists.
    ~ActionTest() override { gJournal = nullptr; }
    // A running step whose Start, End, OnRight and OnWrong are written down as "S.<event>".
    template <class C>
    C* Running(const std::function<void(C&)>& set, GameState when = GameState::Tap) {
        // Filled in by the lambda, which Build has to run before it returns, because c is handed
        // back to the test.
        C* c = nullptr;
        SceneObject* o = Build("S", nullptr, [&](SceneObject& s) {
            s.Add<JQV_Base>();
            for (GameState g : {GameState::End, GameState::OnRight, GameState::OnWrong})
                AddRec(s, std::string("S.") + GameStateName(g), g);
            c = s.Add<C>();
            // Set before set(*c) runs, so a test can still override it there. With the default of
            // Tap the component stays quiet while the step starts and waits for Fire.
            c->activeState = when;
            set(*c);
        });
        // The step has to be started before Fire is used; the tests then see it in
        // GameState::Start until something ends it.
        o->Get<JQV_Base>()->JQV_Start();
        // Throws away whatever the start wrote, so the next Take holds only what the test itself
        // caused.
        journal.Take();
        return c;
    }
    // Goes through the tap callback of the owning step instead of calling the component directly,
    // so it relies on activeState being Tap.
    static void Fire(JQV__Componnet* c) { c->ownStep()->OnTapCallBack(nullptr); }
};

TEST_F(ActionTest, CallsByNameReachOnlyRegisteredMethodsOfAnActiveObject) {
    SceneObject* door = Build("Door", nullptr, [](SceneObject& o) { o.Add<Door>(); });
    struct Case {
        const char* name;
        bool selfAsParameter;
        // The whole journal after one fire. An empty string also means that the step S did not end
        // and did not answer right or wrong.
        const char* heard;
        bool logged;
    };
    const Case cases[] = {
        {"Open", false, "Door.Open", false},
        {"OpenBy", true, "Door.OpenBy(S)", false},
        {"Secret", false, "", true},   // a public method nobody registered
        {"Missing", false, "", true},  // no method of that name anywhere
        {"", false, "", false},        // an empty name sends nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the last case: with an empty name the text looked for is just "no receiver
        // for ", which the entries of Secret and Missing would also match.
        log.Clear();
        auto* call = Running<JQV__Componnet_CallFunction>([&](JQV__Componnet_CallFunction& f) {
            f.functionObj = door;
            f.functionName = c.name;
            f.selfAsParameter = c.selfAsParameter;
        });
        Fire(call);
        EXPECT_EQ(journal.Take(), c.heard);
        EXPECT_EQ(log.Contains(std::string("no receiver for ") + c.name), c.logged);
        // The component is marked as fired whether or not a method was reached.
        EXPECT_TRUE(call->active);
        // Removed at once, so the step S of the next case is not built beside this one. The Door
        // is shared by all cases and stays.
        SceneObject::DestroyImmediate(call->sceneObject());
    }
    // An inactive receiver hears nothing, and nothing is logged for it.
    door->SetActive(false);
    log.Clear();
    auto* call = Running<JQV__Componnet_CallFunction>([&](JQV__Componnet_CallFunction& f) {
        f.functionObj = door;
        f.functionName = "Open";
    });
    Fire(call);
    EXPECT_EQ(journal.Take(), "");
    door->SetActive(true);
    // Fires the same component a second time. Exactly one Door.Open is expected, so the call made
    // while the door was inactive was dropped and not kept for later.
    Fire(call);
    EXPECT_EQ(journal.Take(), "Door.Open");
}

TEST_F(ActionTest, SelfFunctionCallsItsOwnObjectAndTheValueCallPassesItsInt) {
    auto* self = Running<JQV__Componnet_CallFunction>([&](JQV__Componnet_CallFunction& f) {
        // functionObj stays unset: with selfFunction the receiver is the object that carries the
        // component, here S.
        f.selfFunction = true;
        f.functionName = "Open";
    });
    // Added after the step has started, so the receiver must be looked up when the call fires and
    // not when the step starts.
    self->sceneObject()->Add<Door>();
    Fire(self);
    EXPECT_EQ(journal.Take(), "S.Open");

    SceneObject* door = Build("Door", nullptr, [](SceneObject& o) { o.Add<Door>(); });
    auto* value = Running<JQV__Componnet_CallFunctionWithValue>([&](JQV__Componnet_CallFunctionWithValue& f) {
        f.functionObj = door;
        f.functionName = "SetLevel";
        f.value = 7;
    });
    Fire(value);
    EXPECT_EQ(journal.Take(), "Door.SetLevel(7)");
    // Without a target and without a makeover controller nothing is sent.
    auto* none = Running<JQV__Componnet_CallFunctionWithValue>(
        [&](JQV__Componnet_CallFunctionWithValue& f) { f.functionName = "SetLevel"; });
    Fire(none);
    EXPECT_EQ(journal.Take(), "");
}

TEST_F(ActionTest, PreferenceKeysAnswerRightOrWrongAndASetEndsItsStep) {
    Prefs::SetInt("story_door", 2);
    struct Case {
        // "never_written" must not be stored by any test that shares these preferences, because
        // two cases rely on it being missing.
        const char* key;
        int rightValue;
        // An equal value raises OnRight and a different one OnWrong: story_door holds 2, so 2 is
        // right and 3 is wrong. An empty key raises neither.
        const char* heard;
    };
    const Case cases[] = {
        {"never_written", 0, "S.OnRight"},  // a missing key reads 0
        {"never_written", 1, "S.OnWrong"}, {"story_door", 2, "S.OnRight"},
        {"story_door", 3, "S.OnWrong"},    {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.rightValue));
        auto* get = Running<JQV__Componnet_GetPrefInt>([&](JQV__Componnet_GetPrefInt& g) {
            g.key = c.key;
            g.rightValue = c.rightValue;
        });
        Fire(get);
        EXPECT_EQ(journal.Take(), c.heard);
        SceneObject::DestroyImmediate(get->sceneObject());
    }

    auto* set = Running<JQV__Componnet_SetPrefInt>([](JQV__Componnet_SetPrefInt& s) {
        s.key = "story_lamp";
        s.value = 5;
    });
    Fire(set);
    EXPECT_EQ(journal.Take(), "S.End");
    // The default of 0 differs from the 5 that was set, so reading 5 shows that the key was really
    // written.
    EXPECT_EQ(Prefs::GetInt("story_lamp", 0), 5);

    auto* empty = Running<JQV__Componnet_SetPrefInt>([](JQV__Componnet_SetPrefInt& s) { s.value = 5; });
    Fire(empty);
    EXPECT_EQ(journal.Take(), "") << "an empty key neither stores nor ends";
    // Start is the state Running left the step in, so the fire did not end it.
    EXPECT_EQ(empty->ownStep()->gameState, GameState::Start);
}

TEST_F(ActionTest, RaycastOffLeavesTheParentBlockingNothingAndTheChildClickable) {
    SceneObject* card = UiObject("Card", nullptr, {300, 300}, {200, 200});
    auto* cardImg = card->Add<Image>();
    auto* childImg = UiObject("Mark", card->transform(), {0, 0}, {50, 50})->Add<Image>();
    // Switched off beforehand, so finding it on later shows that RaycastOff turns the images below
    // its target on, and does not merely leave them alone.
    childImg->SetRaycastTarget(false);
    SceneObject* label = UiObject("Label", nullptr, {600, 300}, {200, 80});
    auto* text = label->Add<Text>();

    auto* off = Running<JQV__Componnet_RaycastOff>([&](JQV__Componnet_RaycastOff& r) {
        // The null entry checks that an unset slot in the list is skipped.
        r.targets = {cardImg, nullptr};
    });
    off->sceneObject()->Add<Text>();  // the fallback text: its own
    Fire(off);
    EXPECT_FALSE(cardImg->raycastTarget());
    EXPECT_TRUE(childImg->raycastTarget());
    // No texts were given, so firing filled the list with the one Text on the component's own
    // object, which is then switched off like any target.
    ASSERT_EQ(off->targets_text.size(), 1u);
    EXPECT_FALSE(off->sceneObject()->Get<Text>()->raycastTarget());

    // Both targets must be off before RaycastOn fires, or the checks would prove nothing. The
    // card's image is still off from the step above.
    text->SetRaycastTarget(false);
    auto* on = Running<JQV__Componnet_RaycastOn>([&](JQV__Componnet_RaycastOn& r) {
        r.targets = {cardImg};
        r.targets_text = {text};
        r.delay = 0.5f;
    });
    Fire(on);
    EXPECT_FALSE(cardImg->raycastTarget());
    // The wait of 0.6 s passes the delay of 0.5 s. The check just before it shows that nothing
    // changes at the moment of firing.
    FramesFor(0.6);
    EXPECT_TRUE(cardImg->raycastTarget());
    EXPECT_TRUE(text->raycastTarget());
}

TEST_F(ActionTest, CollidersPhysicsAndParents) {
    SceneObject* ball = Build("Ball", nullptr, [](SceneObject& o) {
        o.Add<Rigidbody2D>()->SetSimulated(false);
        o.Add<CircleCollider2D>();
    });
    auto* coll = ball->Get<CircleCollider2D>();
    auto* off = Running<JQV__Componnet_ColliderOn>([&](JQV__Componnet_ColliderOn& c) {
        c.targets = {coll, nullptr};
        // ColliderOn works both ways: isOn is the state written to each collider, so false
        // disables them.
        c.isOn = false;
    });
    Fire(off);
    EXPECT_FALSE(coll->enabled());

    auto* drop = Running<JQV__Componnet_RigSimulateOn>(
        [&](JQV__Componnet_RigSimulateOn& r) { r.rigidbody2 = ball->Get<Rigidbody2D>(); });
    Fire(drop);
    EXPECT_TRUE(ball->Get<Rigidbody2D>()->simulated());
    // No frame has run since the fire, so the component itself sets this velocity; gravity has had
    // no time to act.
    EXPECT_EQ(ball->Get<Rigidbody2D>()->velocity(), Vector2(0, -30));

    SceneObject* box = Build("Box", nullptr, [](SceneObject& o) { o.transform()->SetPosition({5, 0, 0}); });
    // An existing child makes the index check below meaningful: a ball added at the end would get
    // index 1, while 0 shows that it was put in front.
    Build("First", box->transform(), [](SceneObject&) {});
    ball->transform()->SetPosition({1, 2, 0});
    auto* move = Running<JQV__Component_SetParent>([&](JQV__Component_SetParent& p) {
        p.childT = ball->transform();
        p.parentT = box->transform();
    });
    Fire(move);
    EXPECT_EQ(ball->transform()->parent(), box->transform());
    EXPECT_EQ(ball->transform()->GetSiblingIndex(), 0);
    // The world position is kept, so the local one has to change: under a box at (5, 0, 0) the
    // ball sits at (-4, 2, 0).
    EXPECT_EQ(ball->transform()->position(), Vector3(1, 2, 0));
    // Under its own child: refused, nothing moves.
    auto* loop = Running<JQV__Component_SetParent>([&](JQV__Component_SetParent& p) {
        // The ball is a child of the box since the move above, so this request would close a loop
        // in the hierarchy.
        p.childT = box->transform();
        p.parentT = ball->transform();
    });
    Fire(loop);
    EXPECT_EQ(box->transform()->parent(), nullptr);
}

TEST_F(ActionTest, DestroyComponentByItsRegisteredNameNeverTakesTheTransform) {
    SceneObject* door = Build("Door", nullptr, [](SceneObject& o) { o.Add<Door>(); });
    for (const char* name : {"Transform", "NoSuchClass", ""}) {
        auto* d = Running<JQV__Component_DestroyComponent>([&](JQV__Component_DestroyComponent& c) {
            c.target = door->transform();
            c.componentName = name;
        });
        Fire(d);
        // Lets a frame pass before looking, so a removal that only takes effect at the end of the
        // frame would still be caught.
        Frames(1);
        EXPECT_NE(door->Get<Door>(), nullptr) << name;
        EXPECT_NE(door->transform(), nullptr) << name;
        SceneObject::DestroyImmediate(d->sceneObject());
    }
    auto* d = Running<JQV__Component_DestroyComponent>([&](JQV__Component_DestroyComponent& c) {
        c.target = door->transform();
        c.componentName = "TestDoor";
    });
    Fire(d);
    Frames(1);
    EXPECT_EQ(door->Get<Door>(), nullptr);
}

TEST_F(ActionTest, AKilledTweenRunsNoCompletionSoItsStepGoesOn) {
    SceneObject* panel = UiObject("Panel", nullptr, {500, 500}, {100, 100});
    SceneObject* scaler = Build("Scaler", nullptr, [&](SceneObject& o) {
        o.Add<JQV_Base>();
        AddRec(o, "Scaler.End", GameState::End);
        auto* s = o.Add<JQV__Component_ScaleRt>();
        s->targetRt = static_cast<RectTransform*>(panel->transform());
        s->endValue = {2, 2, 2};
        s->duration = 1;
    });
    scaler->Get<JQV_Base>()->JQV_Start();
    // Half of the one second tween, so the scale is somewhere between 1 and 2 when the kill comes.
    FramesFor(0.5);
    // The kill names the panel that is being scaled, not the Scaler object that started the tween:
    // tweens are found by their target.
    auto* kill =
        Running<JQV__Component_DoKill>([&](JQV__Component_DoKill& k) { k.target = panel->transform(); });
    Fire(kill);
    // Runs well past the moment at which the tween would have finished, so a completion that was
    // still pending would have written Scaler.End.
    FramesFor(1);
    EXPECT_EQ(journal.Take(), "");
    EXPECT_EQ(scaler->Get<JQV_Base>()->gameState, GameState::Start);
    // The kill leaves the scale where it stood: it neither jumps to the end value of 2 nor returns
    // to 1.
    float halfway = panel->transform()->localScale().x;
    EXPECT_GT(halfway, 1.0f);
    EXPECT_LT(halfway, 2.0f);

    // killAll: every tween, whatever its target.
    Tweens::Move(Build("Far", nullptr, [](SceneObject&) {})->transform(), {9, 9, 0}, 5);
    auto* all = Running<JQV__Component_DoKill>([](JQV__Component_DoKill& k) { k.killAll = true; });
    Fire(all);
    Frames(1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(ActionTest, TheToolLauncherBuildsTheTemplateUnderToolsAndHandsItsParameters) {
    SceneObject* face = Build("Face", nullptr, [](SceneObject&) {});
    SceneObject* receiver = Build("Receiver", nullptr, [](SceneObject&) {});
    SceneObject* templ = Build("Lipstick", nullptr, [](SceneObject& o) { o.Add<RecordingTool>(); });
    std::shared_ptr<Prefab> prefab = Prefab::FromObject(*templ, "Lipstick.json");
    // The prefab keeps its own copy of the template, so the scene object can go. Any Lipstick that
    // appears later was made by the launcher.
    SceneObject::DestroyImmediate(templ);
    journal.Take();

    auto* launch = Running<JQV__Component_ToolLauncher>([&](JQV__Component_ToolLauncher& l) {
        l.Tool = prefab;
        l.parameters = {face, receiver};
    });
    Fire(launch);  // no "Tools" object: logged, nothing made
    EXPECT_EQ(journal.Take(), "");
    EXPECT_TRUE(log.Contains("Tools"));

    // Created after the launcher's step started and after one failed fire, so the parent is looked
    // up again on a later fire.
    SceneObject* tools = Build("Tools", nullptr, [](SceneObject&) {});
    Fire(launch);
    EXPECT_EQ(journal.Take(), "Lipstick.InitTool(Face,Receiver,)");
    // The parent that was found is stored in the component's own field.
    EXPECT_EQ(launch->ToolParent.Get(), tools->transform());
    ASSERT_EQ(tools->transform()->childCount(), 1);
    EXPECT_EQ(tools->transform()->GetChild(0)->position(), Vector3(0, 0, 0));

    // A template without a tool is taken down again.
    SceneObject* bare = Build("Bare", nullptr, [](SceneObject&) {});
    launch->Tool = Prefab::FromObject(*bare, "Bare.json");
    Fire(launch);
    // Gives the removal of the rejected object a frame to take effect. The one child left is the
    // Lipstick of the earlier launch.
    Frames(1);
    EXPECT_EQ(tools->transform()->childCount(), 1);
}

}  // namespace

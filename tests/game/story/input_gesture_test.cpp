// Input and gesture components: drags, turns, scaling, pinches and releases through scripted
// pointer and touch input, and the sensors (tilt, shake, charging) through the engine's feed.
#include "game/story/input_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/story/input_sensors.h"
#include "engine/input/input.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/ui/graphic.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Plays scripted pointer, touch and sensor input against single story steps and checks what they
// answer. OnStep builds a step with one component under test and recorders that write its events
// to the journal; Play hands a script to the engine's player, and Frames lets input and components
// advance together. A test usually starts the step, empties the journal with Take so the start
// entries are gone, and then compares what the input alone produced. Frame counts matter
// throughout, because scripts and answers both move frame by frame.
class GestureTest : public StoryTest {
  protected:
    // A UI step at `at` (screen pixels: the overlay canvas's world units) whose OnRight, OnWrong,
    // OnCall, Start and End are written down as "<name>.<event>".
    template <class C>
    C* OnStep(const std::string& name, Vector2 at, const std::function<void(C&, SceneObject&)>& set = {}) {
        C* c = nullptr;
        // The raycast target lets a scripted press hit the step. The recorders go on before the
        // component, and the optional set callback runs last, while the step is still being built,
        // so its fields are in place before the caller starts it.
        BuildUi(name, at, {100, 100}, [&](SceneObject& s) {
            s.Add<EmptyRaycast>();
            s.Add<JQV_Base>();
            for (GameState g : {GameState::Start, GameState::End, GameState::OnRight, GameState::OnWrong,
                                GameState::OnCall})
                AddRec(s, name + "." + GameStateName(g), g);
            c = s.Add<C>();
            if (set) set(*c, s);
        });
        return c;
    }
    void Play(InputScript s) { InputScriptPlayer::Current().Play(std::move(s)); }
    // Counts matches by searching again one character after the last hit, so a journal holding
    // "D.OnRight" four times gives 4 and one without it gives 0.
    static int Occurrences(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
};

TEST_F(GestureTest, ADragFollowsThePointerAnswersOnEveryFrameAwayAndPutsItsOwnObjectBack) {
    SceneObject* handle = UiObject("Handle", nullptr, {800, 800}, {50, 50});
    // activeState is Tap, so starting the step does not begin the drag; the press on the step
    // does. The pointer moves the handle, which is a different object from the step.
    auto* drag = OnStep<JQV__Componnet_Drag>("D", {200, 200}, [&](JQV__Componnet_Drag& d, SceneObject&) {
        d.dragObj = handle->transform();
        d.moveOnRight = true;
        d.releaseBack = true;
        d.activeState = GameState::Tap;
    });
    drag->ownStep()->JQV_Start();
    journal.Take();
    // Press on the step (it fires the drag), move 4 frames, release.
    InputScript s;
    // 400 pixels in 4 moves is 100 per frame, so the handle is away from the start on each of
    // them.
    s.Drag({{200, 200}, {600, 200}}, 4);
    Play(std::move(s));
    // The first frame delivers the press, which starts the drag and records the start position
    // before anything has moved.
    Frames(1);
    EXPECT_TRUE(drag->isDragging);
    EXPECT_EQ(drag->startPos, Vector3(200, 200, 0));
    Frames(4);
    EXPECT_EQ(Occurrences(journal.Take(), "D.OnRight"), 4) << "once per frame away from the start";
    EXPECT_EQ(handle->transform()->position(), Vector3(600, 200, 0));
    // The pointer has been moving the handle, so the step is still at its start. It is displaced
    // by hand to give releaseBack something to undo.
    drag->transform()->SetPosition({300, 300, 0});
    Frames(1);  // the release
    EXPECT_FALSE(drag->isDragging);
    EXPECT_EQ(drag->transform()->position(), Vector3(200, 200, 0)) << "its own object goes back";
    EXPECT_EQ(handle->transform()->position(), Vector3(600, 200, 0)) << "the dragged one stays";
}

TEST_F(GestureTest, BoundsClampTheDragAndStopDraggingEndsADragExt) {
    // Each marker supplies one limit: the floor's y of 150 is the lowest allowed, the wall's x of
    // 500 the furthest right.
    SceneObject* floor = UiObject("Floor", nullptr, {0, 150}, {1, 1});
    SceneObject* wall = UiObject("Wall", nullptr, {500, 0}, {1, 1});
    auto* drag =
        OnStep<JQV__Componnet_DragExt>("D", {200, 200}, [&](JQV__Componnet_DragExt& d, SceneObject&) {
            d.downSide = floor->transform();
            d.rightSide = wall->transform();
            // The offset is the step's position minus the press: 200 - 210 = -10 in x and 0 in y.
            // It is added after clamping, so the step can rest at 490 while the pointer is held at
            // 500.
            d.withOffset = true;
            d.activeState = GameState::Tap;
        });
    drag->ownStep()->JQV_Start();
    InputScript s;
    // The extra frames keep the button down, so the position is read before the release.
    s.Drag({{210, 200}, {900, 50}}, 3).WaitFrames(2);
    Play(std::move(s));
    Frames(4);
    // The pointer went to (900, 50): clamped to x 500, y 150, plus the offset (-10, 0).
    EXPECT_EQ(drag->transform()->position(), Vector3(490, 150, 0));
    // Lets the first script finish with its release before a second one is played.
    Frames(3);

    // activeState is left at its default and the step's start sets the drag going, so the script
    // presses first and starts the step with the pointer already down.
    auto* ext = OnStep<JQV__Componnet_DragExt>("E", {800, 800});
    InputScript t;
    t.Press({500, 500})
        .Do("start", [&] { ext->ownStep()->JQV_Start(); })
        .MoveTo({600, 600})
        .WaitFrames(1)
        .Do("stop", [&] { ext->sceneObject()->SendMessage("StopDragging"); })
        .WaitFrames(1)
        .MoveTo({700, 700})
        .Release();
    Play(std::move(t));
    Frames(8);
    // E takes the pointer's position without an offset. It reached (600, 600) and ignored the
    // later move to (700, 700).
    EXPECT_EQ(ext->transform()->position(), Vector3(600, 600, 0)) << "no move after StopDragging";
    EXPECT_TRUE(ext->isDragging) << "stopped without the release handling";
}

TEST_F(GestureTest, DragRotateEndsOnlyStrictlyWithinItsRangeOfTheEndAngle) {
    struct Case {
        float start, angleEnd, turn;  // degrees; the turn is counter-clockwise, in one move
        bool ends;
    };
    // angleEnd 0, range 5: only [0, 5) ends it; 355..360 do not.
    const Case cases[] = {{90, 0, -87, true},
                          {90, 0, -93, false},
                          {0, 180, 178, true},
                          {0, 180, 170, false},
                          {0, 180, 120, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.turn));
        auto* rot = OnStep<JQV__Componnet_DragRotate>("R", {540, 960},
                                                      [&](JQV__Componnet_DragRotate& r, SceneObject& o) {
                                                          r.angleEndBool = true;
                                                          r.angleEnd = c.angleEnd;
                                                          r.angleRang = 5;
                                                          o.transform()->SetEulerAngles({0, 0, c.start});
                                                      });
        // Degrees to radians, for the cosine and sine that place the pointer.
        float a = c.turn * 3.14159265f / 180.0f;
        InputScript s;
        // The press is 200 pixels to the right of the step's centre, at angle 0. The move goes to
        // angle a on the same circle, so the pointer turns around the step by exactly c.turn.
        s.Press({740, 960})
            .Do("start", [&] { rot->ownStep()->JQV_Start(); })
            .MoveTo({540 + 200 * std::cos(a), 960 + 200 * std::sin(a)})
            .WaitFrames(2)
            .Release();
        Play(std::move(s));
        Frames(6);
        EXPECT_EQ(rot->ownStep()->gameState == GameState::End, c.ends);
        // A step that ended snaps to angleEnd. Otherwise the free angle stays, wrapped into 0 to
        // 360: 90 - 93 + 360 = 357.
        EXPECT_NEAR(rot->transform()->eulerAngles().z,
                    c.ends ? c.angleEnd : std::fmod(c.start + c.turn + 360.0f, 360.0f), 1e-3);
        EXPECT_FALSE(rot->isDragging);
        // The next case builds its step in the same place, so this one has to go first.
        SceneObject::DestroyImmediate(rot->sceneObject());
        Frames(1);
    }
}

TEST_F(GestureTest, APinchOrSpreadOfTwoScriptedFingersAnswersWhileTheDistanceKeepsItsDirection) {
    struct Case {
        const char* name;
        bool moveFar;
        float from, to;
        bool answers;
    };
    // Each setting of moveFar meets both directions, so an answer that ignored the direction would
    // fail two of the four cases.
    const Case cases[] = {
        {"spread for a spread", true, 200, 600, true},
        {"pinch for a spread", true, 600, 200, false},
        {"pinch for a pinch", false, 600, 200, true},
        {"spread for a pinch", false, 200, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scale =
            OnStep<JQV__Componnet_OnScale>("P", {540, 960}, [&](JQV__Componnet_OnScale& s, SceneObject&) {
                s.moveFar = c.moveFar;
                s.activeState = GameState::OnWrong;  // fired once two fingers are down
            });
        JQV_Base* step = scale->ownStep();
        step->JQV_Start();
        journal.Take();
        InputScript s;
        s.Pinch({540, 960}, c.from, c.to, 6);
        Play(std::move(s));
        Frames(1);
        // Fired by hand after the first frame, because the routine stops at once when it finds
        // fewer than two fingers.
        step->OnWrong();  // the fingers are down now
        // Drops the OnWrong entry that the call above has just written.
        journal.Take();
        Frames(6);
        std::string heard = journal.Take();
        EXPECT_EQ(Occurrences(heard, "P.OnCall") > 0, c.answers) << heard;
        Frames(2);  // the fingers lift (still listed in the frame they end in)
        journal.Take();
        Frames(2);
        EXPECT_EQ(journal.Take(), "") << "the routine stopped";
        SceneObject::DestroyImmediate(scale->sceneObject());
    }
    // With fewer than two fingers it stops at once.
    auto* lone = OnStep<JQV__Componnet_OnScale>("L", {540, 960});
    lone->ownStep()->JQV_Start();
    Frames(3);
    // Only the start was recorded: with no finger down the routine neither answered nor waited for
    // touches.
    EXPECT_EQ(journal.Take(), "L.Start");
}

TEST_F(GestureTest, OnDragAnswersWhenThePointerComesCloserThanMoveDisAndScaleFollowsOnlyTheSecondButton) {
    SceneObject* target = UiObject("Target", nullptr, {900, 200}, {10, 10});
    auto* toward =
        OnStep<JQV__Componnet_OnDrag>("O", {100, 200}, [&](JQV__Componnet_OnDrag& d, SceneObject&) {
            d.dragDir = target->transform();
            // The pointer starts 800 pixels from the target and ends 200 away. After 3 frames it
            // is closer by exactly 300, which is not enough; frames 4, 5 and 6 gain 400, 500 and
            // 600.
            d.moveDis = 300;
            d.activeState = GameState::Tap;
        });
    toward->ownStep()->JQV_Start();
    journal.Take();
    InputScript s;
    s.Drag({{100, 200}, {700, 200}}, 6);
    Play(std::move(s));
    Frames(8);
    // Closer by 100 px per frame: more than 300 on frames 4, 5, 6.
    EXPECT_EQ(Occurrences(journal.Take(), "O.OnCall"), 3);

    // Tap2 is the press of the secondary button, so the primary one must neither start nor stop
    // the scaling.
    auto* grow = OnStep<JQV__Componnet_Scale>("S", {500, 500}, [](JQV__Componnet_Scale& sc, SceneObject&) {
        sc.activeState = GameState::Tap2;
        sc.k = 0.01f;
    });
    grow->ownStep()->JQV_Start();
    InputScript t;
    // The primary button is pressed and released in the middle of the gesture, and the last move
    // comes after the secondary release. The scale is therefore 1 + 50 * 0.01 + 50 * 0.01 = 2,
    // without the final 100 pixels.
    t.Press({500, 500}, 1)
        .MoveTo({500, 550})
        .Press({500, 550}, 0)
        .Release(0)
        .MoveTo({500, 600})
        .Release(1)
        .MoveTo({500, 700});
    Play(std::move(t));
    Frames(8);
    // Two moves of 50 px at 0.01 per pixel while the secondary button was held.
    EXPECT_NEAR(grow->transform()->localScale().x, 2.0f, 1e-4);
    EXPECT_FALSE(grow->isScaling);
}

TEST_F(GestureTest, EyesLookHalfAUnitTowardThePointerFromWhereTheyRestedWhenFired) {
    // The eyes rest at x 400 and 600, so their midpoint is (500, 1000).
    SceneObject* left = UiObject("EyeL", nullptr, {400, 1000}, {20, 20});
    SceneObject* right = UiObject("EyeR", nullptr, {600, 1000}, {20, 20});
    auto* eyes =
        OnStep<JQV__Component_EyeFollow>("E", {500, 700}, [&](JQV__Component_EyeFollow& e, SceneObject&) {
            e.leftEye = left->transform();
            e.rightEye = right->transform();
            e.activeState = GameState::OnCall;
        });
    eyes->ownStep()->JQV_Start();
    Frames(2);
    EXPECT_EQ(left->transform()->position(), Vector3(400, 1000, 0)) << "nothing moves before it is fired";
    eyes->ownStep()->OnCall(nullptr);
    InputScript s;
    s.MoveTo({500, 1300});  // straight above the midpoint
    Play(std::move(s));
    FramesFor(0.1);
    // Both eyes share one direction, taken from the midpoint. From there the pointer is straight
    // up, so x stays at 400; a direction taken from the left eye itself would lean right by about
    // 0.16.
    EXPECT_NEAR(left->transform()->position().x, 400, 1e-3);
    EXPECT_NEAR(left->transform()->position().y, 1000.5f, 1e-3);
    EXPECT_NEAR(right->transform()->position().y, 1000.5f, 1e-3);
}

TEST_F(GestureTest, DetectReleaseEndsItsStepAtTheNextPrimaryRelease) {
    auto* release = OnStep<JQV__Component_DetectRelease>("R", {500, 500});
    release->ownStep()->JQV_Start();
    EXPECT_TRUE(release->isDetectEnabled);
    EXPECT_FALSE(release->active) << "it marks nothing";
    InputScript s;
    // The tap lands far from the step at (500, 500), so a release anywhere must count. The button
    // stays down for 3 frames and comes up in the fourth.
    s.Tap({100, 100}, 3);
    Play(std::move(s));
    Frames(3);
    EXPECT_EQ(release->ownStep()->gameState, GameState::Start);
    Frames(1);
    EXPECT_EQ(release->ownStep()->gameState, GameState::End);
    // The detector switches itself off after the one release it waited for.
    EXPECT_FALSE(release->isDetectEnabled);
}

TEST_F(GestureTest, TheChargingStateAnswersOnceAfterItsWaitThenOncePerChange) {
    // Set before the step starts, so the first answer has a known state to report.
    InputFeed::SetBattery(0.5f, BatteryStatus::Discharging);
    auto* battery = OnStep<JQV__Componnet_BatteryState>("B", {500, 500});
    battery->ownStep()->JQV_Start();
    journal.Take();
    // Silent at 0.85 seconds and answered by 0.95: the first report comes after a wait between the
    // two.
    FramesFor(0.85);
    EXPECT_EQ(journal.Take(), "");
    FramesFor(0.1);
    EXPECT_EQ(journal.Take(), "B.OnWrong");
    FramesFor(1);
    EXPECT_EQ(journal.Take(), "");
    // Each entry continues from the state the one before it left. An empty text means the plugged
    // state did not change: Charging to Full stays plugged, Discharging to Unknown stays
    // unplugged.
    struct Step {
        BatteryStatus status;
        const char* heard;
    };
    // Unknown (a desktop without a battery) reads as unplugged; not charging while plugged in
    // (a full battery held at its level) as plugged.
    for (const Step& st :
         {Step{BatteryStatus::Charging, "B.OnRight"}, Step{BatteryStatus::Full, ""},
          Step{BatteryStatus::Discharging, "B.OnWrong"}, Step{BatteryStatus::Unknown, ""},
          Step{BatteryStatus::NotCharging, "B.OnRight"}, Step{BatteryStatus::Unknown, "B.OnWrong"}}) {
        InputFeed::SetBattery(0.5f, st.status);
        Frames(3);
        EXPECT_EQ(journal.Take(), st.heard) << static_cast<int>(st.status);
    }
}

TEST_F(GestureTest, AChargingPhonePassesTheChargingStepOnlyOnceItIsPluggedInAgain) {
    // The phone is on its charger before the step exists, which must not count as the player
    // plugging it in.
    InputFeed::SetBattery(0.5f, BatteryStatus::Charging);
    auto* battery = OnStep<JQV__Componnet_BatteryState>("B", {500, 500});
    battery->ownStep()->JQV_Start();
    journal.Take();
    FramesFor(2);
    EXPECT_EQ(journal.Take(), "B.OnCall") << "plugged in before the step: only told, not passed";
    // Unplugging is reported as wrong, and it is also what lets the next plugging in count as
    // right.
    InputFeed::SetBattery(0.5f, BatteryStatus::Discharging);
    Frames(2);
    EXPECT_EQ(journal.Take(), "B.OnWrong");
    InputFeed::SetBattery(0.5f, BatteryStatus::Charging);
    Frames(2);
    EXPECT_EQ(journal.Take(), "B.OnRight");
}

// ---------------------------------------------------------------------------------------------
// The gyroscope rule: the controller's up and right axes are the phone's top and right edges in
// the scene's gravity-up frame.

class GyroTest : public GestureTest {
  protected:
    // Runs before each gyroscope test and gives the controller one frame to set itself up, so
    // tests start with a working one.
    GyroTest() {
        // Under a turned parent: the rule must not depend on where the controller sits.
        SceneObject* holder = Build("Holder", nullptr, [](SceneObject& o) {
            o.transform()->SetRotation(Quaternion::Euler(0, 0, 30));
        });
        gyro = Build("Gyro", holder->transform(), [](SceneObject& o) {
                   o.Add<GyroControl>();
               })->Get<GyroControl>();
        Frames(1);
    }
    // The engine's reference frame has z up; the scene has y up (x kept, z to the far side).
    static Vector3 ToScene(Vector3 v) { return {v.x, v.z, v.y}; }
    static void ExpectNear(Vector3 a, Vector3 b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-4) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4) << what;
    }
    // "G" answers the first frame the right edge points down, "L" every such frame.
    void StartRightDownSteps() {
        auto* once = OnStep<JQV__Componnet_OnGyro>(
            "G", {100, 100},
            [](JQV__Componnet_OnGyro& g, SceneObject&) { g.gyroType = GyroType::Right2Down; });
        auto* loop = OnStep<JQV__Componnet_OnGyroLoop>(
            "L", {300, 100},
            [](JQV__Componnet_OnGyroLoop& g, SceneObject&) { g.gyroType = GyroType::Right2Down; });
        // Both steps watch for the same pose, so any difference in the journal comes from the
        // components and not from the tilt.
        once->ownStep()->JQV_Start();
        loop->ownStep()->JQV_Start();
        journal.Take();
    }
    GyroControl* gyro = nullptr;
};

TEST_F(GyroTest, TheControllersAxesAreThePhonesEdgesAndTheTiltTestsFollowThem) {
    // With no rotation the phone lies flat with its top edge along y. A quarter turn about x lifts
    // that edge to z, which is up in the reference frame.
    const Quaternion upright = Quaternion::AngleAxis(90, {1, 0, 0});  // screen facing the player
    struct Pose {
        const char* name;
        Quaternion attitude;
        // The tests that must hold in this pose; the others are required to be false.
        std::vector<GyroType> holds;
    };
    // The order of the factors matters. A turn written after upright is about the phone's own
    // screen axis and tips an edge down; one written before it is about the vertical and only
    // changes where the player faces. Leaning back 60 degrees leaves the top edge just half as
    // high as upright, which is too little for Normal, while a 20 degree tilt keeps cos 20, about
    // 0.94, and still passes.
    const Pose poses[] = {
        {"upright", upright, {GyroType::Normal}},
        {"upright, turned to the east", Quaternion::AngleAxis(-90, {0, 0, 1}) * upright, {GyroType::Normal}},
        {"upside down", upright * Quaternion::AngleAxis(180, {0, 0, 1}), {GyroType::Up2Down}},
        {"left edge down", upright * Quaternion::AngleAxis(90, {0, 0, 1}), {GyroType::Left2Down}},
        {"right edge down", upright * Quaternion::AngleAxis(-90, {0, 0, 1}), {GyroType::Right2Down}},
        {"flat on the table", Quaternion::identity(), {}},
        {"leaning back 60 degrees", Quaternion::AngleAxis(30, {1, 0, 0}), {}},
        {"upright, tilted 20 degrees right",
         upright * Quaternion::AngleAxis(-20, {0, 0, 1}),
         {GyroType::Normal}},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.name);
        InputFeed::SetGyroAttitude(p.attitude);
        // The controller takes over the new attitude during a frame, and Holds is read after it.
        Frames(1);
        ExpectNear(gyro->up(), ToScene(p.attitude * Vector3{0, 1, 0}), "up = the top edge");
        ExpectNear(gyro->right(), ToScene(p.attitude * Vector3{1, 0, 0}), "right = the right edge");
        // The scene swap mirrors the axes, so the controller's forward matches the phone's
        // negative z, into the screen. Flat on a table that points straight down.
        ExpectNear(gyro->transform()->rotation() * Vector3{0, 0, 1}, ToScene(p.attitude * Vector3{0, 0, -1}),
                   "forward = into the screen");
        for (GyroType t : {GyroType::Normal, GyroType::Up2Down, GyroType::Left2Down, GyroType::Right2Down})
            EXPECT_EQ(JQV__Componnet_OnGyro::Holds(t),
                      std::find(p.holds.begin(), p.holds.end(), t) != p.holds.end())
                << static_cast<int>(t);
    }
    EXPECT_TRUE(Input::gyro().enabled);
    // The controller was built under Holder, but ends up under a container object.
    EXPECT_EQ(gyro->transform()->parent()->sceneObject()->name(), "Gyro Container");
}

TEST_F(GyroTest, OnGyroAnswersOnceAndTheLoopOnEveryFrameTheTiltHolds) {
    const Quaternion upright = Quaternion::AngleAxis(90, {1, 0, 0});
    InputFeed::SetGyroAttitude(upright);
    Frames(1);
    StartRightDownSteps();
    Frames(3);
    EXPECT_EQ(journal.Take(), "");
    // 80 degrees is short of a full quarter turn, but the right edge still points down by sin 80,
    // about 0.98 of its length.
    InputFeed::SetGyroAttitude(upright * Quaternion::AngleAxis(-80, {0, 0, 1}));
    Frames(4);
    std::string heard = journal.Take();
    EXPECT_EQ(Occurrences(heard, "G.OnCall"), 1);
    // At least 3 of the 4 frames, leaving room for one frame before the new attitude is seen.
    EXPECT_GE(Occurrences(heard, "L.OnCall"), 3);
    InputFeed::SetGyroAttitude(upright);
    // Two frames let the change back to upright arrive; whatever the loop says meanwhile is
    // dropped before silence is checked.
    Frames(2);
    journal.Take();
    Frames(2);
    EXPECT_EQ(journal.Take(), "");
}

TEST_F(GyroTest, APoseHeldWhenTheStepStartsPassesOnlyOnceThePhoneLeavesItAndComesBack) {
    const Quaternion upright = Quaternion::AngleAxis(90, {1, 0, 0});
    const Quaternion rightDown = upright * Quaternion::AngleAxis(-80, {0, 0, 1});
    // Set before the steps start, so the tilt is already there when they first look.
    InputFeed::SetGyroAttitude(rightDown);
    Frames(1);
    StartRightDownSteps();
    Frames(10);
    EXPECT_EQ(journal.Take(), "") << "already tilted: not the player's move";
    // Leaving the pose makes no sound, but it is what lets the next tilt count.
    InputFeed::SetGyroAttitude(upright);
    Frames(2);
    EXPECT_EQ(journal.Take(), "");
    InputFeed::SetGyroAttitude(rightDown);
    Frames(3);
    std::string heard = journal.Take();
    EXPECT_EQ(Occurrences(heard, "G.OnCall"), 1);
    EXPECT_GE(Occurrences(heard, "L.OnCall"), 2);
}

TEST_F(GyroTest, AStillPhoneRaisesNoShakeAndAJoltAnswersTheShakeStepOnce) {
    auto* shake = OnStep<JQV__Componnet_MobileShake>("S", {100, 100});
    shake->ownStep()->JQV_Start();
    journal.Take();
    // Gravity alone in three directions. The squared lengths are 1, 1 and about 1.03, so how the
    // phone is held must not read as a shake.
    for (Vector3 still : {Vector3{0, 0, -1}, Vector3{0, -1, 0}, Vector3{0.3f, -0.95f, 0.2f}}) {
        InputFeed::SetAcceleration(still);
        Frames(2);
    }
    EXPECT_FALSE(gyro->shaked);
    EXPECT_EQ(journal.Take(), "");
    // Squared length 1.5625: a shake.
    InputFeed::SetAcceleration({0, -1, 0.75f});
    Frames(1);
    // The jolt lasts a single frame before the phone is at rest again, and one answer is expected
    // for it.
    InputFeed::SetAcceleration({0, -1, 0});
    Frames(2);
    EXPECT_EQ(journal.Take(), "S.OnRight");
    EXPECT_FALSE(gyro->shaked) << "the shake step took the flag";

    // After the set-up the filter follows gravity and the threshold is squared.
    gyro->ChekShakeSetup();
    // 2.25 is 1.5 squared. Squared lengths can be compared with it directly, without a square
    // root.
    EXPECT_NEAR(gyro->shakeDetectionThreshold, 2.25f, 1e-5);
    EXPECT_NEAR(gyro->lowPassFilterFactor, 1.0f / 60.0f, 1e-6);
    // 1.2 squared is 1.44, under 2.25, so five frames of it stay silent.
    InputFeed::SetAcceleration({0, -1.2f, 0});
    Frames(5);
    EXPECT_EQ(journal.Take(), "");
    // The sideways 2 alone squares to 4, well over the threshold.
    InputFeed::SetAcceleration({2, -1, 0});
    Frames(2);
    EXPECT_GE(Occurrences(journal.Take(), "S.OnRight"), 1);
}

TEST_F(GyroTest, AReadingOverTheThresholdFromTheStartIsNoShakeAndAHeldJoltIsOne) {
    // A fresh controller under an accelerometer stuck at a jolt (a sensor pinned on a desktop).
    InputFeed::SetAcceleration({0.8f, -1.6f, 0.4f});
    // The input must already hold the jolt when the new controller is built, so that its very
    // first reading is over the threshold. The squared length is 0.64 + 2.56 + 0.16 = 3.36.
    Frames(1);
    auto* fresh = Build("Gyro2", nullptr, [](SceneObject& o) { o.Add<GyroControl>(); })->Get<GyroControl>();
    gyro->sceneObject()->SetActive(false);  // one controller in the scene
    Frames(1);
    auto* shake = OnStep<JQV__Componnet_MobileShake>("S", {100, 100});
    shake->ownStep()->JQV_Start();
    journal.Take();
    // Ten frames over the threshold raise nothing, because the reading never rose from rest.
    Frames(10);
    EXPECT_FALSE(fresh->shaked);
    EXPECT_EQ(journal.Take(), "");
    // Falling back to rest arms the controller again, so the same reading afterwards is a new
    // jolt.
    InputFeed::SetAcceleration({0, -1, 0});
    Frames(2);
    InputFeed::SetAcceleration({0.8f, -1.6f, 0.4f});
    // The jolt is held for six frames, and a check of the level alone would answer several times.
    // Just the rise from rest may count.
    Frames(6);
    EXPECT_EQ(journal.Take(), "S.OnRight") << "one jolt, however many frames it lasts";
}

}  // namespace

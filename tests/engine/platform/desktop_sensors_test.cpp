// The phone's sensors played from a desktop's keyboard and mouse.
#include "engine/platform/desktop_sensors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/input/input_feed.h"
#include "engine/input/keyboard_sensors.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Drives DesktopSensors with key, wheel, pointer and battery events and checks what the game then
// sees through Input. A test sends events, calls Frame to hand the time to the sensors and advance
// the engine, and then reads the result. Start comes before these events, except for a second
// object that only handles the battery. Time is the test's own counter, so effects that wear off
// need more frames, not real waiting.
class DesktopSensorsTest : public TestSupport::EngineTest {
  protected:
    // One frame of the window's loop: events first, then the sensors' own update, then the frame.
    void Frame() {
        now += 1.0 / 60.0;
        sensors.Update(now);
        Frames(1);
    }
    // The top edge of the phone in the reference frame (z up).
    static Vector3 TopEdge() { return Input::gyro().attitude * Vector3{0, 1, 0}; }
    // The z part tells how far an edge points up: 1 is straight up, 0 is level and -1 is straight
    // down.
    static Vector3 RightEdge() { return Input::gyro().attitude * Vector3{1, 0, 0}; }

    DesktopSensors sensors;
    double now = 0;
};

TEST_F(DesktopSensorsTest, TheArrowKeysTiltThePhoneWhileTheyAreHeldAndItRestsUpright) {
    sensors.Start(false, false);
    Frame();
    EXPECT_TRUE(Input::keyboardSensors());
    EXPECT_NEAR(TopEdge().z, 1, 1e-4) << "upright, facing the player";
    EXPECT_EQ(Input::acceleration(), DesktopSensors::kRestingAcceleration);

    struct Case {
        KeyCode key;
        float rightEdgeUp;  // z of the right edge: up when the left edge is down
        float topEdgeUp;
    };
    const float s = std::sin(DesktopSensors::kTiltDegrees * 3.14159265f / 180.0f);
    const float c = std::cos(DesktopSensors::kTiltDegrees * 3.14159265f / 180.0f);
    // A sideways tilt turns the phone within the plane of its screen, so the right edge rises or
    // sinks by the sine while the top edge keeps the cosine. The down arrow turns it upside down
    // with the right edge level.
    for (const Case& k : {Case{KeyCode::LeftArrow, s, c}, Case{KeyCode::RightArrow, -s, c},
                          Case{KeyCode::DownArrow, 0, -1}}) {
        SCOPED_TRACE(static_cast<int>(k.key));
        EXPECT_TRUE(sensors.Key(k.key, true));
        Frame();
        EXPECT_NEAR(RightEdge().z, k.rightEdgeUp, 1e-4);
        EXPECT_NEAR(TopEdge().z, k.topEdgeUp, 1e-4);
        sensors.Key(k.key, false);
        Frame();
        EXPECT_NEAR(TopEdge().z, 1, 1e-4) << "back upright once the key is up";
    }
    EXPECT_FALSE(sensors.Key(KeyCode::A, true)) << "other keys are the game's";
}

TEST_F(DesktopSensorsTest, APinnedPoseIsKeptUntilThePlayerPressesAKey) {
    const Quaternion flat = Quaternion::identity();
    InputFeed::SetGyroAttitude(flat);
    // The pose was fed in beforehand, and with both arguments true neither it nor the resting
    // acceleration is replaced until a key is pressed.
    sensors.Start(true, true);
    Frame();
    EXPECT_EQ(Input::gyro().attitude, flat);
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1)) << "the engine's own resting value";
    sensors.Key(KeyCode::LeftArrow, true);
    Frame();
    EXPECT_GT(RightEdge().z, 0.9f);
}

TEST_F(DesktopSensorsTest, SJoltsTheAccelerometerForAMomentOnly) {
    sensors.Start(false, false);
    Frame();
    sensors.Key(KeyCode::S, true);
    Frame();
    EXPECT_EQ(Input::acceleration(), DesktopSensors::kJolt);
    // 2.25 is 1.5 squared, so the jolt must have a length of at least 1.5.
    EXPECT_GE(Input::acceleration().SqrMagnitude(), 2.25f) << "a shake even against a squared threshold";
    sensors.Key(KeyCode::S, false);
    // Two frames have passed and at most 12 follow, 14/60 or about 0.233 seconds in all. A jolt
    // that outlasts them fails the check for the resting value.
    for (int i = 0; i < 12 && Input::acceleration() == DesktopSensors::kJolt; ++i) Frame();
    EXPECT_EQ(Input::acceleration(), DesktopSensors::kRestingAcceleration);
    EXPECT_LE(now, 0.25) << "a moment, not a held jolt";
}

TEST_F(DesktopSensorsTest, CPlugsTheChargerInAndOutAndADesktopWithoutABatteryStartsUnplugged) {
    sensors.Start(false, false);
    sensors.DesktopBattery(-1, BatteryStatus::Unknown);
    Frame();
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Unknown);
    EXPECT_FALSE(sensors.chargerTaken());
    for (BatteryStatus expected :
         {BatteryStatus::Charging, BatteryStatus::Discharging, BatteryStatus::Charging}) {
        // A press and its release count as one switch; if the release switched as well, the pair
        // would cancel out.
        sensors.Key(KeyCode::C, true);
        sensors.Key(KeyCode::C, false);
        Frame();
        EXPECT_EQ(Input::batteryStatus(), expected);
    }
    EXPECT_TRUE(sensors.chargerTaken());
    sensors.DesktopBattery(0.9f, BatteryStatus::Discharging);
    Frame();
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Charging) << "the player's charger wins";

    // Frame updates only the fixture's own sensors, so the battery state of this second object
    // reaches Input through its DesktopBattery and Key calls, without Start or Update.
    DesktopSensors charging;
    charging.DesktopBattery(0.8f, BatteryStatus::Charging);
    charging.Key(KeyCode::C, true);
    Frame();
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Discharging) << "a charging laptop is unplugged first";
    EXPECT_EQ(Input::batteryLevel(), 0.8f);
}

TEST_F(DesktopSensorsTest, CtrlAndTheWheelSpreadAndPinchASecondFingerBesideThePointer) {
    sensors.Start(false, false);
    Frame();
    EXPECT_FALSE(sensors.Wheel(1, {300, 400}, false)) << "the plain wheel still scrolls";
    ASSERT_TRUE(sensors.Wheel(1, {300, 400}, true));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the first finger presses where the pointer is";
    EXPECT_EQ(Input::mousePosition(), Vector3(300, 400, 0));
    auto gap = [] { return Input::GetTouch(1).position.x - Input::GetTouch(0).position.x; };
    // The first notch puts the fingers down, and its spread shows one frame later, so the touches
    // begin at their starting gap and only then move.
    EXPECT_EQ(gap(), DesktopSensors::kFingerGap) << "still in the frame they go down";
    Frame();
    EXPECT_EQ(gap(), DesktopSensors::kFingerGap + DesktopSensors::kNotchPixels);
    // These two notches add to the first, which is why the gap below counts three.
    sensors.Wheel(2, {300, 400}, true);
    Frame();
    EXPECT_EQ(gap(), DesktopSensors::kFingerGap + 3 * DesktopSensors::kNotchPixels) << "spread";
    sensors.Wheel(-10, {300, 400}, false);  // Ctrl let go while the fingers are down: still theirs
    Frame();
    EXPECT_EQ(gap(), DesktopSensors::kClosestGap) << "pinched, never through each other";
    sensors.PointerMoved({320, 420});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(320, 420)) << "the first finger follows the mouse";

    // Sixty frames are one second, the longest wait allowed for the fingers to lift. The extra
    // frame after the loop lets Input drop the lifted touches before they are counted.
    for (int i = 0; i < 60 && sensors.fingersDown(); ++i) Frame();
    EXPECT_FALSE(sensors.fingersDown());
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "both lift a while after the last notch";
}

}  // namespace

/*
 * Feeds raw pointer, touch, key, scroll and sensor events into InputFeed and checks what Input
 * reports for them. Fed events wait in a queue until a frame applies them in order, so a test
 * feeds, calls Frames and then reads. When a button or finger would change twice within one frame,
 * the second change and what was fed behind it wait for the next frame. That way a short press is
 * still seen as a down and then an up.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/input/input_feed.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class InputTest : public TestSupport::EngineTest {
  protected:
    // "D" down, "H" held, "U" up, "-" nothing, for one button this frame.
    static std::string Edge(int b) {
        // The frame of a press gives "DH", later frames give "H", and the frame of the release
        // gives "U" alone because the button no longer counts as held.
        std::string s;
        if (Input::GetMouseButtonDown(b)) s += "D";
        if (Input::GetMouseButton(b)) s += "H";
        if (Input::GetMouseButtonUp(b)) s += "U";
        return s.empty() ? "-" : s;
    }
};

TEST_F(InputTest, ButtonEdgesLastExactlyOneFrame) {
    Frames(1);
    EXPECT_EQ(Edge(0), "-");
    InputFeed::PointerDown(10, 20);
    EXPECT_EQ(Edge(0), "-") << "nothing changes before the next frame";
    Frames(1);
    EXPECT_EQ(Edge(0), "DH");
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
    Frames(1);
    EXPECT_EQ(Edge(0), "H");
    InputFeed::PointerMove(30, 40);
    InputFeed::PointerUp(35, 45);
    // A move and an up fit into one frame since the button changes only once. The position is that
    // of the last event, (35, 45), and the move to (30, 40) is not seen on its own.
    Frames(1);
    EXPECT_EQ(Edge(0), "U");
    EXPECT_EQ(Input::mousePosition(), Vector3(35, 45, 0));
    Frames(1);
    EXPECT_EQ(Edge(0), "-");
    EXPECT_EQ(Edge(1), "-");
}

TEST_F(InputTest, ClickShorterThanAFrameIsSeenAsDownThenUp) {
    InputFeed::PointerDown(1, 1);
    InputFeed::PointerUp(1, 1);
    InputFeed::PointerDown(2, 2, 1);  // fed after the up: must not jump ahead of it
    // The frame takes the first down and stops at the up, a second change of button 0. The down of
    // button 1 would fit by itself, but it waits too, so events keep the order they were fed in.
    Frames(1);
    EXPECT_EQ(Edge(0), "DH");
    EXPECT_EQ(Edge(1), "-");
    Frames(1);
    EXPECT_EQ(Edge(0), "U");
    EXPECT_EQ(Edge(1), "DH");
    // Two frames were enough for all three events, and nothing is left to show up later.
    EXPECT_EQ(InputFeed::pendingCount(), 0);
}

TEST_F(InputTest, RepeatedDownAndStrayUpAreDropped) {
    // The up has no press before it and the second down finds the button already down. Neither may
    // cost a frame or make an edge: the first frame shows one press and the second plain holding.
    InputFeed::PointerUp(0, 0);
    InputFeed::PointerDown(0, 0);
    InputFeed::PointerDown(0, 0);
    Frames(1);
    EXPECT_EQ(Edge(0), "DH");
    Frames(1);
    EXPECT_EQ(Edge(0), "H");
    EXPECT_FALSE(Input::GetMouseButton(2)) << "buttons other than 0 and 1 read false";
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
}

TEST_F(InputTest, FirstFingerDrivesThePrimaryButton) {
    // Finger 7 is the first one down, so it also acts as mouse button 0 and sets the mouse
    // position until it lifts.
    InputFeed::TouchDown(7, 100, 200);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Edge(0), "DH");

    InputFeed::TouchDown(8, 300, 300);  // a second finger: a touch, not the pointer
    InputFeed::TouchMove(7, 110, 190);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (100, 200) to (110, 190) the delta is (10, -10), measured against the previous frame.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), Vector3(110, 190, 0));

    InputFeed::TouchUp(8, 300, 300);
    Frames(1);
    // A finger without an event in this frame turns Stationary, while a lifted one stays in the
    // list for one more frame as Ended.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_EQ(Edge(0), "H") << "the second finger lifting does not release the pointer";

    InputFeed::TouchUp(7, 120, 180);
    Frames(1);
    EXPECT_EQ(Edge(0), "U");
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range reads a default touch";
}

TEST_F(InputTest, TouchThatBeginsAndEndsInOneFrameTakesTwoFrames) {
    InputFeed::TouchDown(1, 5, 5);
    InputFeed::TouchUp(1, 5, 5);
    // As with buttons, the up waits a frame, so Began and Ended are both seen although they were
    // fed together.
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Edge(0), "U");
}

TEST_F(InputTest, KeysHaveTheSameEdges) {
    InputFeed::KeyDown(KeyCode::Escape);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKey());
    InputFeed::KeyUp(KeyCode::Escape);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    // None stands for no key and reads as not held; it is also what an unknown name gives below.
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_EQ(KeyCodeFromName("G"), KeyCode::G);
    EXPECT_EQ(KeyCodeFromName("Alpha3"), KeyCode::Alpha3);
    EXPECT_EQ(KeyCodeFromName("NoSuchKey"), KeyCode::None);
    EXPECT_EQ(KeyCodeName(KeyCode::F12), "F12");
}

TEST_F(InputTest, ReleaseAllLeavesNothingStuck) {
    InputFeed::PointerDown(0, 0, 1);
    InputFeed::KeyDown(KeyCode::A);
    InputFeed::TouchDown(3, 1, 1);
    Frames(1);
    // The releases are queued like other events and show in the next frame. Fingers end as
    // Canceled instead of Ended, so game code can tell a forced release from a real lift.
    InputFeed::ReleaseAll();
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "the finger's pointer press goes up too";
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frames(1);
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, SensorsShowFromTheNextFrame) {
    // Until something is fed, the level reads -1 and the status Unknown.
    EXPECT_EQ(Input::batteryLevel(), -1.0f);
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Unknown);
    InputFeed::SetBattery(0.5f, BatteryStatus::Charging);
    InputFeed::SetAcceleration({0, -1, 0});
    Quaternion q = Quaternion::Euler(0, 0, 90);
    InputFeed::SetGyroAttitude(q);
    // The values are fed by now, but no frame has run, so the old status still shows.
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Unknown);
    Frames(1);
    EXPECT_EQ(Input::batteryLevel(), 0.5f);
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Charging);
    EXPECT_EQ(Input::acceleration(), Vector3(0, -1, 0));
    EXPECT_EQ(Input::gyro().attitude, q);
    // The attitude is readable although the gyro is not enabled. The enabled flag is set directly
    // on Input and changes at once, without waiting for a frame.
    EXPECT_FALSE(Input::gyro().enabled);
    Input::SetGyroEnabled(true);
    EXPECT_TRUE(Input::gyro().enabled);
    InputFeed::SetBattery(7.0f, BatteryStatus::Full);
    Frames(1);
    EXPECT_EQ(Input::batteryLevel(), 1.0f) << "levels are clamped to 1";
}

TEST_F(InputTest, ScrollIsPerFrame) {
    InputFeed::Scroll(0, 1);
    // Amounts fed before the same frame add up, 1 + 2 = 3, and the next frame starts from zero
    // again.
    InputFeed::Scroll(0, 2);
    Frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
    Frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

}  // namespace

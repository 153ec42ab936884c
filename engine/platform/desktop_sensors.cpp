/*
 * Turns arrow keys, two letter keys and the mouse wheel into gyroscope, accelerometer, battery and
 * touch input. Key, Wheel and PointerMoved record what the player did and feed poses, jolts and
 * finger positions at once. Update does what needs time to pass: it ends a jolt, applies stored
 * wheel notches and lifts the fingers. The event calls carry no clock, so they time from now_,
 * which the last Update left behind. Update therefore has to run regularly, or jolts and fingers
 * never end.
 */
#include "engine/platform/desktop_sensors.h"

#include <algorithm>

#include "engine/input/input_feed.h"

namespace Engine {

// The turn is the right-hand factor, so it spins the phone about its own z axis before the 90
// degree rotation stands it up.
Quaternion DesktopSensors::Upright(float turn) {
    return Quaternion::AngleAxis(90, {1, 0, 0}) * Quaternion::AngleAxis(turn, {0, 0, 1});
}

void DesktopSensors::Start(bool attitudePinned, bool accelerationPinned) {
    InputFeed::SetKeyboardSensors(true);
    if (!attitudePinned) InputFeed::SetGyroAttitude(Upright());
    if (!accelerationPinned) InputFeed::SetAcceleration(kRestingAcceleration);
}

void DesktopSensors::FeedPose() {
    // The key pressed last is not tracked: a fixed order keeps two held keys from flickering.
    float turn = 0;
    // Down wins over the side arrows, and Left with Right cancels to 0. With Left held, pressing
    // Right goes from 70 to 0, and releasing it returns to 70.
    if (down_)
        turn = 180;
    else if (left_ && !right_)
        turn = kTiltDegrees;
    else if (right_ && !left_)
        turn = -kTiltDegrees;
    InputFeed::SetGyroAttitude(Upright(turn));
}

bool DesktopSensors::Key(KeyCode key, bool down) {
    switch (key) {
        case KeyCode::LeftArrow:
            left_ = down;
            FeedPose();
            return true;
        case KeyCode::RightArrow:
            right_ = down;
            FeedPose();
            return true;
        case KeyCode::DownArrow:
            down_ = down;
            FeedPose();
            return true;
        case KeyCode::S:
            // A press during a running jolt changes nothing, so tapping quickly cannot prolong it.
            if (down && joltUpdates_ < 0) {
                InputFeed::SetAcceleration(kJolt);
                joltUpdates_ = 0;
                joltEnd_ = now_ + kJoltSeconds;
            }
            return true;
        case KeyCode::C:
            if (down) {
                // The first press plugs in a desktop that reads as unplugged, and pulls out one
                // that reads as charging.
                chargerTaken_ = true;
                plugged_ = !plugged_;
                // A negative level means none was read, so a half-full battery is reported in its
                // place.
                InputFeed::SetBattery(level_ < 0 ? 0.5f : level_,
                                      plugged_ ? BatteryStatus::Charging : BatteryStatus::Discharging);
            }
            return true;
        default:
            return false;
    }
}

void DesktopSensors::DesktopBattery(float level, BatteryStatus status) {
    // Without this, the next desktop reading would undo the player's charger key.
    if (chargerTaken_) return;
    level_ = level;
    plugged_ = status == BatteryStatus::Charging || status == BatteryStatus::Full ||
               status == BatteryStatus::NotCharging;
    InputFeed::SetBattery(level, status);
}

void DesktopSensors::FeedFingers() {
    InputFeed::TouchMove(kFirstFinger, first_.x, first_.y);
    InputFeed::TouchMove(kSecondFinger, first_.x + gap_, first_.y);
}

bool DesktopSensors::Wheel(float notches, Vector2 pointer, bool ctrlHeld) {
    // Ctrl is needed only to put the fingers down; while they are down, a plain wheel notch still
    // moves them.
    if (!ctrlHeld && !fingersDown_) return false;
    if (!fingersDown_) {
        fingersDown_ = true;
        fingersSettled_ = false;
        gap_ = kFingerGap;
        first_ = pointer;
        InputFeed::TouchDown(kFirstFinger, first_.x, first_.y);
        InputFeed::TouchDown(kSecondFinger, first_.x + gap_, first_.y);
    }
    // The fingers' first frame shows them still, so what watches them sees where they began.
    pendingNotches_ += notches;
    liftAt_ = now_ + kLiftSeconds;
    return true;
}

void DesktopSensors::PointerMoved(Vector2 pointer) {
    if (!fingersDown_) return;
    first_ = pointer;
    FeedFingers();
}

void DesktopSensors::Update(double now) {
    now_ = now;
    // Counting updates as well as time keeps the jolt through at least two updates, even when one
    // frame takes longer than kJoltSeconds.
    if (joltUpdates_ >= 0 && ++joltUpdates_ >= 2 && now >= joltEnd_) {
        InputFeed::SetAcceleration(kRestingAcceleration);
        joltUpdates_ = -1;
    }
    if (!fingersDown_) return;
    // Notches that arrived with the touch wait for the next update. The lift time restarts here,
    // from the current clock.
    if (!fingersSettled_) {
        fingersSettled_ = true;
        liftAt_ = now + kLiftSeconds;
        return;
    }
    if (pendingNotches_ != 0) {
        // From a gap of 150, two notches apart give 270; three together would give -30 and stop at
        // kClosestGap, so the fingers never cross.
        gap_ = std::max(kClosestGap, gap_ + pendingNotches_ * kNotchPixels);
        pendingNotches_ = 0;
        FeedFingers();
    }
    if (now >= liftAt_) {
        InputFeed::TouchUp(kFirstFinger, first_.x, first_.y);
        InputFeed::TouchUp(kSecondFinger, first_.x + gap_, first_.y);
        fingersDown_ = false;
    }
}

}  // namespace Engine

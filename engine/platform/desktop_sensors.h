#pragma once
// The phone's sensors played from a desktop's keyboard and mouse. A desktop has no gyroscope,
// seldom an accelerometer and often no battery, so the window backend gives each sensor a form
// a desktop player can use and feeds the result into the input as a phone would:
//
//   no arrow key held        the phone upright, facing the player (its resting pose)
//   Left / Right arrow held  the phone tilted 70 degrees with its left / right edge down
//   Down arrow held          the phone upside down
//   S                        a shake: the accelerometer jolts for a moment, then rests again
//   C                        the charger plugged in, or pulled out again; until the first press
//                            the desktop's own battery is read (no battery reads as unplugged)
//   Ctrl + mouse wheel       a second finger beside the pointer: the pointer is the first
//                            finger, and each notch away from the player spreads the two apart,
//                            each notch toward the player pinches them together; both lift
//                            kLiftSeconds after the last notch. The wheel then scrolls nothing.
//
// The keys still reach the game as keys. A pose or an accelerometer pinned on the command line
// (sensor_options.h) is not overwritten by the resting pose, only by the player's own keys.
// Input::keyboardSensors() tells the game that the sensors are played this way.
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"

namespace Engine {

class DesktopSensors {
  public:
    static constexpr float kTiltDegrees = 70;
    static constexpr double kJoltSeconds = 0.1;
    static constexpr double kLiftSeconds = 0.6;
    static constexpr float kFingerGap = 150;   // screen pixels between the fingers when they go down
    static constexpr float kNotchPixels = 60;  // how far one notch moves the second finger
    static constexpr float kClosestGap = 30;
    // Finger ids far from any a touch screen hands out.
    static constexpr int kFirstFinger = 900001;
    static constexpr int kSecondFinger = 900002;

    // The phone upright, facing the player, turned about its screen's normal (degrees,
    // counter-clockwise: a positive turn lowers the left edge).
    static Quaternion Upright(float turn = 0);
    static constexpr Vector3 kRestingAcceleration{0, -1, 0};  // upright: gravity along -y
    static constexpr Vector3 kJolt{1.2f, -2.0f, 0.6f};

    // Marks the input as played from the keyboard and feeds the resting pose and accelerometer
    // unless the command line pinned them.
    void Start(bool attitudePinned, bool accelerationPinned);

    // A key went down or up. True when it is one of the sensor keys.
    bool Key(KeyCode key, bool down);
    // A wheel movement of `notches` (positive: away from the player) with the pointer at
    // `pointer` (screen pixels, bottom-left origin). True when it was taken as a spread or pinch.
    bool Wheel(float notches, Vector2 pointer, bool ctrlHeld);
    // The mouse moved: the first finger follows it while the two are down.
    void PointerMoved(Vector2 pointer);
    // Once a frame, before the frame's input is applied: ends a jolt, moves or lifts the fingers.
    void Update(double now);

    // The desktop's own battery, as the backend reads it; ignored once the player used the
    // charger key.
    void DesktopBattery(float level, BatteryStatus status);
    bool chargerTaken() const { return chargerTaken_; }
    bool fingersDown() const { return fingersDown_; }

  private:
    void FeedPose();
    void FeedFingers();

    bool left_ = false, right_ = false, down_ = false;

    int joltUpdates_ = -1;  // updates the jolt has lasted, or -1 without one
    double joltEnd_ = 0;

    bool chargerTaken_ = false;
    bool plugged_ = false;
    float level_ = -1;

    bool fingersDown_ = false;
    bool fingersSettled_ = false;  // an update has passed since they went down
    float gap_ = kFingerGap;
    float pendingNotches_ = 0;
    Vector2 first_;
    double now_ = 0;
    double liftAt_ = 0;
};

}  // namespace Engine

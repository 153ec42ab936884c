#pragma once
// Input: what the player does this frame, read by game code.
//
// Coordinates: screen pixels of the render target, origin at the BOTTOM-LEFT corner, y up
// (the GL convention). A platform that reports top-left coordinates flips them before it feeds
// them (see input_feed.h).
//
// The pointer: mouse buttons 0 (primary) and 1 (secondary). On a touch screen the first finger
// to go down while no other finger is down drives button 0 and the pointer position, until it
// lifts; further fingers show only in the touch list. A mouse never creates touches.
//
// Frame state: events fed by the platform or a script are queued and applied once, at the start
// of the frame (hook FramePhase::Input, order kInputApplyOrder). "Down" and "Up" are true for
// exactly the one frame in which the change was applied; "held" from the down frame up to, and
// not including, the up frame. Events are applied in the order they were fed; when one button,
// finger or key would change twice within one frame (a click shorter than a frame), the second
// change and everything fed after it wait for the next frame, so every press is seen as a down
// frame followed by an up frame and nothing is reordered.
//
// Sensors (gyroscope, accelerometer, battery) hold their last fed value; they are queued like
// the rest so that a value fed between frames shows from the next frame on.
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/input/key_code.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels, bottom-left origin
    Vector2 rawPosition;    // where the finger went down
    Vector2 deltaPosition;  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// Ended and canceled touches stay in the list for the frame they end in, then leave it.

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };

// Device attitude: a rotation from the reference frame to the device (identity when the phone
// lies flat, screen up). The engine keeps what the platform reports; enabling only records the
// game's wish (a phone backend starts the sensor).
// Frames: the device's x points to its right edge, y to its top edge, z out of the screen; the
// reference frame is right-handed with z up, away from the ground. `attitude * v` carries a
// device vector v into the reference frame (an upright phone facing the player is
// AngleAxis(90, x): its top edge points up).
struct GyroscopeState {
    bool enabled = false;
    Quaternion attitude;
    Vector3 rotationRate;       // radians per second around the device axes
    Vector3 gravity{0, -1, 0};  // in units of g
    Vector3 userAcceleration;   // in units of g, gravity removed
};

namespace Input {

inline constexpr int kInputApplyOrder = 0;      // the hook that applies the queue
inline constexpr int kInputScriptOrder = -100;  // scripts feed before it, in the same frame

bool GetMouseButtonDown(int button);  // went down this frame (button 0 or 1; others are false)
bool GetMouseButton(int button);      // held
bool GetMouseButtonUp(int button);    // went up this frame
Vector3 mousePosition();              // pointer position (x, y, 0)
Vector2 mouseScrollDelta();           // wheel movement this frame, in notches (y up = away)
bool mousePresent();

int touchCount();
Touch GetTouch(int index);  // a default Touch when index is out of range
const std::vector<Touch>& touches();

bool GetKeyDown(KeyCode key);
bool GetKey(KeyCode key);
bool GetKeyUp(KeyCode key);
// The text typed this frame (UTF-8; "" when none): what the platform's text input produced,
// already composed. Control keys (Backspace, Return) are keys, not text.
const std::string& inputString();
bool anyKey();      // a key or a mouse button is held
bool anyKeyDown();  // a key or a mouse button went down this frame

GyroscopeState& gyro();  // `enabled` may be set by the game; the rest is fed
void SetGyroEnabled(bool enabled);
Vector3 acceleration();  // in units of g; a phone lying flat reads about (0, 0, -1)

float batteryLevel();  // 0..1, or -1 when unknown
BatteryStatus batteryStatus();

}  // namespace Input
}  // namespace Engine

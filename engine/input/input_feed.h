#pragma once
// InputFeed: how the platform layer (SDL on a desktop, a phone backend, the headless app) and
// the input scripts hand events to the engine. Each call queues one event for the current
// runtime; nothing changes until the next frame applies the queue (see input.h for the rules).
// Thread-safe once the runtime's input service exists (the first Input:: or InputFeed:: call on
// the main thread makes it): a sensor thread may then feed values.
//
// Positions are screen pixels with the origin at the BOTTOM-LEFT (SDL reports top-left: pass
// y = height - 1 - sdlY, or height - sdlY for fractional coordinates).
#include <string>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"

namespace Engine {

class Runtime;

namespace InputFeed {

// Mouse. `button` 0 = primary (left), 1 = secondary (right); other buttons are ignored.
// A down for a button already held, or an up for one not held, is dropped.
void PointerDown(float x, float y, int button = 0);
void PointerMove(float x, float y);
void PointerUp(float x, float y, int button = 0);
void Scroll(float dx, float dy);

// Fingers, by a platform id that stays the same while the finger is down.
void TouchDown(int fingerId, float x, float y);
void TouchMove(int fingerId, float x, float y);
void TouchUp(int fingerId, float x, float y);
void TouchCancel(int fingerId);

void KeyDown(KeyCode key);
void KeyUp(KeyCode key);

void SetGyroAttitude(Quaternion attitude);
void SetGyroRotationRate(Vector3 radiansPerSecond);
void SetGravity(Vector3 g);
void SetAcceleration(Vector3 g);
void SetBattery(float level, BatteryStatus status);
// The platform plays the sensors from the keyboard and mouse (keyboard_sensors.h); takes effect
// at once.
void SetKeyboardSensors(bool on);

// The window lost focus or the app was paused: every held button and key goes up and every
// finger is canceled, so nothing stays stuck down.
void ReleaseAll();

// Text the player typed (the platform's text input: a keyboard layout, an input method), as
// UTF-8. Shows as Input::inputString() in the next frame; an empty text is dropped.
void Text(const std::string& utf8);

// Events still waiting for a frame (tests, the autoplay's idle check).
int pendingCount();

}  // namespace InputFeed
}  // namespace Engine

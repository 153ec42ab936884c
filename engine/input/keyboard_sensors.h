#pragma once
// Where the phone's sensors come from: on a desktop window they are played from the keyboard
// and mouse (engine/platform/desktop_sensors.h), and the game tells the player which keys to use.
namespace Engine::Input {

// True when the gyroscope, accelerometer and battery of input.h are played from a keyboard and
// mouse rather than read from a phone.
bool keyboardSensors();

}  // namespace Engine::Input

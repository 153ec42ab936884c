#pragma once
// Sensor values from the command line: a desktop has no gyroscope and often no battery, so a
// run (the autoplay, a test of the game as a child process) can pin what the phone would report:
//   --gyro-attitude X,Y,Z,W   the attitude quaternion (engine/input/input.h: device -> reference)
//   --acceleration X,Y,Z      the accelerometer, in g
//   --battery STATE[,LEVEL]   charging, discharging, full, not-charging or unknown; level 0..1
// A value given here is fed once the runtime exists and is not overwritten by the desktop's own
// sensors (window backend); input scripts may still change it, as a test says.
#include <optional>
#include <string>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/input/input.h"

namespace Engine {

class CommandLine;

namespace SensorOptions {

struct Values {
    std::optional<Quaternion> attitude;
    std::optional<Vector3> acceleration;
    std::optional<BatteryStatus> battery;
    float batteryLevel = -1;
};

void Declare(CommandLine& cl);
// False with `error` set when a given value does not parse.
bool Parse(const CommandLine& cl, Values& out, std::string& error);
// Feeds the values into the current runtime's input and pins them against the desktop's sensors.
void Feed(const Values& values);

// Whether the command line pinned a sensor (the window backend then leaves it alone).
bool BatteryPinned();
bool AccelerationPinned();
bool AttitudePinned();

// "charging" -> Charging ...; std::nullopt for any other text.
std::optional<BatteryStatus> BatteryStatusFromName(const std::string& name);

}  // namespace SensorOptions
}  // namespace Engine

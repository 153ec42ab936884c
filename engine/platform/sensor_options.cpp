/*
 * Reads sensor values from the command line and pins them. Declare registers the options, Parse
 * checks them and fills Values without touching the input, and Feed sends the values on and sets
 * the flags that the Pinned functions report. The flags belong to the whole process and nothing
 * here clears them.
 */
#include "engine/platform/sensor_options.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/input/input_feed.h"
#include "engine/platform/command_line.h"

namespace Engine::SensorOptions {
namespace {

bool gBatteryPinned = false;
bool gAccelerationPinned = false;
bool gAttitudePinned = false;

// Comma-separated finite numbers, exactly `count` of them.
bool Numbers(const std::string& text, size_t count, std::vector<float>& out) {
    // Clearing first lets Parse reuse one vector for all its options.
    out.clear();
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        char* end = nullptr;
        float v = std::strtof(item.c_str(), &end);
        // The end pointer must reach the end of the item, so "1x" fails as a whole instead of
        // reading as 1. The empty test catches "1,,2", and isfinite rejects "nan" and "inf", which
        // strtof accepts.
        if (item.empty() || end != item.c_str() + item.size() || !std::isfinite(v)) return false;
        out.push_back(v);
    }
    return out.size() == count;
}

}  // namespace

std::optional<BatteryStatus> BatteryStatusFromName(const std::string& name) {
    if (name == "charging") return BatteryStatus::Charging;
    if (name == "discharging") return BatteryStatus::Discharging;
    if (name == "full") return BatteryStatus::Full;
    if (name == "not-charging") return BatteryStatus::NotCharging;
    if (name == "unknown") return BatteryStatus::Unknown;
    return std::nullopt;
}

void Declare(CommandLine& cl) {
    cl.AddOption("gyro-attitude", "X,Y,Z,W", "the phone's gyroscope attitude as a quaternion");
    cl.AddOption("acceleration", "X,Y,Z", "the phone's accelerometer reading, in g");
    cl.AddOption("battery", "STATE[,LEVEL]",
                 "the battery: charging, discharging, full, not-charging or unknown, and a level 0..1");
}

// An option that is absent leaves its value unset. When a later option fails, out may already hold
// the earlier ones, so use it only after true.
bool Parse(const CommandLine& cl, Values& out, std::string& error) {
    std::vector<float> v;
    if (cl.Has("gyro-attitude")) {
        if (!Numbers(cl.Get("gyro-attitude"), 4, v)) {
            error = "--gyro-attitude needs four numbers X,Y,Z,W";
            return false;
        }
        // The squares are floats: a part of 1e20 squares to 1e40, beyond the float range, and the
        // length becomes infinite.
        float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        if (!std::isfinite(n)) {  // parts near the float's range overflow the length
            error = "--gyro-attitude's numbers are too large for a quaternion (its parts lie in -1..1)";
            return false;
        }
        // A length this close to zero gives no usable direction to divide by.
        if (n < 1e-6f) {
            error = "--gyro-attitude needs a quaternion that is not zero";
            return false;
        }
        // Any length is accepted and scaled to 1, so 0,0,0,2 becomes 0,0,0,1.
        out.attitude = Quaternion(v[0] / n, v[1] / n, v[2] / n, v[3] / n);
    }
    if (cl.Has("acceleration")) {
        if (!Numbers(cl.Get("acceleration"), 3, v)) {
            error = "--acceleration needs three numbers X,Y,Z (in g)";
            return false;
        }
        out.acceleration = Vector3(v[0], v[1], v[2]);
    }
    if (cl.Has("battery")) {
        std::string text = cl.Get("battery");
        // Without a comma, find returns npos and the whole text is the state. "full,0.8" splits
        // into "full" and, from index 5, "0.8".
        std::string state = text.substr(0, text.find(','));
        out.battery = BatteryStatusFromName(state);
        if (!out.battery) {
            error = "--battery takes charging, discharging, full, not-charging or unknown";
            return false;
        }
        // A shorter state means there was a comma, so a level must follow: "full," is an error,
        // while "full" alone keeps the level at -1.
        if (state.size() < text.size()) {
            if (!Numbers(text.substr(state.size() + 1), 1, v) || v[0] < 0 || v[0] > 1) {
                error = "--battery's level is a number from 0 to 1";
                return false;
            }
            out.batteryLevel = v[0];
        }
    }
    return true;
}

// Only the sensors given are fed and pinned; the others stay open to the desktop's own readings.
void Feed(const Values& values) {
    if (values.attitude) {
        InputFeed::SetGyroAttitude(*values.attitude);
        gAttitudePinned = true;
    }
    if (values.acceleration) {
        InputFeed::SetAcceleration(*values.acceleration);
        gAccelerationPinned = true;
    }
    if (values.battery) {
        InputFeed::SetBattery(values.batteryLevel, *values.battery);
        gBatteryPinned = true;
    }
}

bool BatteryPinned() {
    return gBatteryPinned;
}
bool AccelerationPinned() {
    return gAccelerationPinned;
}
bool AttitudePinned() {
    return gAttitudePinned;
}

}  // namespace Engine::SensorOptions

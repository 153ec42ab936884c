// Sensor values from the command line: parsed strictly, fed into the input, pinned.
#include "engine/platform/sensor_options.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/platform/command_line.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Runs texts through the option parser and, on success, into the input that the rest of the engine
// reads.
class SensorOptionsTest : public TestSupport::EngineTest {
  protected:
    // Two stages can refuse: the command line itself, then the reading of the values. Both write
    // to the same error string, so a caller sees one reason whichever stage failed.
    bool Parse(std::vector<std::string> args, SensorOptions::Values& v, std::string& error) {
        CommandLine cl;
        SensorOptions::Declare(cl);
        if (!cl.Parse(args, error)) return false;
        return SensorOptions::Parse(cl, v, error);
    }
};

TEST_F(SensorOptionsTest, GivenValuesReachTheInputFromTheNextFrame) {
    SensorOptions::Values v;
    std::string error;
    ASSERT_TRUE(Parse({"--gyro-attitude", "0,0,0,2", "--acceleration=0.5,-1,0", "--battery", "charging,0.25"},
                      v, error))
        << error;
    // The given quaternion has length 2, so dividing by it turns 0,0,0,2 into 0,0,0,1.
    EXPECT_EQ(*v.attitude, Quaternion(0, 0, 0, 1)) << "normalised";
    SensorOptions::Feed(v);
    // The fed values are looked for only after a frame has run.
    Frames(1);
    EXPECT_EQ(Input::gyro().attitude, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Input::acceleration(), Vector3(0.5f, -1, 0));
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Charging);
    EXPECT_EQ(Input::batteryLevel(), 0.25f);
    EXPECT_TRUE(SensorOptions::BatteryPinned());
    EXPECT_TRUE(SensorOptions::AccelerationPinned());
}

TEST_F(SensorOptionsTest, MalformedValuesAreRefusedWithTheirReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--gyro-attitude", "1,2,3"},
        {"--gyro-attitude", "0,0,0,0"},
        {"--gyro-attitude", "a,b,c,d"},
        {"--acceleration", "1,2,3,4"},
        {"--acceleration", "1,,2"},
        {"--acceleration", "nan,0,0"},
        {"--battery", "plugged"},
        {"--battery", "full,1.5"},
        {"--battery", "full,"},
        {"--gyro-attitude", "1e20,0,0,0"},  // finite parts whose length overflows
        {"--gyro-attitude", "0,0,-3e19,3e19"},
    };
    // The last two cases have finite parts, but 1e20 squared is 1e40 and 3e19 squared is 9e38,
    // both above the float maximum of about 3.4e38.
    for (const auto& args : bad) {
        SensorOptions::Values v;
        std::string error;
        EXPECT_FALSE(Parse(args, v, error)) << args[0] << " " << args[1];
        // The reason has to name the option it is about, which is the first argument of each case.
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
    // No options at all is valid input: parsing succeeds and each optional stays empty.
    SensorOptions::Values none;
    std::string error;
    EXPECT_TRUE(Parse({}, none, error));
    EXPECT_FALSE(none.attitude || none.acceleration || none.battery);
}

}  // namespace

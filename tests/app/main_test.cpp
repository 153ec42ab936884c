// The game refuses a flag whose value is no sound setting before it opens anything: the
// message names the flag and the exit code is 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/game_process.h"
#include "tests/support/engine_test.h"

namespace {

using AppTesting::GameProcess;

TEST(MainTest, AValueThatIsNoSoundSettingIsRefusedWithExitCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--fixed-dt", "nan"}, "--fixed-dt needs seconds"},
        {{"--fixed-dt", "inf"}, "--fixed-dt needs seconds"},
        {{"--fixed-dt", "-nan"}, "--fixed-dt needs seconds"},
        {{"--fixed-dt", "0"}, "--fixed-dt needs seconds"},
        {{"--fixed-dt", "1e-300"}, "--fixed-dt needs seconds"},  // 0 as the float frame time
        {{"--fixed-dt", "1e-9"}, "--fixed-dt needs seconds"},
        {{"--screenshot-every", "10"}, "--screenshot-every needs --screenshot-dir"},
        {{"--gyro-attitude", "1e20,0,0,0"}, "--gyro-attitude's numbers are too large"},
        {{"--splash-timeout", "nan"}, "--splash-timeout needs seconds"},
        {{"--splash-timeout", "infinity"}, "--splash-timeout needs seconds"},
        {{"--splash-timeout", "1e999"}, "--splash-timeout needs seconds"},
        {{"--seed", "abc"}, "--seed needs a whole number"},
        {{"--seed", "7x"}, "--seed needs a whole number"},
        {{"--seed", ""}, "--seed needs a whole number"},
        {{"--frames", "nan"}, "--frames needs a whole number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameProcess game(args);
        ASSERT_TRUE(game.started());
        EXPECT_EQ(game.WaitExit(60), 2) << c.args[0] << " " << c.args[1] << "\n" << game.log();
        EXPECT_NE(game.log().find(c.message), std::string::npos) << game.log();
    }
}

// A character that is none, a name of the wrong case among them, ends the run with a line that
// names the characters there are, rather than playing the first one.
TEST(MainTest, ACharacterThatIsNoneEndsTheRunNamingTheCharacters) {
    const TestSupport::TempDir data;
    for (const char* name : {"Nobody", "mila"}) {
        GameProcess game({"--headless", "--frames", "1800", "--splash-timeout", "0", "--character", name,
                          "--data-dir", data.File(name)});
        ASSERT_TRUE(game.started());
        EXPECT_EQ(game.WaitExit(120), 2) << name << "\n" << game.log();
        EXPECT_NE(game.log().find(std::string("there is no character '") + name + "'"), std::string::npos)
            << game.log();
        EXPECT_NE(game.log().find("'Mila'"), std::string::npos) << game.log();
    }
}

// Started without a display and without --headless, the game says so and ends.
TEST(MainTest, NoDisplayWithoutHeadlessEndsWithTheHint) {
    const TestSupport::TempDir data;
    GameProcess game({"--frames", "5", "--data-dir", data.path()},
                     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ASSERT_TRUE(game.started());
    EXPECT_NE(game.WaitExit(60), 0) << game.log();
    EXPECT_NE(game.log().find("--headless"), std::string::npos) << game.log();
}

}  // namespace

// The game refuses a flag whose value is no sound setting before it opens anything: the
// message names the flag and the exit code is 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/game_process.h"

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

}  // namespace

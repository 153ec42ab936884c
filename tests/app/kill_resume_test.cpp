// A player's progress survives the process being killed in the middle of a level: the game
// runs as a child process playing itself, is killed with SIGKILL while the second level is
// under way, and a new run of the same data folder picks the makeover up at that level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/game_process.h"

namespace {

using AppTesting::GameProcess;

namespace fs = std::filesystem;

// Generous: the child renders in software, and CI machines are shared.
constexpr int kSecondsToLevelTwo = 900;

TEST(KillResumeTest, AKilledGameResumesAtTheLevelItHadReached) {
    fs::path data = fs::temp_directory_path() / ("gd_kill_resume_" + std::to_string(getpid()));
    fs::remove_all(data);
    std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "7", "--data-dir", data.string()};

    {
        GameProcess first(args);
        ASSERT_TRUE(first.started());
        // Level 1 is done and its progress saved once level 2 starts; the second tool of level 2
        // means the player is in the middle of it.
        ASSERT_TRUE(first.WaitForLine("'Ava' level 2, tool 2:", kSecondsToLevelTwo)) << first.log();
        first.Kill();
    }

    GameProcess second(args);
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.WaitForLine("CanvasController: 'Ava' level ", kSecondsToLevelTwo)) << second.log();
    EXPECT_NE(second.log().find("'Ava' level 2, tool 1:"), std::string::npos)
        << "the new run did not start at level 2:\n"
        << second.log();
    EXPECT_EQ(second.log().find("'Ava' level 1,"), std::string::npos) << second.log();
    second.Kill();
    fs::remove_all(data);
}

}  // namespace

// A headless run replays exactly: the autoplay played twice with one seed (at the same time,
// in two data folders) writes the same screenshots, pixel for pixel, from the home screen to
// the gallery. Every clock the game reads moves by the fixed step, and the background reads
// land on the same frame in both runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/app/game_process.h"

namespace {

namespace fs = std::filesystem;
using AppTesting::GameProcess;

// Generous: the children render in software, and CI machines are shared.
constexpr int kSecondsToPlay = 1500;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Pictures(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".png") names.insert(e.path().filename().string());
    return names;
}

TEST(AutoplayReplayTest, TwoRunsWithOneSeedDrawTheSameScreens) {
    const fs::path root = fs::temp_directory_path() / ("gd_replay_" + std::to_string(getpid()));
    fs::remove_all(root);
    auto args = [&](const std::string& run) {
        return std::vector<std::string>{"--headless",       "--autoplay",
                                        "--seed",           "11",
                                        "--data-dir",       (root / run / "data").string(),
                                        "--screenshot-dir", (root / run / "shots").string()};
    };
    GameProcess first(args("a")), second(args("b"));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(first.WaitForLine("the script played to its end", kSecondsToPlay)) << first.log();
    ASSERT_TRUE(second.WaitForLine("the script played to its end", kSecondsToPlay)) << second.log();
    EXPECT_EQ(first.WaitExit(120), 0) << first.log();
    EXPECT_EQ(second.WaitExit(120), 0) << second.log();

    const std::set<std::string> a = Pictures(root / "a" / "shots"), b = Pictures(root / "b" / "shots");
    EXPECT_GE(a.size(), 15u) << "the autoplay took fewer screenshots than a whole makeover gives";
    EXPECT_EQ(a, b);
    std::vector<std::string> differing;
    for (const std::string& name : a)
        if (b.count(name) && Read(root / "a" / "shots" / name) != Read(root / "b" / "shots" / name))
            differing.push_back(name);
    EXPECT_TRUE(differing.empty()) << "differing screenshots: " << ::testing::PrintToString(differing);
    if (!HasFailure()) fs::remove_all(root);
}

}  // namespace

// The autoplay, played twice with one seed (at the same time, in two data folders):
//  - a headless run replays exactly: both write the same screenshots, pixel for pixel, from the
//    home screen to the gallery (every clock the game reads moves by the fixed step, and the
//    background reads land on the same frame in both runs);
//  - every screen it visits lays out: before each screenshot, and for each tool where it waits
//    for the player, the run checks for clipped texts, texts over other texts or controls, and
//    controls or tools outside the screen, and logs each problem naming the screen and the
//    two widgets ("Layout: ...").
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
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

std::set<std::string> Jpegs(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".jpg") names.insert(e.path().filename().string());
    return names;
}

TEST(AutoplayRunTest, TwoRunsWithOneSeedDrawTheSameScreensAndEveryScreenLaysOut) {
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
    // Both outputs are read as they come, so neither child waits on a full pipe.
    const char* kEnd = "the script played to its end";
    bool firstDone = false, secondDone = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsToPlay);
    while (!(firstDone && secondDone) && std::chrono::steady_clock::now() < deadline) {
        if (!firstDone) firstDone = first.WaitForLine(kEnd, 1);
        if (!secondDone) secondDone = second.WaitForLine(kEnd, 1);
        if ((!firstDone && first.ended()) || (!secondDone && second.ended())) break;
    }
    ASSERT_TRUE(firstDone) << first.log();
    ASSERT_TRUE(secondDone) << second.log();
    EXPECT_EQ(first.WaitExit(120), 0) << first.log();
    EXPECT_EQ(second.WaitExit(120), 0) << second.log();

    std::string layout;
    std::istringstream lines(first.log());
    for (std::string line; std::getline(lines, line);)
        if (line.find("Layout: ") != std::string::npos) layout += line + "\n";
    EXPECT_TRUE(layout.empty()) << "layout problems on the screens the autoplay visits:\n" << layout;
    // Every call to the host activity has the form the host's method takes (the stand-in logs
    // any other).
    EXPECT_EQ(first.log().find("DesktopHost: the host activity"), std::string::npos) << first.log();
    // A run with its own data folder keeps the album copy inside it.
    EXPECT_FALSE(Jpegs(root / "a" / "data" / "Pictures").empty())
        << "'Save to album' copied nothing into the data folder's album";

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

// The DIY autoplay goes to the booth, comes back to the steps with the step strip there, picks
// another step on it, and ends with the photo; every screen on the way lays out.
TEST(AutoplayRunTest, TheDiyRunComesBackFromTheBoothToTheStripAndFinishes) {
    const fs::path root = fs::temp_directory_path() / ("gd_diy_" + std::to_string(getpid()));
    fs::remove_all(root);
    GameProcess game({"--headless", "--autoplay", "diy", "--seed", "5", "--data-dir",
                      (root / "data").string(), "--screenshot-dir", (root / "shots").string()});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.WaitForLine("the script played to its end", kSecondsToPlay)) << game.log();
    EXPECT_EQ(game.WaitExit(120), 0) << game.log();
    const std::string log = game.log();
    EXPECT_NE(log.find("DIY: back from the booth, picking"), std::string::npos) << log;
    EXPECT_EQ(log.find("Layout: "), std::string::npos) << log;
    const std::set<std::string> shots = Pictures(root / "shots");
    for (const char* shot : {"autoplay_diy_04_booth_first.png", "autoplay_diy_04b_back_at_the_steps.png",
                             "autoplay_diy_05_result.png"})
        EXPECT_TRUE(shots.count(shot)) << shot;
    if (!HasFailure()) fs::remove_all(root);
}

}  // namespace

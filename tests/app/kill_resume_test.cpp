// A player's progress survives the process being killed in the middle of a level: the game
// runs as a child process playing itself, is killed with SIGKILL while the second level is
// under way, and a new run of the same data folder picks the makeover up at that level, with
// the finished look of the first level on the face: the resumed run's photo of the face after
// level 2's first step matches the one the first run took at the same point (level 1 shaved
// the stubble; a face without the restore shows it again around the mouth and chin).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/render/image_codec.h"
#include "tests/app/game_process.h"

namespace {

using AppTesting::GameProcess;

namespace fs = std::filesystem;

// Generous: the child renders in software, and CI machines are shared.
constexpr int kSecondsToLevelTwo = 900;

// The share of pixels in the lower face (mouth and chin, below the blinking eyes) whose colour
// differs by more than a trace between two screenshots of the same size; -1 when either does
// not read.
double LowerFaceDifference(const std::string& a, const std::string& b) {
    auto read = [](const std::string& path) -> std::optional<Engine::ImageCodec::Image> {
        std::optional<Engine::Bytes> bytes = Engine::FileSystem::ReadFile(path);
        return bytes ? Engine::ImageCodec::Decode(*bytes) : std::nullopt;
    };
    std::optional<Engine::ImageCodec::Image> x = read(a), y = read(b);
    if (!x || !y || x->width != y->width || x->height != y->height || x->channels != y->channels) return -1;
    const int w = x->width, h = x->height, c = x->channels;
    int differing = 0, total = 0;
    for (int row = h * 57 / 100; row < h * 68 / 100; ++row)
        for (int col = w * 36 / 100; col < w * 64 / 100; ++col) {
            const size_t at = (static_cast<size_t>(row) * w + col) * c;
            int most = 0;
            for (int k = 0; k < std::min(c, 3); ++k)
                most = std::max(most, std::abs(int(x->pixels[at + k]) - int(y->pixels[at + k])));
            differing += most > 16 ? 1 : 0;
            ++total;
        }
    return total ? static_cast<double>(differing) / total : -1;
}

TEST(KillResumeTest, AKilledGameResumesAtTheLevelItHadReached) {
    fs::path data = fs::temp_directory_path() / ("gd_kill_resume_" + std::to_string(getpid()));
    fs::remove_all(data);
    std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "7", "--data-dir", data.string()};
    auto withShots = [&](const std::string& folder) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--screenshot-dir", (data / folder).string()});
        return a;
    };

    {
        GameProcess first(withShots("first"));
        ASSERT_TRUE(first.started());
        // Level 1 is done and its progress saved once level 2 starts; the second tool of level 2
        // means the player is in the middle of it.
        ASSERT_TRUE(first.WaitForLine("'Ava' level 2, tool 2:", kSecondsToLevelTwo)) << first.log();
        first.Kill();
    }

    GameProcess second(withShots("second"));
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.WaitForLine("CanvasController: 'Ava' level ", kSecondsToLevelTwo)) << second.log();
    EXPECT_NE(second.log().find("'Ava' level 2, tool 1:"), std::string::npos)
        << "the new run did not start at level 2:\n"
        << second.log();
    EXPECT_EQ(second.log().find("'Ava' level 1,"), std::string::npos) << second.log();
    EXPECT_EQ(second.log().find("SetLevelState is not available"), std::string::npos) << second.log();
    ASSERT_TRUE(second.WaitForLine("'Ava' level 2, tool 2:", kSecondsToLevelTwo)) << second.log();
    second.Kill();

    const std::string shot = "autoplay_level2_FenBing.png";
    const double difference =
        LowerFaceDifference((data / "first" / shot).string(), (data / "second" / shot).string());
    ASSERT_GE(difference, 0) << "the two runs' screenshots of level 2's first step do not read";
    // The stubble alone (300 faint dots) changes more than 1% of this box.
    EXPECT_LT(difference, 0.005) << "the resumed face differs from the face the first run had there";
    fs::remove_all(data);
}

}  // namespace

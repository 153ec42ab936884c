// A game killed between the booth and the result's end loses nothing and counts nothing twice:
// the game plays Ava's last level by itself (her saved progress puts her there), is killed with
// SIGKILL as the booth opens, the moment the result opens (the photo is being encoded and
// written), as her finish is written, or once the photo is stored, and a new start of the same
// data folder either lists her one photo with its score and has her finished once (counted,
// her experience and grade written, her task gone), or still has Ava at her last level with her
// request and scores; it never holds a finished Ava without a photo, nor a store's temporary
// file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/io/prefs.h"
#include "game/screens/gallery_listing.h"
#include "tests/app/game_process.h"

namespace {

using AppTesting::GameProcess;
namespace fs = std::filesystem;
namespace Listing = VivoZa::Scripts::UI::GalleryListing;

// Generous: the child renders in software, and CI machines are shared.
constexpr int kSecondsToTheResult = 900;

struct Saved {
    int ended = 0;
    int finished = 0;         // "TotalCompleteRoleNum"
    bool experience = false;  // "MakeUpExpKey" and "MakeUpGradeKey" written
    bool task = false;        // her request and scores ("TaskProgress") still saved
    std::string progress;
    std::vector<VivoZa::Scripts::UI::MyGridItemModel> photos;
    std::vector<int> scores;  // of the photos, -1 without a score key
    bool leftovers = false;   // a store's temporary file is still there
};

Saved ReadSaved(const fs::path& data) {
    Saved saved;
    const std::string gallery = (data / "gallery").string();
    for (const std::string& f : Listing::ListFiles(gallery))
        saved.leftovers |= f.find(".part") != std::string::npos || f.find(".tmp-") != std::string::npos;
    saved.photos = Listing::Items(Listing::ListFiles(gallery));
    EXPECT_TRUE(Engine::Prefs::Open((data / "prefs.db").string()));
    saved.ended = Engine::Prefs::GetInt("Ava_end", 0);
    saved.finished = Engine::Prefs::GetInt("TotalCompleteRoleNum", 0);
    saved.experience = Engine::Prefs::HasKey("MakeUpExpKey") && Engine::Prefs::HasKey("MakeUpGradeKey");
    saved.task = Engine::Prefs::HasKey("TaskProgress");
    saved.progress = Engine::Prefs::GetString("makeup_progress", "");
    for (const auto& photo : saved.photos)
        saved.scores.push_back(
            Engine::Prefs::GetInt("PhotoScore_" + fs::path(photo.maxImagePath).filename().string(), -1));
    Engine::Prefs::Close();
    return saved;
}

TEST(PhotoKillTest, AKillWhileThePhotoIsStoredKeepsThePhotoOrHerLastLevel) {
    struct Case {
        const char* when;
        const char* killAfter;  // the line after which the game is killed
        bool stored;            // the photo was stored before the kill
        bool finishes;          // she is finished after the next start
    };
    // The store-review line is written while the result opens, right after the photo went to
    // the I/O worker; the autoplay's line comes once the result shows the stored photo.
    const Case cases[] = {
        {"at the booth's opening", "invokeAndroidMethod==showCaptureUI", false, false},
        {"while the photo is stored", "CommonUtils: ", false, false},
        // The line comes as her finish is written: the kill lands before or after its commit.
        {"at her ending", "Ava finished with", false, true},
        {"after the photo was stored", "photo stored at", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        fs::path data = fs::temp_directory_path() / ("gd_photo_kill_" + std::to_string(getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        // Ava's makeover has reached its last level (a saved level past the plan is her last).
        ASSERT_TRUE(Engine::Prefs::Open((data / "prefs.db").string()));
        Engine::Prefs::SetString("makeup_progress", "0,99");
        Engine::Prefs::Close();

        {
            GameProcess first({"--headless", "--autoplay", "--seed", "7", "--data-dir", data.string()});
            ASSERT_TRUE(first.started());
            ASSERT_TRUE(first.WaitForLine(c.killAfter, kSecondsToTheResult)) << first.log();
            first.Kill();
        }
        const Saved killed = ReadSaved(data);

        // The next start: it runs a few frames and quits.
        GameProcess second(
            {"--headless", "--splash-timeout", "0", "--frames", "600", "--data-dir", data.string()});
        ASSERT_TRUE(second.started());
        ASSERT_EQ(second.WaitExit(300), 0) << second.log();
        const Saved restarted = ReadSaved(data);

        EXPECT_FALSE(restarted.leftovers) << second.log();
        EXPECT_TRUE(restarted.ended == 0 || !restarted.photos.empty()) << "a finished Ava without a photo";
        for (int score : restarted.scores) EXPECT_GE(score, 0) << "a listed photo without its score";
        // Her finish is one step: ended, counted once, her experience written, her task gone;
        // or nothing of it, her request and scores kept.
        EXPECT_EQ(restarted.finished, restarted.ended);
        EXPECT_EQ(restarted.experience, restarted.ended == 1);
        EXPECT_EQ(restarted.task, restarted.ended == 0);
        EXPECT_EQ(restarted.photos.size(), static_cast<size_t>(restarted.ended));
        if (restarted.ended == 0) {
            EXPECT_EQ(restarted.progress.rfind("0,", 0), 0u) << restarted.progress;
            EXPECT_NE(restarted.progress, "0,0") << "she plays her last level again";
        }
        if (c.stored) {
            EXPECT_EQ(killed.ended, 1);
        }
        if (c.finishes) {
            EXPECT_EQ(restarted.photos.size(), 1u);
            EXPECT_EQ(restarted.ended, 1);
        }
        std::cout << c.when << ": killed with " << killed.photos.size() << " photo(s), Ava "
                  << (killed.ended ? "finished" : "not finished") << "; the next start lists "
                  << restarted.photos.size() << " photo(s), Ava "
                  << (restarted.ended ? "finished" : "not finished") << ", progress '" << restarted.progress
                  << "'\n";
        fs::remove_all(data);
    }
}

}  // namespace

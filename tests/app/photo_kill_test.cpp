// A game killed between the booth and the result's end loses nothing and counts nothing twice:
// the game plays Ava's last level by itself (her saved progress puts her there), is killed with
// SIGKILL once the photo is stored, as the booth opens, the moment the result opens (the photo is
// being encoded and written), with the photo's first file in the gallery (the store held there),
// or as her finish is written. A short start of the same data folder either lists her one photo
// with its score and has her finished once (counted, her experience and grade written, her task
// gone), or still has Ava past her last level with her request and scores; it never holds a
// finished Ava without a photo, nor a store's temporary file. Where she is not finished, the
// autoplay then plays her makeover on from where it stands: she is photographed at the booth
// again and ends as the run that was not killed did, counted once, one photo with its score.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/io/prefs.h"
#include "game/screens/gallery_listing.h"
#include "game/screens/photo_store.h"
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
    int exp = -1, grade = -1;
    bool task = false;  // her request and scores ("TaskProgress") still saved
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
    saved.exp = Engine::Prefs::GetInt("MakeUpExpKey", -1);
    saved.grade = Engine::Prefs::GetInt("MakeUpGradeKey", -1);
    saved.task = Engine::Prefs::HasKey("TaskProgress");
    saved.progress = Engine::Prefs::GetString("makeup_progress", "");
    for (const auto& photo : saved.photos)
        saved.scores.push_back(
            Engine::Prefs::GetInt("PhotoScore_" + fs::path(photo.maxImagePath).filename().string(), -1));
    Engine::Prefs::Close();
    return saved;
}

// How often the log sent an analytics event (the desktop host logs each one).
int EventsSent(const std::string& log, const std::string& event) {
    const std::string line = "logThinkingDataEvent(\"" + event + "\"";
    int count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
}

TEST(PhotoKillTest, AKillFromTheBoothToHerEndingFinishesHerOnceAsWithoutTheKill) {
    struct Case {
        const char* when;
        const char* killAfter;  // the line after which the game is killed
        bool hold;              // the photo's store holds after its first file
        bool stored;            // the photo was stored and she finished before the kill
    };
    // The first case is the run the others are measured by: killed only once all is written.
    // The store-review line is written while the result opens, right after the photo went to
    // the I/O worker; the autoplay's line comes once the result shows the stored photo.
    const Case cases[] = {
        {"after the photo was stored", "photo stored at", false, true},
        {"at the booth's opening", "invokeAndroidMethod==showCaptureUI", false, false},
        {"while the photo is stored", "CommonUtils: ", false, false},
        {"with the photo's first file in the gallery", "the store holds", true, false},
        // The line follows her finish's commit.
        {"at her ending", "Ava finished with", false, true},
    };
    Saved uninterrupted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        fs::path data = fs::temp_directory_path() / ("gd_photo_kill_" + std::to_string(getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        // Ava's makeover has reached its last level (a saved level past the plan, without scores
        // of her last level, is her last level played again).
        ASSERT_TRUE(Engine::Prefs::Open((data / "prefs.db").string()));
        Engine::Prefs::SetString("makeup_progress", "0,99");
        Engine::Prefs::Close();

        std::string logs;
        {
            std::vector<std::pair<std::string, std::string>> env;
            if (c.hold) env.emplace_back(VivoZa::Scripts::UI::PhotoStore::HoldStoreVariable, "1");
            GameProcess first({"--headless", "--autoplay", "--seed", "7", "--data-dir", data.string()}, env);
            ASSERT_TRUE(first.started());
            ASSERT_TRUE(first.WaitForLine(c.killAfter, kSecondsToTheResult)) << first.log();
            first.Kill();
            logs += first.log();
        }
        const Saved killed = ReadSaved(data);
        if (c.stored) {
            EXPECT_EQ(killed.ended, 1);
        }
        if (&c == &cases[0]) {
            uninterrupted = killed;
            ASSERT_EQ(uninterrupted.scores.size(), 1u);
        }

        // A short start: it runs a few frames and quits.
        GameProcess second(
            {"--headless", "--splash-timeout", "0", "--frames", "600", "--data-dir", data.string()});
        ASSERT_TRUE(second.started());
        ASSERT_EQ(second.WaitExit(300), 0) << second.log();
        logs += second.log();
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
            EXPECT_EQ(restarted.progress, "0,4") << "she is past her last level";
        }

        // Her makeover played on: from the booth when she is not finished.
        Saved end = restarted;
        if (restarted.ended == 0) {
            GameProcess third({"--headless", "--autoplay", "--seed", "7", "--data-dir", data.string()});
            ASSERT_TRUE(third.started());
            ASSERT_EQ(third.WaitExit(kSecondsToTheResult), 0) << third.log();
            logs += third.log();
            EXPECT_EQ(third.log().find("playing level"), std::string::npos) << "a level was played again";
            end = ReadSaved(data);
        }
        EXPECT_EQ(end.ended, 1);
        EXPECT_EQ(end.finished, 1);
        EXPECT_FALSE(end.task);
        EXPECT_EQ(end.scores, uninterrupted.scores);
        EXPECT_EQ(end.exp, uninterrupted.exp);
        EXPECT_EQ(end.grade, uninterrupted.grade);
        EXPECT_EQ(end.progress, uninterrupted.progress);
        EXPECT_LE(EventsSent(logs, "complete"), 1);
        EXPECT_EQ(EventsSent(logs, "complete_2"), 0);
        std::cout << c.when << ": killed with " << killed.photos.size() << " photo(s), Ava "
                  << (killed.ended ? "finished" : "not finished") << "; the next start lists "
                  << restarted.photos.size() << " photo(s), progress '" << restarted.progress
                  << "'; in the end Ava " << (end.ended ? "finished" : "not finished") << ", "
                  << end.photos.size() << " photo(s) scored " << (end.scores.empty() ? -1 : end.scores[0])
                  << ", experience " << end.exp << ", grade " << end.grade << "\n";
        fs::remove_all(data);
    }
}

}  // namespace

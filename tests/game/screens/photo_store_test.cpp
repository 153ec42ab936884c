// The photo store: what lands in the gallery folder (photo and thumbnail JPEGs that decode
// back to the right size and picture, the score key), and what it refuses to do.
#include "game/screens/photo_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/io/io_worker.h"
#include "engine/io/prefs.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture2d.h"
#include "game/screens/gallery_model.h"
#include "tests/game/core/core_fixture.h"

using VivoZa::Scripts::UI::PhotoStore;
using VivoZa::Scripts::UI::PhotoStoreResult;
using Status = PhotoStoreResult::Status;
namespace fs = std::filesystem;

namespace {

// A 1300 x 2100 frame of flat blocks (rows bottom-up): bottom quarter green, above it the left
// half red and the right half blue. Flat blocks survive JPEG well enough to compare.
std::shared_ptr<Engine::Texture2D> TestFrame(int width = PhotoStore::PhotoWidth,
                                             int height = PhotoStore::PhotoHeight) {
    Engine::ImageCodec::Image image;
    image.width = width;
    image.height = height;
    image.channels = 3;
    image.pixels.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
            if (y < height / 4) {
                p[0] = 40;
                p[1] = 200;
                p[2] = 90;
            } else if (x < width / 2) {
                p[0] = 220;
                p[1] = 40;
                p[2] = 60;
            } else {
                p[0] = 50;
                p[1] = 70;
                p[2] = 210;
            }
        }
    return Engine::Texture2D::FromImage(std::move(image), "frame", true);
}

bool Near(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
}

const uint8_t* At(const Engine::ImageCodec::Image& image, int x, int y) {
    return image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * image.channels;
}

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        std::string rel = fs::relative(e.path(), dir).string();
        if (rel.rfind("prefs.db", 0) != 0) names.insert(rel);  // the preference store's own files
    }
    return names;
}

class PhotoStoreTest : public CoreTesting::CoreTest {
  protected:
    PhotoStoreTest() : gallery(temp.File("gallery")) { fs::create_directory(gallery); }
    std::string gallery;
};

TEST_F(PhotoStoreTest, WritesAPhotoAndAThumbnailThatDecodeBackAndThenTheScore) {
    auto frame = TestFrame();
    PhotoStoreResult r = PhotoStore::Store(frame.get(), gallery, "00000041-N", 87);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.photoPath, gallery + "/00000041-N.jpg");
    EXPECT_EQ(r.thumbnailPath, gallery + "/00000041-N_min.jpg");
    EXPECT_EQ(Listing(gallery),
              (std::set<std::string>{"00000041-N.jpg", "00000041-N_min.jpg"}));  // no temporaries left
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000041-N.jpg", -1), 87);

    auto photoBytes = Engine::FileSystem::ReadFile(r.photoPath);
    ASSERT_TRUE(photoBytes);
    ASSERT_EQ(Engine::ImageCodec::Sniff(photoBytes->data(), photoBytes->size()),
              Engine::ImageCodec::FileType::Jpeg);
    auto photo = Engine::ImageCodec::Decode(*photoBytes);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 1300);
    EXPECT_EQ(photo->height, 2100);
    EXPECT_TRUE(Near(At(*photo, 300, 100), 40, 200, 90));  // bottom stays bottom
    EXPECT_TRUE(Near(At(*photo, 300, 1500), 220, 40, 60));
    EXPECT_TRUE(Near(At(*photo, 1000, 1500), 50, 70, 210));

    auto thumb = Engine::ImageCodec::Decode(*Engine::FileSystem::ReadFile(r.thumbnailPath));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width, 260);
    EXPECT_EQ(thumb->height, 420);
    EXPECT_TRUE(Near(At(*thumb, 60, 20), 40, 200, 90));
    EXPECT_TRUE(Near(At(*thumb, 60, 300), 220, 40, 60));
    EXPECT_TRUE(Near(At(*thumb, 200, 300), 50, 70, 210));
}

TEST_F(PhotoStoreTest, TextureScaleTakesEveryNthTexel) {
    auto frame = TestFrame(13, 21);
    frame->SetPixel(5, 10, Engine::Color(1, 1, 1, 1));
    auto small = PhotoStore::TextureScale(frame, 5);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 2);  // integer division
    EXPECT_EQ(small->height(), 4);
    EXPECT_EQ(small->format(), Engine::TextureFormat::RGB24);
    EXPECT_FALSE(small->hasMipmaps());
    EXPECT_EQ(small->GetPixel(1, 2), Engine::Color(1, 1, 1, 1));  // (5 * 1, 5 * 2)
    EXPECT_EQ(small->GetPixel(0, 0).g, frame->GetPixel(0, 0).g);
    EXPECT_EQ(PhotoStore::TextureScale(frame, 1), frame);  // below 2: the texture itself
    EXPECT_EQ(PhotoStore::TextureScale(nullptr, 5), nullptr);
}

// Every refusal: the reason, no photo, no thumbnail, no temporary and no score key — and what
// was there before is left byte for byte.
TEST_F(PhotoStoreTest, FailureTable) {
    auto frame = TestFrame();
    const std::string notAFolder = temp.File("plain-file");
    { std::ofstream(notAFolder) << "x"; }

    struct Case {
        const char* what;
        std::string folder;
        std::string name;
        std::function<void()> prepare;
        Status expected;
        const Engine::Texture2D* frame;
    };
    const std::string oldPhoto = gallery + "/00000003-Ava.jpg";
    const std::vector<Case> cases = {
        {"empty folder path", "", "00000001-Ava", {}, Status::NoFolder, frame.get()},
        {"folder missing", temp.File("nowhere"), "00000001-Ava", {}, Status::NoFolder, frame.get()},
        {"folder is a file (write error)", notAFolder, "00000001-Ava", {}, Status::WriteFailed, frame.get()},
        {"temporary cannot be written", gallery, "00000002-Ava",
         [&] { fs::create_directory(gallery + "/00000002-Ava.jpg.part"); }, Status::WriteFailed, frame.get()},
        {"photo exists", gallery, "00000003-Ava", [&] { std::ofstream(oldPhoto) << "old photo"; },
         Status::Exists, frame.get()},
        {"thumbnail exists", gallery, "00000004-Ava",
         [&] { std::ofstream(gallery + "/00000004-Ava_min.jpg") << "old thumb"; }, Status::Exists,
         frame.get()},
        {"name climbs out", gallery, "../00000005-Ava", {}, Status::BadName, frame.get()},
        {"name with a separator", gallery, "sub/00000005-Ava", {}, Status::BadName, frame.get()},
        {"empty name", gallery, "", {}, Status::BadName, frame.get()},
        {"no frame", gallery, "00000006-Ava", {}, Status::NoImage, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare) c.prepare();
        const std::set<std::string> before = Listing(temp.path());
        PhotoStoreResult r = PhotoStore::Store(c.frame, c.folder, c.name, 77);
        EXPECT_EQ(r.status, c.expected) << PhotoStore::StatusName(r.status) << ": " << r.error;
        EXPECT_TRUE(r.photoPath.empty());
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(log.Contains("PhotoStore"));
        EXPECT_FALSE(Engine::Prefs::HasKey("PhotoScore_" + c.name + ".jpg"));
        EXPECT_EQ(Listing(temp.path()), before);
        log.Clear();
    }
    EXPECT_EQ(Engine::FileSystem::ReadText(oldPhoto).value_or(""), "old photo");
    EXPECT_EQ(Engine::FileSystem::ReadText(gallery + "/00000004-Ava_min.jpg").value_or(""), "old thumb");
    EXPECT_FALSE(fs::exists(gallery + "/00000004-Ava.jpg"));
}

TEST_F(PhotoStoreTest, NothingIsWrittenOutsideTheGalleryFolder) {
    // A character name from a downloaded file could try to climb out; the folder's neighbours
    // stay as they were whatever the name.
    auto frame = TestFrame(40, 60);
    const std::set<std::string> before = Listing(temp.path());
    for (const char* name : {"../../etc/x", "..", ".", "/tmp/abs", "a\\b", "00000001-A va"})
        EXPECT_FALSE(PhotoStore::Store(frame.get(), gallery, name, 100).ok()) << name;
    EXPECT_EQ(Listing(temp.path()), before);

    // A good name: its two files, inside the folder, and nothing else anywhere.
    ASSERT_TRUE(PhotoStore::Store(frame.get(), gallery, "00000009-Ava", 90).ok());
    std::set<std::string> expected = before;
    expected.insert({"gallery/00000009-Ava.jpg", "gallery/00000009-Ava_min.jpg"});
    EXPECT_EQ(Listing(temp.path()), expected);
}

// The store on the I/O worker: nothing is delivered inside the call; completions come on the
// main thread, on a later frame, in the order asked; a second photo asked for before the first
// is stored takes the next number; the score key comes with the completion, after the files.
TEST_F(PhotoStoreTest, StoresInARowCompleteInOrderOnTheMainThreadWithTheirOwnNumbers) {
    struct Done {
        PhotoStoreResult result;
        std::thread::id thread;
        bool scoreWasThere = false;
    };
    std::vector<Done> done;
    const std::thread::id mainThread = std::this_thread::get_id();
    for (int score : {70, 95})
        PhotoStore::StoreAsync(
            TestFrame(40, 60)->ToImage(), gallery, "Ava", 3, score, [&done](const PhotoStoreResult& r) {
                done.push_back(
                    {r, std::this_thread::get_id(),
                     Engine::Prefs::HasKey("PhotoScore_" + fs::path(r.photoPath).filename().string())});
            });
    EXPECT_TRUE(done.empty()) << "a completion never runs inside the call";
    Engine::IoWorker::ForCurrentRuntime()->WaitIdle();
    EXPECT_TRUE(done.empty()) << "completions wait for the main thread's frame";
    EXPECT_FALSE(Engine::Prefs::HasKey("PhotoScore_00000003-Ava.jpg"));
    Frames(1);

    ASSERT_EQ(done.size(), 2u);
    for (const Done& d : done) {
        EXPECT_TRUE(d.result.ok()) << d.result.error;
        EXPECT_EQ(d.thread, mainThread);
        EXPECT_TRUE(d.scoreWasThere) << "the score key is written before the caller hears of it";
    }
    EXPECT_EQ(done[0].result.number, 3);
    EXPECT_EQ(done[0].result.photoPath, gallery + "/00000003-Ava.jpg");
    EXPECT_EQ(done[1].result.number, 4);
    EXPECT_EQ(done[1].result.photoPath, gallery + "/00000004-Ava.jpg");
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000003-Ava.jpg", -1), 70);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000004-Ava.jpg", -1), 95);
    EXPECT_EQ(Listing(gallery), (std::set<std::string>{"00000003-Ava.jpg", "00000003-Ava_min.jpg",
                                                       "00000004-Ava.jpg", "00000004-Ava_min.jpg"}));
}

TEST_F(PhotoStoreTest, AFailedBackgroundStoreCompletesWithItsReasonAndNoScore) {
    std::vector<PhotoStoreResult> done;
    auto keep = [&done](const PhotoStoreResult& r) { done.push_back(r); };
    PhotoStore::StoreAsync(TestFrame(40, 60)->ToImage(), temp.File("missing"), "Ava", 0, 80, keep);
    PhotoStore::StoreAsync(Engine::ImageCodec::Image{}, gallery, "Ava", 0, 80, keep);
    // After two failures the next store still runs and takes the first number.
    PhotoStore::StoreAsync(TestFrame(40, 60)->ToImage(), gallery, "Ava", 0, 80, keep);
    Engine::IoWorker::ForCurrentRuntime()->WaitIdle();
    Frames(1);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].status, Status::NoFolder);
    EXPECT_EQ(done[1].status, Status::NoImage);
    for (int i : {0, 1}) {
        EXPECT_TRUE(done[i].photoPath.empty());
        EXPECT_FALSE(done[i].error.empty());
    }
    EXPECT_TRUE(log.Contains("PhotoStore"));
    EXPECT_TRUE(done[2].ok());
    EXPECT_EQ(done[2].photoPath, gallery + "/00000000-Ava.jpg");
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000000-Ava.jpg", -1), 80);
    EXPECT_FALSE(fs::exists(temp.File("missing")));
}

// The start's tidy-up: what a killed store left is finished or removed, a pending store's
// photos get its score once, and nothing else in the folder is touched.
TEST_F(PhotoStoreTest, TheStartFinishesWhatAKilledStoreLeftAndTouchesNothingElse) {
    auto put = [&](const std::string& name, const std::string& text = "x") {
        std::ofstream(gallery + "/" + name) << text;
    };
    put("00000001-N.jpg.part", "whole photo");  // its thumbnail is in place: the last move is due
    put("00000001-N_min.jpg");
    put("00000002-N.jpg.part");  // both written whole, neither moved: both moves are due
    put("00000002-N_min.jpg.part");
    put("00000004-N.jpg.part");  // the photo alone: the kill came before its thumbnail was written
    put(".00000003-N.jpg.part.tmp-a1B2c3");  // a write cut short
    put("00000000-N.jpg");                   // an older photo with its score
    put("00000000-N_min.jpg");
    put("notes.txt");
    Engine::Prefs::SetInt("PhotoScore_00000000-N.jpg", 61);
    PhotoStore::WritePending(1, 88, "N");
    log.Clear();

    PhotoStore::Recovery done = PhotoStore::RecoverGallery(gallery);
    EXPECT_EQ(done.completed, 2);
    EXPECT_EQ(done.removed, 2);
    EXPECT_EQ(done.scored, 2);
    EXPECT_EQ(Listing(gallery), (std::set<std::string>{"00000000-N.jpg", "00000000-N_min.jpg",
                                                       "00000001-N.jpg", "00000001-N_min.jpg",
                                                       "00000002-N.jpg", "00000002-N_min.jpg", "notes.txt"}));
    EXPECT_EQ(Engine::FileSystem::ReadText(gallery + "/00000001-N.jpg").value_or(""), "whole photo");
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000001-N.jpg", -1), 88);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000000-N.jpg", -1), 61) << "a photo with a score keeps it";
    EXPECT_EQ(Engine::Prefs::GetInt(VivoZa::Scripts::UI::GalleryModel::LastGalleryNumKey, 0), 3);
    EXPECT_FALSE(Engine::Prefs::HasKey(PhotoStore::PendingKey));
    EXPECT_TRUE(log.Contains("2 photo(s) completed, 2 given their score, 2 temporary file(s) removed"));

    // A second start finds nothing to do; a record that does not read is dropped with a line.
    Engine::Prefs::SetString(PhotoStore::PendingKey, "7,88,../N");
    log.Clear();
    done = PhotoStore::RecoverGallery(gallery);
    EXPECT_EQ(done.completed + done.removed + done.scored, 0);
    EXPECT_FALSE(Engine::Prefs::HasKey(PhotoStore::PendingKey));
    EXPECT_TRUE(log.Contains("does not read"));
}

// A pending store that ends her makeover finishes her with its score once its photo is whole,
// and never twice; a DIY or older record only scores.
TEST_F(PhotoStoreTest, APendingStoreThatEndsHerMakeoverFinishesHerOnce) {
    std::vector<std::pair<std::string, int>> finished;
    auto finish = [&finished](const std::string& character, int score) {
        finished.emplace_back(character, score);
    };
    std::ofstream(gallery + "/00000005-N.jpg.part") << "x";
    std::ofstream(gallery + "/00000005-N_min.jpg.part") << "x";
    PhotoStore::WritePending(5, 77, "N", true);
    PhotoStore::RecoverGallery(gallery, finish);
    EXPECT_EQ(finished, (std::vector<std::pair<std::string, int>>{{"N", 77}}));
    EXPECT_FALSE(Engine::Prefs::HasKey(PhotoStore::PendingEndKey));
    PhotoStore::RecoverGallery(gallery, finish);
    EXPECT_EQ(finished.size(), 1u);

    // Her photo never reached the gallery: she is not finished.
    PhotoStore::WritePending(6, 77, "N", true);
    PhotoStore::RecoverGallery(gallery, finish);
    EXPECT_EQ(finished.size(), 1u);
    // A record without the mark (DIY) scores its photo and finishes nobody.
    std::ofstream(gallery + "/00000007-N.jpg") << "x";
    std::ofstream(gallery + "/00000007-N_min.jpg") << "x";
    PhotoStore::WritePending(7, 100, "N");
    PhotoStore::RecoverGallery(gallery, finish);
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000007-N.jpg", -1), 100);
}

// Two photos asked for before the first is stored: the first's completion leaves the second's
// record, so a kill before the second completes still gives its photo its own score.
TEST_F(PhotoStoreTest, TheFirstOfTwoStoresInFlightLeavesTheSecondsRecord) {
    PhotoStore::WritePending(1, 70, "N");
    PhotoStore::WritePending(1, 90, "N");
    std::ofstream(gallery + "/00000001-N.jpg") << "x";  // the first store completed
    std::ofstream(gallery + "/00000001-N_min.jpg") << "x";
    Engine::Prefs::SetInt("PhotoScore_00000001-N.jpg", 70);
    PhotoStore::EndPending();
    EXPECT_EQ(Engine::Prefs::GetString(PhotoStore::PendingKey, ""), "1,90,N");

    std::ofstream(gallery + "/00000002-N.jpg") << "x";  // killed before the second's score
    std::ofstream(gallery + "/00000002-N_min.jpg") << "x";
    PhotoStore::RecoverGallery(gallery);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000001-N.jpg", -1), 70);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000002-N.jpg", -1), 90);
    EXPECT_FALSE(Engine::Prefs::HasKey(PhotoStore::PendingKey));

    // Both completing in order leave no record.
    PhotoStore::WritePending(3, 70, "N");
    PhotoStore::WritePending(3, 90, "N");
    PhotoStore::EndPending();
    PhotoStore::EndPending();
    EXPECT_FALSE(Engine::Prefs::HasKey(PhotoStore::PendingKey));
}

}  // namespace

// The gallery's naming: the 8-digit counter, the character name, the thumbnail and score key
// derived from a photo name, and the counter that only grows.
#include "game/screens/gallery_model.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/io/prefs.h"
#include "game/core/links/model_links.h"
#include "tests/game/core/core_fixture.h"

using VivoZa::Scripts::UI::GalleryModel;

namespace {

// The model and the links are reset around each test, so a counter rule is checked without names
// or hooks left by another test.
class GalleryModelTest : public CoreTesting::CoreTest {
  protected:
    // The hook reads the member when it is called, so a test changes the current character by
    // assigning to it.
    GalleryModelTest() {
        GalleryModel::ResetForTests();
        ModelLinks::ResetForTests();
        ModelLinks::hooks().curCharacterName = [this] { return character; };
    }
    // The hook captures this fixture, so the links are reset before the fixture is gone.
    ~GalleryModelTest() override {
        ModelLinks::ResetForTests();
        GalleryModel::ResetForTests();
    }
    std::string character = "Ava";
};

TEST_F(GalleryModelTest, NamesThePhotoByThePaddedCounterAndTheCurrentCharacter) {
    EXPECT_EQ(GalleryModel::Ins().GetCurrentGalleryName(), "00000000-Ava");  // fresh install
    // The counter is padded with zeros to 8 digits, so 41 gives "00000041".
    Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, 41);
    character = "Bella";
    EXPECT_EQ(GalleryModel::Ins().GetCurrentGalleryName(), "00000041-Bella");
    Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, 123456789);  // more than 8 digits: not cut
    EXPECT_EQ(GalleryModel::Ins().GetCurrentGalleryName(), "123456789-Bella");
    Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, -5);  // a broken store never gives "-0000005"
    EXPECT_EQ(GalleryModel::Ins().GetCurrentGalleryName(), "00000000-Bella");
}

TEST_F(GalleryModelTest, CounterGrowsByOneAndStopsAtTheIntLimit) {
    // With nothing stored the counter counts as 0, so the first update writes 1. The -1 default
    // would show that no value was written.
    GalleryModel::Ins().UpdateCurrentGalleryNum();
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, -1), 1);
    Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, 41);
    GalleryModel::Ins().UpdateCurrentGalleryNum();
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, -1), 42);
    // One more than this value does not fit an int, so the update has to leave it as it is.
    Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, std::numeric_limits<int>::max());
    GalleryModel::Ins().UpdateCurrentGalleryNum();
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, -1), std::numeric_limits<int>::max());
}

TEST_F(GalleryModelTest, FileNamesThumbnailAndScoreKeyOfAPhoto) {
    struct Case {
        const char* photo;
        const char* thumbnail;
    };
    const Case cases[] = {
        {"/data/gallery/00000041-N.jpg", "/data/gallery/00000041-N_min.jpg"},
        {"00000000-Ava.jpg", "00000000-Ava_min.jpg"},
        {"/a.jpg/00000001-Ava.jpg", "/a.jpg/00000001-Ava_min.jpg"},  // only the end is replaced
        {"/data/gallery/photo", "/data/gallery/photo_min.jpg"},      // never the photo itself
    };
    // A path without the ".jpg" ending gets the whole "_min.jpg" added, so the thumbnail path
    // differs from the photo's path in that case too.
    for (const Case& c : cases) EXPECT_EQ(GalleryModel::ThumbnailPathOf(c.photo), c.thumbnail) << c.photo;

    EXPECT_EQ(GalleryModel::PhotoFileNameOf("00000041-N"), "00000041-N.jpg");
    EXPECT_EQ(GalleryModel::ThumbnailFileNameOf("00000041-N"), "00000041-N_min.jpg");
    // The score key is built from the file name with its extension, not from the bare gallery
    // name.
    EXPECT_EQ(GalleryModel::ScoreKeyOf("00000041-N.jpg"), "PhotoScore_00000041-N.jpg");
    EXPECT_EQ(GalleryModel::GalleryNameOf(7, "Cleo"), "00000007-Cleo");
}

}  // namespace

// The gallery: which files it lists and in what order, the cards it fills from the photos on
// disk, late pictures dropped, the viewer's body sizes, a close called off by a new open, and the
// home beneath it drawn as a still whose art goes while the panel rests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/tween_manager.h"
#include "engine/core/scene_object.h"
#include "engine/io/file_system.h"
#include "engine/io/io_worker.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/prefs.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/event_mgr.h"
#include "game/screens/gallery_listing.h"
#include "game/screens/gallery_ui.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/image_viewer.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/game/screens/home_chat_fixture.h"
#include "tests/game/screens/screens_fixture.h"

namespace GalleryListing = VivoZa::Scripts::UI::GalleryListing;
using VivoZa::Scripts::UI::MyGridItemModel;
using VivoZa::Scripts::UI::GalleryUI::ImageViewer;

namespace {

// A listed name has eight digits, a dash, a name that is not empty and does not begin with a dot,
// and ".jpg" at the very end. A "_min" thumbnail fits that shape as well and has to be turned away
// separately, or each photo would get a second card.
TEST(GalleryListingTest, OnlyPhotoNamesAreListed) {
    struct Case {
        const char* name;
        bool photo;
    };
    const Case cases[] = {
        {"00000000-Ava.jpg", true},      {"00000012-Mila Rose.jpg", true}, {"00000003-LongerName.jpg", true},
        {"00000000-Ava_min.jpg", false}, {"0000000-Ava.jpg", false},       {"0000000a-Ava.jpg", false},
        {"00000000_Ava.jpg", false},     {"00000000-.jpg", false},         {"00000000-.hidden.jpg", false},
        {"00000000-Ava.png", false},     {"00000000-Ava.jpg.tmp", false},  {"notes.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GalleryListing::IsPhotoName(c.name), c.photo) << c.name;
}

// Only the dash after the digits separates, so "Ann-Marie" keeps its own. A thumbnail is not a
// photo name and gives an empty string.
TEST(GalleryListingTest, TheNameIsWhatStandsBetweenTheDashAndTheExtension) {
    EXPECT_EQ(GalleryListing::CharacterNameOf("/data/gallery/00000007-Ava.jpg"), "Ava");
    EXPECT_EQ(GalleryListing::CharacterNameOf("00000007-Annabella.jpg"), "Annabella");
    EXPECT_EQ(GalleryListing::CharacterNameOf("00000007-Ann-Marie.jpg"), "Ann-Marie");
    EXPECT_EQ(GalleryListing::CharacterNameOf("00000007-Ava_min.jpg"), "");
    // The character here is called "jpg", which shows that the ending is replaced and not the
    // first "jpg" found in the path.
    EXPECT_EQ(GalleryListing::ThumbnailPathOf("/g/00000001-jpg.jpg"), "/g/00000001-jpg_min.jpg")
        << "only the suffix is replaced";
}

// The counter in the name decides the order: 10, then 2, then 0. Each item pairs the photo with
// its thumbnail path even when the folder has no such thumbnail, as with 00000010-Ava, so whoever
// loads the picture must cope with a missing file. The same list reversed has to give the same
// result.
TEST(GalleryListingTest, NewestFirstWhateverOrderTheFolderGives) {
    const std::vector<std::string> files = {"/g/00000002-Zoe.jpg", "/g/00000010-Ava.jpg",
                                            "/g/00000002-Zoe_min.jpg", "/g/00000000-Mila.jpg",
                                            "/g/readme.txt"};
    const std::vector<MyGridItemModel> expected = {{"/g/00000010-Ava.jpg", "/g/00000010-Ava_min.jpg"},
                                                   {"/g/00000002-Zoe.jpg", "/g/00000002-Zoe_min.jpg"},
                                                   {"/g/00000000-Mila.jpg", "/g/00000000-Mila_min.jpg"}};
    EXPECT_EQ(GalleryListing::Items(files), expected);
    std::vector<std::string> shuffled(files.rbegin(), files.rend());
    EXPECT_EQ(GalleryListing::Items(shuffled), expected);
}

TEST(GalleryListingTest, OnlyRegularFilesDirectlyInsideTheFolder) {
    TestSupport::TempDir temp;
    const std::string folder = temp.path() + "/gallery";
    std::filesystem::create_directories(folder + "/00000001-Sub.jpg");  // a folder with a photo's name
    std::ofstream(folder + "/00000002-Ava.jpg") << "x";
    std::ofstream(temp.File("00000003-Outside.jpg")) << "x";
    // The link's target is a regular file, so a check that followed links would list it. The entry
    // itself has to be examined.
    std::filesystem::create_symlink(temp.File("00000003-Outside.jpg"), folder + "/00000003-Link.jpg");
    const auto files = GalleryListing::ListFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "00000002-Ava.jpg");
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(GalleryListing::ListFiles(temp.path() + "/missing").empty());
}

// Fixture with a real headless renderer and real JPEG files on disk, because the tests tell by a
// texture's size which file a card has loaded.
class GalleryTest : public ScreensTesting::ScreensTest {
  protected:
    // The renderer has to run before any picture can become a texture, and the links have to be
    // installed before a test opens the gallery through ScreenLinks. The folder is created empty,
    // so a test lists just the photos it writes.
    void SetUp() override {
        ASSERT_TRUE(RenderTestSupport::StartHeadless());
        GalleryUI::InstallLinks();
        folder = temp.path() + "/gallery";
        std::filesystem::create_directories(folder);
    }

    // A JPEG of `w` x `h` in the gallery folder.
    void WritePhoto(const std::string& name, int w, int h) {
        Engine::ImageCodec::Image image;
        image.width = w;
        image.height = h;
        image.channels = 3;
        // Three bytes a pixel, all one grey: the tests look at the size of a picture, not at its
        // content. The width is widened to size_t first so that the product is not worked out in
        // int.
        image.pixels.assign(static_cast<size_t>(w) * h * 3, 180);
        Engine::Bytes jpeg = Engine::ImageCodec::EncodeJpeg(image, 80);
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    // The pictures are read on the I/O worker: wait for it, then for their hand-over.
    void WaitForPictures() {
        // Each round lets the worker finish and then runs one frame for the hand-over. Further
        // rounds cover reads that are queued only during such a frame. Without a worker for this
        // runtime, just the frames run.
        for (int i = 0; i < 3; ++i) {
            if (auto* worker = Engine::IoWorker::ForCurrentRuntime()) worker->WaitIdle();
            Frames(1);
        }
    }
    // Runs past the slide-in and the picture loading, so the caller gets a settled gallery. Tests
    // that need the moments in between call OnOpen themselves.
    GalleryUI* Open() {
        auto* ui = mgr->OnOpen<GalleryUI>();
        FramesFor(0.6);
        WaitForPictures();
        return ui;
    }
    // The cast is not checked at run time: it relies on the main adapter's cells being of this
    // type. Callers test the result for null before they use it.
    MyGridItemViewsHolder* Card(GalleryUI* ui, int item) {
        return static_cast<MyGridItemViewsHolder*>(ui->mainAdapter->CellForItem(item));
    }

    std::string folder;
};

// Counter 1 is newer than counter 0, so Mila's photo is item 0. The scores sit on both sides of
// the limit between the two labels: 85 goes to the high score label and hides the plain one, 84
// goes to the plain label. The widths 130 and 26 tell the photo from the thumbnail.
TEST_F(GalleryTest, CardsShowThumbnailsNewestFirstWithTheirScores) {
    WritePhoto("00000000-Ava.jpg", 130, 210);
    WritePhoto("00000000-Ava_min.jpg", 26, 42);
    WritePhoto("00000001-Mila.jpg", 130, 210);  // no thumbnail: the photo itself
    Engine::Prefs::SetInt("PhotoScore_00000000-Ava.jpg", 84);
    Engine::Prefs::SetInt("PhotoScore_00000001-Mila.jpg", 85);

    GalleryUI* ui = Open();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->mainAdapter->items().size(), 2u);
    MyGridItemViewsHolder* newest = Card(ui, 0);
    MyGridItemViewsHolder* oldest = Card(ui, 1);
    ASSERT_TRUE(newest && oldest);
    EXPECT_EQ(newest->maxImgPath, "file://" + folder + "/00000001-Mila.jpg");
    ASSERT_TRUE(newest->shown && oldest->shown);
    EXPECT_EQ(newest->shown->width(), 130) << "no thumbnail: the photo";
    EXPECT_EQ(oldest->shown->width(), 26) << "the thumbnail";
    EXPECT_TRUE(newest->txtHighScore->sceneObject()->activeSelf());
    EXPECT_FALSE(newest->txtScore->sceneObject()->activeSelf());
    EXPECT_EQ(newest->txtHighScore->text(), "85%");
    EXPECT_TRUE(oldest->txtScore->sceneObject()->activeSelf());
    EXPECT_EQ(oldest->txtScore->text(), "84%");
    EXPECT_EQ(oldest->rectTransPhoto->sizeDelta(), (Engine::Vector2{366.25f, 591.6f})) << "portrait layout";
    EXPECT_EQ(host->CallsTo("showGalleryNative").size(), 1u);
}

// A thumbnail alone makes no item. Once a photo is there, its score key is still missing, which
// reads as 100 and so lands on the high score label.
TEST_F(GalleryTest, AMissingScoreShowsAHundredAndAFolderOfThumbnailsShowsNoCard) {
    WritePhoto("00000004-Zoe_min.jpg", 26, 42);
    GalleryUI* ui = Open();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->mainAdapter->items().empty());
    WritePhoto("00000005-Zoe.jpg", 210, 130);  // a wide photo
    // The adapter does not see a file written after the opening until it is set up again, which
    // lists the folder anew.
    ui->mainAdapter->InitAdapter();
    WaitForPictures();
    MyGridItemViewsHolder* card = Card(ui, 0);
    ASSERT_TRUE(card && card->shown);
    EXPECT_EQ(card->txtHighScore->text(), "100%");
    // The wide layout keeps the card width of 366.25 and only lowers the height, from 591.6 to
    // 426.7.
    EXPECT_EQ(card->rectTransPhoto->sizeDelta(), (Engine::Vector2{366.25f, 426.7f})) << "wide layout";
}

// Each binding of a card has its own token, and a picture may fill the card only while the token
// it was requested under is still the current one. Cards are reused, so without this a slow read
// could put an old photo on a card that now stands for another item.
TEST_F(GalleryTest, APictureThatArrivesAfterItsCardWasReboundIsDropped) {
    WritePhoto("00000000-Ava.jpg", 130, 210);
    auto* ui = mgr->OnOpen<GalleryUI>();
    ASSERT_NE(ui, nullptr);
    MyGridItemViewsHolder* card = Card(ui, 0);
    ASSERT_NE(card, nullptr);
    ui->mainAdapter->Refresh();  // rebound before the first picture came back
    // Read after the refresh, so this is the token of the second binding. It has to be unchanged
    // after the wait, or the picture checked below could belong to a third binding.
    const uint64_t token = card->bindToken;
    WaitForPictures();
    EXPECT_EQ(card->bindToken, token);
    ASSERT_TRUE(card->shown) << "the fill of the newest binding lands";
    EXPECT_EQ(card->shown.use_count(), 2) << "the card and its image hold it; the late one is gone";
}

// Each round destroys the gallery at its end, so the next one builds a new viewer that takes its
// size from the new screen.
TEST_F(GalleryTest, TheViewerIsSquareForWidePhotosAndSmallerOnTallScreens) {
    WritePhoto("00000000-Ava.jpg", 130, 210);
    for (bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "1080 x 2400" : "1080 x 1920");
        // Set before the gallery opens, because the viewer's normal size depends on the screen
        // size.
        Engine::UISystem::Current().SetScreenSizeOverride({1080, tall ? 2400.0f : 1920.0f});
        GalleryUI* ui = Open();
        ASSERT_NE(ui, nullptr);
        ImageViewer* viewer = ui->imageViewer.Get();
        ASSERT_NE(viewer, nullptr);
        // The tall screen gets 0.8 of the full body: 960 x 0.8 = 768 and 1500 x 0.8 = 1200.
        const Engine::Vector2 full = tall ? Engine::Vector2{768, 1200} : Engine::Vector2{960, 1500};
        EXPECT_EQ(viewer->normalSize, full);
        EXPECT_FALSE(viewer->shown());

        ui->mainAdapter->OpenPhoto("file://" + folder + "/00000000-Ava.jpg");
        WaitForPictures();
        FramesFor(0.5);
        EXPECT_TRUE(viewer->shown());
        EXPECT_EQ(viewer->photoLocalPath, "file://" + folder + "/00000000-Ava.jpg");
        EXPECT_EQ(viewer->bodyTrans->sizeDelta(), full) << "a portrait photo takes the normal size";

        // 300 x 100 is wider than high, so the body becomes a square with the normal width as its
        // side: 960 on the first screen, 768 on the tall one. The texture is handed to the open
        // viewer directly, with no file behind it.
        auto wide = Engine::Texture2D::FromImage({300, 100, 3, Engine::Bytes(300 * 100 * 3, 90)}, "wide");
        viewer->OnShow(wide);
        EXPECT_EQ(viewer->bodyTrans->sizeDelta(), (Engine::Vector2{full.x, full.x}))
            << "a wide photo: a square";
        viewer->OnClose();
        FramesFor(0.5);
        EXPECT_FALSE(viewer->shown());
        // The panel has to slide out before it is destroyed, hence the frames before the lookup.
        mgr->OnClose<GalleryUI>();
        FramesFor(0.7);
        EXPECT_EQ(mgr->GetUI<GalleryUI>(), nullptr) << "destroyed on close";
    }
}

// 0.2 s is partway through the slide-out, so the instance still exists and the new open has to
// return that same one. The full second afterwards is longer than a close takes: a close that was
// not called off would have destroyed the gallery by then. The panel also has to be back at its
// resting place.
TEST_F(GalleryTest, OpeningWhileItSlidesOutCallsTheCloseOff) {
    GalleryUI* ui = Open();
    ASSERT_NE(ui, nullptr);
    mgr->OnClose<GalleryUI>();
    FramesFor(0.2);
    EXPECT_TRUE(ui->closing());
    EXPECT_EQ(mgr->OnOpen<GalleryUI>(), ui);
    FramesFor(1.0);
    ASSERT_EQ(mgr->GetUI<GalleryUI>(), ui) << "still there";
    EXPECT_FALSE(ui->closing());
    EXPECT_EQ(ui->panel->anchoredPosition(), (Engine::Vector2{0, 0}));
    // The host was told to hide when the close began, and calling the close off does not send that
    // again.
    EXPECT_EQ(host->CallsTo("hideGalleryNative").size(), 1u);
}

// Opens through the link instead of the UI manager, so it fails if InstallLinks did not connect
// the gallery.
TEST_F(GalleryTest, TheHomeScreensAndTheResultsGalleryButtonOpenIt) {
    ScreenLinks::OpenGalleryUI();
    EXPECT_NE(mgr->GetUI<GalleryUI>(), nullptr);
}

// Over the home: once the panel is in, the home and the veil are one still and the home's art
// goes; the close brings the art back before the panel moves, then the home is drawn live.
class GalleryOverHomeTest : public HomeChatTesting::HomeChatTest {};

// Follows one atlas page of the home through the whole cycle: held while the panel slides in, let
// go under the still, read back before the panel leaves. The page's residency and hold count show
// whether the memory is really freed and whether a hold is left over.
TEST_F(GalleryOverHomeTest, TheHomeBeneathIsAStillWhoseArtGoesUntilTheCloseBringsItBack) {
    ASSERT_TRUE(RenderTestSupport::StartHeadless());
    GalleryUI::InstallLinks();
    HomePageUI* home = mgr->OnOpen<HomePageUI>();
    Frames(2);
    ASSERT_NE(home, nullptr);
    // The home may already have a hold component. It is reused, so that one component alone
    // decides about the home's pages.
    auto* hold = home->sceneObject()->Get<Engine::AtlasPagesHold>();
    if (!hold) hold = home->sceneObject()->Add<Engine::AtlasPagesHold>();
    // A 16 x 16 texture encoded in memory serves as the atlas page. The page is created on request
    // from these bytes, so it can drop its pixels and be read in again without an asset file. The
    // loader refers to the bytes by reference, so they have to outlive the parsing.
    Engine::Texture2D solid(16, 16);
    const Engine::Bytes png = solid.EncodeToPNG();
    auto atlas = Engine::SpriteAtlas::Parse(
        R"({"pages": ["Home_0.png"], "pagesOnRequest": true,
            "sprites": [{"name": "bg", "page": 0, "rect": [0, 0, 16, 16]}]})",
        [&png](const std::string& name, bool) { return Engine::Texture2D::OnRequest(png, name); }, "Home");
    ASSERT_TRUE(atlas);
    // Handing the atlas to the hold is what makes its page resident.
    hold->SetAtlases({atlas});
    const auto page = atlas->pages().front();
    ASSERT_TRUE(page->isResident());

    GalleryUI* gallery = mgr->OnOpen<GalleryUI>();
    ASSERT_NE(gallery, nullptr);
    Frames(2);
    EXPECT_FALSE(gallery->stillShown()) << "the home shows live while the panel slides in";
    // Waits for the still without fixing the frame it appears in. The limit of 120 frames makes a
    // still that never comes a failed check and not an endless loop.
    for (int i = 0; i < 120 && !gallery->stillShown(); ++i) Frames(1);
    ASSERT_TRUE(gallery->stillShown());
    // The still holds the panel's own background too and lies under its content; drawn live (the
    // home's art is still in, for this one frame), the screen is the same picture.
    Engine::Transform* still = gallery->panel->GetChild(0);
    ASSERT_EQ(still->sceneObject()->name(), "BackdropStill");
    // The first picture is read from the frame already drawn. The second is drawn by the renderer
    // directly, not through Frames, because a game frame could let the home's art go before it is
    // compared.
    const std::vector<Engine::Color32> withStill = RenderTestSupport::ReadScreen("gallery_with_still");
    still->sceneObject()->SetActive(false);
    Engine::Renderer::Get().RenderFrame();
    const std::vector<Engine::Color32> live = RenderTestSupport::ReadScreen("gallery_live");
    still->sceneObject()->SetActive(true);
    ASSERT_EQ(withStill.size(), live.size());
    // Differences are counted with a tolerance of 2, so a bad still gives one failure with a
    // number and not one for each pixel.
    int off = 0;
    for (size_t i = 0; i < live.size(); ++i) off += !RenderTestSupport::Near(withStill[i], live[i], 2);
    EXPECT_EQ(off, 0);
    FramesFor(0.6);
    EXPECT_TRUE(gallery->stillShown());
    EXPECT_TRUE(gallery->beneathLetGo());
    EXPECT_FALSE(hold->holding());
    EXPECT_FALSE(page->isResident()) << "the home's art holds no pixels under the gallery";

    // The close may not start moving at once: the home's pages hold no pixels yet, and a panel
    // sliding away would uncover a home without its art. Until the load is done the still stays
    // and the panel keeps its place.
    mgr->OnClose<GalleryUI>();
    EXPECT_TRUE(gallery->stillShown()) << "the panel waits for the home's art";
    EXPECT_EQ(gallery->panel->anchoredPosition(), (Engine::Vector2{0, 0}));
    // Finishes the page loads, then gives the gallery frames in which to notice them, drop the
    // still and begin to slide.
    Engine::AssetBundle::WaitForAsyncLoads();
    Frames(2);
    EXPECT_TRUE(hold->holding());
    EXPECT_TRUE(page->isResident());
    // A count of 2 would mean that the gallery kept its own hold after the hand-back, and the page
    // could then not be let go later.
    EXPECT_EQ(page->holdCount(), 1) << "only the home's own hold is left";
    EXPECT_FALSE(gallery->stillShown()) << "the panel slides out over the home drawn live";
    FramesFor(0.7);
    EXPECT_EQ(mgr->GetUI<GalleryUI>(), nullptr);
    EXPECT_TRUE(hold->holding());

    // Opened again and closed at once: the close starts before any still, the art never went.
    gallery = mgr->OnOpen<GalleryUI>();
    // Two frames are too few for the still to appear, as the first opening showed, so this close
    // has nothing to bring back and can slide at once.
    Frames(2);
    mgr->OnClose<GalleryUI>();
    FramesFor(0.7);
    EXPECT_EQ(mgr->GetUI<GalleryUI>(), nullptr);
    EXPECT_TRUE(hold->holding());
    EXPECT_TRUE(page->isResident());
}

}  // namespace

// The panels' slide and scale helpers, the time and date texts, and the folders made under the
// data and the temporary folder (only for plain relative names).
#include "game/services/sa_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/paths.h"
#include "engine/io/web.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/loopback_server.h"

namespace {

namespace fs = std::filesystem;

// Drives the SAUtil helpers with a controlled clock, a temporary data folder and a local web
// server. Scale and colour changes run over time, so those tests start one and then step frames
// past its duration before reading the end state. Picture requests also need real time for the
// network, which Await supplies by alternating a short wait with one frame. Cached pictures land
// below the temporary folder, where the tests look for them.
class SAUtilTest : public CoreTesting::CoreTest {
  protected:
    // Frames until `done` holds (the picture's request answered), at most a few seconds.
    template <class F>
    void Await(F done) {
        // At most 300 rounds of up to 0.02 s, so about 6 s of waiting. Running out is not reported
        // here, so a caller has to check its condition afterwards.
        for (int i = 0; i < 300 && !done(); ++i) {
            Engine::Web::WaitForRequests(0.02);
            Frames(1);
        }
    }
};

TEST_F(SAUtilTest, TheTimeAndDateTexts) {
    EXPECT_EQ(SAUtil::FormatTime(0), "00:00:00");
    EXPECT_EQ(SAUtil::FormatTime(3 * 3600 + 7 * 60 + 9), "03:07:09");
    // Hours do not wrap at 24: 133,199 seconds read as 36 hours, not as one day and 12 hours.
    EXPECT_EQ(SAUtil::FormatTime(36 * 3600 + 59 * 60 + 59), "36:59:59");

    // Today is 2026-12-17, 17:12: calendar days, whatever the time of day.
    struct Case {
        const char* text;
        int days;
    };
    // 12/18 at 12:00:01 AM is less than seven hours away yet counts as 1 day, and the previous
    // evening as -1. 1/1/2027 is 14 days to the end of December plus 1. Text in another format
    // gives 0, the same result as today.
    for (const Case& c : {Case{"12/17/2026 11:59:59 PM", 0}, Case{"12/18/2026 12:00:01 AM", 1},
                          Case{"1/1/2027 5:00:00 PM", 15}, Case{"12/16/2026 11:59:59 PM", -1},
                          Case{"2026-12-20", 0}, Case{"", 0}})
        EXPECT_EQ(SAUtil::DaysToTargetDate(c.text), c.days) << c.text;
    EXPECT_TRUE(log.Contains("the target date does not read as a date"));
}

TEST_F(SAUtilTest, FoldersAreMadeOnlyForPlainRelativeNames) {
    const std::string made = SAUtil::GetFolderInPersist("thumbnail/cards");
    EXPECT_EQ(made, Engine::Paths::Join(temp.path(), "thumbnail/cards"));
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(SAUtil::GetFolderInPersist("thumbnail/cards"), made) << "an existing folder is found again";

    // A bad part refuses the whole name, even for "a/./b" and "a/", which would stay inside the
    // folder.
    for (const char* bad : {"", "../outside", "a/../../b", "/tmp/abs", "a/./b", "a/"})
        EXPECT_EQ(SAUtil::GetFolderInPersist(bad), "") << bad;
    EXPECT_FALSE(fs::exists(fs::path(temp.path()).parent_path() / "outside"));

    // The process id keeps test runs at the same time from sharing this folder, which the test
    // removes itself.
    const std::string inTemp = SAUtil::GetFolderInTemp("gd_sa_util_" + std::to_string(::getpid()));
    ASSERT_FALSE(inTemp.empty());
    EXPECT_TRUE(fs::is_directory(inTemp));
    fs::remove_all(inTemp);
}

TEST_F(SAUtilTest, WindowsScaleInAndOutAndImagesTakeTheirColour) {
    auto* window = Engine::SceneObject::CreateWith<Engine::RectTransform>("Window");
    SAUtil::WindowScaleShow(window->transform(), 0.3f);
    // The scale drops to 0 inside the call, before any frame runs, so the window does not flash at
    // full size.
    EXPECT_EQ(window->transform()->localScale().x, 0);
    FramesFor(0.5);
    EXPECT_FLOAT_EQ(window->transform()->localScale().x, 1);

    int done = 0;
    SAUtil::HideWindowScale(window->transform(), 0.3f, [&] { ++done; });
    FramesFor(0.5);
    EXPECT_FLOAT_EQ(window->transform()->localScale().y, 0);
    EXPECT_EQ(done, 1);
    SAUtil::HideWindowScale(nullptr, 0.3f, [&] { ++done; });
    EXPECT_EQ(done, 2) << "nothing to scale: done at once";

    auto* image = window->Add<Engine::Image>();
    SAUtil::ColorFill(image, 0.2f, Engine::Color(1, 0, 0, 0.5f));
    FramesFor(0.4);
    EXPECT_EQ(image->color(), Engine::Color(1, 0, 0, 0.5f));
    SAUtil::ColorFill(nullptr, 0.2f, Engine::Color::white());  // nothing to fill
}

TEST_F(SAUtilTest, AThumbnailIsFetchedOnceThenComesFromItsCacheFile) {
    TestSupport::LoopbackServer server;
    Engine::ImageCodec::Image red;
    red.width = 3;
    red.height = 2;
    red.channels = 4;
    red.pixels.assign(3 * 2 * 4, 255);
    server.SetFile("/cards/a.png", Engine::ImageCodec::EncodePng(red), "image/png");
    server.SetStatus("/cards/gone.png", 404);

    auto* image = Engine::SceneObject::CreateWith<Engine::RectTransform>("Card")->Add<Engine::Image>();
    std::shared_ptr<Engine::Sprite> got;
    SAUtil::RequestSprit(server.Url("/cards/a.png?v=2"), image, "cards", [&](auto s) { got = s; });
    Await([&] { return got != nullptr; });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(image->sprite(), got);
    EXPECT_EQ(got->texture()->width(), 3);
    EXPECT_TRUE(fs::exists(fs::path(temp.path()) / "thumbnail" / "cards" / "a.png"));

    // Cleared so that the next wait ends on the second callback and not on the sprite of the
    // first.
    got = nullptr;
    SAUtil::RequestSprit(server.Url("/cards/a.png"), image, "cards", [&](auto s) { got = s; });
    Await([&] { return got != nullptr; });
    ASSERT_NE(got, nullptr);
    // The first address carried ?v=2 and this one did not, yet both use the cache file a.png, so
    // the query is not part of the cached name.
    EXPECT_EQ(server.RequestCount("/cards/a.png"), 1) << "the second comes from the cache";

    // A missing picture or an address without a file name: the error line, nothing shown.
    image->SetSprite(nullptr);
    SAUtil::RequestTexture(server.Url("/cards/gone.png"), image, "cards");
    Await([&] { return log.Contains("RequestTexture Error"); });
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_FALSE(fs::exists(fs::path(temp.path()) / "thumbnail" / "cards" / "gone.png"));
    SAUtil::RequestTexture(server.Url("/cards/"), image, "cards");
    EXPECT_EQ(log.Count("RequestTexture Error"), 2);

    // The image goes while its picture comes: nothing is shown and nothing breaks.
    server.SetDelay("/cards/b.png", 200);
    server.SetFile("/cards/b.png", Engine::ImageCodec::EncodePng(red), "image/png");
    SAUtil::RequestTexture(server.Url("/cards/b.png"), image, "cards");
    Engine::SceneObject::Destroy(image->sceneObject());
    // The picture is still written to the cache without its image, so the file marks the moment
    // the answer was handled.
    Await([&] { return fs::exists(fs::path(temp.path()) / "thumbnail" / "cards" / "b.png"); });
    Frames(2);
}

}  // namespace

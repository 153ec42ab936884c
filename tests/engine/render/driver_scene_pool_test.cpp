#include "engine/render/driver_scene_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "engine/render/graphics.h"
#include "engine/render/image_codec.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderInternal::DriverScenePool;
using RenderTestSupport::Near;
using RenderTestSupport::RenderTest;

constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;

// Resident memory of the process: a deleted texture's storage is unmapped when the driver lets
// go of it, so the figure falls by the storage's size at that moment.
long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

class DriverScenePoolTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(RenderTestSupport::StartHeadless(kScreenWidth, kScreenHeight));
        ASSERT_TRUE(DriverScenePool::Get().applies()) << "these tests run on llvmpipe";
        veil = Solid(4, 4, Color(1, 1, 1, 0.5f));
        // What an earlier test left due is dealt with first.
        for (int frame = 0;
             frame < DriverScenePool::kTriesPerDeletion + 2 && DriverScenePool::Get().pendingBytes();
             ++frame) {
            DrawBusyScreen();
            EndFrame();
        }
    }

    // A page as the game holds one: no CPU copy once it is uploaded.
    static std::shared_ptr<Texture2D> Page(int size) {
        ImageCodec::Image image;
        image.width = image.height = size;
        image.pixels.assign(static_cast<size_t>(size) * size * 4, 200);
        return Texture2D::FromImage(std::move(image), "Page", false);
    }

    // A screen that takes the driver some milliseconds to rasterise.
    void DrawBusyScreen(int layers = 12) {
        RenderTexture::SetActive(nullptr);
        Graphics::Clear(true, true, Color::black());
        for (int i = 0; i < layers; ++i) Graphics::DrawTexture(Rect(0, 0, kScreenWidth, kScreenHeight), veil);
    }

    static void EndFrame() { GraphicsDevice::Instance().PresentHeadless(); }

    std::shared_ptr<Texture2D> veil;
};

TEST_F(DriverScenePoolTest, APageDrawnWhileTheDriverWasBusyGivesItsStorageBackOnceDestroyed) {
    constexpr long kPageBytes = 2048L * 2048 * 4;
    auto target = std::make_shared<RenderTexture>(256, 256);
    // Drawn into a target while the screen before it is still being rasterised: the driver
    // takes a second scene for it, which no later frame of one scene takes again.
    auto page = Page(2048);
    // Uploaded, and the target made, a frame before.
    RenderTexture::SetActive(target);
    Graphics::DrawTexture(Rect(0, 0, 8, 8), page);
    EndFrame();
    DrawBusyScreen(40);
    RenderTexture::SetActive(target);
    Graphics::DrawTexture(Rect(0, 0, 256, 256), page);
    EndFrame();
    for (int frame = 0; frame < 3; ++frame) {
        DrawBusyScreen();
        EndFrame();
    }

    const long before = ResidentBytes();
    page.reset();
    for (int frame = 0; frame < DriverScenePool::kTriesPerDeletion + 1; ++frame) {
        DrawBusyScreen();
        EndFrame();
    }
    const long freed = before - ResidentBytes();
    EXPECT_GE(freed, kPageBytes * 3 / 4)
        << "the page's storage stayed with the driver: " << freed << " bytes freed";
    EXPECT_EQ(DriverScenePool::Get().pendingBytes(), 0u);

    // The frames after a run draw where they did before.
    RenderTexture::SetActive(nullptr);
    Graphics::Clear(true, true, Color::green());
    EndFrame();
    auto screen = RenderTestSupport::ReadScreen("after_scene_run");
    ASSERT_FALSE(screen.empty());
    EXPECT_TRUE(Near(screen[screen.size() / 2], {0, 255, 0, 255}));
}

TEST_F(DriverScenePoolTest, SmallTexturesGoWithoutARunAndTheirBytesAddUpToOneAsReplacedImagesDo) {
    const int runsBefore = DriverScenePool::Get().completedRuns();
    auto small = Page(256);  // 256 KB
    DrawBusyScreen();
    Graphics::DrawTexture(Rect(0, 0, 256, 256), small);
    EndFrame();
    small.reset();
    for (int frame = 0; frame < 3; ++frame) {
        DrawBusyScreen();
        EndFrame();
    }
    EXPECT_EQ(DriverScenePool::Get().completedRuns(), runsBefore);
    EXPECT_GT(DriverScenePool::Get().pendingBytes(), 0u);

    // Enough of them make a run due.
    std::vector<std::shared_ptr<Texture2D>> many;
    for (size_t bytes = 0; bytes < DriverScenePool::kReleaseAfterBytes; bytes += 256 * 256 * 4) {
        many.push_back(Page(256));
        Graphics::DrawTexture(Rect(0, 0, 8, 8), many.back());
    }
    EndFrame();
    many.clear();
    for (int frame = 0; frame < DriverScenePool::kTriesPerDeletion + 1 &&
                        DriverScenePool::Get().completedRuns() == runsBefore;
         ++frame) {
        DrawBusyScreen();
        EndFrame();
    }
    EXPECT_EQ(DriverScenePool::Get().completedRuns(), runsBefore + 1);
    EXPECT_EQ(DriverScenePool::Get().pendingBytes(), 0u);

    // A GPU image replaced by one of another size goes as a deleted one does.
    auto resized = Page(1024);
    Graphics::DrawTexture(Rect(0, 0, 8, 8), resized);
    EndFrame();
    ASSERT_TRUE(resized->Resize(8, 8));
    EXPECT_EQ(DriverScenePool::Get().pendingBytes(), size_t{1024} * 1024 * 4);
}

}  // namespace

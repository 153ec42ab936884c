/*
 * Draws into render textures with the immediate calls and compares the pixels read back. Most of
 * the checks are about which way is up: readback rows count from the bottom, while a pixel matrix
 * may count from the top, so expected rows are converted by hand. Drawing goes to whichever target
 * is active, which is why each test sets one before it clears or draws. Matrix changes are pushed
 * and popped around the draws that need them.
 */
#include "engine/render/graphics.h"

#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::RenderTest;

class GraphicsTest : public RenderTest {
  protected:
    // 2x2 texture: bottom row red, top row blue.
    static std::shared_ptr<Texture2D> TopBlueBottomRed() {
        auto t = std::make_shared<Texture2D>(2, 2);
        // Pixels are given from the bottom row up. Point filtering keeps the border between the
        // colours sharp when the texture is enlarged.
        t->SetPixels({Color::red(), Color::red(), Color::blue(), Color::blue()});
        t->SetFilterMode(FilterMode::Point);
        t->Apply();
        return t;
    }
};

TEST_F(GraphicsTest, DrawTextureUnderTopLeftPixelMatrixIsUprightAndMeasuredFromTheTop) {
    auto target = std::make_shared<RenderTexture>(20, 40);
    RenderTexture::SetActive(target);
    Graphics::Clear(true, true, Color::clear());
    Graphics::PushMatrix();
    // Passing 40 as the bottom and 0 as the top makes y grow downwards. The rect's 4..14 from the
    // top then becomes rows 40 - 14 = 26 to 40 - 4 - 1 = 35 from the bottom.
    Graphics::LoadPixelMatrix(0, 20, 40, 0);
    Graphics::DrawTexture(Rect(5, 4, 10, 10), TopBlueBottomRed());  // 4..14 px from the top
    Graphics::PopMatrix();
    auto px = ReadBack(target);
    // Rows from the bottom: the drawn block spans rows 26..35; its top half is blue.
    EXPECT_TRUE(Near(At(px, 20, 10, 34), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(px, 20, 10, 27), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 20, 10, 36), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(px, 20, 10, 25), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(px, 20, 4, 30), {0, 0, 0, 0}));
    // The rect starts at column 5, so column 4 is empty and this one is drawn. Row 30 is the last
    // of the five red rows, 26..30.
    EXPECT_TRUE(Near(At(px, 20, 5, 30), {255, 0, 0, 255}));
}

TEST_F(GraphicsTest, DefaultMatrixCountsFromTheBottomLeft) {
    auto target = std::make_shared<RenderTexture>(16, 16);
    RenderTexture::SetActive(target);
    Graphics::Clear(true, true, Color::clear());
    // No matrix is loaded here, so the rect's origin is the lower left corner.
    Graphics::DrawTexture(Rect(0, 0, 8, 8), Solid(1, 1, Color::green()));
    auto px = ReadBack(target);
    EXPECT_TRUE(Near(At(px, 16, 2, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 12, 12), {0, 0, 0, 0}));
}

TEST_F(GraphicsTest, PhotoLogoLandsWhereTheLayoutSays) {
    // The photo: 1300 x 2100, logo 407 x 191 at (63, 1860) from the top-left.
    auto photo = RenderTexture::GetTemporary(1300, 2100, 24);
    RenderTexture::SetActive(photo);
    Graphics::Clear(true, true, Color::black());
    Graphics::PushMatrix();
    Graphics::LoadPixelMatrix(0, 1300, 2100, 0);
    Graphics::DrawTexture(Rect(63, 1860, 407, 191), Solid(4, 4, Color::white()));
    Graphics::PopMatrix();
    Texture2D shot(1300, 2100, TextureFormat::RGB24);
    // Reads from the photo, which is still the active target; it must be copied before it is
    // released below.
    shot.ReadPixels(Rect(0, 0, 1300, 2100), 0, 0);
    shot.Apply();
    RenderTexture::ReleaseTemporary(photo);
    // Bottom-up rows: the logo covers rows 49..239, columns 63..469.
    EXPECT_TRUE(Near(Color32::From(shot.GetPixel(63, 49)), {255, 255, 255, 255}));
    // The logo's far corner: column 63 + 407 - 1 = 469 and row 2100 - 1860 - 1 = 239. Its lowest
    // row is 2100 - 1860 - 191 = 49. The four checks that follow lie one pixel outside each edge.
    EXPECT_TRUE(Near(Color32::From(shot.GetPixel(469, 239)), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Color32::From(shot.GetPixel(62, 100)), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Color32::From(shot.GetPixel(470, 100)), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Color32::From(shot.GetPixel(200, 48)), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Color32::From(shot.GetPixel(200, 240)), {0, 0, 0, 255}));
    EXPECT_EQ(shot.format(), TextureFormat::RGB24);
}

TEST_F(GraphicsTest, BlitCopiesIncludingAlphaAndToItself) {
    auto a = std::make_shared<RenderTexture>(4, 4);
    auto b = std::make_shared<RenderTexture>(4, 4);
    RenderTexture::SetActive(a);
    Graphics::Clear(false, true, Color(1, 0, 0, 0.5f));
    Graphics::Blit(a, b);
    // Blit leaves its destination active, which later drawing has to take into account.
    EXPECT_EQ(RenderTexture::active(), b);
    // Alpha 0.5 arrives as 128 and red stays at 255: the pixels are copied, not blended.
    EXPECT_TRUE(Near(ReadBack(b)[5], {255, 0, 0, 128}));
    // With the same texture as source and destination the contents must survive unchanged.
    Graphics::Blit(b, b);
    EXPECT_TRUE(Near(ReadBack(b)[5], {255, 0, 0, 128}));
}

TEST_F(GraphicsTest, ClearAndUnmatchedPopAreSafe) {
    auto t = std::make_shared<RenderTexture>(2, 2);
    RenderTexture::SetActive(t);
    Graphics::Clear(false, true, Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_TRUE(Near(ReadBack(t)[3], Color32::From(Color(0.2f, 0.4f, 0.6f, 0.8f))));
    // Emptied first, so that the line found below can only come from the pop, which has no push to
    // match.
    log.Clear();
    Graphics::PopMatrix();
    EXPECT_TRUE(log.Contains("PopMatrix"));
}

}  // namespace

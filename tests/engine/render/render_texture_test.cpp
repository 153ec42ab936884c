/*
 * Runs RenderTexture on the headless GL device: drawing and reading back, giving up depth or all
 * storage, pooling temporaries, owning the active target and clamping sizes. The drawing tests
 * make a texture active, clear or draw through Graphics, then compare pixels from ReadBack, which
 * puts the active target back afterwards. The active target and the pool are static, so they
 * outlast a single test; the fixture resets the target before and after each one.
 */
#include "engine/render/render_texture.h"

#include <gtest/gtest.h>

#include "engine/render/graphics.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::RenderTest;

class RenderTextureTest : public RenderTest {};

TEST_F(RenderTextureTest, DrawThenReadPixelsRoundTrip) {
    auto rt = std::make_shared<RenderTexture>(32, 16, 24);
    EXPECT_TRUE(rt->Create());
    EXPECT_TRUE(rt->IsCreated());
    RenderTexture::SetActive(rt);
    Graphics::Clear(true, true, Color(0, 0, 1, 1));
    // The rectangle covers only the left half of the 32x16 target, so x = 4 samples the blend and
    // x = 24 the bare clear colour. At alpha 0.5 red and blue each come to 127.5, and Near's
    // tolerance accepts either rounding.
    Graphics::DrawTexture(Rect(0, 0, 16, 16), Solid(2, 2, Color(1, 0, 0, 0.5f)));
    auto px = ReadBack(rt);
    // Half-transparent red over opaque blue.
    EXPECT_TRUE(Near(At(px, 32, 4, 4), {128, 0, 127, 255}));
    EXPECT_TRUE(Near(At(px, 32, 24, 4), {0, 0, 255, 255}));
    // The render texture can be sampled in turn.
    auto copy = std::make_shared<RenderTexture>(32, 16);
    Graphics::Blit(rt, copy);
    // Compared exactly, without Near: a blit between equal sizes must not change a single value.
    EXPECT_EQ(ReadBack(copy), px);
}

TEST_F(RenderTextureTest, ReleasingTheDepthKeepsThePictureAndTheTargetUsable) {
    auto rt = std::make_shared<RenderTexture>(8, 8, 24);
    RenderTexture::SetActive(rt);
    Graphics::Clear(true, true, Color(0, 1, 0, 1));
    rt->ReleaseDepth();
    EXPECT_EQ(rt->depth(), 0);
    EXPECT_FALSE(rt->hasStencil());
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_TRUE(Near(At(ReadBack(rt), 8, 3, 3), {0, 255, 0, 255})) << "the colour stays";
    // Still a complete target to draw into (a colour clear and a draw need no depth).
    RenderTexture::SetActive(rt);
    Graphics::Clear(false, true, Color(0, 0, 1, 1));
    Graphics::DrawTexture(Rect(0, 0, 4, 4), Solid(2, 2, Color(1, 0, 0, 1)));
    auto px = ReadBack(rt);
    // Rows are read bottom-up, so red at (1, 1) and blue at (6, 6) also place the 4x4 rectangle at
    // the lower left.
    EXPECT_TRUE(Near(At(px, 8, 1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 8, 6, 6), {0, 0, 255, 255}));
    rt->ReleaseDepth();  // twice: nothing
    RenderTexture::SetActive(nullptr);
}

TEST_F(RenderTextureTest, ReleaseFreesAndTheNextUseStartsClear) {
    auto rt = std::make_shared<RenderTexture>(4, 4);
    RenderTexture::SetActive(rt);
    // White first, so the zeros read after Release cannot be the old picture.
    Graphics::Clear(false, true, Color::white());
    rt->Release();
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_TRUE(Near(ReadBack(rt)[0], {0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, TemporaryPoolReusesMatchingTextures) {
    RenderTexture::ReleaseUnusedTemporaries();
    auto a = RenderTexture::GetTemporary(64, 32);
    auto b = RenderTexture::GetTemporary(64, 32);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 2);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(64, 32), a);      // same size: the released one
    EXPECT_NE(RenderTexture::GetTemporary(64, 32, 24), a);  // other depth: a new one
    auto c = RenderTexture::GetTemporary(16, 16);
    RenderTexture::ReleaseTemporary(c);
    log.Clear();
    RenderTexture::ReleaseTemporary(c);
    EXPECT_TRUE(log.Contains("already given back"));
    RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(2, 2));
    EXPECT_TRUE(log.Contains("not a temporary"));

    // Here a (taken again), b and the 24-bit texture have not been given back; c alone is idle,
    // and the foreign 2x2 was refused.
    int pooled = RenderTexture::temporariesPooled();
    // The loop ticks one time more than the lifetime, which carries c past its limit.
    for (int i = 0; i <= RenderTexture::kTemporaryLifetimeFrames; ++i) RenderTexture::TickTemporaryPool();
    EXPECT_EQ(RenderTexture::temporariesPooled(), pooled - 1);  // only the idle one went
}

TEST_F(RenderTextureTest, ActiveKeepsTheTargetAndNullIsTheScreen) {
    auto rt = std::make_shared<RenderTexture>(4, 4);
    RenderTexture::SetActive(rt);
    std::weak_ptr<RenderTexture> weak = rt;
    // From here the active slot is the only owner, so the texture's life shows whether SetActive
    // holds a strong reference.
    rt.reset();
    EXPECT_FALSE(weak.expired());
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(weak.expired());
    Graphics::Clear(false, true, Color::green());
    Texture2D screen(GraphicsDevice::Instance().width(), GraphicsDevice::Instance().height());
    screen.ReadPixels(Rect(0, 0, 1, 1), 0, 0);
    EXPECT_TRUE(Near(Color32::From(screen.GetPixel(0, 0)), {0, 255, 0, 255}));
}

TEST_F(RenderTextureTest, OutOfRangeSizesAreClampedAndLogged) {
    log.Clear();
    RenderTexture rt(0, -3);
    EXPECT_EQ(rt.width(), 1);
    EXPECT_EQ(rt.height(), 1);
    EXPECT_TRUE(log.Contains("render texture"));
}

}  // namespace

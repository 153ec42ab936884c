#include "engine/render/screen_damage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_stats.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::RenderTest;

constexpr int kSize = 64;

// The screen drawn again only where it changed must come out, frame after frame, exactly as the
// same frames drawn whole.
class ScreenDamageTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(RenderTestSupport::StartHeadless(kSize, kSize));
        page = Solid(8, 8, Color::white());
        picture = std::make_shared<RenderTexture>(8, 8, 0);
        tint = std::make_shared<Material>("Sprites/Default");
        mask = std::make_shared<Material>("Custom/SpriteMask");
        mask->SetTexture("_MaskTex", Solid(8, 8, Color(1, 1, 1, 0.5f)));
    }
    void TearDown() override {
        Renderer::Get().RemovePass("scene");
        ScreenDamage::SetEnabled(true);
        RenderTest::TearDown();
    }

    static void Quad(QuadBatch& batch, const DrawState& state, float x0, float y0, float x1, float y1,
                     Color32 c) {
        Vertex q[4] = {{{x0, y0, 0}, {0, 0}, c},
                       {{x0, y1, 0}, {0, 1}, c},
                       {{x1, y1, 0}, {1, 1}, c},
                       {{x1, y0, 0}, {1, 0}, c}};
        batch.AddQuad(state, q);
    }

    // The scene of frame `f`: each thing in it changes now and then, in its own way.
    void DrawFrame(int f) {
        QuadBatch batch;
        batch.Begin(Matrix4x4::Ortho(0, kSize, 0, kSize, -1, 1));
        DrawState paper;
        paper.texture = page;
        Quad(batch, paper, 0, 0, kSize, kSize, {200, 180, 160, 255});
        // A small quad that moves every other frame, one whose colour changes once, and a run
        // that grows a quad for two frames.
        const float x = static_cast<float>(4 + (f / 2) * 3);
        Quad(batch, paper, x, 4, x + 6, 10, {255, 0, 0, 200});
        Quad(batch, paper, 40, 40, 50, 50, f < 3 ? Color32{0, 0, 255, 255} : Color32{0, 255, 0, 128});
        if (f == 4 || f == 5) Quad(batch, paper, 20, 30, 26, 36, {255, 255, 0, 255});
        batch.Flush();
        // A masked layer whose material changes once (its colour), and a stencil mask and child.
        tint->SetColor(f < 6 ? Color::white() : Color(1, 0.5f, 0.5f, 1));
        DrawState masked;
        masked.material = mask;
        masked.texture = page;
        Quad(batch, masked, 30, 10, 40, 20, {255, 255, 255, 255});
        DrawState tinted;
        tinted.material = tint;
        Quad(batch, tinted, 50, 4, 60, 14, {255, 255, 255, 255});
        DrawState hidden;
        hidden.colorWrite = false;
        hidden.stencil = {true, CompareFunction::Always, 1, 0xFF, 0xFF, StencilOp::Replace, StencilOp::Keep};
        Quad(batch, hidden, 4, 50, 4.0f + static_cast<float>(f % 4) * 2, 60, {255, 255, 255, 255});
        DrawState child;
        child.stencil = {true, CompareFunction::Equal, 1, 0xFF, 0x00, StencilOp::Keep, StencilOp::Keep};
        Quad(batch, child, 0, 48, 20, 62, {0, 128, 255, 255});
        // A picture drawn into a render texture after the screen has read it, in frame 7.
        DrawState framed;
        framed.texture = picture;
        Quad(batch, framed, 10, 20, 18, 28, {255, 255, 255, 255});
        batch.End();
        if (f == 7) {
            RenderTexture::SetActive(picture);
            Graphics::Clear(false, true, Color(0.2f, 0.9f, 0.3f, 1));
            RenderTexture::SetActive(nullptr);
        }
        // The screen read in the middle of frame 9, then drawn on.
        if (f == 9) {
            Texture2D probe(4, 4);
            probe.ReadPixels(Rect(0, 0, 4, 4), 0, 0);
            QuadBatch more;
            more.Begin(Matrix4x4::Ortho(0, kSize, 0, kSize, -1, 1));
            Quad(more, paper, 30, 56, 34, 60, {10, 10, 10, 255});
            more.End();
        }
    }

    // Plays frames 0..count-1, changing textures between some, and returns each frame's screen.
    std::vector<std::vector<Color32>> Play(bool damage, int count) {
        ScreenDamage::SetEnabled(damage);
        page->SetPixels(std::vector<Color>(64, Color::white()));
        page->Apply();
        RenderTexture::SetActive(picture);
        Graphics::Clear(false, true, Color(0.9f, 0.1f, 0.1f, 1));
        RenderTexture::SetActive(nullptr);
        int frame = 0;
        Renderer::Get().AddPass(0, "scene", [&] { DrawFrame(frame); });
        std::vector<std::vector<Color32>> screens;
        for (frame = 0; frame < count; ++frame) {
            if (frame == 8) {
                page->SetPixel(3, 3, Color::black());
                page->Apply();
            }
            // Something drawn into the screen between frames 10 and 11.
            if (frame == 11) {
                RenderTexture::SetActive(nullptr);
                Graphics::Clear(false, true, Color(1, 0, 1, 1));
            }
            Renderer::Get().RenderFrame();
            shares.push_back(RenderStats::current().redrawnShare);
            draws.push_back(RenderStats::current().drawCalls);
            screens.push_back(Renderer::Get().ReadScreen()->GetPixels32());
        }
        Renderer::Get().RemovePass("scene");
        return screens;
    }

    std::shared_ptr<Texture2D> page;
    std::shared_ptr<RenderTexture> picture;
    std::shared_ptr<Material> tint, mask;
    std::vector<double> shares;
    std::vector<int> draws;
};

TEST_F(ScreenDamageTest, EveryFrameLooksAsIfDrawnWhole) {
    const int count = 14;
    const auto whole = Play(false, count);
    shares.clear();
    draws.clear();
    const auto partial = Play(true, count);
    for (int f = 0; f < count; ++f) {
        size_t differing = 0;
        for (size_t i = 0; i < whole[f].size(); ++i)
            if (!(whole[f][i] == partial[f][i])) ++differing;
        EXPECT_EQ(differing, 0u) << "frame " << f;
    }
    EXPECT_DOUBLE_EQ(shares[0], 1.0) << "the first frame draws all of the screen";
    EXPECT_DOUBLE_EQ(shares[8], 1.0) << "the page under everything changed";
    EXPECT_DOUBLE_EQ(shares[11], 1.0) << "the screen was drawn into between frames";
    // Frame 3: only the quad whose colour changed, and the mask that widened, are drawn again.
    EXPECT_GT(shares[3], 0.0);
    EXPECT_LT(shares[3], 0.35);
}

TEST_F(ScreenDamageTest, AFrameLikeTheLastDrawsNothingAndOneMovedQuadDrawsLittle) {
    ScreenDamage::SetEnabled(true);
    float x = 10;
    Renderer::Get().AddPass(0, "scene", [&] {
        QuadBatch batch;
        batch.Begin(Matrix4x4::Ortho(0, kSize, 0, kSize, -1, 1));
        DrawState paper;
        paper.texture = page;
        Quad(batch, paper, 0, 0, kSize, kSize, {90, 90, 90, 255});
        batch.Flush();
        Quad(batch, paper, x, 10, x + 4, 14, {255, 255, 255, 255});
        batch.End();
    });
    Renderer::Get().RenderFrame();
    EXPECT_DOUBLE_EQ(RenderStats::current().redrawnShare, 1.0);
    Renderer::Get().RenderFrame();
    EXPECT_DOUBLE_EQ(RenderStats::current().redrawnShare, 0.0);
    EXPECT_EQ(RenderStats::current().drawCalls, 0);
    x = 12;
    Renderer::Get().RenderFrame();
    // Then at 10..14 and now at 12..16, a pixel of margin around: 8 x 6 pixels.
    EXPECT_NEAR(RenderStats::current().redrawnShare, 8.0 * 6.0 / (kSize * kSize), 1e-9);
    EXPECT_EQ(RenderStats::current().drawCalls, 2);
    auto shot = Renderer::Get().ReadScreen();
    EXPECT_EQ(Color32::From(shot->GetPixel(13, 12)), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(Color32::From(shot->GetPixel(11, 12)), (Color32{90, 90, 90, 255}));
}

}  // namespace

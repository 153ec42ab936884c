#include "engine/render/quad_batch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::RenderTest;

class QuadBatchTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        target = std::make_shared<RenderTexture>(16, 16, 24);
        RenderTexture::SetActive(target);
        Graphics::Clear(true, true, Color::clear());
        batch.Begin(Matrix4x4::Ortho(0, 16, 0, 16, -1, 1));
    }
    void Quad(const DrawState& s, float x0, float y0, float x1, float y1, Color32 c) {
        Vertex q[4] = {{{x0, y0, 0}, {0, 0}, c},
                       {{x0, y1, 0}, {0, 1}, c},
                       {{x1, y1, 0}, {1, 1}, c},
                       {{x1, y0, 0}, {1, 0}, c}};
        batch.AddQuad(s, q);
    }
    std::shared_ptr<RenderTexture> target;
    QuadBatch batch;
};

TEST_F(QuadBatchTest, StencilMasksLaterDraws) {
    DrawState mask;
    mask.colorWrite = false;  // a hidden mask graphic
    mask.stencil = {true, CompareFunction::Always, 1, 0xFF, 0xFF, StencilOp::Replace, StencilOp::Keep};
    Quad(mask, 0, 0, 8, 16, {255, 255, 255, 255});
    DrawState child;
    child.stencil = {true, CompareFunction::Equal, 1, 0xFF, 0x00, StencilOp::Keep, StencilOp::Keep};
    Quad(child, 0, 0, 16, 16, {0, 255, 0, 255});
    batch.End();
    auto px = ReadBack(target);
    EXPECT_TRUE(Near(At(px, 16, 3, 8), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 12, 8), {0, 0, 0, 0}));  // outside the mask; the mask drew no colour
    // Clearing the target clears the stencil too.
    RenderTexture::SetActive(target);
    Graphics::Clear(true, true, Color::clear());
    batch.Begin(Matrix4x4::Ortho(0, 16, 0, 16, -1, 1));
    Quad(child, 0, 0, 16, 16, {0, 255, 0, 255});
    batch.End();
    EXPECT_TRUE(Near(At(ReadBack(target), 16, 3, 8), {0, 0, 0, 0}));
}

TEST_F(QuadBatchTest, ClipRectDiscardsOutsideInSubmittedSpace) {
    DrawState s;
    s.material = Material::DefaultUI();
    s.clip = true;
    s.clipRect = Rect(4, 4, 8, 8);
    Quad(s, 0, 0, 16, 16, {255, 0, 0, 255});
    batch.End();
    auto px = ReadBack(target);
    EXPECT_TRUE(Near(At(px, 16, 5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 11, 11), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 3, 8), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(px, 16, 12, 8), {0, 0, 0, 0}));
}

TEST_F(QuadBatchTest, RunsOfEqualStateShareADrawCall) {
    auto tex = Solid(1, 1, Color::white());
    DrawState a;
    a.texture = tex;
    DrawState clipped = a;
    clipped.clip = true;
    clipped.clipRect = Rect(0, 0, 8, 8);
    DrawState clipped2 = clipped;
    clipped2.clipRect = Rect(0, 0, 4, 4);
    DrawState stencilled = a;
    stencilled.stencil.enabled = true;
    RenderStats::Reset();
    Quad(a, 0, 0, 1, 1, {255, 255, 255, 255});
    Quad(a, 1, 0, 2, 1, {255, 255, 255, 255});
    Quad(clipped, 2, 0, 3, 1, {255, 255, 255, 255});
    Quad(clipped, 3, 0, 4, 1, {255, 255, 255, 255});
    Quad(clipped2, 4, 0, 5, 1, {255, 255, 255, 255});
    Quad(stencilled, 5, 0, 6, 1, {255, 255, 255, 255});
    Quad(a, 6, 0, 7, 1, {255, 255, 255, 255});
    batch.End();
    EXPECT_EQ(batch.drawCalls(), 5);
    EXPECT_EQ(RenderStats::current().drawCalls, 5);
    EXPECT_EQ(RenderStats::current().triangles, 14);
}

// A material with texture slots changes texture within a run: up to kMaxTextureSlots pages (a
// state's glyph texture, read by u shifted by kSecondTextureU, and white for a state without a
// texture among them) share a draw call, and each quad still shows its own texture.
TEST_F(QuadBatchTest, TextureSlotsLetARunSpanSeveralTextures) {
    struct Band {
        std::shared_ptr<Texture2D> texture;  // null: no texture (white)
        bool second;                         // read as the state's second texture
        Color32 expected;
    };
    auto red = Solid(2, 2, Color::red()), green = Solid(2, 2, Color::green()),
         blue = Solid(2, 2, Color::blue());
    auto cyan = Solid(2, 2, Color(0, 1, 1, 1)), magenta = Solid(2, 2, Color(1, 0, 1, 1));
    const Band bands[] = {
        {red, false, {255, 0, 0, 255}},      {green, false, {0, 255, 0, 255}},
        {blue, true, {0, 0, 255, 255}},      {nullptr, false, {255, 255, 255, 255}},
        {red, false, {255, 0, 0, 255}},       // already in a slot: the run goes on
        {cyan, false, {0, 255, 255, 255}},    // the fourth slot (white takes none)
        {magenta, true, {255, 0, 255, 255}},  // a fifth texture: a second run
        {green, false, {0, 255, 0, 255}},
    };
    RenderStats::Reset();
    RenderStats::SetTracing(true);
    for (size_t i = 0; i < std::size(bands); ++i) {
        DrawState s;
        s.material = Material::DefaultUI();
        (bands[i].second ? s.secondTexture : s.texture) = bands[i].texture;
        const float x0 = static_cast<float>(i) * 2, u = bands[i].second ? kSecondTextureU : 0.0f;
        const Color32 white{255, 255, 255, 255};
        // Low bands: a run this small is not worth splitting by texture.
        Vertex q[4] = {{{x0, 0, 0}, {u, 0}, white},
                       {{x0, 2, 0}, {u, 1}, white},
                       {{x0 + 2, 2, 0}, {u + 1, 1}, white},
                       {{x0 + 2, 0, 0}, {u + 1, 0}, white}};
        batch.AddQuad(s, q);
    }
    batch.End();
    RenderStats::SetTracing(false);
    EXPECT_EQ(batch.drawCalls(), 2);
    ASSERT_EQ(RenderStats::current().trace.size(), 2u);
    const std::string& first = RenderStats::current().trace[0];
    EXPECT_EQ(std::count(first.begin(), first.end(), '+'), kMaxTextureSlots - 1) << first;
    auto px = ReadBack(target);
    for (size_t i = 0; i < std::size(bands); ++i)
        EXPECT_TRUE(Near(At(px, 16, static_cast<int>(i) * 2 + 1, 1), bands[i].expected)) << "band " << i;
}

// A slotted run that covers its target over and over is drawn one texture at a time where that
// changes no pixel: translucent pages stacked in a fixed order give the same picture as drawing
// every quad on its own, in fewer draw calls, and no draw reads two textures. A frame adds at
// most kMaxSplitDrawsPerFrame draw calls that way.
TEST_F(QuadBatchTest, ALargeRunOfTwoPagesDrawsEachPageOnItsOwn) {
    batch.End();
    auto gradient = [](Color from, Color to) {
        auto t = std::make_shared<Texture2D>(4, 4);
        std::vector<Color> px;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) px.push_back(Color::Lerp(from, to, static_cast<float>(x + y) / 6.0f));
        t->SetPixels(px);
        t->Apply();
        return t;
    };
    auto body = gradient(Color(1, 0.5f, 0.2f, 0.6f), Color(0.2f, 0.9f, 0.4f, 0.9f));
    auto dress = gradient(Color(0.1f, 0.2f, 1, 0.7f), Color(1, 1, 0.3f, 0.4f));
    struct Piece {
        std::shared_ptr<Texture2D> page;  // null: white
        float x0, y0, x1, y1;
    };
    // The body under everything, the dress over it, then a body part over the dress (it keeps its
    // place: a third draw), body and dress cells side by side that overlap nothing drawn between
    // them (they join their pages' draws), and white over all.
    const Piece pieces[] = {
        {body, 0, 0, 16, 16},   {dress, 2, 2, 14, 10}, {body, 4, 6, 12, 14},   {dress, 0, 14, 4, 16},
        {body, 12, 14, 16, 16}, {dress, 14, 0, 16, 2}, {nullptr, 6, 0, 10, 3},
    };
    auto draw = [&](bool flushEach) {
        RenderTexture::SetActive(target);
        Graphics::Clear(true, true, Color::clear());
        batch.Begin(Matrix4x4::Ortho(0, 16, 0, 16, -1, 1));
        for (const Piece& p : pieces) {
            DrawState s;
            s.texture = p.page;
            Quad(s, p.x0, p.y0, p.x1, p.y1, {255, 255, 255, 200});
            if (flushEach) batch.Flush();
        }
        batch.End();
        return ReadBack(target);
    };
    const auto expected = draw(true);
    RenderStats::Reset();
    RenderStats::SetTracing(true);
    const auto split = draw(false);
    RenderStats::SetTracing(false);
    EXPECT_EQ(batch.drawCalls(), 3);
    for (const std::string& line : RenderStats::current().trace)
        EXPECT_EQ(line.find('+'), std::string::npos) << line;
    // The frame's extra draw calls are spent: the same run again draws as one slotted draw.
    const auto whole = draw(false);
    EXPECT_EQ(batch.drawCalls(), 1);
    EXPECT_EQ(RenderStats::current().splitDraws, kMaxSplitDrawsPerFrame);
    ASSERT_EQ(split.size(), expected.size());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_TRUE(Near(At(split, 16, x, y), At(expected, 16, x, y))) << "pixel " << x << ", " << y;
            EXPECT_TRUE(Near(At(whole, 16, x, y), At(expected, 16, x, y))) << "pixel " << x << ", " << y;
        }
}

// Fully transparent geometry of a tinting shader cannot change a pixel and is not drawn (an
// invisible full-screen input blocker would cost a whole fill); one that writes the stencil is.
TEST_F(QuadBatchTest, TransparentQuadsAreDrawnOnlyWhenTheyWriteTheStencil) {
    DrawState plain;
    plain.texture = Solid(1, 1, Color::red());
    Quad(plain, 0, 0, 16, 16, {255, 255, 255, 0});
    batch.Flush();
    EXPECT_EQ(batch.drawCalls(), 0);
    DrawState mask = plain;
    mask.stencil = {true, CompareFunction::Always, 1, 0xFF, 0xFF, StencilOp::Replace, StencilOp::Keep};
    Quad(mask, 0, 0, 8, 16, {255, 255, 255, 0});
    DrawState child;
    child.stencil = {true, CompareFunction::Equal, 1, 0xFF, 0x00, StencilOp::Keep, StencilOp::Keep};
    Quad(child, 0, 0, 16, 16, {0, 255, 0, 255});
    batch.End();
    EXPECT_EQ(batch.drawCalls(), 2);
    auto px = ReadBack(target);
    EXPECT_TRUE(Near(At(px, 16, 3, 8), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 12, 8), {0, 0, 0, 0}));
}

// A shader without slots keeps one texture a draw call.
TEST_F(QuadBatchTest, ShadersWithoutSlotsDrawOneTextureACall) {
    auto mask = std::make_shared<Material>("UI/StencilMask");
    ASSERT_EQ(mask->shader()->textureSlots(), 1);
    ASSERT_EQ(Material::DefaultSprite()->shader()->textureSlots(), kMaxTextureSlots);
    DrawState a, b;
    a.material = b.material = mask;
    a.texture = Solid(1, 1, Color::red());
    b.texture = Solid(1, 1, Color::green());
    Quad(a, 0, 0, 8, 16, {255, 255, 255, 255});
    Quad(b, 8, 0, 16, 16, {255, 255, 255, 255});
    batch.End();
    EXPECT_EQ(batch.drawCalls(), 2);
    auto px = ReadBack(target);
    EXPECT_TRUE(Near(At(px, 16, 3, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 12, 8), {0, 255, 0, 255}));
}

TEST_F(QuadBatchTest, IndexedTrianglesAndBadIndices) {
    Vertex tri[3] = {{{0, 0, 0}, {0, 0}, {0, 0, 255, 255}},
                     {{16, 0, 0}, {1, 0}, {0, 0, 255, 255}},
                     {{0, 16, 0}, {0, 1}, {0, 0, 255, 255}}};
    const uint32_t good[3] = {0, 1, 2};
    const uint32_t bad[3] = {0, 1, 7};
    log.Clear();
    batch.AddTriangles(DrawState{}, tri, 3, bad, 3);
    EXPECT_TRUE(log.Contains("index 7"));
    batch.AddTriangles(DrawState{}, tri, 3, good, 3);
    batch.End();
    auto px = ReadBack(target);
    EXPECT_TRUE(Near(At(px, 16, 2, 2), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(px, 16, 14, 14), {0, 0, 0, 0}));
    EXPECT_EQ(batch.drawCalls(), 1);
}

TEST_F(QuadBatchTest, SubmissionsOutsideBeginAreDroppedWithALogLine) {
    batch.End();
    log.Clear();
    Quad(DrawState{}, 0, 0, 16, 16, {255, 0, 0, 255});
    batch.Flush();
    EXPECT_TRUE(log.Contains("outside Begin/End"));
    EXPECT_TRUE(Near(At(ReadBack(target), 16, 8, 8), {0, 0, 0, 0}));
}

TEST_F(QuadBatchTest, FilterAndWrapModesShapeSampling) {
    batch.End();
    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->SetPixels({Color::black(), Color::white()});
    tex->SetFilterMode(FilterMode::Point);
    tex->SetWrapMode(TextureWrapMode::Repeat);
    tex->Apply();
    Graphics::PushMatrix();
    Graphics::LoadPixelMatrix(0, 16, 0, 16);
    // Two repeats across 16 pixels: black, white, black, white in 4-pixel bands.
    Graphics::DrawTexture(Rect(0, 0, 16, 16), tex, Rect(0, 0, 2, 1), Color::white());
    auto px = ReadBack(target);
    EXPECT_TRUE(Near(At(px, 16, 1, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 5, 8), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(At(px, 16, 9, 8), {0, 0, 0, 255}));
    tex->SetFilterMode(FilterMode::Bilinear);
    tex->SetWrapMode(TextureWrapMode::Clamp);
    Graphics::DrawTexture(Rect(0, 0, 16, 16), tex);
    px = ReadBack(target);
    Graphics::PopMatrix();
    EXPECT_TRUE(Near(At(px, 16, 0, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 16, 15, 8), {255, 255, 255, 255}));
    Color32 mid = At(px, 16, 8, 8);
    EXPECT_GT(mid.r, 100);
    EXPECT_LT(mid.r, 160);
}

}  // namespace

#include "engine/render/quad_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

TEST_F(QuadBatchTest, TheDefaultShadersDrawUpToEightTexturesInOneCall) {
    // Nine one-colour textures in a row of 1-pixel quads, then the first again over the row's end.
    std::vector<std::shared_ptr<Texture2D>> textures;
    std::vector<Color32> colours;
    for (int i = 0; i < 9; ++i) {
        Color c(i * 0.1f, 1.0f - i * 0.1f, (i % 2) ? 1.0f : 0.0f, 1.0f);
        textures.push_back(Solid(1, 1, c));
        colours.push_back(Color32::From(c));
    }
    RenderStats::Reset();
    for (int i = 0; i < 9; ++i) {
        DrawState s;
        s.texture = textures[static_cast<size_t>(i)];
        s.material = Material::DefaultUI();
        Quad(s, static_cast<float>(i), 0, static_cast<float>(i + 1), 1, {255, 255, 255, 255});
    }
    DrawState untextured;  // no texture of its own: white
    untextured.material = Material::DefaultUI();
    Quad(untextured, 10, 0, 11, 1, {0, 0, 255, 255});
    DrawState again;
    again.texture = textures[1];
    again.material = Material::DefaultUI();
    Quad(again, 7, 0, 9, 1, {255, 255, 255, 255});  // over the eighth and the ninth
    batch.End();
    EXPECT_EQ(batch.drawCalls(), 2) << "eight slots in the first call; the ninth texture starts the second";
    auto px = ReadBack(target);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(Near(At(px, 16, i, 0), colours[static_cast<size_t>(i)])) << i;
    EXPECT_TRUE(Near(At(px, 16, 7, 0), colours[1])) << "a later draw stays over an earlier one";
    EXPECT_TRUE(Near(At(px, 16, 8, 0), colours[1]));
    EXPECT_TRUE(Near(At(px, 16, 10, 0), {0, 0, 255, 255}));
}

TEST_F(QuadBatchTest, TexturesShareACallOnlyWithTheSameMaterialAndState) {
    auto red = Solid(1, 1, Color::red()), green = Solid(1, 1, Color::green());
    struct Case {
        const char* what;
        std::function<void(DrawState&)> second;  // how the green quad's state differs
        int drawCalls;
    };
    const Case cases[] = {
        {"same material and state", [](DrawState&) {}, 1},
        {"another material of the same shader",
         [](DrawState& s) { s.material = Material::Copy(*Material::DefaultUI()); }, 2},
        {"the sprite default beside the UI default",
         [](DrawState& s) { s.material = Material::DefaultSprite(); }, 2},
        {"a shader without texture slots",
         [](DrawState& s) { s.material = std::make_shared<Material>("UI/StencilMask"); }, 2},
        {"stencil", [](DrawState& s) { s.stencil.enabled = true; }, 2},
        {"clip rect",
         [](DrawState& s) {
             s.clip = true;
             s.clipRect = Rect(0, 0, 16, 16);
         },
         2},
    };
    for (const Case& c : cases) {
        RenderTexture::SetActive(target);
        Graphics::Clear(true, true, Color::clear());
        batch.Begin(Matrix4x4::Ortho(0, 16, 0, 16, -1, 1));
        DrawState a;
        a.texture = red;
        a.material = Material::DefaultUI();
        DrawState b = a;
        b.texture = green;
        c.second(b);
        Quad(a, 0, 0, 4, 4, {255, 255, 255, 255});
        Quad(b, 2, 0, 6, 4, {255, 255, 255, 255});
        batch.End();
        EXPECT_EQ(batch.drawCalls(), c.drawCalls) << c.what;
        auto px = ReadBack(target);
        EXPECT_TRUE(Near(At(px, 16, 1, 1), {255, 0, 0, 255})) << c.what;
        EXPECT_TRUE(Near(At(px, 16, 3, 1), {0, 255, 0, 255})) << c.what << ": the second over the first";
    }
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

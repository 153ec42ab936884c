/*
 * Draws small textures through materials into 8 by 8 render textures and checks the pixels read
 * back, along with the counters and the log. It covers how materials and shaders share properties,
 * what happens when a shader is broken or unknown, and the results of the mask, brush and blur
 * shaders. A test calls Target for a cleared surface, Cover to draw on it and ReadBack to get its
 * pixels. Target leaves its texture active and Cover draws into whatever is active, so the order
 * of these calls decides where a draw lands.
 */
#include <gtest/gtest.h>

#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "engine/render/shader.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::RenderTest;

class ShaderMaterialTest : public RenderTest {
  protected:
    // Each call gives a new texture, makes it active and clears it to transparent, so pixels that
    // no draw touched read back as {0, 0, 0, 0}.
    std::shared_ptr<RenderTexture> Target(int w = 8, int h = 8) {
        auto t = std::make_shared<RenderTexture>(w, h);
        RenderTexture::SetActive(t);
        Graphics::Clear(true, true, Color::clear());
        return t;
    }
    // Draws `texture` over the whole active 8x8 target.
    static void Cover(const std::shared_ptr<Texture>& texture, const std::shared_ptr<Material>& m,
                      Rect r = {0, 0, 8, 8}) {
        // The pixel matrix is set between a push and a pop, so it does not carry over into later
        // draws.
        Graphics::PushMatrix();
        Graphics::LoadPixelMatrix(0, 8, 0, 8);
        Graphics::DrawTexture(r, texture, m);
        Graphics::PopMatrix();
    }
};

TEST_F(ShaderMaterialTest, BuiltInShadersExistAndDeclareTheirProperties) {
    for (const char* name :
         {"Sprites/Default", "UI/Default", "Custom/SpriteMask", "Custom/Brush", "Custom/Blur"}) {
        auto s = Shader::Find(name);
        // This has to stop the test, since the lines below use the pointer.
        ASSERT_TRUE(s) << name;
        EXPECT_TRUE(s->isSupported()) << name;
        EXPECT_TRUE(s->HasProperty("_MainTex")) << name;
    }
    EXPECT_TRUE(Shader::Find("Custom/SpriteMask")->HasProperty("_MaskTex"));
    EXPECT_TRUE(Shader::Find("Custom/SpriteMask")->HasProperty("_MaskReverse"));
    EXPECT_TRUE(Shader::Find("Custom/Brush")->HasProperty("_Alpha"));
    EXPECT_TRUE(Shader::Find("Custom/Blur")->HasProperty("_Size"));
    EXPECT_TRUE(Shader::Find("UI/Default")->HasProperty("_ClipRect"));
}

TEST_F(ShaderMaterialTest, PropertyTheShaderLacksIsStoredButIgnored) {
    auto plain = std::make_shared<Material>("Sprites/Default");
    auto extra = std::make_shared<Material>("Sprites/Default");
    extra->SetFloat("_NoSuchThing", 3.5f);
    extra->SetTexture("_NoSuchTex", Solid(1, 1, Color::red()));
    // HasProperty asks what the shader declares and HasValue what the material stores. So a stray
    // name has a value but is no property, while "_Color" is a property although nobody set it
    // here.
    EXPECT_FALSE(extra->HasProperty("_NoSuchThing"));
    EXPECT_TRUE(extra->HasValue("_NoSuchThing"));
    EXPECT_FLOAT_EQ(extra->GetFloat("_NoSuchThing"), 3.5f);
    EXPECT_TRUE(extra->HasProperty("_Color"));
    auto tex = Solid(1, 1, Color(0.2f, 0.6f, 1, 1));
    auto a = Target();
    Cover(tex, plain);
    auto b = Target();
    // Clearing the log here limits the last check to the draw with the extra values: they must
    // change no pixel and cause no message.
    log.Clear();
    Cover(tex, extra);
    EXPECT_EQ(ReadBack(a), ReadBack(b));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ShaderMaterialTest, ColourPropertyTintsAndCopiesAreIndependent) {
    auto m = std::make_shared<Material>("Sprites/Default");
    EXPECT_EQ(m->color(), Color::white());  // the shader's default
    auto copy = Material::Copy(*m);
    copy->SetColor(Color(1, 0.5f, 0, 1));
    EXPECT_EQ(m->color(), Color::white());
    auto t = Target();
    Cover(Solid(1, 1, Color::white()), copy);
    EXPECT_TRUE(Near(ReadBack(t)[0], {255, 128, 0, 255}));
}

TEST_F(ShaderMaterialTest, CompileFailureIsLoggedOnceAndDrawsNothing) {
    log.Clear();
    auto broken = Shader::Register("Test/Broken", "", "#version 300 es\nthis is not glsl");
    auto m = std::make_shared<Material>(broken);
    auto t = Target();
    // Starts the counters at zero, so that they hold just the two draws below.
    RenderStats::Reset();
    Cover(Solid(1, 1, Color::red()), m);
    Cover(Solid(1, 1, Color::red()), m);
    // The failure is remembered: the second draw is skipped as well, which makes 2 skipped draws,
    // but the message is not logged again.
    EXPECT_EQ(log.Count("'Test/Broken' failed to compile"), 1);
    EXPECT_EQ(RenderStats::current().drawCalls, 0);
    EXPECT_EQ(RenderStats::current().skippedDraws, 2);
    EXPECT_TRUE(Near(ReadBack(t)[0], {0, 0, 0, 0}));
    EXPECT_FALSE(broken->isSupported());
    // Unknown shader names behave the same way.
    auto unknown = std::make_shared<Material>("Test/NoSuchShader");
    // The message is there before anything is drawn with the material, which can still be used and
    // simply draws nothing.
    EXPECT_TRUE(log.Contains("no shader named 'Test/NoSuchShader'"));
    Cover(Solid(1, 1, Color::red()), unknown);
    EXPECT_TRUE(Near(ReadBack(t)[0], {0, 0, 0, 0}));
}

TEST_F(ShaderMaterialTest, CustomShaderGetsMaterialValuesByName) {
    auto s = Shader::Register("Test/Flat", "", R"(#version 300 es
precision highp float;
uniform vec4 _Tint;
uniform int _Half;
out vec4 fragColor;
void main() { fragColor = _Half != 0 ? _Tint * 0.5 : _Tint; }
)",
                              {BlendMode::Opaque, {{"_Tint", {0, 1, 0, 1}}}});
    auto m = std::make_shared<Material>(s);
    auto t = Target();
    // No texture is needed, as the shader samples none. "_Half" is not set yet, and the expected
    // full green shows that it reads as 0.
    Cover(nullptr, m);
    EXPECT_TRUE(Near(ReadBack(t)[0], {0, 255, 0, 255}));  // the default
    m->SetColor("_Tint", Color(1, 1, 1, 1));
    m->SetFloat("_Half", 1);  // a float value feeds an int uniform
    Cover(nullptr, m);
    // Alpha is halved along with the colours, and the opaque blend mode writes it as it is: 1 *
    // 0.5 gives 128 in all four channels.
    EXPECT_TRUE(Near(ReadBack(t)[0], {128, 128, 128, 128}));
}

// Adds a red layer and a mask whose columns 0 to 3 are painted, while columns 4 to 7 stay
// transparent. The tests draw the layer through the mask and compare column 1, which is painted,
// with column 6, which is not.
class SpriteMaskTest : public ShaderMaterialTest {
  protected:
    void SetUp() override {
        ShaderMaterialTest::SetUp();
        layer = Solid(8, 8, Color::red());
        mask = std::make_shared<RenderTexture>(8, 8);
        RenderTexture::SetActive(mask);
        // The mask has to start out transparent, so that the brush's alpha alone marks the painted
        // part.
        Graphics::Clear(true, true, Color::clear());
        auto brush = std::make_shared<Material>("Custom/Brush");
        brush->SetFloat("_Alpha", 1);
        Cover(Solid(1, 1, Color::white()), brush, Rect(0, 0, 4, 8));  // left half painted
    }
    std::vector<Color32> DrawLayer(int reverse) {
        auto m = std::make_shared<Material>("Custom/SpriteMask");
        m->SetInt("_MaskReverse", reverse);
        m->SetTexture("_MainTex", layer);
        m->SetTexture("_MaskTex", mask);
        // Target comes after the mask is complete and takes over as the active texture, so the
        // layer is drawn into a new surface and not into the mask.
        auto t = Target();
        Cover(layer, m);
        return ReadBack(t);
    }
    std::shared_ptr<Texture2D> layer;
    std::shared_ptr<RenderTexture> mask;
};

TEST_F(SpriteMaskTest, DrawModeShowsThePaintedPart) {
    auto px = DrawLayer(0);
    EXPECT_TRUE(Near(At(px, 8, 1, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, 8, 6, 4), {0, 0, 0, 0}));
}

TEST_F(SpriteMaskTest, EraseModeShowsTheUnpaintedPart) {
    auto px = DrawLayer(1);
    EXPECT_TRUE(Near(At(px, 8, 1, 4), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(px, 8, 6, 4), {255, 0, 0, 255}));
}

TEST_F(ShaderMaterialTest, BrushStampsAccumulateAlpha) {
    // This one target stays active and is not cleared between the stamps, which lets their alpha
    // build up.
    auto mask = Target();
    auto brush = std::make_shared<Material>("Custom/Brush");
    brush->SetFloat("_Alpha", 0.3f);
    auto stamp = Solid(2, 2, Color::white());
    // Each stamp covers 0.3 of what is still open: 0.3 + 0.7 * 0.3 = 0.51, then 0.51 + 0.49 * 0.3
    // = 0.657, which is 168 of 255. The tolerance of 2 allows for rounding at each step.
    const int expected[] = {77, 130, 168};  // 0.3, 0.51, 0.657: "over" on transparent
    for (int i = 0; i < 3; ++i) {
        Cover(stamp, brush, Rect(0, 0, 4, 4));
        auto px = ReadBack(mask);
        EXPECT_NEAR(At(px, 8, 1, 1).a, expected[i], 2) << "stamp " << i + 1;
        EXPECT_EQ(At(px, 8, 6, 6).a, 0);
    }
}

TEST_F(ShaderMaterialTest, BlurSpreadsAnEdge) {
    auto src = std::make_shared<Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) src->SetPixel(x, y, x < 4 ? Color::white() : Color::black());
    // With point filtering each sample is plain black or plain white, so the greys below come from
    // the blur alone.
    src->SetFilterMode(FilterMode::Point);
    src->Apply();
    auto blur = std::make_shared<Material>("Custom/Blur");
    blur->SetFloat("_Size", 1);
    auto dst = std::make_shared<RenderTexture>(8, 8);
    Graphics::Blit(src, dst, blur);
    auto px = ReadBack(dst);
    EXPECT_TRUE(Near(At(px, 8, 1, 4), {255, 255, 255, 255}));
    // Three quarters white gives 0.75 * 255 = 191 on this side of the edge, and one quarter gives
    // 64 on the other. Columns 1 and 6 are too far from the edge to change.
    EXPECT_TRUE(Near(At(px, 8, 3, 4), {191, 191, 191, 255}, 3));  // a quarter of the taps see black
    EXPECT_TRUE(Near(At(px, 8, 4, 4), {64, 64, 64, 255}, 3));
    EXPECT_TRUE(Near(At(px, 8, 6, 4), {0, 0, 0, 255}));
}

}  // namespace

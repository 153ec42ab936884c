// The mask painter on the real headless renderer: coverage, stamping, the rendered layer in
// both modes, layer changes and the mask's lifetime.
#include "game/makeover/drawable_ext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/paint_materials.h"
#include "tests/engine/render/render_fixture.h"

using namespace Engine;
using RenderTestSupport::Near;

namespace {

class PaintTest : public RenderTestSupport::SceneRenderTest {
  protected:
    void SetUp() override {
        SceneRenderTest::SetUp();
        PaintMaterials::SetSource({});
    }
    void TearDown() override {
        PaintMaterials::SetSource({});
        SceneRenderTest::TearDown();
    }

    // A layer at the world origin showing `rect` of a w x h texture (the whole texture when
    // the rect is empty). Columns from `transparentFrom` on are fully transparent.
    SpriteRenderer* Layer(const std::string& name, int w, int h, Rect rect = {}, int transparentFrom = -1,
                          Color c = Color(1, 0, 0, 1)) {
        auto tex = std::make_shared<Texture2D>(w, h);
        std::vector<Color> px(static_cast<size_t>(w) * h, c);
        if (transparentFrom >= 0)
            for (int y = 0; y < h; ++y)
                for (int x = transparentFrom; x < w; ++x)
                    px[static_cast<size_t>(y) * w + x] = Color(0, 0, 0, 0);
        tex->SetPixels(px);
        tex->Apply();
        if (rect.width <= 0) rect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
        return AddSprite(name, Sprite::Create(tex, rect));
    }

    // A painter whose stamp is `stampW` x `stampH` mask pixels (a 4 x 4 white brush; the mask
    // is 4 times smaller than the texture).
    DrawableExt* Painter(float stampW, float stampH, DrawMode mode = DrawMode::Draw, float alpha = 0.3f) {
        SceneObject* o = SceneObject::Create("Tool");
        auto* p = o->Add<DrawableExt>();
        p->brushTex = Solid(4, 4, Color::white());
        p->brushSize = {stampW, stampH};
        p->drawMode = mode;
        p->alphaValue = alpha;
        return p;
    }

    // The world point over mask pixel centre (col, row) of the painter's layer (at the origin,
    // unscaled, pivot in the middle, 100 pixels a unit).
    static Vector2 WorldAt(const DrawableExt* p, float col, float row) {
        const Rect& R = p->textureRect;
        return {(4 * col - R.x - R.width * 0.5f) / 100.0f, (4 * row - R.y - R.height * 0.5f) / 100.0f};
    }

    // Stamps of `width` columns and full height covering mask columns [from, to) of a 100-row
    // layer. The painter's stamp must be `width` x 100.
    static void PaintColumns(DrawableExt* p, int from, int to, int width = 5) {
        for (int c = from; c < to; c += width) p->UpdatePaint(WorldAt(p, c + width * 0.5f, 50), {0, 0});
    }

    std::vector<Color32> Mask(const DrawableExt* p) { return ReadBack(p->targetRenderTexture); }
};

TEST_F(PaintTest, CoverageTable) {
    // A 400 x 400 layer: a 100 x 100 mask, 20 samples in each row (every 5th pixel).
    SpriteRenderer* layer = Layer("Layer", 400, 400);
    DrawableExt* p = Painter(5, 100);
    struct Case {
        int columns;  // mask columns 0 .. columns-1 painted
        float finish;
        float share;
        bool wins;
    };
    const Case cases[] = {
        {0, 0.73f, 0.0f, false},   {70, 0.73f, 0.70f, false}, {75, 0.73f, 0.75f, true},
        {75, 0.75f, 0.75f, false}, {50, 0.5f, 0.50f, false},  {55, 0.5f, 0.55f, true},
        {100, 0.73f, 1.0f, true},
    };
    for (const Case& c : cases) {
        p->finishPercent = c.finish;
        p->InitPaint(layer);
        ASSERT_TRUE(p->canPaint);
        PaintColumns(p, 0, c.columns);
        EXPECT_NEAR(p->GetPaintPercent(), c.share, 1e-6f) << c.columns << " columns";
        EXPECT_EQ(p->JudgeWin(), c.wins) << c.columns << " columns at " << c.finish;
        EXPECT_EQ(p->canPaint, !c.wins);
    }
}

TEST_F(PaintTest, TransparentPixelsOfTheLayerAreSamplesToo) {
    SpriteRenderer* layer = Layer("Half", 400, 400, {}, 200);  // right half transparent
    DrawableExt* p = Painter(5, 100);
    p->InitPaint(layer);
    PaintColumns(p, 0, 50);  // all of the visible half
    EXPECT_NEAR(p->GetPaintPercent(), 0.5f, 1e-6f);
    EXPECT_FALSE(p->JudgeWin());
}

TEST_F(PaintTest, OnlyStampsInsideTheLayersRectangleCountAndStampsAreClippedToTheMask) {
    // The right half of an 800 x 400 atlas: the mask is 200 x 100, the layer's part 100 .. 199.
    SpriteRenderer* layer = Layer("Atlas", 800, 400, Rect(400, 0, 400, 400));
    DrawableExt* p = Painter(5, 100);
    p->InitPaint(layer);
    EXPECT_EQ(p->TexRect(), Rect(100, 0, 100, 100));
    ASSERT_EQ(p->targetRenderTexture->width(), 200);

    // A stamp across the mask's right edge paints columns 190..199 and nothing on the far side.
    p->brushSize = {20, 100};
    p->UpdatePaint(WorldAt(p, 200, 50), {0, 0});
    std::vector<Color32> mask = Mask(p);
    for (int col : {185, 189}) EXPECT_EQ(mask[50 * 200 + col].a, 0) << col;
    for (int col : {190, 199}) EXPECT_GT(mask[50 * 200 + col].a, 10) << col;
    for (int col : {0, 9}) EXPECT_EQ(mask[50 * 200 + col].a, 0) << col;
    EXPECT_NEAR(p->GetPaintPercent(), 0.10f, 1e-6f);  // rect columns 90 and 95 of 20 per row

    // Far off the mask: nothing changes.
    p->brushSize = {5, 100};
    p->UpdatePaint({40, 0}, {0, 0});
    p->UpdatePaint({-40, 30}, {0, 0});
    EXPECT_EQ(Mask(p), mask);

    PaintColumns(p, 0, 100);  // the other sprite's part of the atlas
    EXPECT_NEAR(p->GetPaintPercent(), 0.10f, 1e-6f);
    PaintColumns(p, 100, 170);
    EXPECT_NEAR(p->GetPaintPercent(), 0.80f, 1e-6f);
}

TEST_F(PaintTest, AnEmptyRectangleHasNoCoverageAndNeverWins) {
    auto tex = Solid(400, 400, Color::white());
    SpriteRenderer* layer = AddSprite("Speck", Sprite::Create(tex, Rect(0, 0, 1, 1)));
    DrawableExt* p = Painter(5, 100);
    p->finishPercent = -1.0f;  // even a template that would accept anything
    p->InitPaint(layer);
    EXPECT_EQ(p->GetPaintPercent(), 0.0f);
    EXPECT_FALSE(p->JudgeWin());
    EXPECT_TRUE(p->canPaint);
}

TEST_F(PaintTest, AfterAWinNothingPaintsAndTheClearedMaskNeverWinsAgain) {
    SpriteRenderer* layer = Layer("Lips", 400, 400);
    DrawableExt* p = Painter(5, 100, DrawMode::Draw);
    EXPECT_FALSE(p->JudgeWin());  // nothing initialised yet
    p->InitPaint(layer);
    PaintColumns(p, 0, 80);
    ASSERT_TRUE(p->JudgeWin());
    EXPECT_EQ(layer->sharedMaterial(), PaintMaterials::Current().defaultMat);
    // Draw mode fills the cleared mask opaque: it would read as fully painted...
    EXPECT_FLOAT_EQ(p->GetPaintPercent(), 1.0f);
    // ...but later releases report nothing, and strokes are ignored.
    EXPECT_FALSE(p->JudgeWin());
    EXPECT_FALSE(p->JudgeWin());
    auto stamped = Mask(p);
    p->UpdatePaint(WorldAt(p, 50, 50), {0, 0});
    EXPECT_EQ(Mask(p), stamped);

    p->InitPaint(nullptr);  // the same layer again: a fresh start and one more win
    EXPECT_FLOAT_EQ(p->GetPaintPercent(), 0.0f);
    PaintColumns(p, 0, 80);
    EXPECT_TRUE(p->JudgeWin());
}

TEST_F(PaintTest, DrawAndEraseAsTheRenderedLayerShowsThem) {
    // A 64 x 64 layer fills the 64 x 64 view; its mask is 16 x 16. Stamps of 8 x 16 mask pixels
    // at full opacity cover the left half.
    for (DrawMode mode : {DrawMode::Draw, DrawMode::Erase}) {
        SCOPED_TRACE(mode == DrawMode::Draw ? "Draw" : "Erase");
        SpriteRenderer* layer = Layer(mode == DrawMode::Draw ? "Blush" : "Foam", 64, 64);
        DrawableExt* p = Painter(8, 16, mode, 1.0f);
        p->InitPaint(layer);
        EXPECT_EQ(layer->sharedMaterial(), p->mMat);
        EXPECT_EQ(p->mMat->GetInt("_MaskReverse"), static_cast<int>(mode));

        const Color32 red{255, 0, 0, 255}, none{0, 0, 0, 0};
        const Color32 shown = mode == DrawMode::Draw ? none : red;  // before any stroke
        auto px = RenderAndRead();
        EXPECT_TRUE(Near(Pixel(px, 8, 32), shown));
        EXPECT_TRUE(Near(Pixel(px, 56, 32), shown));

        p->UpdatePaint(WorldAt(p, 4, 8), {0, 0});
        px = RenderAndRead();
        const Color32 painted = mode == DrawMode::Draw ? red : none;
        EXPECT_TRUE(Near(Pixel(px, 8, 32), painted));
        EXPECT_TRUE(Near(Pixel(px, 8, 4), painted));
        EXPECT_TRUE(Near(Pixel(px, 8, 60), painted));
        EXPECT_TRUE(Near(Pixel(px, 56, 32), shown));

        // A win gives the layer its ordinary material: drawn whole.
        p->UpdatePaint(WorldAt(p, 12, 8), {0, 0});
        ASSERT_TRUE(p->JudgeWin());
        px = RenderAndRead();
        EXPECT_TRUE(Near(Pixel(px, 8, 32), red));
        EXPECT_TRUE(Near(Pixel(px, 56, 32), red));
        layer->sceneObject()->SetActive(false);
    }
}

TEST_F(PaintTest, TheStampIsCentredOnThePointerWithTheBrushOffset) {
    SpriteRenderer* layer = Layer("Layer", 64, 64);
    camera->sceneObject()->SetTag("MainCamera");
    DrawableExt* p = Painter(2, 2, DrawMode::Draw, 1.0f);
    p->brushOffset = {0.04f, 0.0f};
    p->InitPaint(layer);
    // Screen (20, 40) is world (-0.12, 0.08); minus the offset, plus the brush offset: world
    // (-0.12, 0.04), texture pixel (20, 36), mask pixel (5, 9). A 2 x 2 stamp covers 4..5, 8..9.
    InputFeed::PointerMove(20, 40);
    Frames(1);
    p->UpdatePaintByMousePos({0.04f, 0.04f});
    auto mask = Mask(p);
    auto alpha = [&](int x, int y) { return mask[static_cast<size_t>(y) * 16 + x].a; };
    for (int y = 8; y <= 9; ++y)
        for (int x = 4; x <= 5; ++x) EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
    for (auto [x, y] : {std::pair{3, 8}, {6, 9}, {4, 7}, {5, 10}}) EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
}

TEST_F(PaintTest, ASecondInitPaintRestoresTheFirstLayerAndStartsClear) {
    // Two sprites of one 800 x 400 atlas.
    auto atlas = Solid(800, 400, Color::white());
    SpriteRenderer* right = AddSprite("RightBrow", Sprite::Create(atlas, Rect(0, 0, 400, 400)));
    SpriteRenderer* left = AddSprite("LeftBrow", Sprite::Create(atlas, Rect(400, 0, 400, 400)));
    DrawableExt* p = Painter(5, 100);
    p->InitPaint(right);
    PaintColumns(p, 0, 50);
    auto mask = p->targetRenderTexture;
    EXPECT_NEAR(p->GetPaintPercent(), 0.5f, 1e-6f);

    p->InitPaint(left);
    EXPECT_EQ(right->sharedMaterial(), PaintMaterials::Current().defaultMat);
    EXPECT_EQ(left->sharedMaterial(), p->mMat);
    EXPECT_EQ(p->targetRenderTexture, mask);  // one atlas, one mask
    EXPECT_FLOAT_EQ(p->GetPaintPercent(), 0.0f);
    for (const Color32& c : Mask(p)) ASSERT_EQ(c.a, 0);
    PaintColumns(p, 100, 170);  // the left brow's part of the mask
    EXPECT_NEAR(p->GetPaintPercent(), 0.70f, 1e-6f);
}

TEST_F(PaintTest, ALayerOfAnotherTextureSizeGetsAMaskOfItsOwn) {
    SpriteRenderer* big = Layer("Big", 400, 400);
    SpriteRenderer* small = Layer("Small", 200, 200);
    DrawableExt* p = Painter(5, 50);
    p->InitPaint(big);
    const int inUse = RenderTexture::temporariesInUse();
    p->InitPaint(small);
    ASSERT_EQ(p->targetRenderTexture->width(), 50);
    EXPECT_EQ(p->targetRenderTexture->height(), 50);
    EXPECT_EQ(RenderTexture::temporariesInUse(), inUse);  // the big mask went back
    EXPECT_EQ(p->mMat->GetTexture("_MaskTex"), p->targetRenderTexture);
    // 35 of 50 columns: 7 of every 10 samples.
    for (int c = 0; c < 35; c += 5) p->UpdatePaint(WorldAt(p, c + 2.5f, 25), {0, 0});
    EXPECT_NEAR(p->GetPaintPercent(), 0.70f, 1e-6f);
}

TEST_F(PaintTest, TheMaskGoesBackToThePoolWhenThePainterIsDestroyed) {
    SpriteRenderer* layer = Layer("Layer", 400, 400);
    DrawableExt* p = Painter(5, 100);
    const int before = RenderTexture::temporariesInUse();
    p->InitPaint(layer);
    EXPECT_EQ(RenderTexture::temporariesInUse(), before + 1);
    std::shared_ptr<Material> layerMat = p->mMat;
    SceneObject::Destroy(p->sceneObject());
    Frames(1);
    EXPECT_EQ(RenderTexture::temporariesInUse(), before);
    EXPECT_EQ(layerMat->GetTexture("_MaskTex"), nullptr);  // no longer samples a pooled texture
}

TEST_F(PaintTest, TheRenderTargetActiveBeforeACallIsActiveAfterIt) {
    SpriteRenderer* layer = Layer("Layer", 400, 400);
    DrawableExt* p = Painter(5, 100);
    auto elsewhere = std::make_shared<RenderTexture>(8, 8);
    RenderTexture::SetActive(elsewhere);
    p->InitPaint(layer);
    EXPECT_EQ(RenderTexture::active(), elsewhere);
    PaintColumns(p, 0, 80);
    EXPECT_EQ(RenderTexture::active(), elsewhere);
    EXPECT_TRUE(p->JudgeWin());
    EXPECT_EQ(RenderTexture::active(), elsewhere);
    RenderTexture::SetActive(nullptr);
}

TEST_F(PaintTest, WithoutALayerOrABrushNothingBreaks) {
    DrawableExt* p = Painter(5, 100);
    log.Clear();
    p->InitPaint(nullptr);
    EXPECT_FALSE(p->canPaint);
    EXPECT_TRUE(log.Contains("no layer to paint"));
    p->UpdatePaint({0, 0}, {0, 0});
    EXPECT_FALSE(p->JudgeWin());

    SpriteRenderer* layer = Layer("Layer", 400, 400);
    p->brushTex.reset();
    p->InitPaint(layer);
    p->UpdatePaint({0, 0}, {0, 0});
    p->UpdatePaint({0, 0}, {0, 0});
    EXPECT_EQ(log.Count("no brush texture"), 1);
    EXPECT_FLOAT_EQ(p->GetPaintPercent(), 0.0f);
}

TEST_F(PaintTest, TheAssetLoadersMaterialsAreUsedOnceItHandsThemOver) {
    auto mask = std::make_shared<Material>("Custom/SpriteMask");
    auto brush = std::make_shared<Material>("Custom/Brush");
    auto plain = std::make_shared<Material>("Sprites/Default");
    PaintMaterials::SetSource([&] { return PaintMaterials{mask, brush, plain}; });
    SpriteRenderer* layer = Layer("Layer", 400, 400);
    DrawableExt* p = Painter(5, 100);
    p->InitPaint(layer);
    EXPECT_NE(p->mMat, mask);  // a copy
    EXPECT_EQ(p->mMat->shader(), mask->shader());
    PaintColumns(p, 0, 100);
    ASSERT_TRUE(p->JudgeWin());
    EXPECT_EQ(layer->sharedMaterial(), plain);
}

TEST_F(PaintTest, TheSamplesAreEveryFifthPixelOfTheRectangleRowMajor) {
    // Rectangles whose width is and is not a multiple of 5, and shorter than 5 rows; random
    // stamps; the share must equal a plain count over the whole read-back rectangle.
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{100, 100}, {103, 97}, {97, 3}, {41, 1}, {1, 41}, {6, 7}};
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        // The sprite sits at (8, 4) mask pixels inside a larger atlas texture.
        auto atlas = Solid(4 * (size.w + 16), 4 * (size.h + 8), Color::white());
        SpriteRenderer* layer =
            AddSprite("Layer", Sprite::Create(atlas, Rect(32, 16, 4.0f * size.w, 4.0f * size.h)));
        DrawableExt* p = Painter(3, 2, DrawMode::Draw, 0.3f);
        p->InitPaint(layer);
        for (int s = 0, n = std::max(2, size.w * size.h / 40); s < n; ++s)
            p->UpdatePaint(WorldAt(p, 8 + static_cast<float>(next() % (size.w + 2)) - 1,
                                   4 + static_cast<float>(next() % (size.h + 2)) - 1),
                           {0, 0});
        std::vector<Color32> mask = Mask(p);
        const int mw = p->targetRenderTexture->width();
        int samples = 0, unpainted = 0;
        for (int i = 0; i < size.w * size.h; i += 5) {
            int x = 8 + i % size.w, y = 4 + i / size.w;
            ++samples;
            if (mask[static_cast<size_t>(y) * mw + x].a <= 10) ++unpainted;
        }
        const float expected = 1.0f - static_cast<float>(unpainted) / static_cast<float>(samples);
        EXPECT_FLOAT_EQ(p->GetPaintPercent(), expected);
        EXPECT_EQ(p->cur_colors.size(), static_cast<size_t>(size.w) * size.h);
        EXPECT_EQ(p->orig_Colors.size(), static_cast<size_t>(size.w) * size.h);
        EXPECT_GT(unpainted, 0);
        EXPECT_LT(unpainted, samples);
        layer->sceneObject()->SetActive(false);
    }
}

TEST_F(PaintTest, AToolTemplateSetsThePaintersFields) {
    auto prefab = Prefab::FromJson(R"({"name": "KouHong", "components": [
        {"type": "DrawableExt", "brushSize": [2, 4], "brushOffset": [0.1, -0.2], "finishPercent": 0.5,
         "drawMode": "Draw", "alphaValue": 0.6}]})",
                                   "KouHong.json");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    SceneObject* tool = Instantiate(*prefab.value());
    auto* p = tool->Get<DrawableExt>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->brushSize, Vector2(2, 4));
    EXPECT_EQ(p->brushOffset, Vector2(0.1f, -0.2f));
    EXPECT_FLOAT_EQ(p->finishPercent, 0.5f);
    EXPECT_EQ(p->drawMode, DrawMode::Draw);
    EXPECT_FLOAT_EQ(p->alphaValue, 0.6f);
    EXPECT_EQ(p->RTScaleFatio, 4);
    EXPECT_FALSE(p->canPaint);
    // The painter is a step too, with nothing to fire.
    EXPECT_EQ(p->gameState, GameState::Wait);
    ASSERT_TRUE(p->jqv__Componnets);
    EXPECT_TRUE(p->jqv__Componnets->empty());
}

}  // namespace

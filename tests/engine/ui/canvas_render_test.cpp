// Text and camera canvases, and screens covered by an opaque picture, through the real renderer
// (headless GL).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "engine/render/screen_damage.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/ui/ui_render_fixture.h"

using namespace Engine;
using namespace UITest;
using RenderTestSupport::Near;

namespace {

class CanvasRenderTest : public UIRenderFixture {
  protected:
    // Pixels in [x0, x1) x [y0, y1) brighter than half in red.
    int Lit(int x0, int y0, int x1, int y1, bool needGreen = true) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Color32 c = At(x, y);
                if (c.r > 128 && (!needGreen || c.g > 128)) ++n;
            }
        return n;
    }
};

TEST_F(CanvasRenderTest, TextDrawsInsideItsBox) {
    auto* o = Box("label", top(), {20, 100}, {160, 60});
    auto* t = o->Add<Text>();
    t->SetFontSize(40);
    t->SetText("HELLO");
    t->SetAlignment(TextAnchor::MiddleCenter);
    Render();
    int inside = Lit(20, 100, 180, 160);
    EXPECT_GT(inside, 300) << "five capitals at 40 units light a good number of pixels";
    EXPECT_EQ(Lit(0, 0, W, 95), 0) << "nothing below the box";
    EXPECT_EQ(Lit(0, 165, W, H), 0) << "nothing above it";
    EXPECT_EQ(Lit(0, 100, 15, 160), 0) << "centred: the left margin stays dark";

    t->SetColor(Color::red());
    t->SetText("你好");
    Render();
    EXPECT_GT(Lit(20, 100, 180, 160, false), 200) << "CJK glyphs come from the fallback font";
    EXPECT_EQ(Lit(20, 100, 180, 160, true), 0) << "and take the text colour";
}

// A text that shows nothing (its group faded out, or its own colour clear) is not laid out until
// it shows; then it draws as any other.
TEST_F(CanvasRenderTest, ATextThatShowsNothingIsLaidOutOnlyOnceItShows) {
    auto* panel = Box("panel", top(), {0, 0}, {W, H});
    auto* group = panel->Add<CanvasGroup>();
    group->SetAlpha(0);
    auto* faded = Box("faded", panel->transform(), {20, 100}, {160, 60})->Add<Text>();
    auto* clear = Box("clear", top(), {20, 20}, {160, 60})->Add<Text>();
    for (Text* t : {faded, clear}) {
        t->SetFontSize(40);
        t->SetText("HELLO");
        t->SetAlignment(TextAnchor::MiddleCenter);
    }
    clear->SetColor(Color(1, 1, 1, 0));
    Render();
    EXPECT_EQ(faded->meshVersion(), 0u);
    EXPECT_EQ(clear->meshVersion(), 0u);
    EXPECT_EQ(Lit(0, 0, W, H), 0);

    group->SetAlpha(1);
    clear->SetColor(Color::white());
    Render();
    EXPECT_GT(faded->meshVersion(), 0u);
    EXPECT_GT(Lit(20, 100, 180, 160), 300) << "the faded-in text draws in full";
    EXPECT_GT(Lit(20, 20, 180, 80), 300);
}

// Every text of the frame is laid out before its first draw, so glyphs first shown by a canvas
// drawn later reach the atlas before any drawing that reads it has been sent.
TEST_F(CanvasRenderTest, EveryTextIsLaidOutBeforeTheFrameDraws) {
    auto* back = Box("back", top(), {20, 20}, {160, 60})->Add<Text>();
    auto* front = Box("front", top(), {20, 100}, {160, 60});
    auto* frontCanvas = front->Add<Canvas>();
    frontCanvas->SetOverrideSorting(true);
    frontCanvas->SetSortingOrder(5);
    auto* label = Box("label", front->transform(), {0, 0}, {160, 60})->Add<Text>();
    for (Text* t : {back, label}) {
        t->SetFontSize(40);
        t->SetAlignment(TextAnchor::MiddleCenter);
    }
    // A picture on a material of its own over the text behind: the text's call is sent before the
    // canvas in front is drawn.
    auto* patch = Box("patch", top(), {0, 180}, {20, 20})->Add<Image>();
    patch->SetMaterial(Material::Copy(*Material::DefaultUI()));
    back->SetText("HELLO");
    label->SetText("WORLD");
    // Every frame drawn whole: the draw calls counted are the frame's, not those of what changed.
    ScreenDamage::SetEnabled(false);
    for (const char* next : {"QUIZ", "JAVA"}) {
        Render();
        EXPECT_EQ(RenderStats::current().drawCalls, 3);
        EXPECT_EQ(RenderStats::current().uploadsAfterDraws, 0) << "the atlas went up before the first draw";
        EXPECT_GT(Lit(20, 20, 180, 80), 200) << "the text behind";
        EXPECT_GT(Lit(20, 100, 180, 160), 200) << "the text in front";
        label->SetText(next);  // glyphs the atlas does not hold yet
    }
    ScreenDamage::SetEnabled(true);
}

// A screen with no text yet (the splash) makes the glyph atlas ahead, with its GPU storage: the
// first frame that draws a text neither allocates nor defines it, and draws into that same atlas.
TEST_F(CanvasRenderTest, TheGlyphAtlasMadeAheadHasItsStorageAndTheFirstTextDrawsFromIt) {
    Text::PrepareGlyphAtlas();
    const std::shared_ptr<Texture2D> atlas = GlyphAtlas::Instance().texture();
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->hasGpuStorage());
    auto* label = Box("label", top(), {20, 20}, {160, 60})->Add<Text>();
    label->SetFontSize(40);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetText("HELLO");
    Render();
    EXPECT_EQ(label->mainTexture(), atlas);
    EXPECT_EQ(RenderStats::current().uploadsAfterDraws, 0);
    EXPECT_GT(Lit(20, 20, 180, 80), 200) << "the text";
}

// What a player cannot see is not drawn, and still takes taps: a colour so faint that no pixel
// changes by more than a level, a group faded out. Anything fainter than plain sight but brighter
// than that draws, and so does a faint graphic whose material does not weigh it by its alpha.
TEST_F(CanvasRenderTest, GraphicsAPlayerCannotSeeAreNotDrawnAndStillTakeTaps) {
    auto multiply = Material::Copy(*Material::DefaultUI());
    multiply->SetBlendOverride(BlendMode::Multiply);
    auto ownShader = std::make_shared<Material>("Custom/SpriteMask");
    const struct {
        const char* what;
        float alpha, groupAlpha;
        std::shared_ptr<Material> material;
        bool drawn;
    } cases[] = {
        {"#FFFFFF01", 1 / 255.0f, 1, nullptr, false},
        {"half a level", 0.5f / 255.0f, 1, nullptr, false},
        {"a group faded to nothing", 1, 0, nullptr, false},
        {"a group at 1/255", 1, 1 / 255.0f, nullptr, false},
        {"two levels", 2 / 255.0f, 1, nullptr, true},
        {"a faint colour in a faint group", 0.5f, 4 / 255.0f, nullptr, true},
        {"multiplying", 1 / 255.0f, 1, multiply, true},
        {"a shader of its own", 1 / 255.0f, 1, ownShader, true},
    };
    Render();
    const Color32 bare = At(100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* panel = Box("panel", top(), {0, 0}, {W, H});
        panel->Add<CanvasGroup>()->SetAlpha(c.groupAlpha);
        auto* tapArea = Box("tapArea", panel->transform(), {50, 50}, {100, 100});
        auto* image = tapArea->Add<Image>();
        image->SetColor({1, 1, 1, c.alpha});
        image->SetMaterial(c.material);
        auto* label = Box("label", panel->transform(), {20, 120}, {160, 60})->Add<Text>();
        label->SetFontSize(40);
        label->SetText("HELLO");
        label->SetColor({1, 1, 1, c.alpha});
        label->SetMaterial(c.material);
        Render();
        EXPECT_EQ(UISystem::Current().lastStats.graphics, c.drawn ? 2 : 0);
        EXPECT_EQ(label->meshVersion() > 0, c.drawn) << "an unseen text is not even laid out";
        if (!c.drawn) {
            EXPECT_TRUE(Near(At(100, 100), bare)) << "the screen as it was";
        }
        const std::vector<std::string> hits = HitNames({100, 100});
        EXPECT_FALSE(hits.empty() || hits.front() != "tapArea") << "it takes the tap";
        SceneObject::DestroyImmediate(panel);
    }
}

TEST_F(CanvasRenderTest, LabelsAndTheButtonsUnderThemDrawInOneRun) {
    auto page = std::make_shared<Texture2D>(4, 4);
    page->SetPixels(std::vector<Color>(16, Color::blue()));
    page->Apply();
    auto sprite = Sprite::Create(page, Rect(0, 0, 4, 4), {0.5f, 0.5f}, 100);
    std::vector<Text*> labels;
    for (int i = 0; i < 2; ++i) {
        auto* button = Box("button" + std::to_string(i), top(), {10, 20 + i * 90.0f}, {180, 70});
        button->Add<Image>()->SetSprite(sprite);
        auto* label = Box("label", button->transform(), {0, 0}, {180, 70})->Add<Text>();
        label->SetFontSize(40);
        label->SetText("HELLO");
        label->SetAlignment(TextAnchor::MiddleCenter);
        labels.push_back(label);
    }
    Render();
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 1) << "the glyphs read the second texture of the run";
    EXPECT_GT(Lit(10, 20, 190, 90), 200) << "the first label over its button";
    EXPECT_GT(Lit(10, 110, 190, 180), 200) << "the second";
    EXPECT_TRUE(Near(At(12, 22), Color32{0, 0, 255, 255})) << "the button's own texture";
    EXPECT_TRUE(Near(At(5, 5), Color32{0, 0, 0, 255}));

    // A text on another material keeps its own run.
    labels[1]->SetMaterial(Material::Copy(*Material::DefaultUI()));
    Render();
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 2);
    EXPECT_GT(Lit(10, 110, 190, 180), 200);
}

TEST_F(CanvasRenderTest, CameraCanvasDrawsAndHitsThroughItsCamera) {
    auto* camObj = SceneObject::Create("UI Camera");
    camObj->transform()->SetPosition({3, 4, -10});
    auto* cam = camObj->Add<Camera>();
    cam->SetOrthographicSize(5);
    cam->SetBackgroundColor(Color::black());
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(10);
    auto* img = Box("img", top(), {50, 50}, {100, 100})->Add<Image>();
    img->SetColor(Color::green());
    Render();
    EXPECT_TRUE(Near(px[100 * W + 100], {0, 255, 0, 255})) << "centre";
    EXPECT_TRUE(Near(px[55 * W + 55], {0, 255, 0, 255}));
    EXPECT_TRUE(Near(px[45 * W + 45], {0, 0, 0, 255})) << "outside";
    EXPECT_TRUE(Near(px[155 * W + 155], {0, 0, 0, 255}));

    // The canvas sits in the camera's world: 200 pixels cover 10 units.
    Vector3 c[4];
    RT(img->sceneObject())->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, 3 - 2.5f, 1e-3f);
    EXPECT_NEAR(c[0].y, 4 - 2.5f, 1e-3f);
    EXPECT_NEAR(canvas->WorldToScreenPoint(c[0]).x, 50, 1e-2f);
    EXPECT_EQ(HitNames({60, 60}), (std::vector<std::string>{"img"}));
    EXPECT_TRUE(HitNames({40, 60}).empty());
}

TEST_F(CanvasRenderTest, AStageBackdropOverTheWholeViewDrawsUnblendedAndLooksTheSame) {
    auto* camObj = SceneObject::Create("Stage Camera");
    camObj->transform()->SetPosition({0, 0, -10});
    auto* cam = camObj->Add<Camera>();
    cam->SetBackgroundColor(Color::blue());
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(10);
    auto* backdrop = Box("backdrop", top(), {-10, -10}, {W + 20, H + 20})->Add<Image>();
    backdrop->SetColor(Color::green());
    backdrop->transform()->SetSiblingIndex(0);
    auto* veil = Box("veil", top(), {50, 50}, {100, 100})->Add<Image>();
    veil->SetColor({1, 0, 0, 0.5f});
    auto unblendedDraws = [] {
        int n = 0;
        for (const std::string& line : RenderStats::current().trace)
            n += line.find("UI/Default unblended") != std::string::npos;
        return n;
    };
    RenderStats::SetTracing(true);
    const struct {
        const char* what;
        std::function<void()> change;
        int unblended;
    } cases[] = {
        {"an opaque colour over all of the view", [] {}, 1},
        {"a faint colour",
         [&] {
             backdrop->SetColor({0, 1, 0, 0.99f});
         },
         0},
        {"a pixel short of the view",
         [&] {
             RT(backdrop->sceneObject())->SetSizeDelta({W + 20, H - 30});
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Render();
        EXPECT_EQ(unblendedDraws(), c.unblended);
        if (c.unblended) {
            EXPECT_TRUE(Near(At(100, 100), {128, 128, 0, 255})) << "the veil blends over the backdrop";
            EXPECT_TRUE(Near(At(10, 10), {0, 255, 0, 255}));
        }
    }
    RenderStats::SetTracing(false);
}

TEST_F(CanvasRenderTest, OverlayDrawsOverWhatCamerasDrew) {
    auto* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform()->SetPosition({0, 0, -10});
    camObj->Add<Camera>()->SetBackgroundColor(Color::blue());
    auto* img = Box("img", top(), {0, 0}, {100, 100})->Add<Image>();
    img->SetColor(Color::red());
    Render();
    EXPECT_TRUE(Near(px[50 * W + 50], {255, 0, 0, 255}));
    EXPECT_TRUE(Near(px[150 * W + 150], {0, 0, 255, 255}));
}

// A screen drawn over the whole screen with an opaque picture hides the camera's stage and the
// screens drawn before it: they are left out while it covers them and drawn again the frame it
// goes, with nothing of them changed.
class CoveredScreenTest : public CanvasRenderTest {
  protected:
    Camera* stage = nullptr;
    Image *under = nullptr, *cover = nullptr, *above = nullptr;

    void SetUp() override {
        CanvasRenderTest::SetUp();
        auto* camObj = SceneObject::Create("Stage Camera");
        camObj->transform()->SetPosition({0, 0, -10});
        stage = camObj->Add<Camera>();
        stage->SetBackgroundColor(Color::blue());
        under = Picture("under", {20, 20}, {60, 60}, Color::green());
        cover = Picture("cover", {0, 0}, {W, H}, Color::white());
        above = Picture("above", {120, 120}, {40, 40}, Color::red());
    }
    Image* Picture(const std::string& name, Vector2 pos, Vector2 size, Color c) {
        auto* img = Box(name, top(), pos, size)->Add<Image>();
        img->SetColor(c);
        return img;
    }
    static std::shared_ptr<Sprite> WhiteSprite() {
        auto t = std::make_shared<Texture2D>(8, 8);
        t->SetPixels(std::vector<Color>(64, Color::white()));
        t->Apply();
        return Sprite::Create(t);
    }
    int CamerasLeftOut() const { return Renderer::Get().camerasLeftOut(); }
    int GraphicsDrawn() const { return UISystem::Current().lastStats.graphics; }
};

TEST_F(CoveredScreenTest, WhatTheCoverHidesIsLeftOutUntilItGoes) {
    Render();
    EXPECT_EQ(CamerasLeftOut(), 1);
    EXPECT_EQ(GraphicsDrawn(), 2) << "the cover and what lies above it";
    EXPECT_TRUE(Near(At(40, 40), {255, 255, 255, 255})) << "the cover hides the picture under it";
    EXPECT_TRUE(Near(At(140, 140), {255, 0, 0, 255})) << "what lies above the cover shows";

    // Gone (as a screen that closes): the stage and the screen under it are back that same frame.
    cover->sceneObject()->SetActive(false);
    Render();
    EXPECT_EQ(CamerasLeftOut(), 0);
    EXPECT_EQ(GraphicsDrawn(), 2);
    EXPECT_TRUE(Near(At(40, 40), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(5, 5), {0, 0, 255, 255})) << "the stage camera drew";

    cover->sceneObject()->SetActive(true);
    Render();
    EXPECT_EQ(CamerasLeftOut(), 1);
    EXPECT_TRUE(Near(At(5, 5), {255, 255, 255, 255}));
}

TEST_F(CoveredScreenTest, APictureThatLetsAnythingThroughCoversNothing) {
    auto seeThrough = WhiteSprite();
    auto opaque = WhiteSprite();
    opaque->SetOpaque(true);
    auto stencilMaterial = Material::Copy(*Material::DefaultUI());
    stencilMaterial->SetInt("_StencilComp", 6);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a sprite not marked opaque", [&] { cover->SetSprite(seeThrough); }},
        {"a faint colour",
         [&] {
             cover->SetColor({1, 1, 1, 0.99f});
         }},
        {"a faded group", [&] { cover->sceneObject()->Add<CanvasGroup>()->SetAlpha(0.5f); }},
        {"a pixel short of the screen",
         [&] {
             RT(cover->sceneObject())->SetSizeDelta({W, H - 1});
         }},
        {"its own material", [&] { cover->SetMaterial(stencilMaterial); }},
        {"inside a mask",
         [&] {
             auto* window = Picture("window", {0, 0}, {W, H}, Color::white());
             window->sceneObject()->Add<Mask>()->SetShowMaskGraphic(false);
             window->transform()->SetSiblingIndex(cover->transform()->GetSiblingIndex());
             cover->transform()->SetParent(window->transform(), false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cover->SetSprite(opaque);
        Render();
        ASSERT_EQ(CamerasLeftOut(), 1) << "an opaque sprite covers";
        c.change();
        Render();
        EXPECT_EQ(CamerasLeftOut(), 0);
        EXPECT_GE(GraphicsDrawn(), 3) << "the picture under it is drawn";
        // Back to a full cover on its own for the next case.
        cover->sceneObject()->SetActive(false);
        cover = Picture("cover", {0, 0}, {W, H}, Color::white());
        above->transform()->SetAsLastSibling();
    }
}

// A blur keeps opaque texels opaque: a blurred still of the stage over the whole screen covers it
// (drawn on its own material, the same picture), while a still not vouched for covers nothing.
TEST_F(CoveredScreenTest, ABlurredOpaqueStillCoversTheScreen) {
    auto texture = std::make_shared<Texture2D>(8, 8);
    texture->SetPixels(std::vector<Color>(64, Color(1, 0.5f, 0, 1)));
    texture->Apply();
    cover->sceneObject()->SetActive(false);
    auto* still = Box("still", top(), {0, 0}, {W, H})->Add<RawImage>();
    still->SetTexture(texture);
    still->SetMaterial(std::make_shared<Material>("Custom/Blur"));
    above->transform()->SetAsLastSibling();
    Render();
    EXPECT_EQ(CamerasLeftOut(), 0) << "not vouched for: it may let the stage through";
    const Color32 blended = At(40, 40);
    EXPECT_TRUE(Near(blended, {255, 128, 0, 255}));

    still->SetOpaqueTexels(true);
    Render();
    EXPECT_EQ(CamerasLeftOut(), 1);
    EXPECT_EQ(GraphicsDrawn(), 2) << "the still and what lies above it";
    EXPECT_TRUE(Near(At(40, 40), blended)) << "the same picture";
    EXPECT_TRUE(Near(At(140, 140), {255, 0, 0, 255}));

    auto additive = std::make_shared<Material>("Custom/Blur");
    additive->SetBlendOverride(BlendMode::Additive);
    still->SetMaterial(additive);
    Render();
    EXPECT_EQ(CamerasLeftOut(), 0) << "blending otherwise than its shader does, it covers nothing";
}

TEST_F(CoveredScreenTest, ACameraDrawingIntoATextureStillRendersUnderACover) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    auto* camObj = SceneObject::Create("Photo Camera");
    camObj->transform()->SetPosition({0, 0, -10});
    auto* photo = camObj->Add<Camera>();
    photo->SetBackgroundColor(Color::red());
    photo->SetTargetTexture(target);
    Render();
    EXPECT_EQ(CamerasLeftOut(), 1) << "only the stage camera";
    RenderTexture::SetActive(target);
    auto read = std::make_shared<Texture2D>(32, 32);
    read->ReadPixels(Rect(0, 0, 32, 32), 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(Near(read->GetPixels32()[16 * 32 + 16], {255, 0, 0, 255}));
}

}  // namespace

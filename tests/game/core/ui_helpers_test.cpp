// Presentation helpers: the blinking image, font fitting with a floor, tap-to-hide.
#include <gtest/gtest.h>

#include <string>

#include "game/core/ui_helpers.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/game/core/core_fixture.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/core/time.h"
#include "engine/input/input_feed.h"
#include "engine/io/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/event_system.h"
#include "tests/engine/render/render_fixture.h"

using Engine::SceneObject;

namespace {

// Gives the helpers a 1080 x 1920 screen with one canvas on it, so a box placed with default
// anchors sits around the point (540, 960).
class UIHelpersTest : public CoreTesting::CoreTest {
  protected:
    UIHelpersTest() {
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        canvas = SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        // Updated by hand so that the canvas is set up before a test runs its first frame; several
        // of the font tests run none.
        canvas->Add<Engine::Canvas>()->UpdateRoot();
    }
    // Makes a label with a box of a given size. Horizontal overflow keeps the text on its own
    // lines instead of wrapping it at the box edge, so the preferred width can exceed the box,
    // which the width tests depend on.
    Engine::Text* Label(const std::string& text, Engine::Vector2 box, int size) {
        auto* o = SceneObject::CreateWith<Engine::RectTransform>("Label", canvas->transform());
        static_cast<Engine::RectTransform*>(o->transform())->SetSizeDelta(box);
        auto* t = o->Add<Engine::Text>();
        t->SetHorizontalOverflow(Engine::HorizontalWrapMode::Overflow);
        t->SetText(text);
        t->SetFontSize(size);
        return t;
    }
    SceneObject* canvas = nullptr;
};

TEST_F(UIHelpersTest, FontAutoSizeKeepsATextThatFits) {
    Engine::Text* t = Label("Hi", {400, 100}, 40);
    auto* fit = t->sceneObject()->Add<FontAutoSize>();
    fit->mAdaptiveSize = true;
    fit->InitAutoSize();
    EXPECT_EQ(t->fontSize(), 40);
    // The starting size and the box are recorded even though nothing had to shrink.
    EXPECT_EQ(fit->mBeginFontSize, 40);
    EXPECT_EQ(fit->mRectSize, (Engine::Vector2{400, 100}));
}

TEST_F(UIHelpersTest, FontAutoSizeShrinksUntilTheTextFits) {
    Engine::Text* t = Label("A rather long settings label", {300, 100}, 60);
    auto* fit = t->sceneObject()->Add<FontAutoSize>();
    fit->mAdaptiveSize = true;
    fit->InitAutoSize();
    EXPECT_LT(t->fontSize(), 60);
    EXPECT_LE(t->preferredWidth(), 300);
    // One size larger must overflow again; otherwise a fit that shrank too far would pass as well.
    t->SetFontSize(t->fontSize() + 1);
    EXPECT_GT(t->preferredWidth(), 300) << "it stops at the largest size that fits";
}

TEST_F(UIHelpersTest, FontAutoSizeStopsAtItsFloorWhenNothingFits) {
    // 200 wide letters in a box 20 wide cannot fit at the sizes tried, so the floor alone ends the
    // shrinking.
    Engine::Text* t = Label(std::string(200, 'W'), {20, 100}, 40);
    auto* fit = t->sceneObject()->Add<FontAutoSize>();
    fit->mAdaptiveSize = true;
    fit->mMinFontSize = 14;
    fit->InitAutoSize();
    EXPECT_EQ(t->fontSize(), 14);
    fit->mMinFontSize = -5;  // a floor below 1 is taken as 1
    // The static call takes its floor as an argument and goes on from the 14 the first pass left,
    // down to 1.
    EXPECT_EQ(FontAutoSize::ShrinkToFit(t, FontAutoSize::StartAxisType::Horizontal, -5), 1);
}

// The text is far too wide for its box, but with mAdaptiveSize left at its default the font stays
// at 40 and just the starting size is noted.
TEST_F(UIHelpersTest, FontAutoSizeWithoutAdaptiveSizeOnlyRecords) {
    Engine::Text* t = Label(std::string(100, 'W'), {50, 100}, 40);
    auto* fit = t->sceneObject()->Add<FontAutoSize>();
    fit->InitAutoSize();
    EXPECT_EQ(t->fontSize(), 40);
    EXPECT_EQ(fit->mBeginFontSize, 40);
}

TEST_F(UIHelpersTest, FontAutoSizeVerticalMeasuresTheHeight) {
    // Four lines in 80 units leave about 20 for each, so a 40 font cannot stay. The box is wide
    // enough that the width plays no part.
    Engine::Text* t = Label("one\ntwo\nthree\nfour", {600, 80}, 40);
    EXPECT_EQ(FontAutoSize::ShrinkToFit(t, FontAutoSize::StartAxisType::Vertical, 8) < 40, true);
    EXPECT_LE(t->preferredHeight(), 80);
}

TEST_F(UIHelpersTest, FlashAnimFadesItsImageOutAndBackEndlessly) {
    auto* o = SceneObject::CreateWith<Engine::RectTransform>("Blink", canvas->transform());
    auto* image = o->Add<Engine::Image>();
    o->Add<FlashAnim>();
    // Each fade lasts one second, so the alpha is near 0 after one second, 1 after two and 0 again
    // after three. The third second shows that it carries on after a full cycle. The tolerance
    // allows for the end of a fade not falling exactly on a frame.
    FramesFor(1.0);
    EXPECT_NEAR(image->color().a, 0.0f, 0.02f);
    FramesFor(1.0);
    EXPECT_NEAR(image->color().a, 1.0f, 0.02f);
    FramesFor(1.0);
    EXPECT_NEAR(image->color().a, 0.0f, 0.02f);
}

// Two ways of hiding. With a CanvasGroup the object stays active and becomes transparent and
// untouchable; without one the object itself is switched off.
TEST_F(UIHelpersTest, TouchHideMakesAGroupInvisibleAndTransparentToTouches) {
    auto* panel = SceneObject::CreateWith<Engine::RectTransform>("Panel", canvas->transform());
    auto* group = panel->Add<Engine::CanvasGroup>();
    panel->Add<TouchHide>()->OnPointerClick();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(group->alpha(), 0);
    EXPECT_FALSE(group->blocksRaycasts());

    auto* plain = SceneObject::CreateWith<Engine::RectTransform>("Plain", canvas->transform());
    plain->Add<TouchHide>()->OnPointerClick();
    EXPECT_FALSE(plain->activeSelf());
}

// ---- the other presentation helpers -------------------------------------------------------------

TEST_F(UIHelpersTest, AspectScaleFollowsTheMainCamerasShape) {
    ASSERT_TRUE(RenderTestSupport::StartHeadless(64, 64));
    auto* camObject = SceneObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    auto* camera = camObject->Add<Engine::Camera>();
    camera->SetRect({0, 0, 0.5f, 1});  // 32 x 64: aspect 0.5
    auto* art = SceneObject::Create("Art");
    // The results are read straight after Add with no frame in between, so the tagged camera and
    // its rect have to be in place before this line.
    auto* scale = art->Add<AspectScale>();
    EXPECT_FLOAT_EQ(scale->curAspect, 0.5f);
    EXPECT_NEAR(art->transform()->localScale().x, 1.0286f, 1e-4f);
    EXPECT_EQ(art->transform()->localScale().y, art->transform()->localScale().z);
}

// Beneath the pass-through layer: records the presses and releases that reach it.
struct PressRecorder : Engine::Behaviour, Engine::IPointerDownHandler, Engine::IPointerUpHandler {
    int downs = 0, ups = 0;
    void OnPointerDown(Engine::PointerEventData&) override { ++downs; }
    void OnPointerUp(Engine::PointerEventData&) override { ++ups; }
};

TEST_F(UIHelpersTest, APressOnAPassThroughLayerReachesTheHandlerBeneath) {
    // Boxes of the same size on the same spot. The one made later is the later sibling and so lies
    // on top, which means a press in the middle meets the layer first.
    auto box = [&](const char* name) {
        auto* o = SceneObject::CreateWith<Engine::RectTransform>(name, canvas->transform());
        static_cast<Engine::RectTransform*>(o->transform())->SetSizeDelta({400, 400});
        o->Add<Engine::Image>();
        return o;
    };
    auto* beneath = box("Beneath")->Add<PressRecorder>();
    SceneObject* layer = box("Layer");  // drawn above it
    layer->Add<UI_Raycast_throw>();
    Frames(1);
    // The middle of the 1080 x 1920 screen, inside both boxes. Press and release each get a frame
    // of their own so that both are delivered.
    Engine::InputFeed::PointerDown(540, 960);
    Frames(1);
    EXPECT_EQ(beneath->downs, 1) << "the press went through the layer";
    Engine::InputFeed::PointerUp(540, 960);
    Frames(1);
    EXPECT_EQ(beneath->ups, 1) << "and so did the release";
    EXPECT_EQ(beneath->downs, 1) << "once: the layer never hands an event back to itself";
}

// The stencil comparison is set on a copy made for each request, so other graphics using the base
// material are not affected and a returned copy is not shared between requests.
TEST_F(UIHelpersTest, ASearchLightDrawsWhereTheStencilDiffers) {
    auto* o = SceneObject::CreateWith<Engine::RectTransform>("Light", canvas->transform());
    auto* light = o->Add<SearchLight>();
    auto first = light->materialForRendering();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInt("_StencilComp"), SearchLight::kStencilNotEqual);
    EXPECT_FALSE(light->baseMaterial()->HasValue("_StencilComp")) << "the shared material is left alone";
    EXPECT_NE(light->materialForRendering(), first) << "a fresh copy on every request";
}

TEST_F(UIHelpersTest, CatDexLooksAtItsKeyEvery41stFrame) {
    auto* o = SceneObject::Create("CatDex");
    auto* animObject = SceneObject::CreateWith<Engine::RectTransform>("Anim", o->transform());
    auto* icon = SceneObject::Create("Icon", o->transform());
    animObject->SetActive(false);
    auto* dex = o->Add<CatDex>();
    dex->icon = icon;
    dex->catDexAnim = animObject->Add<Engine::SkeletonGraphic>();
    // The key starts at 1 and must stay there until a frame whose number is a multiple of 41. The
    // loop below stops one frame short of that, for example on frame 40.
    Engine::Prefs::SetInt(CatDex::kKey, 1);
    while (Engine::Time::frameCount() % CatDex::kEveryFrames != CatDex::kEveryFrames - 1) Frames(1);
    EXPECT_EQ(Engine::Prefs::GetInt(CatDex::kKey, 0), 1);
    Frames(1);  // a multiple of 41
    EXPECT_TRUE(animObject->activeSelf());
    EXPECT_FALSE(icon->activeSelf());
    // The default of -1 tells a stored 0 from a missing key: the key was reset, not deleted.
    EXPECT_EQ(Engine::Prefs::GetInt(CatDex::kKey, -1), 0);
}

}  // namespace

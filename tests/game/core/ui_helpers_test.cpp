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

using Engine::SceneObject;

namespace {

class UIHelpersTest : public CoreTesting::CoreTest {
protected:
    UIHelpersTest() {
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        canvas = SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvas->Add<Engine::Canvas>()->UpdateRoot();
    }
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
    t->SetFontSize(t->fontSize() + 1);
    EXPECT_GT(t->preferredWidth(), 300) << "it stops at the largest size that fits";
}

TEST_F(UIHelpersTest, FontAutoSizeStopsAtItsFloorWhenNothingFits) {
    Engine::Text* t = Label(std::string(200, 'W'), {20, 100}, 40);
    auto* fit = t->sceneObject()->Add<FontAutoSize>();
    fit->mAdaptiveSize = true;
    fit->mMinFontSize = 14;
    fit->InitAutoSize();
    EXPECT_EQ(t->fontSize(), 14);
    fit->mMinFontSize = -5;  // a floor below 1 is taken as 1
    EXPECT_EQ(FontAutoSize::ShrinkToFit(t, FontAutoSize::StartAxisType::Horizontal, -5), 1);
}

TEST_F(UIHelpersTest, FontAutoSizeWithoutAdaptiveSizeOnlyRecords) {
    Engine::Text* t = Label(std::string(100, 'W'), {50, 100}, 40);
    auto* fit = t->sceneObject()->Add<FontAutoSize>();
    fit->InitAutoSize();
    EXPECT_EQ(t->fontSize(), 40);
    EXPECT_EQ(fit->mBeginFontSize, 40);
}

TEST_F(UIHelpersTest, FontAutoSizeVerticalMeasuresTheHeight) {
    Engine::Text* t = Label("one\ntwo\nthree\nfour", {600, 80}, 40);
    EXPECT_EQ(FontAutoSize::ShrinkToFit(t, FontAutoSize::StartAxisType::Vertical, 8) < 40, true);
    EXPECT_LE(t->preferredHeight(), 80);
}

TEST_F(UIHelpersTest, FlashAnimFadesItsImageOutAndBackEndlessly) {
    auto* o = SceneObject::CreateWith<Engine::RectTransform>("Blink", canvas->transform());
    auto* image = o->Add<Engine::Image>();
    o->Add<FlashAnim>();
    FramesFor(1.0);
    EXPECT_NEAR(image->color().a, 0.0f, 0.02f);
    FramesFor(1.0);
    EXPECT_NEAR(image->color().a, 1.0f, 0.02f);
    FramesFor(1.0);
    EXPECT_NEAR(image->color().a, 0.0f, 0.02f);
}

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

}  // namespace

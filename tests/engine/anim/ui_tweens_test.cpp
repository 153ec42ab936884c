/*
 * Checks that each tween shortcut drives the property it is meant for and that tweens end with
 * their targets. Both tests start one-second linear tweens, step the engine 30 frames, which is
 * half a second, and compare every property with its midpoint. They then destroy a target and
 * count the tweens still active.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/render_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class UiTweensTest : public TestSupport::EngineTest {};

TEST_F(UiTweensTest, UiShortcutsMoveTheirProperties) {
    SceneObject* o = SceneObject::CreateWith<RectTransform>("Panel");
    auto* rt = static_cast<RectTransform*>(o->transform());
    auto* image = o->Add<Image>();
    auto* group = o->Add<CanvasGroup>();
    // Starts from empty, so the tween to 1 stands at 0.5 at half time.
    image->SetFillAmount(0);
    Tweens::AnchorPos(rt, {100, 50}, 1)->SetEase(Ease::Linear);
    Tweens::Fade(image, 0, 1)->SetEase(Ease::Linear);
    Tweens::FillAmount(image, 1, 1)->SetEase(Ease::Linear);
    Tweens::Fade(group, 0.5f, 1)->SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(rt->anchoredPosition().x, 50, 1e-3);
    EXPECT_NEAR(rt->anchoredPosition().y, 25, 1e-3);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-5);
    EXPECT_EQ(image->color().r, 1.0f) << "fade leaves the colour alone";
    EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-5);
    // Alpha goes from 1 to 0.5, so half way it is 1 - 0.25 = 0.75.
    EXPECT_NEAR(group->alpha(), 0.75f, 1e-5);
    SceneObject::Destroy(o);
    Frames(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0) << "the tweens died with their targets";
}

TEST_F(UiTweensTest, RenderShortcutsMoveTheirProperties) {
    SceneObject* o = SceneObject::Create("Sprite");
    auto* sr = o->Add<SpriteRenderer>();
    // A null shader is enough here, since the test only reads back values stored on the material.
    auto material = std::make_shared<Material>(std::shared_ptr<Shader>());
    material->SetFloat("_Progress", 0);
    material->SetColor(Color::white());
    Tweens::ColorTo(sr, Color::black(), 1)->SetEase(Ease::Linear);
    Tweens::MaterialFloat(material.get(), "_Progress", 2, 1)->SetEase(Ease::Linear);
    Tweens::Fade(material.get(), 0, 1)->SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(sr->color().r, 0.5f, 1e-5);
    EXPECT_NEAR(material->GetFloat("_Progress"), 1, 1e-5);
    EXPECT_NEAR(material->color().a, 0.5f, 1e-5);
    material.reset();  // a tween does not keep its material alive
    Frames(1);
    // Both material tweens are gone; the one left is the sprite's colour tween, whose target still
    // lives.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

}  // namespace

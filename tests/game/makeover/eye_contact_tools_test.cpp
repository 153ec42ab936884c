// The lens and the false lashes with their brush in the real scene: a demo character, the
// packaged templates, a finger dragging each tool onto its eye. The lens places the right eye
// then the left on the Part's timeline; the lashes go upper lid, then the brush on the lower
// lashes, for each eye, with the brush's and the lash tool's timings read from their own
// "action1" (a longer one moves them); contacts come only from the tool's own target, never
// while a placing runs, and stop only the tool's own tweens.
#include <gtest/gtest.h>

#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/io/prefs.h"
#include "engine/physics/colliders2d.h"
#include "game/makeover/tools/jie_mao_jia_tool.h"
#include "game/makeover/tools/mei_tong_tool.h"
#include "game/makeover/tools/tool_kit.h"
#include "tests/game/makeover/tools_scene_fixture.h"

namespace {

using namespace ToolsSceneTesting;

// Within two frames of `expected`.
::testing::AssertionResult Near(std::optional<double> actual, double expected) {
    if (!actual) return ::testing::AssertionFailure() << "never happened (expected at " << expected << ")";
    if (std::abs(*actual - expected) <= 2.5 / 60) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << *actual << ", expected " << expected;
}

class EyeContactToolTest : public ToolsSceneTest {};

TEST_F(EyeContactToolTest, TheLensPlacesTheRightEyeThenTheLeftOnItsTimeline) {
    Engine::SceneObject* object = StartTool("MeiTong");
    ASSERT_TRUE(object);
    auto* lens = object->Get<MeiTongTool>();
    Step(2);
    Engine::Ref<MeiTongTool> alive(lens);
    Engine::Ref<Engine::SkeletonAnimation> box = lens->MeiTongBox;
    ASSERT_TRUE(box);
    EXPECT_NE(box->transform()->parent(), lens->transform());  // the box stands apart from the lens
    lens->OnSelectCallback(2);
    Engine::SpriteRenderer* right = Layers().yanQiuRight.Get();
    Engine::SpriteRenderer* left = Layers().yanQiuLeft.Get();
    ASSERT_TRUE(right && left);
    EXPECT_EQ(right->sprite(), Layers().meitongoriginal->sprite());  // the bare iris until the lens is in
    const auto leftCircle = [&] { return left->sceneObject()->Get<Engine::CircleCollider2D>(); };
    Watch("placing", [&] { return lens->Collided; });
    Watch("left takes contact", [&] { return leftCircle() && leftCircle()->enabled(); });
    Watch("drag again", [&] { return lens->FinishCounter == 1 && !lens->Collided; });

    ASSERT_TRUE(DragOntoTarget(lens));
    const double t0 = *At("placing");
    EXPECT_EQ(lens->FinishCounter, 1);
    ASSERT_TRUE(StepUntil([&] { return At("drag again").has_value(); }, 400));
    EXPECT_TRUE(Near(At("left takes contact"), t0 + 0.8 + 1.0));
    EXPECT_TRUE(Near(At("drag again"), t0 + 3.3));
    EXPECT_EQ(right->sprite(), Layers().meitongRight->sprite());
    EXPECT_EQ(pulses, 1);
    EXPECT_EQ(Finishes(), 0);

    Watch("left placing", [&] { return lens->FinishCounter == 2; });
    Watch("done", [&] { return Finishes() == 1; });
    ASSERT_TRUE(DragOntoTarget(lens));
    ASSERT_TRUE(StepUntil([&] { return At("done").has_value(); }, 400));
    EXPECT_TRUE(Near(At("done"), *At("left placing") + 0.1 + 0.8 + 0.5 + 1.0));
    EXPECT_EQ(left->sprite(), Layers().meitongLeft->sprite());
    // The finished step shows her eyes open, lenses in, not the placing's half-shut lids.
    EXPECT_FALSE(Shown(Layers().yanpiRight.Get()));
    EXPECT_FALSE(Shown(Layers().yanpiLeft.Get()));
    EXPECT_EQ(pulses, 2);
    const std::string who = controller->curCharacterName;
    EXPECT_EQ(Engine::Prefs::GetInt(who + "_meitongRight_"), 2);
    EXPECT_EQ(Engine::Prefs::GetInt(who + "_meitongLeft_"), 2);
    Step(120);
    EXPECT_EQ(Finishes(), 1);
    // The step is over: the controller takes the lens away, and its box goes with it.
    ASSERT_TRUE(StepUntil([&] { return !alive; }, 120));
    Step(1);
    EXPECT_FALSE(box);
}

TEST_F(EyeContactToolTest, ALensContactStopsOnlyTheLensOwnTweensAndIgnoresOtherColliders) {
    Engine::SceneObject* object = StartTool("MeiTong");
    ASSERT_TRUE(object);
    auto* lens = object->Get<MeiTongTool>();
    Step(2);
    lens->OnSelectCallback(0);
    ASSERT_TRUE(StepUntil([&] { return lens->isReady; }, 400));

    // A collider that is not the eyeball, right where the lens is.
    Engine::SceneObject* other = Engine::SceneObject::Create("NotAnEye");
    other->transform()->SetPosition(lens->transform()->position());
    other->Add<Engine::BoxCollider2D>()->SetSize({3, 3});
    Step(3);
    EXPECT_FALSE(lens->Collided);
    EXPECT_EQ(lens->FinishCounter, 0);
    Engine::SceneObject::Destroy(other);

    // Animations of the rest of the game run on through the contact.
    Engine::SceneObject* toast = Engine::SceneObject::Create("Toast");
    Engine::Ref<Engine::Tween> toastMove = Engine::Tweens::Move(toast->transform(), {0, 5, 0}, 20);
    Engine::Ref<Engine::Tween> zoom = Engine::Tweens::Scale(levelBase->transform(), 1.6575f, 20);
    ASSERT_TRUE(DragOntoTarget(lens));
    EXPECT_TRUE(lens->Collided);
    Step(1);
    EXPECT_TRUE(toastMove && toastMove->IsPlaying());
    EXPECT_TRUE(zoom && zoom->IsPlaying());

    // While the right eye is placed, the left eyeball takes no contact, even once it is switched on.
    ASSERT_TRUE(StepUntil([&] {
        auto* c = Layers().yanQiuLeft->sceneObject()->Get<Engine::CircleCollider2D>();
        return c && c->enabled();
    }));
    PlaceOn(lens, Layers().yanQiuLeft->sceneObject()->Get<Engine::CircleCollider2D>());
    Step(3);
    EXPECT_EQ(lens->FinishCounter, 1);
}

// The lash timeline for a given length of "action1" (the stretched skeletons of both tools).
class LashTimeline : public ToolsSceneTest, public ::testing::WithParamInterface<float> {};

TEST_P(LashTimeline, UpperLashThenBrushForEachEyeAndOneFinish) {
    Engine::SceneObject* object = StartTool("JiaJieMao");
    ASSERT_TRUE(object);
    auto* lash = object->Get<JieMaoJiaTool>();
    Step(70);  // the stage zooms in, then the strip takes a pick
    lash->OnSelectCallback(1);
    JieMaoShuaTool* brush = lash->Brush();
    ASSERT_TRUE(brush);
    StretchAction1(lash->toolAnimation.Get(), "Tool_JiaJieMao", GetParam());
    StretchAction1(brush->sceneObject()->Get<Engine::SkeletonAnimation>(), "Tool_JieMaoShua", GetParam());
    const float a = ToolKit::AnimationDuration(lash->toolAnimation.Get(), "action1");
    const float d =
        ToolKit::AnimationDuration(brush->sceneObject()->Get<Engine::SkeletonAnimation>(), "action1");
    ASSERT_GT(a, 0);
    ASSERT_GT(d, 0);

    Watch("upper right", [&] { return Drawn(Layers().shangbanzhengjmRight.Get()); });
    Watch("lower right", [&] { return Drawn(Layers().xiajmRight.Get()); });
    Watch("upper left", [&] { return Drawn(Layers().shangbanzhengjmLeft.Get()); });
    Watch("lower left", [&] { return Drawn(Layers().xiajmLeft.Get()); });
    Watch("done", [&] { return Finishes() == 1; });

    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye);
        Watch("lash snaps", [&] { return lash->Applying(); });
        ASSERT_TRUE(DragOntoTarget(lash));
        const double lashAt = *At("lash snaps");
        EXPECT_EQ(brush->sceneObject()->activeSelf(), false);
        Watch("brush out", [&] { return brush->sceneObject()->activeSelf(); });
        ASSERT_TRUE(StepUntil([&] { return At("brush out").has_value(); }, 600));
        EXPECT_TRUE(Near(At(eye == 0 ? "upper right" : "upper left"), lashAt + 0.5 + 1.3 * a));
        EXPECT_TRUE(Near(At("brush out"), lashAt + 0.5 + 1.3 * a));

        Watch("brush snaps", [&] { return brush->Applying(); });
        ASSERT_TRUE(DragOntoTarget(brush));
        const double brushAt = *At("brush snaps");
        ASSERT_TRUE(StepUntil([&] { return At(eye == 0 ? "lower right" : "lower left").has_value(); }, 600));
        EXPECT_TRUE(Near(At(eye == 0 ? "lower right" : "lower left"), brushAt + 0.5 + d));
        EXPECT_FALSE(brush->sceneObject()->activeSelf());
    }
    ASSERT_TRUE(StepUntil([&] { return At("done").has_value(); }, 200));
    EXPECT_LT(*At("upper right"), *At("lower right"));
    EXPECT_LT(*At("lower right"), *At("upper left"));
    EXPECT_LT(*At("upper left"), *At("lower left"));
    EXPECT_LT(*At("lower left"), *At("done"));
    EXPECT_TRUE(ToolBase::JiaJieMaoFinished());
    EXPECT_EQ(pulses, 4);
    Step(120);
    EXPECT_EQ(Finishes(), 1);
    // Open eyes: the open-eye upper lashes and the lower lashes of the pick.
    EXPECT_TRUE(Drawn(Layers().shangzhengdajmRight.Get()));
    EXPECT_TRUE(Drawn(Layers().xiajmLeft.Get()));
    EXPECT_EQ(Engine::Prefs::GetInt(controller->curCharacterName + "_jiajiemao_"), 1);
}

INSTANTIATE_TEST_SUITE_P(Action1, LashTimeline, ::testing::Values(1.0f, 2.5f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return info.param == 1.0f ? std::string("AsPackaged") : std::string("Longer");
                         });

TEST_F(EyeContactToolTest, TheBrushTakesOnlyItsLowerLashAndANewPickPutsItAway) {
    Engine::SceneObject* object = StartTool("JiaJieMao");
    ASSERT_TRUE(object);
    auto* lash = object->Get<JieMaoJiaTool>();
    Step(70);
    lash->OnSelectCallback(0);
    ASSERT_TRUE(DragOntoTarget(lash));
    JieMaoShuaTool* brush = lash->Brush();
    ASSERT_TRUE(StepUntil([&] { return brush->isReady; }, 600));

    // The other eye's lower lashes, with a box of their own: not the brush's target.
    Engine::SpriteRenderer* otherLashes = Layers().xiajmLeft.Get();
    otherLashes->sceneObject()->SetActive(true);
    Engine::BoxCollider2D* box = ToolKit::EnsureBox(otherLashes);
    PlaceOn(brush, box);
    Step(3);
    EXPECT_FALSE(brush->Applying());
    EXPECT_TRUE(brush->isReady);
    ToolKit::DestroyBox(otherLashes);

    // Another style while the brush is out: the brush goes, the new lashes start on the right eye.
    lash->OnSelectCallback(2);
    EXPECT_FALSE(brush->sceneObject()->activeSelf());
    EXPECT_EQ(lash->eyeIndex, 0);
    EXPECT_FALSE(ToolBase::JiaJieMaoFinished());
    EXPECT_EQ(lash->targetLayer.Get(), Layers().shangbanzhengjmRight.Get());
    EXPECT_EQ(Layers().shangbanzhengjmRight->sceneObject()->name(), "shangbanzhengjm03");
    ASSERT_TRUE(DragOntoTarget(lash));
    ASSERT_TRUE(StepUntil([&] { return brush->isReady; }, 600));
    EXPECT_EQ(brush->targetLayer.Get(), Layers().xiajmRight.Get());
}

}  // namespace

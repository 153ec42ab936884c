// The single-target contact tools (concealer markers, face-slimming device) and the timed tools
// (acne needle and ring, tweezers, eyelid tape, concealer blender) in the real scene: a demo
// character, the packaged templates, a finger dragging each tool onto its targets. Counters,
// timings (strict and inclusive thresholds), pauses while the input guard is off, contacts
// only from a tool's own targets, and one report per step.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/skeleton_animation.h"
#include "engine/physics/colliders2d.h"
#include "game/makeover/tools/ji_dou_tool.h"
#include "game/makeover/tools/nie_zi_tool.h"
#include "game/makeover/tools/shou_lian_qi_tool.h"
#include "game/makeover/tools/shuang_yan_pi_tool.h"
#include "game/makeover/tools/tool_kit.h"
#include "game/makeover/tools/zhe_xia_blender_tool.h"
#include "game/makeover/tools/zhe_xia_tool.h"
#include "tests/game/makeover/tools_scene_fixture.h"

namespace {

using namespace ToolsSceneTesting;

::testing::AssertionResult Near(std::optional<double> actual, double expected, double slack = 2.5 / 60) {
    if (!actual) return ::testing::AssertionFailure() << "never happened (expected at " << expected << ")";
    if (std::abs(*actual - expected) <= slack) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << *actual << ", expected " << expected;
}

class ContactHoldToolsTest : public ToolsSceneTest {
  protected:
    std::vector<std::string> StepTexts() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("steps ", 0) == 0) out.push_back(c.substr(6));
        return out;
    }
    // A contact tool whose trigger is laid on `target` by code and kept there for a frame.
    template <class T>
    bool TouchWith(T* tool, Engine::Collider2D* target) {
        if (!tool || !target) return false;
        PlaceOn(tool, target);
        Step(2);
        return tool->Applying();
    }
};

TEST_F(ContactHoldToolsTest, ConcealerCountsEachMarkerOnceAndReportsAfterTheThird) {
    Engine::SceneObject* object = StartTool("ZheXia");
    ASSERT_TRUE(object);
    auto* pen = object->Get<ZheXiaTool>();
    ASSERT_EQ(pen->Circles.size(), 3u);
    Engine::Ref<ZheXiaTool> alive(pen);
    ASSERT_TRUE(StepUntil([&] { return alive->isReady; }, 300));
    // The markers sit on their patches and show.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(pen->Circles[i]->sceneObject()->activeSelf());
        EXPECT_EQ(pen->Circles[i]->parent(), controller->toolParent.Get());
    }
    // A face layer with a collider of its own is no marker.
    Engine::BoxCollider2D* stranger = ToolKit::EnsureBox(Layers().zuiba.Get());
    stranger->SetIsTrigger(true);
    EXPECT_FALSE(TouchWith(pen, stranger));

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        Engine::Collider2D* marker = pen->ContactTarget();
        ASSERT_TRUE(marker);
        Watch("touch " + std::to_string(n), [&, n] { return alive && alive->FinishCounter == n; });
        Watch("counter " + std::to_string(n),
              [&, n] { return StepTexts().size() >= static_cast<size_t>(n); });
        ASSERT_TRUE(DragOntoTarget(pen));
        EXPECT_FALSE(marker->enabled());  // each marker counts once
        // During the dab nothing else counts, not even another marker under the pen.
        if (n < 3) {
            Engine::Collider2D* next = pen->ContactTarget();
            ASSERT_TRUE(next);
            PlaceOn(pen, next);
            Step(3);
            EXPECT_EQ(pen->FinishCounter, n);
        }
        ASSERT_TRUE(StepUntil([&] { return At("counter " + std::to_string(n)).has_value(); }, 200));
        EXPECT_TRUE(Near(At("counter " + std::to_string(n)), *At("touch " + std::to_string(n)) + 1));
        EXPECT_EQ(StepTexts().back(), std::to_string(n) + "/3");
    }
    Step(2);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Finishes(), 1);
    for (auto& patch : Layers().zhexia) EXPECT_TRUE(Shown(patch.Get()));
}

TEST_F(ContactHoldToolsTest, SlimmingDeviceTouchingTheFaceAppliesAndReportsOnce) {
    Engine::SceneObject* object = StartTool("XiuZhengLianXing");
    ASSERT_TRUE(object);
    auto* device = object->Get<ShouLianQiTool>();
    Engine::Ref<ShouLianQiTool> alive(device);
    EXPECT_TRUE(Shown(Layers().weipanglian.Get()));
    ASSERT_TRUE(DragOntoTarget(device));
    EXPECT_FALSE(device->isReady);  // no second application while this one runs
    // The finger comes down again on the device while it settles: nothing more happens.
    Press(device->transform()->position() - device->PointerToTool());
    Release();
    ASSERT_TRUE(StepUntil([&] { return !alive; }, 400));
    Step(30);
    EXPECT_EQ(Finishes(), 1);
    EXPECT_FALSE(Shown(Layers().weipanglian.Get()));
    EXPECT_FALSE(Layers().weipanglian->sceneObject()->Get<Engine::BoxCollider2D>());
}

TEST_F(ContactHoldToolsTest, SlimmingDeviceLetGoOffTheFaceStaysWhereItIs) {
    Engine::SceneObject* object = StartTool("XiuZhengLianXing");
    auto* device = object->Get<ShouLianQiTool>();
    ASSERT_TRUE(StepUntil([&] { return device->isReady; }, 400));
    const Engine::Vector3 from = device->transform()->position();
    Press(from - device->PointerToTool());
    MoveTo(from - device->PointerToTool() + Engine::Vector3{0.3f, -0.2f, 0});
    Release();
    Step(5);
    EXPECT_TRUE(device->isReady);
    EXPECT_NEAR(device->transform()->position().x, from.x + 0.3f, 0.05f);
    EXPECT_EQ(Finishes(), 0);
}

struct HoldCase {
    bool autoRotate;
    bool hold;
    double seconds;  // from the contact to the pimple's pop
};

class NeedleHold : public ContactHoldToolsTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(NeedleHold, ThePimplePopsStrictlyAfterTheBarTime) {
    const HoldCase c = GetParam();
    Engine::SceneObject* object = StartTool("FenCiZhen");
    ASSERT_TRUE(object);
    auto* needle = object->Get<JiDouTool>();
    needle->BarRotateSpeed = 1;
    needle->BarAutoRotate = c.autoRotate;
    ASSERT_TRUE(StepUntil([&] { return needle->isReady && needle->ContactTarget(); }, 600));
    Engine::Collider2D* pimple = needle->ContactTarget();
    Watch("contact", [&] { return needle->Collided; });
    Watch("pop", [&] { return needle->FinishCounter == 1 && !needle->Collided; });
    if (c.hold) {
        // The finger carries the needle onto the pimple and stays down.
        Press(needle->transform()->position() - needle->PointerToTool());
        MoveTo(needle->PointerFor({pimple->bounds().center().x, pimple->bounds().center().y, 0}));
    } else {
        PlaceOn(needle, pimple);
    }
    ASSERT_TRUE(StepUntil([&] { return At("contact").has_value(); }, 10));
    const double t0 = *At("contact");
    // The needle phase goes on while a window is open.
    guardOn = false;
    ASSERT_TRUE(StepUntil([&] { return At("pop").has_value(); }, 300));
    guardOn = true;
    if (held) Release();
    EXPECT_TRUE(Near(At("pop"), t0 + c.seconds, 3.0 / 60));
    EXPECT_GT(*At("pop") - t0, c.seconds - 1.5 / 60);  // strictly more, never at
    EXPECT_FALSE(pimple->enabled());
    EXPECT_EQ(StepTexts().back(), "1/3");
}

INSTANTIATE_TEST_SUITE_P(Cases, NeedleHold,
                         ::testing::Values(HoldCase{false, true, 1.0}, HoldCase{true, true, 0.5},
                                           HoldCase{true, false, 1.0}));

TEST_F(ContactHoldToolsTest, TheNeedleStillFollowsAFingerKeptDownAfterAPimple) {
    Engine::SceneObject* object = StartTool("FenCiZhen");
    ASSERT_TRUE(object);
    auto* needle = object->Get<JiDouTool>();
    needle->BarRotateSpeed = 0.3f;
    ASSERT_TRUE(StepUntil([&] { return needle->isReady && needle->ContactTarget(); }, 600));
    Engine::Collider2D* pimple = needle->ContactTarget();
    Press(needle->transform()->position() - needle->PointerToTool());
    MoveTo(needle->PointerFor({pimple->bounds().center().x, pimple->bounds().center().y, 0}));
    ASSERT_TRUE(StepUntil([&] { return needle->FinishCounter == 1 && !needle->Collided; }, 300));
    // The finger never lifted: it steers the needle on towards the next pimple.
    Engine::Collider2D* next = needle->ContactTarget();
    ASSERT_TRUE(next);
    ASSERT_NE(next, pimple);
    const Engine::Vector2 c = next->bounds().center();
    const Engine::Vector3 goal = needle->PointerFor({c.x, c.y, 0});
    const Engine::Vector3 from = needle->transform()->position() - needle->PointerToTool();
    for (int i = 1; i <= 20 && !needle->Collided; ++i) MoveTo(from + (goal - from) * (i / 20.0f));
    EXPECT_TRUE(needle->Collided) << "the needle stayed where the last pimple was";
    EXPECT_EQ(needle->FinishCounter, 2);
    Release();
}

TEST_F(ContactHoldToolsTest, NeedleBecomesTheRingAfterThreePimplesAndTheStepEndsAfterSix) {
    Engine::SceneObject* object = StartTool("FenCiZhen");
    ASSERT_TRUE(object);
    auto* tool = object->Get<JiDouTool>();
    Engine::Ref<JiDouTool> alive(tool);
    tool->BarRotateSpeed = 0.3f;
    tool->BarAutoRotate = true;
    auto* skeleton = object->Get<Engine::SkeletonAnimation>();
    const auto needleData = skeleton->skeletonData();
    ASSERT_TRUE(tool->HuanAsset);

    // A stranger under the needle is never worked.
    Engine::BoxCollider2D* stranger = ToolKit::EnsureBox(Layers().zuiba.Get());
    stranger->SetIsTrigger(true);
    ASSERT_TRUE(StepUntil([&] { return tool->isReady && tool->ContactTarget(); }, 600));
    EXPECT_FALSE(TouchWith(tool, stranger));

    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(StepUntil([&] { return alive && !alive->Collided && alive->ContactTarget(); }, 300));
        if (n == 4) {
            // The ring: its own skeleton and a small collider at its loop.
            EXPECT_EQ(skeleton->skeletonData(), tool->HuanAsset);
            EXPECT_NE(skeleton->skeletonData(), needleData);
            auto* circle = object->Get<Engine::CircleCollider2D>();
            EXPECT_FLOAT_EQ(circle->radius(), JiDouTool::kRingColliderRadius);
            EXPECT_EQ(circle->offset(), JiDouTool::kRingColliderOffset);
            for (auto& spine : tool->Spines) EXPECT_TRUE(spine->enabled());
            EXPECT_EQ(Finishes(), 0);
        }
        ASSERT_TRUE(TouchWith(tool, tool->ContactTarget()));
        ASSERT_TRUE(StepUntil([&] { return !alive || !alive->Collided; }, 300));
    }
    Step(5);
    // The tool's own counts; the controller then writes 3/3 once more as the step ends.
    std::vector<std::string> counts = StepTexts();
    counts.resize(std::min<size_t>(counts.size(), 6));
    EXPECT_EQ(counts, (std::vector<std::string>{"1/3", "2/3", "3/3", "1/3", "2/3", "3/3"}));
    EXPECT_EQ(Finishes(), 1);
    for (auto& pit : Layers().doukeng) EXPECT_TRUE(Shown(pit.Get()));
    EXPECT_GT(ticks, 0) << "the filling bar ticks";
    EXPECT_EQ(pulses, 0);
}

TEST_F(ContactHoldToolsTest, TheRingWaitsWhileTheGuardIsOff) {
    Engine::SceneObject* object = StartTool("FenCiZhen");
    auto* tool = object->Get<JiDouTool>();
    tool->BarRotateSpeed = 0.2f;
    tool->BarAutoRotate = true;
    ASSERT_TRUE(StepUntil([&] { return tool->isReady && tool->ContactTarget(); }, 600));
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(TouchWith(tool, tool->ContactTarget()));
        ASSERT_TRUE(StepUntil([&] { return !tool->Collided; }, 300));
        Step(40);  // no finger down: the needle goes back beside her face before the next pimple
        EXPECT_FALSE(tool->OnFace());
    }
    tool->BarRotateSpeed = 1;
    ASSERT_TRUE(TouchWith(tool, tool->ContactTarget()));
    guardOn = false;
    Step(120);
    EXPECT_TRUE(tool->Collided);
    EXPECT_LT(tool->countSum, 0.05f);
    guardOn = true;
    ASSERT_TRUE(StepUntil([&] { return !tool->Collided; }, 120));
    EXPECT_EQ(tool->FinishCounter, 4);
}

TEST_F(ContactHoldToolsTest, TweezersPullEachHairForExactlyTheBarTimeAndPauseWhileTheGuardIsOff) {
    Engine::SceneObject* object = StartTool("NieZi");
    ASSERT_TRUE(object);
    auto* tweezers = object->Get<NieZiTool>();
    Engine::Ref<NieZiTool> alive(tweezers);
    ASSERT_TRUE(tweezers->BiMaoRight && tweezers->BiMaoLeft);
    tweezers->BarRotateSpeed = 0.5f;
    ASSERT_TRUE(StepUntil([&] { return tweezers->isReady; }, 600));

    Engine::SceneObject* first = tweezers->ContactTarget()->sceneObject();
    ASSERT_TRUE(TouchWith(tweezers, tweezers->ContactTarget()));
    guardOn = false;
    Step(60);
    EXPECT_TRUE(first->activeSelf());  // paused
    guardOn = true;
    // 0.5 s at 1/60 s a frame is 30 frames exactly: the hair goes on the 30th.
    const float before = tweezers->countSum;
    const int frames = static_cast<int>(std::lround((0.5f - before) * 60));
    Step(frames - 1);
    EXPECT_TRUE(first->activeSelf());
    Step(1);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(Finishes(), 0);
    // A held pull ticks the phone lightly; it never buzzes a long pulse every frame.
    EXPECT_GE(ticks, frames - 1);
    EXPECT_EQ(pulses, 0);

    ASSERT_TRUE(TouchWith(tweezers, tweezers->ContactTarget()));
    ASSERT_TRUE(StepUntil([&] { return Finishes() == 1; }, 120));
    EXPECT_FALSE(tweezers->BiMaoLeft->activeSelf());
    Step(90);
    EXPECT_EQ(Finishes(), 1);
}

TEST_F(ContactHoldToolsTest, EyelidTapeDoesTheRightEyeThenTheLeftAndSetsTheFlagOnce) {
    ToolBase::SetShuangYanPiFinished(true);  // from an earlier round: cleared at the start
    Engine::SceneObject* object = StartTool("ShuangYanPi");
    ASSERT_TRUE(object);
    auto* tape = object->Get<ShuangYanPiTool>();
    Engine::Ref<ShuangYanPiTool> alive(tape);
    EXPECT_FALSE(ToolBase::ShuangYanPiFinished());
    tape->BarRotateSpeed = 0.25f;
    ASSERT_TRUE(StepUntil([&] { return tape->ContactTarget() != nullptr; }, 600));
    // The left eye's target waits for the right one.
    EXPECT_EQ(tape->ContactTarget()->sceneObject(), tape->ShuangYanPiRight.Get());
    auto* leftBox = tape->ShuangYanPiLeft->Get<Engine::BoxCollider2D>();
    ASSERT_TRUE(leftBox);
    EXPECT_FALSE(leftBox->enabled());

    ASSERT_TRUE(TouchWith(tape, tape->ContactTarget()));
    guardOn = false;
    Step(60);
    EXPECT_TRUE(tape->Collided);
    guardOn = true;
    ASSERT_TRUE(StepUntil([&] { return !tape->Collided; }, 60));
    EXPECT_TRUE(Shown(Layers().shuangyanpiRight.Get()));
    ASSERT_TRUE(StepUntil([&] { return tape->ContactTarget() != nullptr; }, 300));
    EXPECT_EQ(tape->ContactTarget()->sceneObject(), tape->ShuangYanPiLeft.Get());

    ASSERT_TRUE(TouchWith(tape, tape->ContactTarget()));
    ASSERT_TRUE(StepUntil([&] { return Finishes() == 1; }, 60));
    EXPECT_TRUE(ToolBase::ShuangYanPiFinished());
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(pulses, 0);
    EXPECT_TRUE(Shown(Layers().shuangyanpiLeft.Get()));
    Step(90);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Finishes(), 1);
}

TEST_F(ContactHoldToolsTest, BlenderFadesThePatchesInWhileHeldAndResumesAfterARelease) {
    Engine::SceneObject* object = StartTool("ZheXiaBlender");
    ASSERT_TRUE(object);
    auto* blender = object->Get<ZheXiaBlenderTool>();
    Engine::Ref<ZheXiaBlenderTool> alive(blender);
    blender->countTime = 1;
    Engine::SpriteRenderer* blended = Layers().zhexiablender[0].Get();
    ASSERT_TRUE(blended);
    EXPECT_TRUE(Shown(blended));
    EXPECT_FLOAT_EQ(blended->color().a, 0);

    Press({0, 0, 0});
    Step(29);  // 30 held frames with the press
    EXPECT_NEAR(blended->color().a, 0.5f, 0.02f);
    for (auto& patch : Layers().zhexia) EXPECT_NEAR(patch->color().a, 0.5f, 0.02f);
    Release();
    Step(30);
    EXPECT_NEAR(blender->countsum, 0.5f, 0.02f);  // paused while lifted
    // A press on a HUD control does not blend.
    MakeoverLinks::hooks().isPointerOverUIObject = [] { return false; };
    Press({0, 0, 0});
    Step(10);
    Release();
    EXPECT_NEAR(blender->countsum, 0.5f, 0.02f);
    MakeoverLinks::hooks().isPointerOverUIObject = [] { return true; };
    Press({0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return !alive; }, 60));
    Release();
    Step(5);
    EXPECT_EQ(Finishes(), 1);
    for (auto& patch : Layers().zhexia) EXPECT_FALSE(Shown(patch.Get()));
    EXPECT_FLOAT_EQ(blended->color().a, 1);
}

TEST_F(ContactHoldToolsTest, BlenderWithNoBlendTimeFinishesOnTheFirstHeldFrame) {
    Engine::SceneObject* object = StartTool("ZheXiaBlender");
    auto* blender = object->Get<ZheXiaBlenderTool>();
    Engine::Ref<ZheXiaBlenderTool> alive(blender);
    blender->countTime = 0;
    Press({0, 0, 0});
    Step(1);
    Release();
    EXPECT_FALSE(alive);
    EXPECT_EQ(Finishes(), 1);
    EXPECT_FLOAT_EQ(Layers().zhexiablender[0]->color().a, 1);
}

}  // namespace

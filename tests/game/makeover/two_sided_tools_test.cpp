// The eye shadow, the eyeliner and the eyebrow pencil in the real scene: a demo character, the
// packaged templates, a finger painting the right side and then the left one. Each paints the
// sides in that order, reports its step once, sets its finish flag, and leaves the finished
// look on both sides; a new pick starts again on the right.
#include <gtest/gtest.h>

#include "engine/io/prefs.h"
#include "engine/physics/colliders2d.h"
#include "game/makeover/tools/hua_mei_tool.h"
#include "game/makeover/tools/yan_xian_shua_tool.h"
#include "game/makeover/tools/yan_ying_tool.h"
#include "tests/game/makeover/tools_scene_fixture.h"

namespace {

using namespace ToolsSceneTesting;
using Slot = TargetLayer::Slot TargetLayer::*;

struct SideCase {
    const char* tool;
    Slot right, left;                  // the layers painted, in main mode
    Slot finishedRight, finishedLeft;  // what shows once the step is done
    bool (*flag)();                    // the tool's finish flag (none for the eyebrows)
};

class TwoSidedTools : public ToolsSceneTest, public ::testing::WithParamInterface<SideCase> {
  protected:
    // The tool's pick (the strip's callback) for strip position `index`.
    static void Pick(Engine::SceneObject* object, int index) {
        if (auto* t = object->Get<YanYingTool>()) t->OnSelectCallback(index);
        if (auto* t = object->Get<YanXianShuaTool>()) t->OnSelectCallback(index);
        if (auto* t = object->Get<HuaMeiTool>()) t->OnSelectCallback(index);
    }
};

TEST_P(TwoSidedTools, PaintRightThenLeftFinishOnceAndLeaveBothSidesDone) {
    const SideCase& c = GetParam();
    ToolBase::SetYanYingFinished(true);
    ToolBase::SetYanXianFinished(true);
    Engine::SceneObject* object = StartTool(c.tool);
    ASSERT_TRUE(object);
    auto* tool = object->Get<OneAreaPaintTool>();
    Engine::Ref<OneAreaPaintTool> still(tool);  // reads absent once the step is over and the tool gone
    if (c.flag == &ToolBase::YanYingFinished) {
        // A fresh eye-shadow step clears its own flag and the eyeliner's.
        EXPECT_FALSE(ToolBase::YanYingFinished());
        EXPECT_FALSE(ToolBase::YanXianFinished());
    }
    Step(70);
    EXPECT_FALSE(tool->isReady);  // waits for a pick
    Pick(object, 1);

    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    EXPECT_EQ(tool->PaintLayer(), (Layers().*c.right).Get());
    if (c.flag) {
        EXPECT_FALSE(c.flag());
    }
    ASSERT_TRUE(PaintSide(tool)) << "the right side was not covered";
    EXPECT_EQ(Finishes(), 0);

    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    EXPECT_EQ(tool->PaintLayer(), (Layers().*c.left).Get());
    ASSERT_TRUE(PaintSide(tool)) << "the left side was not covered";
    ASSERT_TRUE(StepUntil([&] { return Finishes() == 1; }, 300));
    if (c.flag) {
        EXPECT_TRUE(c.flag());
    }

    EXPECT_TRUE(Shown((Layers().*c.finishedRight).Get()));
    EXPECT_TRUE(Shown((Layers().*c.finishedLeft).Get()));
    EXPECT_EQ((Layers().*c.right)->sharedMaterial(), PaintMaterials::Current().defaultMat);
    EXPECT_EQ(Engine::Prefs::GetInt(c.tool), 1);

    // Nothing more is reported, whatever the finger does next (to the tool while it is still
    // there: a finished step may take it away).
    if (still) {
        still->isReady = true;
        PaintSide(still.Get(), 1);
    }
    Step(120);
    EXPECT_EQ(Finishes(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, TwoSidedTools,
    ::testing::Values(SideCase{"YanYing", &TargetLayer::biyanyingRight, &TargetLayer::biyanyingLeft,
                               &TargetLayer::zhengdayanyingRight, &TargetLayer::zhengdayanyingLeft,
                               &ToolBase::YanYingFinished},
                      SideCase{"YanXian", &TargetLayer::banzhengyanxianRight,
                               &TargetLayer::banzhengyanxianLeft, &TargetLayer::zhengdayanxianRight,
                               &TargetLayer::zhengdayanxianLeft, &ToolBase::YanXianFinished},
                      SideCase{"HuaMei", &TargetLayer::huameiRight, &TargetLayer::huameiLeft,
                               &TargetLayer::huameiRight, &TargetLayer::huameiLeft, nullptr}),
    [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.tool); });

class TwoSidedToolTest : public ToolsSceneTest {};

TEST_F(TwoSidedToolTest, TheEyeShadowPaintsTheClosedLidsWithClosedEyesAndShowsThemOpenAtTheEnd) {
    Engine::SceneObject* object = StartTool("YanYing");
    ASSERT_TRUE(object);
    auto* tool = object->Get<YanYingTool>();
    tool->OnSelectCallback(0);
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    EXPECT_TRUE(Shown(Layers().biyanRight.Get()));  // the eyes are closed
    EXPECT_FALSE(Shown(Layers().yanpiRight.Get()));
    ASSERT_TRUE(PaintSide(tool));
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    // The right side keeps its look and gives up its contact box; the left side shows while it is painted.
    EXPECT_FALSE(Layers().biyanyingRight->sceneObject()->Get<Engine::BoxCollider2D>());
    EXPECT_TRUE(Shown(Layers().biyanyingLeft.Get()));
    ASSERT_TRUE(PaintSide(tool));
    ASSERT_TRUE(StepUntil([&] { return Finishes() == 1; }, 300));
    EXPECT_FALSE(Shown(Layers().biyanRight.Get()));  // open again
    EXPECT_FALSE(Shown(Layers().biyanyingLeft.Get()));
    EXPECT_TRUE(Shown(Layers().zhengdayanyingLeft.Get()));
}

TEST_F(TwoSidedToolTest, InDiyModeTheEyeShadowPaintsTheOpenEyeLayersWithTheEyesOpen) {
    Engine::SceneObject* object = StartTool("YanYing");
    ASSERT_TRUE(object);
    auto* tool = object->Get<YanYingTool>();
    controller->isDIY = true;
    tool->OnSelectCallback(0);
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    EXPECT_EQ(levelBase->transform()->localScale().x, YanYingTool::kCameraScale);
    EXPECT_EQ(tool->PaintLayer(), Layers().zhengdayanyingRight.Get());
    EXPECT_FALSE(Shown(Layers().biyanRight.Get()));
    ASSERT_TRUE(PaintSide(tool));
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    EXPECT_EQ(tool->PaintLayer(), Layers().zhengdayanyingLeft.Get());
    EXPECT_TRUE(Shown(Layers().zhengdayanyingRight.Get()));
    ASSERT_TRUE(PaintSide(tool));
    ASSERT_TRUE(StepUntil([&] { return ToolBase::YanYingFinished(); }, 300));
}

TEST_F(TwoSidedToolTest, APickWhileTheLeftSideIsPaintedStartsAgainOnTheRight) {
    Engine::SceneObject* object = StartTool("YanYing");
    ASSERT_TRUE(object);
    auto* tool = object->Get<YanYingTool>();
    tool->OnSelectCallback(0);
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    ASSERT_TRUE(PaintSide(tool));
    Step(20);  // the switch to the left side is under way
    tool->OnSelectCallback(2);
    EXPECT_EQ(tool->eyeIndex, 0);
    EXPECT_FALSE(ToolBase::YanYingFinished());
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    EXPECT_EQ(tool->PaintLayer(), Layers().biyanyingRight.Get());
    EXPECT_EQ(Engine::Prefs::GetInt(controller->curCharacterName + "_yanying_"), 2);
    // What the first pick had started stays stopped: the tool stays on the right side.
    Step(180);
    EXPECT_EQ(tool->PaintLayer(), Layers().biyanyingRight.Get());
    EXPECT_EQ(Finishes(), 0);
}

TEST_F(TwoSidedToolTest, TheEyebrowsStoreOneShapeForBothBrows) {
    Engine::SceneObject* object = StartTool("HuaMei");
    ASSERT_TRUE(object);
    auto* tool = object->Get<HuaMeiTool>();
    tool->OnSelectCallback(2);
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    const std::string who = controller->curCharacterName;
    EXPECT_EQ(Engine::Prefs::GetInt(who + "_huameiRight_"), 2);
    EXPECT_EQ(Engine::Prefs::GetInt(who + "_huameiLeft_"), 2);
    EXPECT_EQ(tool->index, 2);
    ASSERT_TRUE(PaintSide(tool));
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    EXPECT_EQ(tool->FinishCount, 1);
    ASSERT_TRUE(PaintSide(tool));
    ASSERT_TRUE(StepUntil([&] { return Finishes() == 1; }, 300));
    const auto& paths = *controller->charDescModel->huameiLeft;
    EXPECT_EQ("meimao/" + Layers().huameiLeft->sceneObject()->name(), paths[2]);
}

TEST_F(TwoSidedToolTest, PaintingWaitsWhileAModalWindowIsOpen) {
    Engine::SceneObject* object = StartTool("YanXian");
    ASSERT_TRUE(object);
    auto* tool = object->Get<YanXianShuaTool>();
    tool->OnSelectCallback(0);
    ASSERT_TRUE(StepUntil([&] { return tool->isReady; }));
    guardOn = false;
    EXPECT_FALSE(PaintSide(tool, 2));
    EXPECT_FALSE(tool->isDragging);
    EXPECT_EQ(tool->eyeIndex, 0);
    guardOn = true;
    EXPECT_TRUE(PaintSide(tool));
}

}  // namespace

// The nose step (contour brush, then highlight pen) and the brow step (right razor, then left
// razor) in the real scene: a demo character, the packaged templates, a finger dragging each
// tool onto its target. Each pair follows the Part's timeline with the lengths of the tools'
// own "action1" (a longer one moves it), hands over to its second tool and reports the step
// once, from the second tool only; contacts come only from the tool's own target.
#include <gtest/gtest.h>

#include "engine/io/prefs.h"
#include "engine/physics/colliders2d.h"
#include "game/makeover/tools/mei_zhuang_dan_tool.h"
#include "game/makeover/tools/tool_kit.h"
#include "game/makeover/tools/xiu_mei_tool.h"
#include "tests/game/makeover/tools_scene_fixture.h"

namespace {

using namespace ToolsSceneTesting;

::testing::AssertionResult Near(std::optional<double> actual, double expected) {
    // An empty optional means the watched moment was never recorded, so the failure names the
    // missing event before anything dereferences the value.
    if (!actual) return ::testing::AssertionFailure() << "never happened (expected at " << expected << ")";
    // The tolerance is 2.5/60, about 0.042 s: a moment noticed a frame or two late at sixty frames
    // a second still passes, while a wait of a different length does not.
    if (std::abs(*actual - expected) <= 2.5 / 60) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << *actual << ", expected " << expected;
}

// Each timeline test runs once per parameter. The value goes to StretchAction1 for both tools of a
// pair, and the expected moments are then computed from the resulting lengths, so a changed
// animation needs no new numbers here.
class PairTimeline : public ToolsSceneTest, public ::testing::WithParamInterface<float> {};

// Follows the brush from its contact to the pen's appearance, then the pen from its contact to the
// single report. Moments are recorded by Watch and compared relative to the contact, because the
// drag itself takes an unspecified time.
TEST_P(PairTimeline, TheContourBrushHandsOverToThePenWhichAloneReportsTheStep) {
    Engine::SceneObject* object = StartTool("MeiZhuangDan");
    ASSERT_TRUE(object);
    auto* brush = object->Get<MeiZhuangDanTool>();
    // The pen is fetched through the brush now, since the brush is gone after the hand-over and
    // could not be asked for it then.
    Engine::SceneObject* penObject = brush->gaoguangbiObj.Get();
    ASSERT_TRUE(penObject);
    auto* pen = penObject->Get<GaoGuangBiTool>();
    // Before any pick the brush works on the variant bound at start: it has its contact box,
    // and the pen waits hidden where the brush hands over.
    EXPECT_EQ(penObject->transform()->parent(), controller->toolParent.Get());
    EXPECT_FALSE(penObject->activeSelf());
    auto* box = Layers().biziyinying->sceneObject()->Get<Engine::BoxCollider2D>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->enabled());

    // Both animations are stretched before any contact, and the lengths are read back afterwards.
    // Reading them first would leave the expected times at the packaged lengths.
    StretchAction1(brush->toolAnimation.Get(), "Tool_MeiZhuangDan", GetParam());
    StretchAction1(penObject->Get<Engine::SkeletonAnimation>(), "Tool_GaoGuangBi", GetParam());
    const float tBrush = ToolKit::AnimationDuration(brush->toolAnimation.Get(), "action1");
    const float tPen = ToolKit::AnimationDuration(penObject->Get<Engine::SkeletonAnimation>(), "action1");
    ASSERT_GT(tBrush, 0);

    // The refs read false once their tool is destroyed. The watch conditions test them first, as
    // they can still be evaluated after the brush or pen has gone.
    Engine::Ref<MeiZhuangDanTool> brushAlive(brush);
    Engine::Ref<GaoGuangBiTool> penAlive(pen);
    Watch("brush on", [&] { return brushAlive && brushAlive->isTrggerEntered; });
    Watch("pen out", [&] { return penObject && penObject->activeSelf(); });
    ASSERT_TRUE(DragOntoTarget(brush));
    ASSERT_TRUE(StepUntil([&] { return At("pen out").has_value(); }, 900));
    const double t0 = *At("brush on");
    // A fixed half second and one full action1 lie between contact and hand-over: with tBrush = 2
    // the pen appears at t0 + 2.5.
    EXPECT_TRUE(Near(At("pen out"), t0 + 0.5 + tBrush));
    EXPECT_EQ(Finishes(), 0);  // the brush reports nothing
    // One further step lets the brush's removal take effect; the ref is only expected to be empty
    // after it.
    Step(1);
    EXPECT_FALSE(brushAlive);
    // The painted shadow stays visible, back on the default material, but its contact box is gone,
    // so it offers no target for a second contact.
    EXPECT_EQ(Layers().biziyinying->sharedMaterial(), PaintMaterials::Current().defaultMat);
    EXPECT_TRUE(Shown(Layers().biziyinying.Get()));
    EXPECT_FALSE(Layers().biziyinying->sceneObject()->Get<Engine::BoxCollider2D>());
    // One pulse so far, with half the brush's action1 as its value. The pen's own is counted
    // separately below, which shows that neither tool pulses twice.
    ASSERT_EQ(autoPulses.size(), 1u);
    EXPECT_FLOAT_EQ(autoPulses[0], tBrush / 2);

    // These are registered only for the second half, so the pen's time is measured from its own
    // contact and not from the brush's.
    Watch("pen on", [&] { return penAlive && penAlive->isTrggerEntered; });
    Watch("done", [&] { return Finishes() == 1; });
    ASSERT_TRUE(DragOntoTarget(pen));
    ASSERT_TRUE(StepUntil([&] { return At("done").has_value(); }, 900));
    EXPECT_TRUE(Near(At("done"), *At("pen on") + 0.5 + tPen));
    // The extra 120 steps give a late second report the chance to show itself before the count is
    // checked again.
    Step(120);
    EXPECT_EQ(Finishes(), 1);
    EXPECT_FALSE(penAlive);
    EXPECT_TRUE(Shown(Layers().bizigaoguang.Get()));
    EXPECT_EQ(Layers().bizigaoguang->sharedMaterial(), PaintMaterials::Current().defaultMat);
    ASSERT_EQ(autoPulses.size(), 2u);
    EXPECT_FLOAT_EQ(autoPulses[1], tPen / 2);
}

// Same scheme as the nose pair, with a different timeline: the razor's action1 counts twice, and a
// further second passes between the hairs vanishing and the next razor appearing.
TEST_P(PairTimeline, TheRightRazorHandsOverToTheLeftOneWhichAloneReportsTheStep) {
    Engine::SceneObject* object = StartTool("XiuMei");
    ASSERT_TRUE(object);
    auto* right = object->Get<XiuMeiTool>();
    Engine::SceneObject* leftObject = right->XiuMeiDaoZuo.Get();
    ASSERT_TRUE(leftObject);
    auto* left = leftObject->Get<XiuMeiDaoZuo>();
    ASSERT_GE(Layers().xiumei.size(), 2u);
    // Entry 0 holds the hairs of the right razor and entry 1 those of the left; swapping them
    // would make both halves of the test wait on the wrong brow.
    Engine::SpriteRenderer* hairsRight = Layers().xiumei[0].Get();
    Engine::SpriteRenderer* hairsLeft = Layers().xiumei[1].Get();
    EXPECT_TRUE(Shown(hairsRight));
    EXPECT_TRUE(Shown(hairsLeft));

    StretchAction1(right->toolAnimation.Get(), "Tool_XiuMei", GetParam());
    StretchAction1(leftObject->Get<Engine::SkeletonAnimation>(), "Tool_XiuMeiZuo", GetParam());
    const float tRight = ToolKit::AnimationDuration(right->toolAnimation.Get(), "action1");
    const float tLeft = ToolKit::AnimationDuration(leftObject->Get<Engine::SkeletonAnimation>(), "action1");

    Engine::Ref<XiuMeiTool> rightAlive(right);
    Engine::Ref<XiuMeiDaoZuo> leftAlive(left);
    Watch("right on", [&] { return rightAlive && rightAlive->Collided; });
    Watch("right hairs gone", [&] { return !Shown(hairsRight); });
    Watch("left out", [&] { return leftObject->activeSelf(); });
    ASSERT_TRUE(DragOntoTarget(right));
    ASSERT_TRUE(StepUntil([&] { return At("left out").has_value(); }, 900));
    const double t0 = *At("right on");
    // With tRight = 1 the hairs vanish at t0 + 2.4 and the left razor appears at t0 + 3.4. The two
    // checks together pin the order: hairs first, hand-over one second later.
    EXPECT_TRUE(Near(At("right hairs gone"), t0 + 0.2 + 0.2 + 2 * tRight));
    EXPECT_TRUE(Near(At("left out"), t0 + 0.2 + 0.2 + 2 * tRight + 1));
    EXPECT_TRUE(Shown(hairsLeft));
    EXPECT_EQ(Finishes(), 0);
    Step(1);
    EXPECT_FALSE(rightAlive);

    Watch("left on", [&] { return leftAlive && leftAlive->Collided; });
    Watch("done", [&] { return Finishes() == 1; });
    ASSERT_TRUE(DragOntoTarget(left));
    ASSERT_TRUE(StepUntil([&] { return At("done").has_value(); }, 900));
    // The left razor keeps the same rhythm, and the report takes the place of the hand-over: with
    // tLeft = 1 it comes 3.4 s after contact.
    EXPECT_TRUE(Near(At("done"), *At("left on") + 0.4 + 2 * tLeft + 1));
    EXPECT_FALSE(Shown(hairsLeft));
    Step(120);
    EXPECT_EQ(Finishes(), 1);
    // The razors pulse with the whole length of action1, not half of it as the nose tools do, and
    // the right one comes first.
    EXPECT_EQ(autoPulses, (std::vector<float>{tRight, tLeft}));
}

INSTANTIATE_TEST_SUITE_P(Action1, PairTimeline, ::testing::Values(1.0f, 2.5f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // The exact float comparison holds because the parameter is the very
                             // literal 1.0f listed above.
                             return info.param == 1.0f ? std::string("AsPackaged") : std::string("Longer");
                         });

class NoseBrowToolTest : public ToolsSceneTest {};

// Covers the mapping from icon position to stored variant index: holiday variants come first in
// the strip but keep their own place in the character's list.
TEST_F(NoseBrowToolTest, TheContourPickStoresTheVariantAsTheOtherStyleToolsDoHolidayIconsFirst) {
    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 1;
    // The character is loaded without starting the tool, so the variant list can still be edited
    // before the brush reads it in StartAt.
    std::optional<PlanPlace> place = LoadFor("MeiZhuangDan");
    ASSERT_TRUE(place);
    // The last nose shadow becomes a holiday variant.
    auto& variants = *controller->charDescModel->biziyinying;
    ASSERT_GE(variants.size(), 2u);
    Engine::Transform* last = controller->curCharacterT->Find(variants.back());
    ASSERT_TRUE(last);
    // Object and path must be renamed together, or the path would no longer find the object. The
    // text up to the last slash is kept; without a slash, rfind's npos plus 1 wraps to 0 and the
    // whole name is replaced.
    last->sceneObject()->SetName("biziyinying_hd");
    variants.back() = variants.back().substr(0, variants.back().rfind('/') + 1) + "biziyinying_hd";
    Engine::SceneObject* object = StartAt(*place, "MeiZhuangDan");
    ASSERT_TRUE(object);
    auto* brush = object->Get<MeiZhuangDanTool>();
    EXPECT_EQ(brush->hdCount, 1);

    brush->OnSelectCallback(0);  // the strip's first icon: the holiday shadow
    const std::string key = controller->curCharacterName + "_meizhuangdan_";
    // The stored number is the index in the character's list, not the icon's position: with three
    // variants, icon 0 stores 2.
    EXPECT_EQ(Engine::Prefs::GetInt(key), static_cast<int>(variants.size()) - 1);
    EXPECT_EQ(Layers().biziyinying->sceneObject()->name(), "biziyinying_hd");
    EXPECT_TRUE(Shown(Layers().biziyinying.Get()));
    brush->OnSelectCallback(1);  // the first plain one
    // One holiday icon stands before it, so icon 1 maps to list index 0.
    EXPECT_EQ(Engine::Prefs::GetInt(key), 0);

    // The pick re-parks the brush; it arrives again and the step completes on the chosen shadow
    // (the highlighter shows, or the finished step has taken the brush away already).
    ASSERT_TRUE(DragOntoTarget(brush));
    Engine::Ref<MeiZhuangDanTool> still(brush);
    ASSERT_TRUE(StepUntil(
        [&] { return !still || (still->gaoguangbiObj && still->gaoguangbiObj->activeSelf()); }, 900));
    EXPECT_EQ(Layers().biziyinying->sceneObject()->name(), "biziyinying01");
    EXPECT_FALSE(last->sceneObject()->activeSelf());
}

TEST_F(NoseBrowToolTest, ToolsTakeContactsOnlyFromTheirOwnTargets) {
    Engine::SceneObject* object = StartTool("XiuMei");
    ASSERT_TRUE(object);
    auto* right = object->Get<XiuMeiTool>();
    // PlaceOn skips the drag that would normally bring the tool in, so the test first waits until
    // the razor is ready for contacts.
    ASSERT_TRUE(StepUntil([&] { return right->isReady; }, 600));
    // The left brow's hairs are not the right razor's.
    Engine::BoxCollider2D* leftBox = ToolKit::EnsureBox(Layers().xiumei[1].Get());
    PlaceOn(right, leftBox);
    Step(3);
    EXPECT_FALSE(right->Collided);
    // The refused contact must also leave the other brow untouched, with its box and hairs still
    // there for the left razor.
    EXPECT_TRUE(leftBox->enabled());
    EXPECT_TRUE(Shown(Layers().xiumei[1].Get()));
    // Its own hairs are.
    PlaceOn(right, Layers().xiumei[0]->sceneObject()->Get<Engine::BoxCollider2D>());
    Step(3);
    EXPECT_TRUE(right->Collided);
}

TEST_F(NoseBrowToolTest, TheNoseToolsTakeOnlyTheirLayerAndOnlyOnce) {
    Engine::SceneObject* object = StartTool("MeiZhuangDan");
    ASSERT_TRUE(object);
    auto* brush = object->Get<MeiZhuangDanTool>();
    ASSERT_TRUE(StepUntil([&] { return brush->isReady; }, 600));
    Engine::SpriteRenderer* mouth = Layers().zuiba.Get();
    ASSERT_TRUE(mouth);
    // The mouth is given a box so that the brush really touches something; without one the refusal
    // would prove nothing.
    PlaceOn(brush, ToolKit::EnsureBox(mouth));
    Step(3);
    EXPECT_FALSE(brush->isTrggerEntered);
    // A foreign contact leaves the brush ready, whereas its own target clears isReady together
    // with setting isTrggerEntered.
    EXPECT_TRUE(brush->isReady);
    PlaceOn(brush, Layers().biziyinying->sceneObject()->Get<Engine::BoxCollider2D>());
    Step(3);
    EXPECT_TRUE(brush->isTrggerEntered);
    EXPECT_FALSE(brush->isReady);
}

// Starts the pen directly instead of through the brush's hand-over, so it must find its target and
// report the step without a brush before it.
TEST_F(NoseBrowToolTest, TheHighlightPenIsAStepOfItsOwnToo) {
    Engine::SceneObject* object = StartTool("BiZiGaoGuang");
    ASSERT_TRUE(object);
    auto* pen = object->Get<GaoGuangBiTool>();
    ASSERT_TRUE(pen);
    ASSERT_TRUE(DragOntoTarget(pen));
    ASSERT_TRUE(StepUntil([&] { return Finishes() == 1; }, 900));
    EXPECT_TRUE(Shown(Layers().bizigaoguang.Get()));
    Step(60);
    EXPECT_EQ(Finishes(), 1);
}

}  // namespace

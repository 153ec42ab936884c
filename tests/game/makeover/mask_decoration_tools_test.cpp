// The face-mask step (cream brushed on, then peeled off as a page) and the decoration tool in
// the real scene: a demo character and the packaged templates. The blemishes fade under the
// mask, the page lies over the mask a little larger, half a turn springs back and a full turn
// ends the step once; decoration picks toggle layers and keys, stickers are capped, framed and
// sent back when dropped off the face.
#include <gtest/gtest.h>

#include "engine/anim/page_curl.h"
#include "engine/io/prefs.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite.h"
#include "game/makeover/tool_select_panel.h"
#include "game/makeover/tools/mian_mo_tool.h"
#include "game/makeover/tools/ru_shuang_mian_mo_tool.h"
#include "game/makeover/tools/si_mian_mo_tool.h"
#include "game/makeover/tools/zhuang_shi_tool.h"
#include "tests/game/makeover/tools_scene_fixture.h"

namespace {

using namespace ToolsSceneTesting;

class MaskStepTest : public ToolsSceneTest {
  protected:
    MianMoTool* Page() const {
        Engine::Transform* parent = controller->toolParent.Get();
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (auto* page = parent->GetChild(i)->sceneObject()->Get<MianMoTool>()) return page;
        return nullptr;
    }
    // Brushes the cream on until the page shows; the page, or null.
    MianMoTool* BrushUntilThePage() {
        Engine::SceneObject* object = StartTool("RuShuangMianMoTool");
        if (!object) return nullptr;
        auto* brush = object->Get<RuShuangMianMoTool>();
        if (!PaintSide(brush)) {
            ADD_FAILURE() << "the cream did not cover the face";
            return nullptr;
        }
        StepUntil([&] { return Page() != nullptr; }, 200);
        return Page();
    }
};

TEST_F(MaskStepTest, TheBlemishesFadeAndThePageLiesOverTheMaskALittleLarger) {
    std::optional<PlanPlace> place = LoadFor("RuShuangMianMoTool");
    ASSERT_TRUE(place);
    Engine::SpriteRenderer* mask = Layers().mianmo.Get();
    ASSERT_TRUE(mask && mask->sprite());
    ASSERT_FALSE(Layers().doudou.empty());
    Engine::SceneObject* object = StartAt(*place, "RuShuangMianMoTool");
    ASSERT_TRUE(object);
    EXPECT_TRUE(Shown(mask));
    for (auto& pit : Layers().doukeng) EXPECT_TRUE(Shown(pit.Get()));
    ASSERT_TRUE(PaintSide(object->Get<RuShuangMianMoTool>()));
    EXPECT_EQ(Finishes(), 0);  // the brush reports nothing
    ASSERT_TRUE(StepUntil([&] { return Page() != nullptr; }, 200));
    MianMoTool* page = Page();
    Engine::PageCurl* curl = page->pageCurl.Get();
    ASSERT_TRUE(curl);
    EXPECT_FALSE(Shown(mask));
    EXPECT_EQ(curl->sprite(), mask->sprite());
    EXPECT_EQ(curl->backSprite(), mask->sprite());
    const Engine::Vector2 size = curl->sheet().size;
    EXPECT_NEAR(size.x, mask->sprite()->size().x * 1.1f, 1e-4f);
    EXPECT_NEAR(size.y, mask->sprite()->size().y * 1.1f, 1e-4f);
    const Engine::Vector3 at = page->transform()->position();
    EXPECT_NEAR(at.x, mask->transform()->position().x, 1e-4f);
    EXPECT_NEAR(at.y, mask->transform()->position().y, 1e-4f);
    EXPECT_NEAR(page->transform()->lossyScale().x, mask->transform()->lossyScale().x, 1e-4f);
    // The blemishes fade out over a second and are hidden, at alpha 0.
    Step(70);
    for (const auto* array : {&Layers().doukeng, &Layers().wugou, &Layers().doudou})
        for (const auto& r : *array) {
            if (!r) continue;
            EXPECT_FALSE(Shown(r.Get())) << r->sceneObject()->name();
            EXPECT_FLOAT_EQ(r->color().a, 0) << r->sceneObject()->name();
        }
    EXPECT_FALSE(Shown(Layers().qianhucha.Get()));
}

TEST_F(MaskStepTest, HalfATurnSpringsBackAndAFullTurnEndsTheStepOnce) {
    MianMoTool* page = BrushUntilThePage();
    ASSERT_TRUE(page);
    Engine::Ref<MianMoTool> alive(page);
    Engine::PageCurl* curl = page->pageCurl.Get();
    const Engine::Vector2 size = curl->sheet().size;
    // Not far enough: back it goes.
    ASSERT_TRUE(curl->BeginDrag({size.x * 0.4f, -size.y * 0.3f}));
    curl->SetDragPoint({0, -size.y * 0.3f});
    curl->EndDrag();
    ASSERT_TRUE(StepUntil([&] { return !curl->sheet().settling(); }, 120));
    EXPECT_FLOAT_EQ(curl->progress(), 0);
    EXPECT_EQ(Finishes(), 0);
    ASSERT_TRUE(alive);
    // Past the hinge: the page turns and the step ends, once.
    ASSERT_TRUE(curl->BeginDrag({size.x * 0.4f, -size.y * 0.3f}));
    curl->SetDragPoint({-size.x * 0.9f, -size.y * 0.2f});
    curl->EndDrag();
    EXPECT_EQ(Finishes(), 1);
    curl->onFlip.Invoke();  // a second flip event
    EXPECT_EQ(Finishes(), 1);
    Step(2);
    EXPECT_FALSE(alive);
    EXPECT_EQ(controller->toolParent->childCount(), 0);
}

// Where on the mask's right edge the finger starts, as a share of its height from the middle.
class MaskPeel : public MaskStepTest, public ::testing::WithParamInterface<float> {};

TEST_P(MaskPeel, AFingerDraggedFromTheMasksEdgeAsTheHandShowsPeelsIt) {
    const float height = GetParam();
    {
        MianMoTool* page = BrushUntilThePage();
        ASSERT_TRUE(page);
        const int before = Finishes();
        Engine::SpriteRenderer* mask = Layers().mianmo.Get();
        const Engine::Rect box = mask->bounds();
        // The hand starts just inside the edge and goes left, as far as its drag shows.
        RuShuangMianMoTool* brush = nullptr;
        for (RuShuangMianMoTool* t :
             controller->toolParent->sceneObject()->GetAllInChildren<RuShuangMianMoTool>())
            brush = t;
        ASSERT_TRUE(brush && brush->tutorial);
        EXPECT_TRUE(brush->tutorial->activeInHierarchy());
        const Engine::Vector3 hand = brush->tutorial->transform()->position();
        EXPECT_GT(hand.x, box.center().x + box.width * 0.3f) << "the hand starts at the page's free edge";
        EXPECT_LT(hand.x, box.xMax());
        const Engine::Vector3 from{box.center().x + box.width * 0.5f * RuShuangMianMoTool::kEdgeScale,
                                   box.center().y + box.height * height, 0};
        Press(from);
        for (int i = 1; i <= 10; ++i) MoveTo(from + Engine::Vector3{-3.2f * i / 10, 0.3f * i / 10, 0});
        Release();
        StepUntil([&] { return Finishes() > before; }, 120);
        EXPECT_EQ(Finishes(), before + 1) << "the page did not turn";
    }
}

// No corner to find first: the middle of the edge or near its top.
INSTANTIATE_TEST_SUITE_P(EdgePoints, MaskPeel, ::testing::Values(0.0f, 0.35f));

TEST_F(MaskStepTest, ThePeelHandleDroppedOnTheMaskTakesItAwayOnceElseGoesBack) {
    ASSERT_TRUE(LoadFor("RuShuangMianMoTool"));  // the step's level, no tool running
    auto box = [](const std::string& name, Engine::Transform* parent, Engine::Vector3 at) {
        auto* object = Engine::SceneObject::Create(name, parent);
        object->transform()->SetPosition(at);
        object->Add<Engine::BoxCollider2D>()->SetSize({1, 1});
        return object;
    };
    Engine::SceneObject* mask = box("MaskPiece", nullptr, {3, 0, 0});
    Engine::SceneObject* handle = box("PeelHandle", nullptr, {0, 0, 0});
    box(SiMianMoTool::kGripName, handle->transform(), {0, 0, 0});
    auto* peel = handle->Add<SiMianMoTool>();
    peel->targetCollider = mask->Get<Engine::BoxCollider2D>();
    Engine::Ref<Engine::SceneObject> maskAlive(mask);
    Step();
    ASSERT_TRUE(peel->isReady);

    // A press off the grip moves nothing.
    Press({0, 3, 0});
    MoveTo({1, 3, 0});
    EXPECT_FALSE(peel->isDragging);
    Release();
    EXPECT_EQ(handle->transform()->position(), (Engine::Vector3{0, 0, 0}));

    // Dropped short of the mask: back to its rest place.
    Press({0.2f, 0, 0});
    MoveTo({1.2f, -1, 0});
    EXPECT_TRUE(peel->isDragging);
    EXPECT_NEAR(handle->transform()->position().x, 1.0f, 1e-3f) << "it keeps where it was taken";
    Release();
    Step(30);
    EXPECT_NEAR(handle->transform()->localPosition().x, 0, 1e-3f);
    EXPECT_TRUE(maskAlive);
    EXPECT_EQ(Finishes(), 0);

    // On the mask: the peel runs out and the step is reported, once.
    Press({0.2f, 0, 0});
    MoveTo({3.2f, 0, 0});
    Release();
    EXPECT_FALSE(peel->isReady) << "no second peel";
    Step(40);
    EXPECT_FALSE(maskAlive);
    EXPECT_EQ(handle->transform()->localPosition(), SiMianMoTool::kPeeledPosition);
    EXPECT_EQ(Finishes(), 1);
    Press({-10, 10, 0});
    MoveTo({3, 0, 0});
    Release();
    Step(40);
    EXPECT_EQ(Finishes(), 1);
}

class DecorationTest : public ToolsSceneTest {
  protected:
    ZhuangShiTool* StartDecoration(const std::string& step) {
        Engine::SceneObject* object = StartTool(step);
        return object ? object->Get<ZhuangShiTool>() : nullptr;
    }
    static int Key(const std::string& key) { return Engine::Prefs::GetInt(key, -9); }
};

TEST_F(DecorationTest, HairPicksToggleTheLayerAndTheKeyAndTheBareHairComesBack) {
    std::optional<PlanPlace> place = LoadFor("TouFa");
    ASSERT_TRUE(place);
    const std::string who = controller->curCharacterT->sceneObject()->name();
    ZhuangShiTool* tool = nullptr;
    if (Engine::SceneObject* object = StartAt(*place, "TouFa")) tool = object->Get<ZhuangShiTool>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(controller->curToolIndex, place->tool + 1);  // the step counts as done at once
    EXPECT_TRUE(hud[HudControl::NextToolBtn]);
    EXPECT_EQ(Finishes(), 0);
    auto& hair = Layers().toufa;
    ASSERT_GE(hair.size(), 2u);
    Engine::SpriteRenderer* bare = Layers().toufaoriginal.Get();

    tool->OnSelectCallback(1);
    EXPECT_TRUE(Shown(hair[1].Get()));
    EXPECT_FALSE(Shown(bare));
    EXPECT_EQ(Key(who + "_toufa_"), 1);
    EXPECT_EQ(Key(who + "_" + tool->name + "_"), 1);
    tool->OnSelectCallback(0);  // another one replaces it
    EXPECT_TRUE(Shown(hair[0].Get()));
    EXPECT_FALSE(Shown(hair[1].Get()));
    EXPECT_EQ(Key(who + "_toufa_"), 0);
    tool->OnSelectCallback(0);  // the same one again: off, the bare hair back
    EXPECT_FALSE(Shown(hair[0].Get()));
    EXPECT_TRUE(Shown(bare));
    EXPECT_EQ(Key(who + "_toufa_"), -1);
}

TEST_F(DecorationTest, HolidayPositionsMapBackToVariantsInEveryCategory) {
    ZhuangShiTool* tool = StartDecoration("TouShi");
    ASSERT_TRUE(tool);
    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 1;
    tool->hdCount = 1;
    const int count = static_cast<int>(tool->Variants().size());
    ASSERT_EQ(count, 5);
    tool->OnSelectCallback(0);  // the holiday item, offered first, is the last variant
    EXPECT_TRUE(Shown(Layers().toushi[count - 1].Get()));
    for (int v = 0; v < count; ++v) EXPECT_EQ(tool->StripPosition(v), (v + 1) % count);
    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 2;
    for (int v = 0; v < count; ++v) EXPECT_EQ(tool->StripPosition(v), v);
}

TEST_F(DecorationTest, StickerNumbersAreReadSafely) {
    EXPECT_EQ(ZhuangShiTool::StickerNumber("tiezhi03"), 3);
    EXPECT_EQ(ZhuangShiTool::StickerNumber("tiezhi12"), 12);
    EXPECT_EQ(ZhuangShiTool::StickerNumber("tiezhi"), std::nullopt);
    EXPECT_EQ(ZhuangShiTool::StickerNumber("tiezhi_hd"), std::nullopt);
    EXPECT_EQ(ZhuangShiTool::StickerNumber("x3"), std::nullopt);
    EXPECT_EQ(ZhuangShiTool::StickerNumber("7"), std::nullopt);
    EXPECT_EQ(ZhuangShiTool::StickerNumber(""), std::nullopt);
}

TEST_F(DecorationTest, AFifthStickerShowsButTheCountStaysAtFourAndOnlyTheNewestIsFramed) {
    ZhuangShiTool* tool = StartDecoration("MianBuZhuangShi");
    ASSERT_TRUE(tool);
    auto& stickers = Layers().mianbuzhuangshi;
    ASSERT_EQ(stickers.size(), 5u);
    // The rest area shows once the strip is built (after the shared atlas has loaded).
    EXPECT_TRUE(StepUntil([&] { return tool->face && tool->face->activeSelf(); }, 300));
    for (int i = 0; i < 5; ++i) tool->OnSelectCallback(i);
    EXPECT_EQ(ToolSelectPanel::mbzsNum, ZhuangShiTool::kMaxStickers);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Engine::SpriteRenderer* s = stickers[i].Get();
        EXPECT_TRUE(Shown(s));
        ASSERT_GT(s->transform()->childCount(), 0);
        Engine::SceneObject* frame = s->transform()->GetChild(0)->sceneObject();
        EXPECT_EQ(frame->activeSelf(), i == 4);
        EXPECT_TRUE(frame->transform()->Find("delete"));
    }
    tool->OnSelectCallback(2);  // picked again: off
    EXPECT_FALSE(Shown(stickers[2].Get()));
    // Finished: the frames stay hidden for good and the rest area goes.
    ZhuangShiTool::FinishStickers(tool->face.Get());
    Step(2);
    EXPECT_TRUE(ToolBase::MianBuZhuangShiFinished());
    EXPECT_FALSE(stickers[4]->transform()->GetChild(0)->sceneObject()->activeSelf());
    EXPECT_FALSE(tool->face->activeSelf());
}

TEST_F(DecorationTest, AStickerDroppedOffTheFaceGoesBackToTheCentre) {
    ZhuangShiTool* tool = StartDecoration("MianBuZhuangShi");
    ASSERT_TRUE(tool);
    tool->OnSelectCallback(1);
    Engine::SpriteRenderer* sticker = Layers().mianbuzhuangshi[1].Get();
    Step(2);
    // On the face: it stays where it is let go.
    Press({0, 0, 0});
    ASSERT_EQ(tool->mbspObj.Get(), sticker->transform());
    MoveTo({0.5f, 0.4f, 0});
    Step(2);
    Release();
    Step(2);
    EXPECT_NEAR(sticker->transform()->position().x, 0.5f, 0.05f);
    EXPECT_NEAR(sticker->transform()->position().y, 0.4f, 0.05f);
    EXPECT_FALSE(tool->mbspObj);
    // Beyond the face's half width plus half the sticker's: back to the centre.
    Press({0.5f, 0.4f, 0});
    ASSERT_TRUE(tool->mbspObj);
    MoveTo({4.5f, 0.4f, 0});
    Step(2);
    Release();
    Step(2);
    EXPECT_NEAR(sticker->transform()->position().x, 0, 1e-4f);
    EXPECT_NEAR(sticker->transform()->position().y, 0, 1e-4f);
    // The area test itself, at its edge.
    const Engine::Vector3 faceScale{3.9f, 5.6f, 1};
    EXPECT_FALSE(ZhuangShiTool::OutsideFace({2.3f, 0, 0}, {0.7f, 0.7f}, {0, 0.1f, 0}, faceScale));
    EXPECT_TRUE(ZhuangShiTool::OutsideFace({2.31f, 0, 0}, {0.7f, 0.7f}, {0, 0.1f, 0}, faceScale));
    EXPECT_FALSE(ZhuangShiTool::OutsideFace({0, -3.04f, 0}, {0.7f, 0.7f}, {0, 0.1f, 0}, faceScale));
    EXPECT_TRUE(ZhuangShiTool::OutsideFace({0, -3.06f, 0}, {0.7f, 0.7f}, {0, 0.1f, 0}, faceScale));
}

TEST_F(DecorationTest, TheClothesFinishSavesAndEndsTheLevel) {
    std::optional<PlanPlace> place = LoadFor("YiFu");
    ASSERT_TRUE(place);
    Engine::SceneObject* object = StartAt(*place, "YiFu");
    ASSERT_TRUE(object && object->Get<ZhuangShiTool>());
    ZhuangShiTool::FinishClothes();
    EXPECT_EQ(controller->curLevelIndex, place->level + 1);
    EXPECT_EQ(controller->curToolIndex, 0);
}

}  // namespace

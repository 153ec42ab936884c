// Every tool of every demo character's plan, played as a player plays it: the finger takes the
// tool, then steers the tool's drawn tip (the point its art is drawn to work with, found from
// the skeleton or sprite as drawn this frame, never from the tool's own contact values) over
// the centre of what the step works on: the dotted box the step shows (else a contact tool's
// target), every row of a paint tool's layer. The step must finish. A tool whose paint, grip or trigger sits
// away from its drawn tip does not.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "game/makeover/tools/hua_mei_tool.h"
#include "game/makeover/tools/jie_mao_jia_tool.h"
#include "game/makeover/tools/kou_hong_tool.h"
#include "game/makeover/tools/mei_tong_tool.h"
#include "game/makeover/tools/mei_zhuang_dan_tool.h"
#include "game/makeover/tools/nie_zi_tool.h"
#include "game/makeover/tools/sai_hong_tool.h"
#include "game/makeover/tools/yan_xian_shua_tool.h"
#include "game/makeover/tools/yan_ying_tool.h"
#include "game/makeover/tools/zhe_xia_blender_tool.h"
#include "game/makeover/tools/zhuang_shi_tool.h"
#include "tests/game/makeover/tools_scene_fixture.h"

namespace {

using namespace ToolsSceneTesting;

// Where each tool's art is drawn to work, as a point of its sprite's box (0,0 bottom left, 1,1
// top right); the sprites' own notes say which end is the tip.
const std::map<std::string, Engine::Vector2>& ArtTips() {
    static const std::map<std::string, Engine::Vector2> tips = {
        {"tweezers", {0.5f, 1}},      {"eyeliner_pen", {0.5f, 0}},
        {"brow_pencil", {0.5f, 0}},   {"lipstick_tube", {0.5f, 0}},
        {"lash_brush", {0.5f, 0}},    {"lash_strip", {0.5f, 0.5f}},
        {"acne_needle", {0.5f, 1}},   {"acne_ring", {0.5f, 1 - 30.0f / 420}},
        {"highlight_pen", {0.5f, 0}}, {"razor", {0.5f, 0}},
        {"blush_brush", {0.5f, 0}},   {"highlight_brush", {0.5f, 0}},
        {"puff", {0.5f, 0}},          {"concealer_pen", {0.5f, 0}},
        {"contour_brush", {0.5f, 0}}, {"cream_brush", {0.5f, 1}},
        {"eyelid_tape", {0.5f, 1}},   {"eyeshadow_brush", {0.5f, 0}},
        {"foam_can", {0.5f, 0}},      {"brow_razor", {0.5f, 1}},
        {"shaver_head", {0.5f, 0}},   {"slim_roller", {0.5f, 1 - 45.0f / 320}},
    };
    return tips;
}

// The drawn tip of the tool on `object` in world units, from its own skeleton's pose or its
// own sprite; a lens (a sprite of the iris) works with its middle. Nothing when its art has no
// tip.
std::optional<Engine::Vector3> DrawnTip(Engine::SceneObject* object) {
    auto atBox = [](const Engine::Rect& box, Engine::Vector2 uv) {
        return Engine::Vector2{box.x + box.width * uv.x, box.y + box.height * uv.y};
    };
    if (auto* skeleton = object->Get<Engine::SkeletonAnimation>(); skeleton && skeleton->skeleton()) {
        const Engine::Skeleton& pose = *skeleton->skeleton();
        for (const Engine::Slot& slot : pose.slots()) {
            const Engine::AttachmentData* a = slot.attachment;
            if (!a || !a->sprite) continue;
            auto tip = ArtTips().find(a->spriteName);
            if (tip == ArtTips().end()) continue;
            const Engine::Vector2 size = a->sprite->size();
            const float sx = (a->width >= 0 && size.x > 0 ? a->width / size.x : 1.0f) * a->scaleX;
            const float sy = (a->height >= 0 && size.y > 0 ? a->height / size.y : 1.0f) * a->scaleY;
            const Engine::Vector2 p = atBox(a->sprite->localBounds(), tip->second);
            const float r = a->rotation * 3.14159265f / 180;
            const Engine::Vector2 inBone{std::cos(r) * p.x * sx - std::sin(r) * p.y * sy + a->x,
                                         std::sin(r) * p.x * sx + std::cos(r) * p.y * sy + a->y};
            const Engine::Vector2 local = pose.bones()[slot.data->bone].LocalToSkeleton(inBone);
            return skeleton->transform()->TransformPoint({local.x, local.y, 0});
        }
    }
    if (auto* sprite = object->Get<Engine::SpriteRenderer>(); sprite && sprite->sprite()) {
        // The face roller's balls are its top; a lens is the iris itself.
        const Engine::Vector2 uv =
            object->name() == "XiuZhengLianXing" ? ArtTips().at("slim_roller") : Engine::Vector2{0.5f, 0.5f};
        const Engine::Vector2 p = atBox(sprite->sprite()->localBounds(), uv);
        return sprite->transform()->TransformPoint({p.x, p.y, 0});
    }
    return std::nullopt;
}

struct PlanRow {
    std::string character, tool;
    int level = 0, index = 0;
};

bool IsDecoration(const std::string& tool) {
    static const std::set<std::string> names = {"TouFa",  "TouShi",    "YanJing", "YiFu",
                                                "ErHuan", "XiangLian", "MianWen", "MianBuZhuangShi"};
    return names.count(tool) > 0;
}

// One row per tool step of each demo character's plan.
std::vector<PlanRow> PlanRows() {
    std::vector<PlanRow> rows;
    for (const char* name : {"Ava", "Mila", "Zoe", "Luna", "Nova"})
        for (const ToolsSceneTest::PlanStep& step : ToolsSceneTest::PlanOf(name))
            if (!IsDecoration(step.tool)) rows.push_back({name, step.tool, step.level, step.index});
    return rows;
}

class ToolTipsScene : public ToolsSceneTest {
  protected:
    // The game's dotted outline, so each step marks its area as the player sees it.
    void SetUp() override {
        ToolsSceneTest::SetUp();
        auto prefab = Engine::Resources::Load<Engine::Prefab>("Prefabs/DotLineRect");
        ASSERT_TRUE(prefab && prefab->isValid());
        Engine::SceneObject* outline = Engine::Instantiate(*prefab, controller->transform());
        ASSERT_TRUE(outline);
        outline->SetActive(false);
        controller->dotLineRect = outline;
    }

    // The style strip's pick, as the player taps its first plain icon.
    static void PickStyle(Engine::SceneObject* object) {
        auto pick = [](auto* tool) {
            if (tool) tool->OnSelectCallback(tool->hdCount);
            return tool != nullptr;
        };
        pick(object->Get<KouHongTool>()) || pick(object->Get<SaiHongTool>()) ||
            pick(object->Get<YanYingTool>()) || pick(object->Get<YanXianShuaTool>()) ||
            pick(object->Get<HuaMeiTool>()) || pick(object->Get<MeiTongTool>()) ||
            pick(object->Get<JieMaoJiaTool>()) || pick(object->Get<MeiZhuangDanTool>());
    }

    // The tools of the step under the controller's tool parent (sub-tools included).
    std::vector<Engine::SceneObject*> StepTools() const {
        std::vector<Engine::SceneObject*> tools;
        Engine::Transform* parent = controller->toolParent.Get();
        if (!parent) return tools;
        for (ToolBase* t : parent->sceneObject()->GetAllInChildren<ToolBase>())
            if (t->sceneObject()->activeInHierarchy() && !t->sceneObject()->destroyRequested())
                tools.push_back(t->sceneObject());
        return tools;
    }

    // Takes the tool with a press beside its art, then steers the finger so
    // that the drawn tip goes through `goals` in steps of at most `stepLength`; `done` ends the
    // drag early. The finger stays down unless `release`.
    void SteerTip(Engine::SceneObject* object, const std::vector<Engine::Vector3>& goals,
                  const std::function<bool()>& done, float stepLength = 0.2f) {
        Engine::Ref<Engine::SceneObject> ref(object);
        Engine::Vector3 grip = object->transform()->position();
        if (auto* skeleton = object->Get<Engine::SkeletonAnimation>()) {
            const Engine::Rect b = skeleton->bounds();
            if (b.width > 0) grip = {b.center().x, b.center().y, 0};
        }
        grip.z = 0;
        // A player takes a tool anywhere on the screen, not only on its art: the tool comes to
        // the finger.
        grip.x -= 1.5f;
        Press(grip);
        Engine::Vector3 finger = grip;
        for (const Engine::Vector3& goal : goals) {
            for (int i = 0; i < 400 && ref && !done(); ++i) {
                std::optional<Engine::Vector3> tip = DrawnTip(ref.Get());
                if (!tip) break;
                Engine::Vector3 d = goal - *tip;
                d.z = 0;
                const float length = d.Magnitude();
                if (length < 0.02f) break;
                finger = finger + (length <= stepLength ? d : d * (stepLength / length));
                MoveTo(finger);
            }
            if (!ref || done()) break;
        }
        Release();
    }

    // The dotted box the step shows, as drawn; nothing when none is up.
    static std::optional<Engine::Rect> OutlinedBox() {
        Engine::SceneObject* outline = ToolBase::dotLineRect.Get();
        auto* line = outline && outline->activeInHierarchy() ? outline->Get<Engine::LineRenderer>() : nullptr;
        if (!line || line->positionCount() < 4) return std::nullopt;
        Engine::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const Engine::Vector3& p : line->positions()) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return Engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    static std::optional<Engine::Vector2> OutlinedCentre() {
        if (std::optional<Engine::Rect> box = OutlinedBox()) return box->center();
        return std::nullopt;
    }

    // Rows over the layer's box, half a stamp apart, shifted by half a row on odd passes.
    static std::vector<Engine::Vector3> Rows(OneAreaPaintTool& tool, int pass) {
        Engine::SpriteRenderer* layer = tool.PaintLayer();
        const Engine::Rect r = layer->bounds();
        float stamp = 0.5f;
        if (DrawableExt* painter = tool.drawable.Get(); painter && painter->brushTex)
            stamp = painter->brushSize.y * static_cast<float>(painter->brushTex->height()) / 100.0f *
                    std::fabs(layer->transform()->lossyScale().y);
        const float row = std::max(0.05f, stamp * 0.5f);
        const float inset = std::min(stamp * 0.25f, r.width * 0.25f);
        std::vector<Engine::Vector3> points;
        bool rightward = true;
        const float shift = pass % 2 == 1 ? row * 0.5f : 0;
        for (float y = r.y + std::min(row * 0.5f, r.height * 0.5f) + shift; y <= r.y + r.height; y += row) {
            points.push_back({rightward ? r.x + inset : r.xMax() - inset, y, 0});
            points.push_back({rightward ? r.xMax() - inset : r.x + inset, y, 0});
            rightward = !rightward;
        }
        if (points.empty()) points.push_back({r.center().x, r.center().y, 0});
        return points;
    }

    // Plays whatever of the step takes the finger now; false when nothing does.
    bool PlayOnce() {
        for (Engine::SceneObject* object : StepTools()) {
            if (auto* contact = object->Get<ContactTool>();
                contact && contact->isReady && !contact->Applying() && contact->ContactTarget()) {
                Engine::Ref<ContactTool> ref(contact);
                // The player aims at the dotted box when the step draws one, else at the target.
                const Engine::Vector2 c =
                    OutlinedCentre().value_or(contact->ContactTarget()->bounds().center());
                SteerTip(object, {{c.x, c.y, 0}}, [&] { return !ref || !ref->isReady || ref->Applying(); });
                ++moves;
                return true;
            }
            if (auto* paint = object->Get<OneAreaPaintTool>();
                paint && paint->isReady && paint->PaintLayer() && paint->drawable) {
                Engine::Ref<OneAreaPaintTool> ref(paint);
                Engine::SpriteRenderer* layer = paint->PaintLayer();
                SteerTip(object, Rows(*paint, moves),
                         [&] { return !ref || !ref->isReady || ref->PaintLayer() != layer; });
                ++moves;
                return true;
            }
            if (object->Get<ZheXiaBlenderTool>()) {
                // The sponge blends while a finger is held on her face; it has no tip to aim.
                Press({0, 0, 0});
                StepUntil([&] { return Finishes() > 0; }, 300);
                Release();
                ++moves;
                return true;
            }
        }
        return false;
    }

    // Loads the row's character and starts its tool step.
    Engine::SceneObject* StartRow(const PlanRow& row) {
        controller->curLevelIndex = row.level;
        controller->LoadCharacter(row.character);
        if (!RunUntil([&] { return Called("TaskUI") || Called("HomePageUI"); }, 1200) || !Called("TaskUI")) {
            ADD_FAILURE() << row.character << " did not load";
            return nullptr;
        }
        levelBase->SetActive(true);
        return StartAt({row.character, row.level, row.index}, row.tool);
    }

    int moves = 0;
};

TEST_F(ToolTipsScene, TheLashBrushWorksAtItsDrawnTipUnderTheFinger) {
    Engine::SceneObject* object = StartTool("JiaJieMao");
    ASSERT_TRUE(object);
    auto* lash = object->Get<JieMaoJiaTool>();
    Step(70);
    lash->OnSelectCallback(lash->hdCount);
    ASSERT_TRUE(DragOntoTarget(lash));
    JieMaoShuaTool* brush = lash->Brush();
    ASSERT_TRUE(brush);
    ASSERT_TRUE(StepUntil([&] { return brush->isReady; }, 600));
    // Away from her lashes, so that nothing snaps while the finger moves.
    const Engine::Vector3 start = brush->transform()->position() + Engine::Vector3{0, -2.5f, 0};
    Press(start);
    Engine::Vector3 finger = start;
    for (int i = 0; i < 5; ++i) MoveTo(finger = finger + Engine::Vector3{-0.1f, -0.1f, 0});
    std::optional<Engine::Vector3> tip = DrawnTip(brush->sceneObject());
    ASSERT_TRUE(tip);
    const Engine::Vector3 pointer = camera->ScreenToWorldPoint({Screen(finger).x, Screen(finger).y, 0});
    EXPECT_NEAR(tip->x, pointer.x, 0.2f);
    EXPECT_NEAR(tip->y, pointer.y, 0.2f) << "the brush works away from the finger";
    Release();
}

// A tool of each kind (paint, two-sided paint, contact), let go in the middle of her face.
class ToolAtRest : public ToolTipsScene, public ::testing::WithParamInterface<const char*> {
  protected:
    // The parameter's tool started, its first style picked, until it takes input (null when it
    // does not start).
    ToolBase* StartReady() {
        Engine::SceneObject* object = StartTool(GetParam());
        if (!object) return nullptr;
        Step(70);
        PickStyle(object);
        tool_ = object;
        return StepUntil([this] { return Ready(); }, 600) ? object->Get<ToolBase>() : nullptr;
    }
    bool Ready() const {
        Engine::SceneObject* object = tool_.Get();
        auto* paint = object ? object->Get<OneAreaPaintTool>() : nullptr;
        auto* contact = object ? object->Get<ContactTool>() : nullptr;
        return (paint && paint->isReady) || (contact && contact->isReady);
    }

  private:
    Engine::Ref<Engine::SceneObject> tool_;
};

TEST_P(ToolAtRest, ALetGoOnHerFaceGoesBackBesideIt) {
    ToolBase* tool = StartReady();
    ASSERT_TRUE(tool);
    std::optional<Engine::Rect> face = ToolBase::FaceBox();
    ASSERT_TRUE(face);
    EXPECT_FALSE(tool->OnFace()) << "it arrived on her face";
    const Engine::Vector3 grip = tool->transform()->position();
    Press(grip);
    const Engine::Vector3 middle{face->center().x, face->center().y - face->height * 0.1f, 0};
    for (int i = 1; i <= 10; ++i) MoveTo(grip + (middle - grip) * (i / 10.0f));
    EXPECT_TRUE(tool->OnFace());
    Release();
    Step(40);
    EXPECT_FALSE(tool->OnFace()) << "it was left on her face";
    EXPECT_TRUE(Ready()) << "the step goes on";
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolAtRest, ::testing::Values("SaiHong", "YanXian", "HuaMei", "ShuangYanPi"));

// The HUD's top band (Back, the step panel) takes every press over it: a tool let go at the top
// edge, where the band would hide it and most of it lies off screen, goes back to a place in
// view below the band. One let go in the clear beside her face stays where it is put.
class ToolUnderTheBand : public ToolAtRest {};

TEST_P(ToolUnderTheBand, ALetGoAtTheTopEdgeComesBackIntoViewBelowTheBand) {
    const float depth = 0.21f * static_cast<float>(camera->pixelHeight());
    MakeoverLinks::hooks().hudTopBandDepth = [depth] { return std::optional<float>(depth); };
    controller->mainCamera = camera;
    ToolBase* tool = StartReady();
    ASSERT_TRUE(tool);
    Step(90);  // the blush brush takes input on its way to its place
    const std::optional<Engine::Rect> view = ToolBase::ClearView();
    const std::optional<Engine::Rect> face = ToolBase::FaceBox();
    ASSERT_TRUE(view && face);
    const float bandBottom = camera->orthographicSize() * (1 - 2 * 0.21f);
    EXPECT_NEAR(view->yMax(), bandBottom, 0.01f);
    // Up beside her face first, then along the top: the tool's tip never crosses her face.
    // Where the tool lies as it is let go, and whether it was out of the clear view or on her face
    // then.
    auto drag = [&](std::vector<Engine::Vector3> path) {
        Engine::Vector3 finger = tool->transform()->position();
        Press(finger);
        for (const Engine::Vector3& to : path) {
            const Engine::Vector3 from = finger;
            for (int i = 1; i <= 10; ++i) MoveTo(finger = from + (to - from) * (i / 10.0f));
        }
        const std::tuple<Engine::Vector3, bool, bool> letGo{tool->transform()->position(), tool->OutOfView(),
                                                            tool->OnFace()};
        Release();
        Step(40);
        return letGo;
    };
    for (const float x : {face->center().x, -camera->orthographicSize() * camera->aspect()}) {
        SCOPED_TRACE(x);
        const Engine::Vector3 from = tool->transform()->position();
        const float top = camera->orthographicSize() + 2;
        ASSERT_TRUE(std::get<1>(drag({{from.x, top, 0}, {x, top, 0}}))) << "it never reached the top edge";
        const std::optional<Engine::Rect> drawn = tool->DrawnBox();
        ASSERT_TRUE(drawn);
        EXPECT_LE(drawn->yMax(), view->yMax()) << "it waits under the band";
        EXPECT_GE(drawn->xMin(), view->xMin()) << "it waits off screen";
        EXPECT_LE(drawn->xMax(), view->xMax()) << "it waits off screen";
        EXPECT_FALSE(tool->OnFace()) << "it came back onto her face";
        EXPECT_TRUE(Ready()) << "the step goes on";
    }
    // A little lower (or lower and outwards, where lower alone reaches her jaw), beside her face
    // and in the clear: it stays where it was let go.
    const float outward = tool->transform()->position().x < face->center().x ? -0.8f : 0.8f;
    bool kept = false;
    for (const Engine::Vector3 by : {Engine::Vector3{0, -0.5f, 0}, Engine::Vector3{outward, -0.5f, 0}}) {
        const auto [put, out, onFace] = drag({tool->transform()->position() + by});
        if (out || onFace) continue;
        EXPECT_LT(Engine::Vector3::Distance(tool->transform()->position(), put), 0.01f);
        kept = true;
        break;
    }
    EXPECT_TRUE(kept) << "no drag beside her face stayed in the clear";
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolUnderTheBand, ::testing::Values("PaoMo", "SaiHong", "BiZiGaoGuang"));

// The nose's highlight pen is held at its far end, well below the tip it works with: let go with
// that tip on her forehead (the pen then over her eyes and nose, its own point below her chin),
// it goes back beside her face all the same.
TEST_F(ToolTipsScene, ThePenLetGoWithItsTipOnHerFaceGoesBackBesideIt) {
    Engine::SceneObject* object = StartTool("BiZiGaoGuang");
    ASSERT_TRUE(object);
    auto* pen = object->Get<ContactTool>();
    ASSERT_TRUE(pen);
    ASSERT_TRUE(StepUntil([&] { return pen->isReady; }, 600));
    std::optional<Engine::Rect> face = ToolBase::FaceBox();
    ASSERT_TRUE(face);
    auto* tip = object->Get<Engine::Collider2D>();
    ASSERT_TRUE(tip);
    auto tipOnFace = [&] { return face->Contains(tip->bounds().center()); };
    EXPECT_FALSE(tipOnFace()) << "it arrived with its tip on her face";
    const Engine::Vector3 grip = pen->transform()->position();
    const Engine::Vector2 tipAt = tip->bounds().center();
    const Engine::Vector3 toTip{tipAt.x - grip.x, tipAt.y - grip.y, 0};
    const Engine::Vector3 forehead{face->center().x, face->yMax() - face->height * 0.15f, 0};
    Press(grip);
    for (int i = 1; i <= 10; ++i) MoveTo(grip + (forehead - toTip - grip) * (i / 10.0f));
    ASSERT_TRUE(tipOnFace());
    const Engine::Vector3 own = pen->transform()->position();
    ASSERT_FALSE(face->Contains({own.x, own.y})) << "its own point is on her face: nothing to show";
    Release();
    Step(40);
    EXPECT_FALSE(tipOnFace()) << "it was left on her face";
    EXPECT_FALSE(pen->OnFace());
    EXPECT_TRUE(pen->isReady) << "the step goes on";
}

class ToolTips : public ToolTipsScene, public ::testing::WithParamInterface<PlanRow> {};

TEST_P(ToolTips, TheDrawnTipOverTheTargetFinishesTheStep) {
    const PlanRow& row = GetParam();
    Engine::SceneObject* object = StartRow(row);
    ASSERT_TRUE(object);
    Step(2);
    PickStyle(object);
    // The mask's step ends with its page, which is peeled, not aimed: its brush is done once the
    // cream covers her face.
    Engine::Ref<DrawableExt> cream = row.tool == "RuShuangMianMoTool" ? object->Get<DrawableExt>() : nullptr;
    bool creamOn = false;
    auto done = [&] {
        if (cream && cream->canPaint) creamOn = true;
        return Finishes() > 0 || (creamOn && cream && !cream->canPaint);
    };
    for (int frame = 0; frame < 3000 && !done() && moves < 40; ++frame) {
        if (!PlayOnce()) Step();
    }
    if (cream) {
        EXPECT_TRUE(done()) << "the cream was not painted after " << moves << " drags of its tip";
        return;
    }
    EXPECT_GT(Finishes(), 0) << row.tool << " of " << row.character << " did not finish after " << moves
                             << " drags of its tip";
}

INSTANTIATE_TEST_SUITE_P(Plans, ToolTips, ::testing::ValuesIn(PlanRows()),
                         [](const ::testing::TestParamInfo<PlanRow>& info) {
                             return info.param.character + "_" + info.param.tool;
                         });

// The tweezers' tips held still anywhere in the nose's dotted box (as a point of the box, 0,0
// bottom left) close on the hair of that side: the box is the area that works, though each hair
// is a speck in it.
class TweezerBox : public ToolTipsScene, public ::testing::WithParamInterface<Engine::Vector2> {};

TEST_P(TweezerBox, TipsHeldAnywhereInTheBoxTakeAHair) {
    const Engine::Vector2 uv = GetParam();
    PlanRow row{"Mila", "NieZi"};
    for (const PlanStep& step : PlanOf("Mila"))
        if (step.tool == "NieZi") row = {"Mila", step.tool, step.level, step.index};
    Engine::SceneObject* object = StartRow(row);
    ASSERT_TRUE(object);
    Engine::Ref<NieZiTool> tweezers(object->Get<NieZiTool>());
    ASSERT_TRUE(tweezers);
    ASSERT_TRUE(StepUntil([&] { return tweezers->isReady && OutlinedBox(); }, 600))
        << "the tweezers never came in";
    const Engine::Rect box = *OutlinedBox();
    const Engine::Vector3 aim{box.x + box.width * uv.x, box.y + box.height * uv.y, 0};
    // Where the tips sit from the finger, found with a press well below the face; then the
    // finger comes down at once where the tips land on the point (no path across a hair), and
    // stays still.
    const Engine::Vector3 below{box.center().x, box.y - 4, 0};
    Press(below);
    Step(2);
    std::optional<Engine::Vector3> tip = DrawnTip(object);
    ASSERT_TRUE(tip);
    ASSERT_FALSE(tweezers->Applying());
    Release();
    Step();
    Press(aim - (*tip - below));
    StepUntil([&] { return !tweezers || tweezers->Applying(); }, 30);
    ASSERT_TRUE(tweezers);
    EXPECT_TRUE(tweezers->Applying())
        << "no hair taken with the tips at " << uv.x << "," << uv.y << " of the box";
    if (std::fabs(uv.x - 0.5f) > 0.2f && tweezers->collider) {
        const bool rightHalf = uv.x > 0.5f;
        EXPECT_EQ(tweezers->collider->transform()->position().x > box.center().x, rightHalf)
            << "the hair of the other side was taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Points, TweezerBox,
                         ::testing::Values(Engine::Vector2{0.5f, 0.5f}, Engine::Vector2{0.04f, 0.1f},
                                           Engine::Vector2{0.96f, 0.1f}, Engine::Vector2{0.04f, 0.9f},
                                           Engine::Vector2{0.96f, 0.9f}, Engine::Vector2{0.5f, 0.1f},
                                           Engine::Vector2{0.5f, 0.9f}, Engine::Vector2{0.25f, 0.5f},
                                           Engine::Vector2{0.75f, 0.5f}),
                         [](const ::testing::TestParamInfo<Engine::Vector2>& info) {
                             auto percent = [](float v) {
                                 return std::to_string(static_cast<int>(v * 100 + 0.5f));
                             };
                             return "At" + percent(info.param.x) + "_" + percent(info.param.y);
                         });

}  // namespace

// A DIY game resumed with the foam spread and the razor still to come shows her foamed, as she
// was when she left (the booth and the photo too); with the razor done the foam is gone.
TEST_F(ToolsSceneTest, ADiyResumeKeepsTheFoamUntilTheRazorIsDone) {
    ASSERT_TRUE(LoadFor("GuaDao"));
    const std::vector<std::string> steps = controller->charDescModel->GetLevelTools(0);
    auto indexOf = [&](const std::string& tool) {
        return static_cast<int>(std::find(steps.begin(), steps.end(), tool) - steps.begin());
    };
    const int foam = indexOf("PaoMo"), razor = indexOf("GuaDao");
    ASSERT_LT(foam, static_cast<int>(steps.size()));
    ASSERT_LT(razor, static_cast<int>(steps.size()));
    ASSERT_TRUE(Layers().paomo && Layers().shenghucha);
    struct Case {
        std::vector<int> done;
        bool foamShown;
    };
    for (const Case& c : {Case{{foam}, true}, Case{{foam, razor}, false}, Case{{razor}, false}}) {
        SCOPED_TRACE(c.done.size());
        Layers().paomo->sceneObject()->SetActive(false);
        Layers().shenghucha->sceneObject()->SetActive(true);
        controller->DIYRestoreLayers(c.done);
        EXPECT_EQ(Shown(Layers().paomo.Get()), c.foamShown);
        EXPECT_FALSE(Shown(Layers().shenghucha.Get())) << "the stubble shows through";
    }
}

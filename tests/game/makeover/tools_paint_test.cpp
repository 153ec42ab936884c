// The one-area paint tools on the real headless renderer, started by the makeover controller
// from their templates and played with pointer events as a player would: each finishes its step
// once, changes the face as it should, ignores input until it is ready and while a modal window
// is open, and the two style tools apply the variant picked on the strip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "game/makeover/drawable_ext.h"
#include "game/core/paint_materials.h"
#include "game/makeover/tools/kou_hong_tool.h"
#include "game/makeover/tools/one_area_paint_tool.h"
#include "game/makeover/tools/sai_hong_tool.h"
#include "game/core/links/makeover_links.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/game/makeover/controller_fixture.h"

namespace {

// The settings window's input guard, as the screens would answer it.
void SetInputGuard(bool on) {
    // The lambda copies `on` because the hook is called long after this function has returned. A
    // second call replaces the first answer, so a test can flip the guard halfway through.
    MakeoverLinks::hooks().mouseButtonOnUse = [on] { return on; };
    MakeoverLinks::hooks().isPointerOverUIObject = [] { return true; };
}

using namespace ControllerTesting;

// Every layer path the seven tools touch, each an 8 x 8 white sprite at the character's origin.
const std::vector<std::string> kPaths = {
    "fugai/paomo",          "jifu/shenghucha",      "zhuang/fenbing",    "zhuang/liangaoguang",
    "zhuang/saihong01",     "zhuang/saihong02",     "zhuang/saihong_hd", "zuibu/zuiba",
    "zuibu/kouhong01",      "zuibu/kouhong02",      "zuibu/kouhong_hd",  "zuibu/kouhongzhang01",
    "zuibu/kouhongzhang02", "zuibu/kouhongzhang_hd"};

// A missing renderer counts as hidden. Only the object's own switch is read, so a layer under a
// hidden parent still counts as shown.
bool LayerShown(Engine::SpriteRenderer* r) {
    return r && r->sceneObject()->activeSelf();
}

// The pixel list must match the size: 4 x 4 needs 16 colours.
std::shared_ptr<Engine::Texture2D> WhiteBrush() {
    auto t = std::make_shared<Engine::Texture2D>(4, 4);
    t->SetPixels(std::vector<Engine::Color>(16, Engine::Color::white()));
    t->Apply();
    return t;
}

// Order matters for users of this fixture: PaintTemplate registers the tool's prefab first, then
// Start packages Amy, loads her and starts the plan's first tool. After that DragOverLayer feeds
// the pointer, and Finishes and Layers read what came of it.
class ToolsPaintTest : public ControllerTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(RenderTestSupport::StartHeadless());
        PaintMaterials::SetSource({});
        // Input is let through from the start; a test that needs it blocked turns the guard off
        // itself.
        SetInputGuard(true);
        auto* cam = Engine::SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 0, -10});
        camera = cam->Add<Engine::Camera>();
        camera->SetOrthographicSize(0.32f);
    }
    void TearDown() override {
        // The hooks are shared by the whole program, so a guard left off by one test would block
        // the input of the next.
        SetInputGuard(true);
        // The active texture is unbound first, so that none of the temporaries released next is
        // still the render target.
        Engine::RenderTexture::SetActive(nullptr);
        Engine::RenderTexture::ReleaseUnusedTemporaries();
    }

    // A level entry is "tool,level", as in "KouHong,1". The order inside the three style lists is
    // the variant number: for the lipstick 0 is kouhong01, 1 is kouhong02 and 2 is kouhong_hd. The
    // tests compare the stored picks with these positions.
    void Amy(std::vector<std::string> levels) {
        Json desc = BaseDesc(std::move(levels));
        desc["paomo"] = "fugai/paomo";
        desc["shenghucha"] = "jifu/shenghucha";
        desc["fenbing"] = "zhuang/fenbing";
        desc["liangaoguang"] = "zhuang/liangaoguang";
        desc["zuiba"] = "zuibu/zuiba";
        desc["saihong"] = {"zhuang/saihong01", "zhuang/saihong02", "zhuang/saihong_hd"};
        desc["kouhong"] = {"zuibu/kouhong01", "zuibu/kouhong02", "zuibu/kouhong_hd"};
        desc["kouhongzhang"] = {"zuibu/kouhongzhang01", "zuibu/kouhongzhang02", "zuibu/kouhongzhang_hd"};
        CharacterParts parts;
        parts.paths = kPaths;
        Package("Amy", MakeCharacterBundle("Amy", desc.dump(), parts));
    }

    // "Tool/<name>": the tool class with a painter (no brush: the test gives it one), parked
    // just off the layer and working beside it.
    void PaintTemplate(const std::string& name, const std::string& cls, DrawMode mode) {
        Json tool = {{"type", cls}, {"startPos", {0.3, 0.2, 0}}, {"endPos", {0.1, 0.1, 0}}};
        // The brush size equals the 4 x 4 texture from WhiteBrush. Json::array states outright
        // that the components form a list, where bare braces could be read as an object.
        Json prefab = {{"name", name},
                       {"components", Json::array({{{"type", "Transform"}},
                                                   {{"type", "DrawableExt"},
                                                    {"drawMode", mode == DrawMode::Draw ? "Draw" : "Erase"},
                                                    {"brushSize", {4, 4}},
                                                    {"alphaValue", 1.0}},
                                                   tool})}};
        templates->Add("Tool/" + name + ".prefab.json", prefab.dump());
    }

    // Loads Amy with `levels`, shows the stage and starts the first tool; the tool's painter
    // gets a white brush.
    OneAreaPaintTool* Start(std::vector<std::string> levels) {
        // The character has to be packaged before the load by index, and the load has to be done
        // before StartGame has a plan to run.
        Amy(levels);
        LoadFromIndex(0);
        levelBase->SetActive(true);
        controller->StartGame();
        Engine::SceneObject* object = RunningTool();
        // Callers assert on the result, so a tool that did not start fails the test there instead
        // of crashing later.
        if (!object) return nullptr;
        auto* tool = object->Get<OneAreaPaintTool>();
        // The template carries no brush, so it is set here, before the test sends any pointer
        // event.
        if (auto* painter = object->Get<DrawableExt>()) painter->brushTex = WhiteBrush();
        return tool;
    }

    Engine::Vector2 Screen(Engine::Vector3 world) const { return camera->WorldToScreenPoint(world).xy(); }

    // A press, a few moves over the layer's centre and a release, a frame each.
    void DragOverLayer(OneAreaPaintTool* tool) {
        // The tool must have a paint layer at this point; the pointer is not checked.
        Engine::Vector3 centre = tool->PaintLayer()->transform()->position();
        std::vector<Engine::Vector2> path;
        // The tool works beside the finger, so each wanted paint point is turned into the pointer
        // position that puts the brush there. With the centre at x = 0 the brush passes -0.02, 0
        // and 0.02.
        for (float dx : {-0.02f, 0.0f, 0.02f})
            path.push_back(Screen(tool->PointerForPaintPoint(centre + Engine::Vector3(dx, 0, 0))));
        Engine::InputFeed::PointerDown(path[0].x, path[0].y);
        Frames(1);
        // The first move repeats the press position. With the press and the release, the drag
        // takes five frames.
        for (const auto& p : path) {
            Engine::InputFeed::PointerMove(p.x, p.y);
            Frames(1);
        }
        Engine::InputFeed::PointerUp(path.back().x, path.back().y);
        Frames(1);
    }

    // Counts the reports for plan index 0, the tool that Start began.
    int Finishes() const { return CountOf("SetItemFinished 0"); }
    // Valid only once a character is loaded. It is read afresh on each call, so a layer swapped by
    // a pick is seen.
    TargetLayer& Layers() const { return *controller->globalLayer; }

    Engine::Camera* camera = nullptr;
};

// One row of the table. The name serves as template name, plan entry, preference key and test
// name, so it has to be the same in all four.
struct ToolCase {
    const char* name;
    const char* cls;
    DrawMode mode;
    // What the face shows once the tool is done.
    std::function<void(ToolsPaintTest&, TargetLayer&)> check;
};

class EveryPaintTool : public ToolsPaintTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(EveryPaintTool, FinishesOnceThroughPointerDragsAndChangesTheFace) {
    const ToolCase& c = GetParam();
    PaintTemplate(c.name, c.cls, c.mode);
    // The second entry gives the controller a step to move on to: the index going from 0 to 1 is
    // the sign that the first one ended.
    OneAreaPaintTool* tool = Start({std::string(c.name) + ",1", "PaoMo,1"});
    ASSERT_TRUE(tool);
    // The tool's object may be gone once its step is over. The reference then reads as absent,
    // where the plain pointer would dangle.
    Engine::Ref<OneAreaPaintTool> ref(tool);
    ASSERT_TRUE(RunUntil([&] { return ref && ref->isReady; }, 600));

    DragOverLayer(tool);
    ASSERT_TRUE(RunUntil([&] { return controller->curToolIndex == 1; }, 600)) << c.name;
    EXPECT_EQ(Finishes(), 1);
    EXPECT_EQ(Engine::Prefs::GetInt(c.name), 1);
    c.check(*this, Layers());

    // More drags after the finish report nothing more.
    if (ref) {
        // Readiness is forced back on so that the drag is not simply turned away for that reason;
        // a second report would then show up in the count.
        ref->isReady = true;
        DragOverLayer(ref.Get());
    }
    // Leaves time for a delayed second report to arrive before the count is checked.
    Frames(90);
    EXPECT_EQ(Finishes(), 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    OneAreaTools, EveryPaintTool,
    ::testing::Values(
        ToolCase{"PaoMo", "PaoMoTool", DrawMode::Draw,
                 [](ToolsPaintTest&, TargetLayer& l) {
                     EXPECT_FALSE(LayerShown(l.shenghucha.Get()));  // under the foam
                     EXPECT_TRUE(LayerShown(l.paomo.Get()));
                 }},
        ToolCase{"GuaDao", "GuaDaoTool", DrawMode::Erase,
                 [](ToolsPaintTest&, TargetLayer& l) {
                     // The razor has to clear both the foam and the layer beneath it.
                     EXPECT_FALSE(LayerShown(l.paomo.Get()));
                     EXPECT_FALSE(LayerShown(l.shenghucha.Get()));
                 }},
        ToolCase{"DianDongGuaDao", "DianDongGuaDaoTool", DrawMode::Erase,
                 [](ToolsPaintTest&, TargetLayer& l) { EXPECT_FALSE(LayerShown(l.shenghucha.Get())); }},
        ToolCase{"FenBing", "FenBingTool", DrawMode::Draw,
                 [](ToolsPaintTest&, TargetLayer& l) {
                     EXPECT_TRUE(LayerShown(l.fenbing.Get()));
                     // The finished layer must be back on the shared default material, not on one
                     // used for painting.
                     EXPECT_EQ(l.fenbing->sharedMaterial(), PaintMaterials::Current().defaultMat);
                 }},
        ToolCase{"LianGaoGuang", "LianGaoGuangTool", DrawMode::Draw,
                 [](ToolsPaintTest&, TargetLayer& l) {
                     EXPECT_TRUE(LayerShown(l.liangaoguang.Get()));
                     EXPECT_EQ(l.liangaoguang->sharedMaterial(), PaintMaterials::Current().defaultMat);
                 }}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

TEST_F(ToolsPaintTest, InputIsIgnoredBeforeTheToolIsReadyAndWhileTheGuardIsOff) {
    PaintTemplate("PaoMo", "PaoMoTool", DrawMode::Draw);
    OneAreaPaintTool* tool = Start({"PaoMo,1", "GuaDao,1"});
    ASSERT_TRUE(tool);
    auto* painter = tool->sceneObject()->Get<DrawableExt>();
    ASSERT_FALSE(tool->isReady);
    DragOverLayer(tool);  // still arriving
    EXPECT_FALSE(tool->isDragging);
    EXPECT_FLOAT_EQ(painter->GetPaintPercent(), 0);

    ASSERT_TRUE(RunUntil([&] { return tool->isReady; }, 600));
    SetInputGuard(false);  // a modal window is open
    // The guard has to stop the tool from following the finger as well as from painting, so its
    // resting place is kept for comparison.
    const Engine::Vector3 parked = tool->transform()->position();
    DragOverLayer(tool);
    EXPECT_FALSE(tool->isDragging);
    EXPECT_EQ(tool->transform()->position(), parked);
    EXPECT_FLOAT_EQ(painter->GetPaintPercent(), 0);
    EXPECT_EQ(Finishes(), 0);

    SetInputGuard(true);
    // The same drag now finishes the step, which shows that the guard, and not a missed layer,
    // held back the one before.
    DragOverLayer(tool);
    EXPECT_TRUE(RunUntil([&] { return Finishes() == 1; }, 120));
}

TEST_F(ToolsPaintTest, TheLipstickPaintsTheHolidayVariantPickedFirstOnTheStrip) {
    // Set before Start, because the tool's holiday count is already checked right after it.
    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 1;  // holiday styles offered first
    PaintTemplate("KouHong", "KouHongTool", DrawMode::Draw);
    // The cast gives null both when no tool started and when it is of another class, so one
    // assertion covers both.
    auto* tool = dynamic_cast<KouHongTool*>(Start({"KouHong,1", "PaoMo,1"}));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->hdCount, 1);
    // Time alone must not make a style tool ready.
    Frames(70);
    EXPECT_FALSE(tool->isReady);  // waits for a pick

    tool->OnSelectCallback(0);  // the strip's first icon: the holiday lipstick, variant 2
    ASSERT_TRUE(RunUntil([&] { return tool->isReady; }, 600));
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_kouhong_"), 2);
    EXPECT_EQ(Layers().kouhong->sceneObject()->name(), "kouhong_hd");
    EXPECT_TRUE(LayerShown(Layers().kouhong.Get()));

    DragOverLayer(tool);
    ASSERT_TRUE(RunUntil([&] { return Finishes() == 1; }, 600));
    // The finished lips are a separate layer of the same variant. The painted layer and the bare
    // mouth are both hidden once it shows.
    EXPECT_EQ(Layers().kouhongzhang->sceneObject()->name(), "kouhongzhang_hd");
    EXPECT_TRUE(LayerShown(Layers().kouhongzhang.Get()));
    EXPECT_FALSE(LayerShown(Layers().kouhong.Get()));
    EXPECT_FALSE(LayerShown(Layers().zuiba.Get()));
}

TEST_F(ToolsPaintTest, ThePlainBlushPickMapsStripPositionsToVariants) {
    PaintTemplate("SaiHong", "SaiHongTool", DrawMode::Draw);
    auto* tool = dynamic_cast<SaiHongTool*>(Start({"SaiHong,1", "PaoMo,1"}));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->hdCount, 0);  // showHoliday 0: the holiday blush is not offered
    // With no holiday styles in front, position and variant agree: position 1 is stored as 1 and
    // selects the second path, saihong02.
    tool->OnSelectCallback(1);
    ASSERT_TRUE(RunUntil([&] { return tool->isReady; }, 600));
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_saihong_"), 1);
    EXPECT_EQ(Layers().saihong->sceneObject()->name(), "saihong02");
    DragOverLayer(tool);
    ASSERT_TRUE(RunUntil([&] { return Finishes() == 1; }, 600));
    EXPECT_TRUE(LayerShown(Layers().saihong.Get()));
    EXPECT_EQ(Layers().saihong->sharedMaterial(), PaintMaterials::Current().defaultMat);
}

TEST_F(ToolsPaintTest, APickWithTheNextLevelButtonShownOnlySwapsTheFinishedLook) {
    PaintTemplate("KouHong", "KouHongTool", DrawMode::Draw);
    // The plan has a single step, so this tool is also the level's last.
    auto* tool = dynamic_cast<KouHongTool*>(Start({"KouHong,1"}));
    ASSERT_TRUE(tool);
    hud[HudControl::NextLevelBtn] = true;  // the level's last step is done, the strip stayed open
    // With the variants hidden beforehand, a finished look that shows at the end must have been
    // switched on by the pick.
    for (const char* variant :
         {"kouhong01", "kouhong02", "kouhong_hd", "kouhongzhang02"})  // as a character ships them
        controller->curCharacterT->Find(std::string("zuibu/") + variant)->sceneObject()->SetActive(false);
    tool->OnSelectCallback(1);
    // Waits long enough for an approach or a report to show up, if the pick had started one.
    Frames(150);
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_kouhong_"), 1);
    EXPECT_EQ(Layers().kouhongzhang->sceneObject()->name(), "kouhongzhang02");
    EXPECT_TRUE(LayerShown(Layers().kouhongzhang.Get()));
    EXPECT_FALSE(LayerShown(Layers().kouhong.Get()));
    EXPECT_FALSE(tool->isReady);  // nothing to paint
    // No drag was made, and the pick by itself must not count as finishing the step.
    EXPECT_EQ(Finishes(), 0);
}

}  // namespace

// The DIY mode over the real controller, HUD, DIY step strip and step hint: a DIY character
// from the DIY roster, steps picked in any order on the strip, the DIY record after every step,
// and a stored game resumed with its finished steps on the face.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/links/screen_links.h"
#include "game/core/ui_mgr.h"
#include "game/makeover/step_select_panel.h"
#include "game/makeover/tool_select_panel.h"
#include "game/screens/main_ui.h"
#include "game/screens/title_ui.h"
#include "game/screens/progress_item.h"
#include "tests/game/makeover/controller_fixture.h"

ENGINE_COMPONENT(ScriptedTestTool, "ScriptedTestTool")

namespace {

using namespace ControllerTesting;
using VivoZa::Scripts::UI::MainUI;
using Look = ProgressItem::Look;

// Four DIY steps: lipstick, blush, foam, razor.
const std::vector<std::string> kPlan = {"KouHong,1", "SaiHong,1", "PaoMo,1", "GuaDao,1"};
const std::vector<std::string> kPaths = {"face/mask", "zuibu/zuiba", "zuibu/kouhongzhang01",
                                         "zhuang/saihong01", "jifu/shenghucha"};

std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(GD_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DiyModeTest : public ControllerTest {
  protected:
    DiyModeTest() {
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        for (const char* screen :
             {"MainUI", "StepSelectPanel", "StepsDescriptionUI", "DIYWindowUI", "ToolSelectPanel"}) {
            const std::string path = std::string("Prefabs/UI/") + screen + ".json";
            templates->Add(path, SourceFile("content/packaged/" + path));
        }
        for (const std::string& step : kPlan) ToolTemplate(step.substr(0, step.find(',')));

        auto& config = Core::Mgrs::ConfigMgr::Ins();
        config.assetVersionData.push_back(Row("Dee", "dee00003", 1));
        config.assetVersionData.push_back(Row("Eve", "eve00004", 1));
        config.roleDIYAdConfigList.resize(2);
        config.roleDIYAdConfigList[0].JueseName = "Dee";
        config.roleDIYAdConfigList[1].JueseName = "Eve";
        DiyCharacter("Dee", kPlan);
        DiyCharacter("Eve", {"SaiHong,1", "KouHong,1"});

        auto* langObject = Engine::SceneObject::Create("GPLocalizeMgr");
        langObject->Add<GPLocalizeMgr>()->_systemLanguage = "English";
        canvasObject = Engine::SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvasObject->Add<Engine::Canvas>()->UpdateRoot();
        controller->uiCanvas = canvasObject->transform();
        auto* mgrObject = Engine::SceneObject::Create("UIMgr");
        mgr = mgrObject->Add<Core::Mgrs::UIMgr>();
        for (int i = 0; i < Core::kScreenTypeCount; ++i) {
            auto type = static_cast<Core::ScreenType>(i);
            mgr->TemplateField(type) = Core::DefaultScreenTemplatePath(type);
        }
        mgr->uiCanvas = canvasObject->transform();
        mgr->OnInit();
        MainUI::InstallLinks();
        hud = mgr->OnOpen<MainUI>();
    }

    void DiyCharacter(const std::string& name, const std::vector<std::string>& plan) {
        Json desc = BaseDesc(plan);
        desc["zuiba"] = "zuibu/zuiba";
        desc["kouhong"] = {"zuibu/kouhongzhang01"};
        desc["kouhongzhang"] = {"zuibu/kouhongzhang01"};
        desc["saihong"] = {"zhuang/saihong01"};
        desc["shenghucha"] = "jifu/shenghucha";
        // Make-up starts off the face.
        Json prefab = Json::parse(CharacterPrefab(name, kPaths, name + ":" + name + "/skin"));
        std::function<void(Json&)> hideMakeUp = [&](Json& node) {
            const std::string n = node["name"].get<std::string>();
            if (n == "kouhongzhang01" || n == "saihong01") node["active"] = false;
            for (Json& child : node["children"]) hideMakeUp(child);
        };
        hideMakeUp(prefab);
        CharacterParts parts;
        parts.templateText = prefab.dump();
        Package(name, MakeCharacterBundle(name, desc.dump(), parts));
    }

    // Waits for the DIY game to be under way (its step's tool running).
    void WaitForStep() {
        ASSERT_TRUE(RunUntil([&] { return controller->isDIY && RunningTool(); })) << Called("HomePageUI");
    }
    std::string Record() const { return Engine::Prefs::GetString("diymakeup_progress", ""); }
    std::string Running() const {
        Engine::SceneObject* t = RunningTool();
        return t ? t->name() : std::string();
    }
    Engine::SceneObject* Layer(const std::string& path) const {
        Engine::Transform* t = controller->curCharacterT ? controller->curCharacterT->Find(path) : nullptr;
        return t ? t->sceneObject() : nullptr;
    }
    bool Shown(const std::string& path) const { return Layer(path) && Layer(path)->activeSelf(); }
    std::string Looks() const {
        std::string s;
        TitleUI* bar = hud->diytitleUi.Get();
        for (int i = 0; bar && i < bar->itemCount(); ++i) {
            Look l = bar->item(i)->look();
            s += l == Look::Pending ? 'P' : l == Look::Current ? 'C' : 'F';
        }
        return s;
    }
    StepSelectPanel* Strip() const { return mgr->GetUI<StepSelectPanel>(); }

    Engine::SceneObject* canvasObject = nullptr;
    Core::Mgrs::UIMgr* mgr = nullptr;
    MainUI* hud = nullptr;
};

TEST_F(DiyModeTest, AFreshDiyGameStartsItsFirstStepWithTheStripAndTheRecord) {
    Engine::Prefs::SetString("diymakeup_progress", "1,0");
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    WaitForStep();
    EXPECT_EQ(Record(), "0");
    EXPECT_EQ(controller->curCharacterName, "Dee");
    EXPECT_EQ(Running(), "KouHong");
    EXPECT_TRUE(controller->curDIYLevel);
    EXPECT_FALSE(controller->curLevel);
    EXPECT_TRUE(levelBase->activeSelf());
    EXPECT_EQ(levelBase->transform()->localScale(), Engine::Vector3(0.7f, 0.7f, 0.7f));
    ASSERT_TRUE(Strip());
    EXPECT_TRUE(Strip()->activeSelf());
    EXPECT_EQ(Strip()->content->childCount(), 1 + 4);  // the template and one icon a step
    EXPECT_EQ(Strip()->content->GetChild(3)->sceneObject()->name(), "PaoMo");
    EXPECT_EQ(Looks(), "CPPP");
    EXPECT_FALSE(MainUI::IsShown(hud->titleUI->sceneObject()));

    // The strip slides up after half a second and marks the current step; under a step without
    // a style strip (the test's tool opens none) it stands lower, clear of the tool waiting above.
    FramesFor(1.2);
    EXPECT_NEAR(Strip()->transform()->localPosition().y,
                StepSelectPanel::kShownY - StepSelectPanel::kBareDrop, 1);
    EXPECT_TRUE(Strip()->content->GetChild(1)->Find("xzImage")->sceneObject()->activeSelf());
    EXPECT_FALSE(Strip()->content->GetChild(2)->Find("xzImage")->sceneObject()->activeSelf());

    // A style strip over it raises it to make room for the style row; its close lowers it again,
    // and a close and an opening in one frame (the next style step) leave it up.
    ToolSelectPanel* styles = mgr->OnOpen<ToolSelectPanel>(
        Core::Base::UI::UIArgs::Of(std::vector<std::string>{"kouhong0"}, std::string("KouHong"), false));
    ASSERT_TRUE(styles);
    FramesFor(StepSelectPanel::kFitSeconds + 0.1);
    EXPECT_NEAR(Strip()->transform()->localPosition().y, StepSelectPanel::kShownY, 1);
    mgr->OnClose<ToolSelectPanel>();
    mgr->OnOpen<ToolSelectPanel>(
        Core::Base::UI::UIArgs::Of(std::vector<std::string>{"saihong0"}, std::string("SaiHong"), false));
    FramesFor(StepSelectPanel::kFitSeconds + 0.1);
    EXPECT_NEAR(Strip()->transform()->localPosition().y, StepSelectPanel::kShownY, 1);
    mgr->OnClose<ToolSelectPanel>();
    FramesFor(StepSelectPanel::kFitSeconds + 0.1);
    EXPECT_NEAR(Strip()->transform()->localPosition().y,
                StepSelectPanel::kShownY - StepSelectPanel::kBareDrop, 1);
}

TEST_F(DiyModeTest, FinishedStepsAreRecordedOnceEachInTheOrderPlayed) {
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    WaitForStep();
    // Step 2 (the foam) first, then step 0 twice.
    controller->curDIYToolIndex = 2;
    controller->OnFinishTool();
    EXPECT_EQ(Record(), "0,2");
    controller->curDIYToolIndex = 0;
    controller->OnFinishTool();
    controller->OnFinishTool();
    EXPECT_EQ(Record(), "0,2,0");

    // A new style picked on step 0 opens it again; its finish closes it again.
    controller->DeleteToolData("KouHong");
    EXPECT_EQ(Record(), "0,2");
    controller->OnFinishTool();
    EXPECT_EQ(Record(), "0,2,0");
    // Outside DIY mode a pick leaves the record alone.
    controller->isDIY = false;
    controller->DeleteToolData("KouHong");
    EXPECT_EQ(Record(), "0,2,0");
}

TEST_F(DiyModeTest, AStoredGameResumesAtItsFirstOpenStepWithTheFinishedOnesOnTheFace) {
    struct Case {
        const char* stored;
        const char* character;
        const char* step;
        bool lipstickOn, blushOn;
        const char* recordAfter;
    };
    const Case cases[] = {
        {"0,0,3", "Dee", "SaiHong", true, false, "0,0,3"},
        {"0,1,2", "Dee", "KouHong", false, true, "0,1,2"},
        {"1,1", "Eve", "SaiHong", true, false, "1,1"},  // Eve's step 1 is her lipstick
        {"", "Dee", "KouHong", false, false, ""},
        {"x,1", "Dee", "KouHong", false, false, "0"},              // unreadable: a fresh game, rewritten
        {"99,1", "Dee", "KouHong", false, false, "0"},             // a roster shortened by an update
        {"0,y,1", "Dee", "KouHong", false, true, "0,y,1"},         // a step that is no number is skipped
        {"0,0,1,2,3", "Dee", "KouHong", true, true, "0,0,1,2,3"},  // all done: step 0 again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Engine::Prefs::SetString("diymakeup_progress", c.stored);
        calls.clear();
        ScreenLinks::LoadDIYProgress();
        WaitForStep();
        EXPECT_EQ(controller->curCharacterName, c.character);
        EXPECT_EQ(Running(), c.step);
        EXPECT_EQ(Shown("zuibu/kouhongzhang01"), c.lipstickOn);
        EXPECT_EQ(Shown("zuibu/zuiba"), !c.lipstickOn);
        EXPECT_EQ(Shown("zhuang/saihong01"), c.blushOn);
        EXPECT_EQ(Record(), c.recordAfter);
        controller->OnBackToMain();
        Frames(2);
    }
}

TEST_F(DiyModeTest, TheStripScrollsSoItsLastFourIconsStayInView) {
    struct Case {
        int step, count;
        float x;
    };
    for (const Case& c :
         {Case{2, 10, 0}, Case{0, 10, 0}, Case{3, 10, -894}, Case{5, 10, -1490}, Case{6, 10, -1788},
          Case{8, 10, -1788}, Case{9, 10, -1788}, Case{3, 4, 0 + 1192 - 1192}, Case{2, 3, 0}})
        EXPECT_FLOAT_EQ(StepSelectPanel::RowX(c.step, c.count), c.x) << c.step << " of " << c.count;
}

TEST_F(DiyModeTest, LeavingAnUnfinishedStepTakesItsPartialLookOffAndStartsTheChosenOne) {
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    WaitForStep();
    FramesFor(1.2);
    // The lipstick under way has painted part of the lips.
    Layer("zuibu/kouhongzhang01")->SetActive(true);
    Layer("zuibu/zuiba")->SetActive(false);
    Engine::Tween* pulse =
        Engine::Tweens::Scale(canvasObject->transform(), 1.0f, 30);  // another screen's tween
    Util::OpenRayMask();

    Strip()->OnClickIcon("SaiHong");
    EXPECT_FALSE(Shown("zuibu/kouhongzhang01"));
    EXPECT_TRUE(Shown("zuibu/zuiba"));
    EXPECT_EQ(controller->curDIYToolIndex, 1);
    Frames(1);
    EXPECT_EQ(Running(), "SaiHong");
    EXPECT_EQ(Looks(), "PCPP");
    EXPECT_TRUE(pulse->IsPlaying());  // only the step's own tweens stop
    EXPECT_FALSE(rayMask->activeSelf());
    EXPECT_TRUE(Strip()->content->GetChild(2)->Find("xzImage")->sceneObject()->activeSelf());
    EXPECT_FALSE(Strip()->content->GetChild(1)->Find("xzImage")->sceneObject()->activeSelf());

    // A finished step keeps its look when left.
    controller->OnFinishTool();
    Layer("zhuang/saihong01")->SetActive(true);
    Strip()->OnClickIcon("PaoMo");
    EXPECT_TRUE(Shown("zhuang/saihong01"));
    Frames(1);
    EXPECT_EQ(Looks(), "PFCP");
    EXPECT_EQ(Record(), "0,1");
}

TEST_F(DiyModeTest, ATapWhileAStylePickIsAppliedDoesNothing) {
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    WaitForStep();
    ToolSelectPanel* styles = mgr->OnOpen<ToolSelectPanel>(
        Core::Base::UI::UIArgs::Of(std::vector<std::string>{"kouhong0"}, std::string("KouHong"), false));
    ASSERT_TRUE(styles);
    styles->isCanChangeIcon = false;
    Engine::Ref<Engine::SceneObject> tool = RunningTool();
    Strip()->OnClickIcon("KouHong");
    Strip()->OnClickIcon("PaoMo");
    Frames(1);
    EXPECT_TRUE(tool);
    EXPECT_EQ(controller->curDIYToolIndex, 0);
}

TEST_F(DiyModeTest, TheStyleStripOverTheStepStripDrawsNoBackgroundAndNoHandle) {
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    WaitForStep();
    ToolSelectPanel* styles = mgr->OnOpen<ToolSelectPanel>(
        Core::Base::UI::UIArgs::Of(std::vector<std::string>{"kouhong0"}, std::string("KouHong"), false));
    ASSERT_TRUE(styles && styles->imgBg && styles->imgHandle);
    EXPECT_FALSE(styles->imgBg->enabled());
    EXPECT_FALSE(styles->imgHandle->enabled()) << "it would lie across the second step's icon";
}

// The home reads the chat's art ahead for a makeover; a DIY game, which has no chat, lets it go
// as her load starts, and the home reads it again when it opens.
TEST_F(DiyModeTest, ADiyGameLetsGoOfTheChatTheHomeReadAhead) {
    mgr->Prewarm(Core::ScreenType::TaskUI, {"SpriteAtlas/TaskChat"});
    ASSERT_EQ(mgr->prewarmed.count(Core::ScreenType::TaskUI), 1u);
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    EXPECT_EQ(mgr->prewarmed.count(Core::ScreenType::TaskUI), 0u);
    WaitForStep();
    EXPECT_EQ(Running(), "KouHong");
}

TEST_F(DiyModeTest, ADiyCharacterWithoutStepsGoesBackHome) {
    DiyCharacter("Eve", {"KouHong,2"});  // nothing in the first level
    MakeoverLinks::LoadDIYCharacterFromIndex(1);
    ASSERT_TRUE(RunUntil([&] { return Called("HomePageUI"); }));
    EXPECT_FALSE(RunningTool());
    EXPECT_TRUE(log.Contains("has no steps"));
}

}  // namespace

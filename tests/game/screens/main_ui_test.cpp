// The makeover HUD over the real controller: the packaged HUD and quit screens, the scripted
// test tool for every step, a scripted host for the host's dialogs and the ad SDK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/core/gp_localize_mgr.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/tween.h"
#include "engine/anim/tween_manager.h"
#include "engine/host/null_host.h"
#include "engine/host/scripted_host.h"
#include "engine/input/input_feed.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/asset_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/core/character_desc_model.h"
#include "game/makeover/steps_description_ui.h"
#include "game/makeover/tool_select_panel.h"
#include "game/core/links/screen_links.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/guide_panel_ui.h"
#include "game/screens/level_finish_ui.h"
#include "game/screens/main_ui.h"
#include "game/screens/progress_item.h"
#include "game/screens/quit_game_ui.h"
#include "game/screens/setting_ui.h"
#include "game/screens/title_ui.h"
#include "game/services/ads_manager.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/game/core/ui_render_fixture.h"
#include "tests/game/makeover/controller_fixture.h"

ENGINE_COMPONENT(ScriptedTestTool, "ScriptedTestTool")

namespace {

using namespace ControllerTesting;
using VivoZa::Scripts::UI::MainUI;
using Look = ProgressItem::Look;

// Four levels of 3, 1, 2 and 1 tools.
const std::vector<std::string> kPlan = {"KouHong,1", "SaiHong,1", "MeiTong,1", "HuaMei,2",
                                        "TouFa,3",   "ErHuan,3",  "YiFu,4"};

constexpr const char* kLanguage =
    "Key\tEnglish\tChineseSimplified\n"
    "ID_68\tLeave DIY mode?\t要退出DIY模式吗？\n"
    "ID_69\tLeave\t退出\n"
    "ID_70\tStay\t留下\n"
    "ID_3350\tSTEP {0}\t第{0}步\n";

std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(GD_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HudTest : public ControllerTest {
  protected:
    HudTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        SettingUI::GetMouseButtonOnUse = true;
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});

        for (const char* screen : {"MainUI", "QuitGameUI", "LevelFinishUI", "DIYWindowUI", "SettingUI",
                                   "ToolSelectPanel", "GuidePanelUI"}) {
            const std::string path = std::string("Prefabs/UI/") + screen + ".json";
            templates->Add(path, SourceFile("content/packaged/" + path));
        }
        for (const std::string& step : kPlan) ToolTemplate(step.substr(0, step.find(',')));

        auto* langObject = Engine::SceneObject::Create("GPLocalizeMgr");
        auto* lang = langObject->Add<GPLocalizeMgr>();
        lang->_systemLanguage = "English";
        lang->OnInit(kLanguage);

        canvasObject = Engine::SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvas = canvasObject->Add<Engine::Canvas>();
        canvas->UpdateRoot();
        controller->uiCanvas = canvasObject->transform();
        mgr = CoreTesting::AddScreenMgr(canvasObject->transform());

        MainUI::InstallLinks();  // the real HUD in place of the fixture's recorders
        hud = mgr->OnOpen<MainUI>();
    }
    ~HudTest() override {
        SettingUI::GetMouseButtonOnUse = true;
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
    }

    // Amy loaded at `level` with the stage shown, as after the chat's entrance.
    void LoadAmy(int level = 0) {
        Character("Amy", kPlan);
        controller->curCharacterIndex = 0;
        controller->curLevelIndex = level;
        controller->LoadCharacter("Amy");
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI") || Called("HomePageUI"); }));
        ASSERT_TRUE(Called("TaskUI"));
        levelBase->SetActive(true);
    }

    // The bar's looks, one letter an item: P pending, C current, F finished.
    std::string Looks() const {
        std::string s;
        for (int i = 0; i < hud->titleUI->itemCount(); ++i) {
            Look l = hud->titleUI->item(i)->look();
            s += l == Look::Pending ? 'P' : l == Look::Current ? 'C' : 'F';
        }
        return s;
    }
    std::string RunningToolName() const {
        Engine::SceneObject* t = RunningTool();
        return t ? t->name() : std::string();
    }
    bool LevelFinishOpen() const {
        auto* ui = mgr->GetUI(Core::ScreenType::LevelFinishUI);
        return ui && ui->activeSelf();
    }
    Engine::SceneObject* ObjectOf(Engine::Component* c) const { return c ? c->sceneObject() : nullptr; }
    void Deliver(const std::string& object, const std::string& method, const std::string& payload = "") {
        host->Post({object, method, payload});
        Frames(1);
    }
    std::vector<std::string> EventsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    Engine::ScriptedHost* host = nullptr;
    Engine::SceneObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
    Core::Mgrs::UIMgr* mgr = nullptr;
    MainUI* hud = nullptr;
};

// ---- the screen and the links -----------------------------------------------------------------

TEST_F(HudTest, TheTemplateWiresEveryControlAndInstallsTheControllersEntries) {
    ASSERT_TRUE(hud);
    EXPECT_EQ(MainUI::Ins(), hud);
    EXPECT_TRUE(hud->IsCache());
    for (Engine::Component* c : std::initializer_list<Engine::Component*>{
             hud->bottomBar.Get(), hud->nextToolBtn.Get(), hud->lastToolBtn.Get(), hud->nextLevelBtn.Get(),
             hud->btnSetting.Get(), hud->btnHome.Get(), hud->titleUI.Get(), hud->diytitleUi.Get(),
             hud->titleTxt.Get(), hud->topViewTrans.Get(), hud->bottomViewTrans.Get(),
             hud->btnUnLockAllTool.Get()})
        EXPECT_TRUE(c);
    EXPECT_TRUE(hud->photoBtn);
    EXPECT_FALSE(MainUI::IsShown(ObjectOf(hud->btnUnLockAllTool.Get())));  // hidden by OnInit
    // The controls the input guard keeps tools from pressing through.
    EXPECT_EQ(hud->btnHome->sceneObject()->name(), "HomeBtn");
    EXPECT_EQ(hud->btnSetting->sceneObject()->name(), "BtnSetting");
    EXPECT_EQ(hud->bottomBar->sceneObject()->name(), "BottomBar");

    MakeoverLinks::SetHudControlShown(HudControl::NextLevelBtn, true);
    EXPECT_TRUE(hud->IsNextLevelBtnShown());
    EXPECT_TRUE(MakeoverLinks::IsHudControlShown(HudControl::NextLevelBtn));
    // A control hidden by scale elsewhere reads hidden and comes back whole.
    Engine::SceneObject* next = ObjectOf(hud->nextToolBtn.Get());
    MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, true);
    next->transform()->SetLocalScale({0, 0, 0});
    EXPECT_FALSE(MakeoverLinks::IsHudControlShown(HudControl::NextToolBtn));
    MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, true);
    EXPECT_EQ(next->transform()->localScale(), Engine::Vector3(1, 1, 1));
    MakeoverLinks::SetReturnTool(true);
    EXPECT_TRUE(hud->isReturnTool);
}

TEST_F(HudTest, OpeningWithTrueFliesBothGroupsInWithinHalfASecond) {
    Engine::RectTransform* top = hud->topViewTrans.Get();
    Engine::RectTransform* bottom = hud->bottomViewTrans.Get();
    const Engine::Vector2 topHome = top->anchoredPosition(), bottomHome = bottom->anchoredPosition();

    mgr->OnOpen<MainUI>();  // no argument: nothing moves
    EXPECT_EQ(top->anchoredPosition(), topHome);

    mgr->OnOpen<MainUI>(Core::Base::UI::UIArgs::Of(true));
    EXPECT_EQ(top->anchoredPosition(), Engine::Vector2(0, 600));
    EXPECT_EQ(bottom->anchoredPosition(), Engine::Vector2(0, -600));
    Frames(10);
    // Opened again mid-flight: the groups still come home, not to where they were caught.
    mgr->OnOpen<MainUI>(Core::Base::UI::UIArgs::Of(true));
    Frames(31);
    EXPECT_NEAR(top->anchoredPosition().y, topHome.y, 1e-3f);
    EXPECT_NEAR(bottom->anchoredPosition().y, bottomHome.y, 1e-3f);
}

// The tools keep clear of the top band: Back, settings and the step panel, which hangs lowest
// (170 + 236 units below the screen's top). A fly-in under way does not move the band; a closed
// HUD has none.
TEST_F(HudTest, TheTopBandReachesDownToTheStepPanelWhereverTheFlyInIs) {
    std::optional<float> depth = MakeoverLinks::HudTopBandDepth();
    ASSERT_TRUE(depth);
    EXPECT_NEAR(*depth, 406 * canvas->scaleFactor(), 0.5f);
    mgr->OnOpen<MainUI>(Core::Base::UI::UIArgs::Of(true));
    Frames(10);
    ASSERT_TRUE(MakeoverLinks::HudTopBandDepth());
    EXPECT_NEAR(*MakeoverLinks::HudTopBandDepth(), *depth, 0.5f);
    hud->sceneObject()->SetActive(false);
    EXPECT_FALSE(MakeoverLinks::HudTopBandDepth());
}

// ---- the step bar -------------------------------------------------------------------------------

TEST_F(HudTest, TheStepBarShowsOnePipPerToolOfEachLevel) {
    LoadAmy();
    struct Row {
        int level;
        std::vector<std::string> names;
        bool line;
    };
    const Row rows[] = {
        {0, {"KouHong", "SaiHong", "MeiTong"}, true},
        {1, {"HuaMei"}, false},  // one tool: no line behind it
        {2, {"TouFa", "ErHuan"}, true},
        {9, {"YiFu"}, false},  // past the plan: the plan's last level
    };
    TitleUI* bar = hud->titleUI.Get();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        bar->InitTile(row.level);
        Frames(1);
        ASSERT_EQ(bar->itemCount(), static_cast<int>(row.names.size()));
        for (size_t i = 0; i < row.names.size(); ++i)
            EXPECT_EQ(bar->item(int(i))->sceneObject()->name(), row.names[i]);
        EXPECT_EQ(bar->line->activeSelf(), row.line);
        EXPECT_EQ(Looks(), row.names.empty() ? "" : "C" + std::string(row.names.size() - 1, 'P'));
        // Only the items of this level stay under the bar (with the line and the template).
        EXPECT_EQ(bar->transform()->childCount(), static_cast<int>(row.names.size()) + 2);
        if (row.names.empty()) {
            EXPECT_FALSE(bar->curTitleTxt);
        } else {
            EXPECT_EQ(bar->curTitleTxt.Get(), bar->item(0)->stepTxt.Get());
        }
    }
}

TEST_F(HudTest, TheControllerDrivesTheTitleAndTheBarThroughATool) {
    ToolTemplate("KouHong", 3, 2);  // two steps, done after three frames
    ToolTemplate("SaiHong", -1, 3);
    LoadAmy();
    EXPECT_EQ(hud->titleUI->itemCount(), 3);  // built by the load
    controller->StartGame();
    EXPECT_EQ(hud->titleTxt->text(), "STEP 1");
    EXPECT_EQ(hud->titleUI->curTitleTxt->text(), "0/2");
    hud->SetStepCount(1);
    EXPECT_EQ(hud->titleUI->curTitleTxt->text(), "1/2");

    ASSERT_TRUE(RunUntil([&] { return controller->curToolIndex == 1; }));
    EXPECT_EQ(Looks(), "FPP");
    EXPECT_TRUE(MainUI::IsShown(ObjectOf(hud->nextToolBtn.Get())));

    hud->OnClickNextToolBtn();
    EXPECT_EQ(RunningToolName(), "SaiHong");
    EXPECT_EQ(Looks(), "FCP");
    EXPECT_FALSE(MainUI::IsShown(ObjectOf(hud->nextToolBtn.Get())));
    // The counter moved to the new current pip with the new tool's steps.
    EXPECT_EQ(hud->titleUI->curTitleTxt.Get(), hud->titleUI->item(1)->stepTxt.Get());
    EXPECT_EQ(hud->titleUI->curTitleTxt->text(), "0/3");
    EXPECT_EQ(EventsStartingWith("overtool"),
              std::vector<std::string>{"overtool role=Amy num=0 name=KouHong"});
}

// A whole makeover played through the buttons: at every tool the bar shows that level's steps,
// the steps before the running one ticked, the running one current with the counter under it,
// and the title names the level; the level before the last and the last level included.
TEST_F(HudTest, TheBarFollowsEveryToolOfEveryLevel) {
    for (const std::string& step : kPlan) ToolTemplate(step.substr(0, step.find(',')), 2);
    LoadAmy();
    struct Row {
        const char* tool;
        const char* title;
        const char* looks;
    };
    const Row rows[] = {
        {"KouHong", "STEP 1", "CPP"}, {"SaiHong", "STEP 1", "FCP"}, {"MeiTong", "STEP 1", "FFC"},
        {"HuaMei", "STEP 2", "C"},    {"TouFa", "STEP 3", "CP"},    {"ErHuan", "STEP 3", "FC"},
        {"YiFu", "STEP 4", "C"},
    };
    using Finish = VivoZa::Scripts::UI::LevelFinishUI::LevelFinishUI;
    controller->StartGame();  // as the entrance does
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        ASSERT_EQ(RunningToolName(), row.tool);
        EXPECT_EQ(hud->titleTxt->text(), row.title);
        EXPECT_EQ(Looks(), row.looks);
        const int current = static_cast<int>(std::string(row.looks).find('C'));
        ASSERT_TRUE(hud->titleUI->curTitleTxt);
        EXPECT_EQ(hud->titleUI->curTitleTxt.Get(), hud->titleUI->item(current)->stepTxt.Get());
        EXPECT_EQ(hud->titleUI->curTitleTxt->text(), "0/1");

        // Done: the tick lands on the running step and its counter reads complete.
        ASSERT_TRUE(
            RunUntil([&] { return MainUI::IsShown(ObjectOf(hud->nextToolBtn.Get())) || LevelFinishOpen(); }));
        EXPECT_EQ(hud->titleUI->item(current)->look(), Look::Finished);
        if (LevelFinishOpen()) {
            if (std::string(row.tool) == "YiFu") break;
            auto* finish = mgr->GetUI<Finish>();
            ASSERT_TRUE(finish);
            finish->OnBtnNextClick();
        } else {
            hud->OnClickNextToolBtn();
        }
        Frames(1);
    }
    EXPECT_EQ(controller->curLevelIndex, 4);
}

// Every level kind walked through the buttons: levels of paint steps that report their end, a
// level of one tool, the last level's decoration steps, which count themselves done as they
// start (the controller's index moves on at once), and the clothes step; and a plan of a single
// level holding both kinds. At each start the bar highlights the step being played, never the
// one after it.
TEST_F(HudTest, TheBarHighlightsTheStepBeingPlayedInEveryLevelKind) {
    struct Step {
        const char* tool;
        const char* looks;  // at its start
    };
    struct Plan {
        const char* what;
        const char* character;
        std::vector<std::string> levels;
        std::vector<Step> steps;
    };
    const Plan plans[] = {
        {"one level of paint and decoration steps",
         "Amy",
         {"KouHong,1", "SaiHong,1", "TouFa,1", "TouShi,1", "YiFu,1"},
         {{"KouHong", "CPPPP"},
          {"SaiHong", "FCPPP"},
          {"TouFa", "FFCPP"},
          {"TouShi", "FFFCP"},
          {"YiFu", "FFFFC"}}},
        {"decoration in the last level",
         "Bea",
         {"KouHong,1", "SaiHong,1", "HuaMei,2", "TouFa,3", "TouShi,3", "YanJing,3", "YiFu,3"},
         {{"KouHong", "CP"},
          {"SaiHong", "FC"},
          {"HuaMei", "C"},
          {"TouFa", "CPPP"},
          {"TouShi", "FCPP"},
          {"YanJing", "FFCP"},
          {"YiFu", "FFFC"}}},
    };
    const std::set<std::string> decoration = {"TouFa", "TouShi", "YanJing", "YiFu"};
    using Finish = VivoZa::Scripts::UI::LevelFinishUI::LevelFinishUI;
    for (const Plan& plan : plans) {
        SCOPED_TRACE(plan.what);
        for (const std::string& step : plan.levels) {
            const std::string tool = step.substr(0, step.find(','));
            ToolTemplate(tool, 2, 1, decoration.count(tool) > 0);
        }
        Character(plan.character, plan.levels);
        controller->curLevelIndex = 0;
        calls.clear();
        controller->LoadCharacter(plan.character);
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
        levelBase->SetActive(true);
        controller->StartGame();
        for (const Step& step : plan.steps) {
            SCOPED_TRACE(step.tool);
            ASSERT_EQ(RunningToolName(), step.tool);
            EXPECT_EQ(Looks(), step.looks);
            const int current = static_cast<int>(std::string(step.looks).find('C'));
            ASSERT_TRUE(hud->titleUI->curTitleTxt);
            EXPECT_EQ(hud->titleUI->curTitleTxt.Get(), hud->titleUI->item(current)->stepTxt.Get());
            EXPECT_EQ(hud->titleUI->curTitleTxt->text(), "0/1");
            if (std::string(step.tool) == "YiFu") break;
            ASSERT_TRUE(RunUntil(
                [&] { return MainUI::IsShown(ObjectOf(hud->nextToolBtn.Get())) || LevelFinishOpen(); }));
            if (LevelFinishOpen()) {
                mgr->GetUI<Finish>()->OnBtnNextClick();
            } else {
                hud->OnClickNextToolBtn();
                if (LevelFinishOpen()) mgr->GetUI<Finish>()->OnBtnNextClick();
            }
            Frames(1);
        }
        mgr->OnClose(Core::ScreenType::LevelFinishUI);
        controller->DestoryTool();
        Frames(1);
    }
}

// The HUD flies in before the first tool starts: the title already names the level.
TEST_F(HudTest, TheTitleNamesTheLevelFromTheFirstFrameOfTheFlyIn) {
    LoadAmy(2);
    mgr->OnClose(Core::ScreenType::MainUI);
    mgr->OnOpen<MainUI>(Core::Base::UI::UIArgs::Of(true));
    EXPECT_EQ(hud->titleTxt->text(), "STEP 3");
    EXPECT_EQ(Looks(), "CP");
    controller->isDIY = true;
    mgr->OnOpen<MainUI>();
    EXPECT_EQ(hud->titleTxt->text(), "DIY");
}

TEST_F(HudTest, OutOfRangeIndicesAreClampedAndAnEmptyBarTakesEveryCall) {
    LoadAmy();
    TitleUI* bar = hud->titleUI.Get();
    bar->InitTile(0);
    bar->HilightItem(99);
    EXPECT_EQ(Looks(), "CPC");
    EXPECT_EQ(bar->curTitleTxt.Get(), bar->item(2)->stepTxt.Get());
    bar->HilightItem(-4);
    bar->SetItemFinished(7);
    bar->ResetItem(-1);
    EXPECT_EQ(Looks(), "PPF");

    // A controller with no plan yet: an empty bar.
    controller->charDescModel = std::make_shared<CharacterDescModel>();
    bar->InitTile(0);
    Frames(1);
    for (int i : {-1, 0, 5}) {
        bar->HilightItem(i);
        bar->SetItemFinished(i);
        bar->ResetItem(i);
    }
    EXPECT_EQ(bar->itemCount(), 0);
    EXPECT_FALSE(bar->curTitleTxt);
    hud->UpdateTitle();  // no counter to write
    EXPECT_EQ(hud->titleTxt->text(), "STEP 1");
}

TEST_F(HudTest, TheDiyBarSlidesWithTheDiyStep) {
    // Ten DIY steps: at rest for the first three, one item a step, then held at the end.
    const int expected[10] = {0, 0, 0, 270 - 405, 270 - 540, 270 - 675, 270 - 810, -810, -810, -810};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(TitleUI::DiyBarX(i, 10), expected[i]) << i;

    Character("Amy", {"KouHong,1", "SaiHong,1", "MeiTong,1", "HuaMei,1", "TouFa,1", "ErHuan,1", "YanYing,1",
                      "YanXian,1", "JiaJieMao,1", "YiFu,1"});
    controller->LoadCharacter("Amy");
    ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
    controller->isDIY = true;
    TitleUI* diy = hud->diytitleUi.Get();
    const float y = diy->transform()->localPosition().y;
    for (int step : {0, 4, 9}) {
        controller->curDIYToolIndex = step;
        diy->InitTile(0);
        EXPECT_EQ(diy->transform()->localPosition(), Engine::Vector3(float(expected[step]), y, 0)) << step;
    }
    EXPECT_EQ(diy->itemCount(), 10);
    EXPECT_TRUE(diy->sceneObject()->activeSelf());
    MakeoverLinks::DiySetItemFinished(3);
    EXPECT_EQ(diy->item(3)->look(), Look::Finished);
}

// The lipstick's finger guide opens on a press with her lips low on the screen, a little above
// the open style strip: it goes above them, wholly above the strip.
TEST_F(HudTest, TheFingerGuideStaysAboveTheOpenStyleStrip) {
    auto* strip = mgr->OnOpen<ToolSelectPanel>(Core::Base::UI::UIArgs::Of(
        std::vector<std::string>{"kouhong0", "kouhong1"}, std::string("KouHong"), false));
    ASSERT_TRUE(strip && strip->bodyRect);
    FramesFor(1.0);  // slid in
    auto screenRect = [&](Engine::RectTransform* rt) { return Engine::UISystem::ScreenRectOf(rt, nullptr); };
    const Engine::Rect body = screenRect(strip->bodyRect.Get());
    const float stripTop = body.yMax();
    ASSERT_GT(stripTop, 300);
    // Her lips, as wide as a zoomed mouth, under the guide's template place and a little above
    // the strip: beside them the guide would cover them, below them the strip cuts it.
    const Engine::Rect lips{390, stripTop + 180, 300, 100};
    ScreenLinks::hooks().toolTargetOnScreen = [&] { return std::optional<Engine::Rect>(lips); };
    auto* guide = mgr->OnOpen<GuidePanelUI>();
    ASSERT_TRUE(guide && guide->guideImage);
    FramesFor(0.6);
    const Engine::Rect at = screenRect(guide->guideImage->rectTransform());
    ASSERT_GT(at.width, 0);
    EXPECT_GE(at.yMin(), stripTop - 1) << "the strip cuts the guide";
    const bool overLips = std::min(at.xMax(), lips.xMax()) > std::max(at.xMin(), lips.xMin()) &&
                          std::min(at.yMax(), lips.yMax()) > std::max(at.yMin(), lips.yMin());
    EXPECT_FALSE(overLips);
    EXPECT_LE(at.yMax(), 1921);
}

// ---- the index arithmetic -----------------------------------------------------------------------

struct State {
    int level, tool;
    bool returnTool;
    std::string lastTool;
    int lastToolIndex = 0;
};

class HudArithmeticTest : public HudTest {
  protected:
    void Arrange(const State& s) {
        mgr->OnClose(Core::ScreenType::LevelFinishUI);
        controller->DestoryTool();
        Frames(1);
        if (s.level < controller->charDescModel->GetLevelCount() - 1) {
            hud->titleUI->InitTile(s.level);
            // The tools before this one are done, as the controller marked them.
            for (int i = 0; i < s.tool && i < hud->titleUI->itemCount(); ++i)
                hud->titleUI->SetItemFinished(i);
            if (s.tool < hud->titleUI->itemCount()) hud->titleUI->HilightItem(s.tool);
        }
        controller->curLevelIndex = s.level;
        controller->curToolIndex = s.tool;
        controller->lastToolIndex = s.lastToolIndex;
        controller->SetLastToolName(s.lastTool);
        hud->isReturnTool = s.returnTool;
        hud->isCanNextTool = true;
        events.clear();
    }
};

TEST_F(HudArithmeticTest, NextToolMovesTheIndicesAndTheBar) {
    LoadAmy();
    int mbRuns = 0, zsRuns = 0;
    hud->mbFinishCallbcak = [&] { ++mbRuns; };
    hud->zsFinishCallbcak = [&] { ++zsRuns; };
    struct Row {
        const char* what;
        State setup;
        std::string started;  // tool running afterwards ("" none)
        int level, tool, lastToolIndex;
        std::string looks;  // "" when the bar is not checked
        std::string over;   // the "over" event, "" none
        bool finishScreen;
    };
    // Levels: 0 = 3 tools, 1 = 1, 2 = 2 (the level before the last), 3 = 1 (the last).
    const Row rows[] = {
        {"early level, next tool", {0, 1, false, "KouHong"}, "SaiHong", 0, 1, 0, "FCP", "", false},
        {"after the back button T moves on first",
         {0, 0, true, "KouHong"},
         "SaiHong",
         0,
         1,
         0,
         "FCP",
         "",
         false},
        {"MianBuZhuangShi runs its callback and goes on",
         {0, 1, false, "MianBuZhuangShi"},
         "SaiHong",
         0,
         1,
         0,
         "FCP",
         "",
         false},
        {"level before the last", {2, 1, false, "TouFa"}, "ErHuan", 2, 1, 0, "", "", false},
        {"level before the last: the return flag alone (no step reopened) does not bump",
         {2, 0, true, "TouFa"},
         "TouFa",
         2,
         0,
         -1,
         "",
         "",
         false},
        {"level end", {0, 3, false, "MeiTong"}, "", 0, 0, 2, "", "over role=Amy num=0 step=0", true},
        {"past the end ends the level too",
         {0, 5, false, "MeiTong"},
         "",
         0,
         0,
         4,
         "",
         "over role=Amy num=0 step=0",
         true},
        {"last level end moves past it",
         {3, 1, false, "TouShi"},
         "",
         4,
         0,
         0,
         "",
         "over role=Amy num=0 step=4",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Arrange(row.setup);
        hud->OnClickNextToolBtn();
        Frames(1);
        EXPECT_EQ(RunningToolName(), row.started);
        EXPECT_EQ(controller->curLevelIndex, row.level);
        EXPECT_EQ(controller->curToolIndex, row.tool);
        EXPECT_EQ(controller->lastToolIndex, row.lastToolIndex);
        EXPECT_FALSE(hud->isReturnTool);
        if (!row.looks.empty()) {
            EXPECT_EQ(Looks(), row.looks);
        }
        std::vector<std::string> over = EventsStartingWith("over ");
        EXPECT_EQ(over, row.over.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.over});
        EXPECT_EQ(EventsStartingWith("overtool").size(), 1u);
        EXPECT_EQ(LevelFinishOpen(), row.finishScreen);
        EXPECT_FALSE(MainUI::IsShown(ObjectOf(hud->nextToolBtn.Get())));
    }
    EXPECT_EQ(mbRuns, 1);
    EXPECT_EQ(zsRuns, 0);
}

TEST_F(HudArithmeticTest, NextToolAfterTheClothesStepOpensTheFinishScreenAndStaysInert) {
    LoadAmy(3);
    int zsRuns = 0;
    hud->zsFinishCallbcak = [&] { ++zsRuns; };
    MakeoverLinks::SetHudControlShown(HudControl::TitleUi, true);
    Arrange({3, 1, false, "YiFu"});
    StepsDescriptionUI::Open("ID_143");  // the clothes step's hint
    auto* strip = mgr->OnOpen<ToolSelectPanel>(Core::Base::UI::UIArgs::Of(
        std::vector<std::string>{"yifu01", "yifu02"}, std::string("YiFu"), true));  // the outfits
    ASSERT_TRUE(strip);
    hud->OnClickNextToolBtn();
    Frames(1);
    EXPECT_FALSE(strip->activeSelf()) << "no outfit icons beside the score card";
    EXPECT_EQ(zsRuns, 1);
    EXPECT_FALSE(hud->isCanNextTool);
    FramesFor(StepsDescriptionUI::kSlideSeconds + 0.1);
    auto* hint = mgr->GetUI<StepsDescriptionUI>();
    EXPECT_FALSE(hint && hint->activeSelf()) << "the ended step's hint is not over the finish card";
    EXPECT_FALSE(MainUI::IsShown(ObjectOf(hud->titleUI.Get())));
    EXPECT_TRUE(LevelFinishOpen());
    EXPECT_EQ(RunningToolName(), "");
    EXPECT_TRUE(events.empty());

    // Inert until the finish screen closes: no event, no tool.
    hud->OnClickNextToolBtn();
    EXPECT_EQ(zsRuns, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(controller->curToolIndex, 1);
}

TEST_F(HudArithmeticTest, PreviousToolRestartsTheStepBeforeAndForgetsItsStyle) {
    LoadAmy();
    struct Row {
        const char* what;
        State setup;
        std::string forgotten;  // the key set to -1
        std::string started;
        int tool;
        std::string looks;
    };
    const Row rows[] = {
        {"early level", {0, 1, false, "SaiHong", 0}, "Amy_saihong_", "KouHong", 0, "CPP"},
        {"after the level's last style step",
         {0, 3, false, "MeiTong", 1},
         "Amy_meitong_",
         "SaiHong",
         1,
         "FCP"},
        {"level before the last", {2, 1, false, "ErHuan", 0}, "Amy_erhuan_", "TouFa", 0, ""},
        {"last level: two back, never below the first", {3, 1, false, "YiFu", 0}, "Amy_yifu_", "YiFu", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Arrange(row.setup);
        Engine::Prefs::SetInt(row.forgotten, 2);
        controller->StartGame();  // the step being left
        controller->SetLastToolName(row.setup.lastTool);
        controller->curToolIndex = row.setup.tool;
        MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, true);
        // A style step that ended its level left "Next Level" up: it goes with the step.
        MakeoverLinks::SetHudControlShown(HudControl::NextLevelBtn, true);

        hud->OnClickLastToolBtn();
        Frames(1);
        EXPECT_TRUE(hud->isReturnTool);
        EXPECT_FALSE(hud->IsNextLevelBtnShown());
        EXPECT_EQ(Engine::Prefs::GetInt(row.forgotten, 0), -1);
        EXPECT_EQ(RunningToolName(), row.started);
        EXPECT_EQ(controller->curToolIndex, row.tool);
        EXPECT_EQ(toolParent->transform()->childCount(), 1);  // the left step is gone
        EXPECT_FALSE(MainUI::IsShown(ObjectOf(hud->nextToolBtn.Get())));
        if (!row.looks.empty()) {
            EXPECT_EQ(Looks(), row.looks);
        }
    }
}

TEST_F(HudArithmeticTest, BackThenNextRedoesTheStyleStepAndGoesOn) {
    LoadAmy();
    Arrange({0, 1, false, "KouHong", 0});
    controller->StartGame();  // SaiHong, after KouHong was done
    hud->OnClickLastToolBtn();
    EXPECT_EQ(RunningToolName(), "KouHong");
    EXPECT_EQ(Looks(), "CPP");
    // The style tool applies the new pick (no completion in return mode) and offers next.
    MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, true);
    hud->OnClickNextToolBtn();
    Frames(1);
    EXPECT_EQ(RunningToolName(), "SaiHong");
    EXPECT_EQ(toolParent->transform()->childCount(), 1);  // the redone step's tool made way
    EXPECT_EQ(controller->curToolIndex, 1);
    EXPECT_EQ(Looks(), "FCP");
    EXPECT_FALSE(hud->isReturnTool);
}

// On every level kind, next after the back button goes on to the step after the reopened one,
// never into the reopened step again.
TEST_F(HudArithmeticTest, BackThenNextGoesPastTheReopenedStepOnEveryLevel) {
    LoadAmy();
    struct Row {
        const char* what;
        State left;  // the step the back button leaves
        std::string reopened, next;
        bool reopenedReports = false;  // a decoration step reports the pick it keeps
    };
    const Row rows[] = {
        {"early level", {0, 1, false, "KouHong", 0}, "KouHong", "SaiHong"},
        {"level before the last", {2, 1, false, "TouFa", 0}, "TouFa", "ErHuan"},
        {"a reopened step that reports goes on once", {2, 1, false, "TouFa", 0}, "TouFa", "ErHuan", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Arrange(row.left);
        controller->StartGame();
        hud->OnClickLastToolBtn();
        Frames(1);
        ASSERT_EQ(RunningToolName(), row.reopened);
        if (row.reopenedReports) controller->OnFinishTool();
        MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, true);
        hud->OnClickNextToolBtn();
        Frames(1);
        EXPECT_EQ(RunningToolName(), row.next);
        EXPECT_EQ(controller->curToolIndex, row.left.tool);
    }
}

TEST_F(HudArithmeticTest, NextLevelEndsTheLevelAndOpensTheFinishScreen) {
    LoadAmy();
    Arrange({0, 2, false, "MeiTong", 1});
    controller->StartGame();
    MakeoverLinks::SetHudControlShown(HudControl::NextLevelBtn, true);
    MakeoverLinks::SetHudControlShown(HudControl::LastToolBtn, true);
    // The style step that ended the level left its strip up for another pick.
    auto* strip = mgr->OnOpen<ToolSelectPanel>(Core::Base::UI::UIArgs::Of(
        std::vector<std::string>{"meitong01", "meitong02"}, std::string("MeiTong")));
    ASSERT_TRUE(strip);
    events.clear();

    hud->OnClickNextLevelBtn();
    Frames(1);
    EXPECT_FALSE(strip->activeSelf()) << "no style icons under the score popup";
    EXPECT_EQ(events, std::vector<std::string>{"over role=Amy num=0 step=1"});
    EXPECT_EQ(controller->curLevelIndex, 1);
    EXPECT_EQ(controller->curToolIndex, 0);
    EXPECT_EQ(RunningToolName(), "");
    EXPECT_TRUE(LevelFinishOpen());
    EXPECT_FALSE(hud->IsNextLevelBtnShown());
    EXPECT_FALSE(MainUI::IsShown(ObjectOf(hud->lastToolBtn.Get())));
}

TEST_F(HudTest, TheControllersLevelEndGoesThroughTheHud) {
    Character("Amy", {"HuaMei,1", "KouHong,2", "YiFu,3"});
    ToolTemplate("HuaMei", 2);
    controller->curCharacterIndex = 0;
    controller->LoadCharacter("Amy");
    ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
    levelBase->SetActive(true);
    controller->StartGame();
    ASSERT_TRUE(RunUntil([&] { return LevelFinishOpen(); }, 240));
    EXPECT_EQ(controller->curLevelIndex, 1);
    EXPECT_EQ(EventsStartingWith("over "), std::vector<std::string>{"over role=Amy num=0 step=1"});
}

// ---- home and settings --------------------------------------------------------------------------

TEST_F(HudTest, HomeAsksTheHostAndLeavesOnlyWhenTheAnswerIsLeave) {
    LoadAmy();
    controller->StartGame();
    auto* quitTemplate = mgr->GetUI<QuitGameUI>();
    EXPECT_EQ(quitTemplate, nullptr);

    hud->OnClickBackBtn();
    ASSERT_EQ(host->CountCalls("onEditHomeBtnClick"), 1);
    std::vector<Engine::HostCall> asks = host->CallsTo("onEditHomeBtnClick");
    ASSERT_EQ(asks[0].args.size(), 1u);
    EXPECT_EQ(std::get<std::vector<std::string>>(asks[0].args[0]), std::vector<std::string>{"normal"});
    QuitGameUI* quit = mgr->GetUI<QuitGameUI>();
    ASSERT_TRUE(quit);
    EXPECT_TRUE(quit->activeSelf());
    EXPECT_EQ(quit->transform()->localScale(), Engine::Vector3(0, 0, 0));  // the host's dialog stands in
    EXPECT_FALSE(SettingUI::GetMouseButtonOnUse);

    // Stay: the makeover goes on.
    Deliver(QuitGameUI::kObjectName, "OnClickCancelBtn");
    EXPECT_FALSE(quit->activeSelf());
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse);
    EXPECT_FALSE(Called("HomePageUI"));
    EXPECT_TRUE(controller->curLevel);
    EXPECT_EQ(RunningToolName(), "KouHong");

    // A late answer with no question open does nothing.
    Deliver(QuitGameUI::kObjectName, "OnClickBtnConfirm");
    EXPECT_FALSE(Called("HomePageUI"));

    // Leave: home, the character and the tool gone, the event logged. The home's art is read on
    // the way home (half a second at most), not while the player answers.
    hud->OnClickBackBtn();
    EXPECT_FALSE(mgr->Prewarming(Core::ScreenType::HomePageUI)) << "nothing is read while the player answers";
    Deliver(QuitGameUI::kObjectName, "OnClickBtnConfirm");
    Deliver(QuitGameUI::kObjectName, "OnClickCancelBtn");  // too late: the way home goes on
    ASSERT_TRUE(RunUntil([&] { return Called("HomePageUI"); }, 60));
    EXPECT_FALSE(controller->curLevel);
    EXPECT_EQ(RunningToolName(), "");
    EXPECT_FALSE(quit->activeSelf());
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse);
    EXPECT_EQ(EventsStartingWith("back1"),
              std::vector<std::string>{"back1 role=Amy num=0 step=1 name=KouHong"});
}

TEST_F(HudTest, WithoutAHostDialogTheQuitScreenShowsItsOwnAndTakesATap) {
    host->SetTargetPresent(Engine::HostTarget::Activity, false);
    LoadAmy();
    hud->OnClickBackBtn();
    QuitGameUI* quit = mgr->GetUI<QuitGameUI>();
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->transform()->localScale(), Engine::Vector3(1, 1, 1));
    Frames(30);  // the panel pops in

    auto* rt = dynamic_cast<Engine::RectTransform*>(quit->btnConfirm->transform());
    ASSERT_TRUE(rt);
    Engine::UISystem::Current().UpdateCanvases();
    Engine::Vector2 p = canvas->WorldToScreenPoint(rt->TransformPoint(Engine::Vector3(rt->rect().center())));
    Engine::InputFeed::PointerDown(p.x, p.y);
    Frames(1);
    Engine::InputFeed::PointerUp(p.x, p.y);
    ASSERT_TRUE(RunUntil([&] { return Called("HomePageUI"); }, 60));
    EXPECT_FALSE(quit->activeSelf());
}

TEST_F(HudTest, HomeInDiyModeAsksTheHostAndOpensTheDiyQuitWindow) {
    LoadAmy();
    controller->isDIY = true;
    hud->OnClickBackBtn();
    std::vector<Engine::HostCall> asks = host->CallsTo("onEditHomeBtnClick");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(std::get<std::vector<std::string>>(asks[0].args[0]), std::vector<std::string>{"diy"});
    auto* window = mgr->GetUI<DIYWindowUI>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->isEnter, "Quit");
    EXPECT_EQ(window->title->text(), "Leave DIY mode?");
    EXPECT_EQ(mgr->GetUI<QuitGameUI>(), nullptr);
}

TEST_F(HudTest, SettingsTellsTheHostThenOpensTheSettingsWindow) {
    hud->OnClickSettingBtn();
    std::vector<Engine::HostCall> notices = host->CallsTo("onEditSettingBtnClick");
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_EQ(notices[0].args.size(), 1u);
    EXPECT_TRUE(std::get<std::vector<std::string>>(notices[0].args[0]).empty());
    auto* settings = mgr->GetUI<SettingUI>();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->activeSelf());
}

// ---- unlock all styles --------------------------------------------------------------------------

class HudUnlockTest : public HudTest {
  protected:
    HudUnlockTest() { host->Answer(Engine::HostTarget::AdsManager, "hasRewardVideo", true); }
    ZorbSDK::AdsManager& Ads() { return ZorbSDK::AdsManager::Ensure(); }
    void Answer(const char* message) {
        Deliver(ZorbSDK::AdsManager::kObjectName, ZorbSDK::AdsManager::kCallbackMethod, message);
    }
    bool UnlockShown() const { return MainUI::IsShown(ObjectOf(hud->btnUnLockAllTool.Get())); }
    size_t Handlers() {
        return Ads().onRewardComplete.Count() + Ads().onRewardLoadFialed.Count() +
               Ads().onRewardInterrupt.Count();
    }
};

TEST_F(HudUnlockTest, ThePulseIsOneEndlessSequenceThatDiesWithTheHide) {
    Engine::Transform* icon = hud->unLockAllToolPulse.Get();
    ASSERT_TRUE(icon);
    const int before = Engine::Tweens::ActiveCount();
    hud->ShowUnLockAllToolTool();
    const int pulse = Engine::Tweens::ActiveCount() - before;
    EXPECT_GT(pulse, 0);
    hud->ShowUnLockAllToolTool();  // already shown: nothing more
    EXPECT_TRUE(UnlockShown());
    EXPECT_EQ(Engine::Tweens::ActiveCount(), before + pulse);
    ASSERT_TRUE(hud->unlockPulse());
    Frames(15);
    EXPECT_NEAR(icon->localScale().x, MainUI::kPulseLarge, 0.05f);
    Frames(15);
    EXPECT_NEAR(icon->localScale().x, MainUI::kPulseSmall, 0.05f);
    Frames(120);  // loops on after the 2.5 s round
    EXPECT_TRUE(hud->unlockPulse());

    // Every tween killed (the back button): a new show starts a fresh pulse, never a second.
    Engine::Tweens::KillAll();
    Frames(1);
    const int none = Engine::Tweens::ActiveCount();
    EXPECT_FALSE(hud->unlockPulse());
    hud->ShowUnLockAllToolTool();
    EXPECT_TRUE(hud->unlockPulse());
    EXPECT_EQ(Engine::Tweens::ActiveCount(), none + pulse);

    hud->HideUnLockAllToolTool();
    Frames(1);
    EXPECT_FALSE(UnlockShown());
    EXPECT_FALSE(hud->unlockPulse());
    EXPECT_EQ(Engine::Tweens::ActiveCount(), none);

    // Hidden by scale by another screen: the pulse moves the icon only, the button stays hidden.
    hud->ShowUnLockAllToolTool();
    hud->btnUnLockAllTool->transform()->SetLocalScale({0, 0, 0});
    Frames(40);
    EXPECT_FALSE(UnlockShown());
    hud->HideUnLockAllToolTool();
    mgr->OnClose<MainUI>();
    EXPECT_FALSE(UnlockShown());
}

TEST_F(HudUnlockTest, EveryVideoOutcomeFreesTheHandlersAndOnlyACompletionUnlocks) {
    struct Row {
        const char* message;
        bool rewarded;
    };
    const Row rows[] = {{"REWARD_COMPLETE", true}, {"REWARD_FAILED", false}, {"REWARD_CLOSE", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        host->ClearCalls();
        hud->ShowUnLockAllToolTool();
        hud->OnClickUnLockAllToolBtn();
        hud->OnClickUnLockAllToolBtn();  // pressed again while the video runs: one video
        ASSERT_EQ(host->CountCalls("showRewardVideo"), 1);
        EXPECT_EQ(std::get<std::string>(host->CallsTo("showRewardVideo")[0].args[1]), "unLockAllTool");
        EXPECT_TRUE(hud->isWaitingReward());
        EXPECT_EQ(Handlers(), 3u);

        Answer(row.message);
        EXPECT_FALSE(hud->isWaitingReward());
        EXPECT_EQ(Handlers(), 0u);
        EXPECT_EQ(UnlockShown(), !row.rewarded);
        EXPECT_EQ(bool(hud->unlockPulse()), !row.rewarded);
        // A second answer reaches nobody.
        Answer("REWARD_COMPLETE");
        EXPECT_EQ(UnlockShown(), !row.rewarded);
        hud->HideUnLockAllToolTool();
    }
}

TEST_F(HudUnlockTest, NoVideoOrAnotherPlacementsVideoLeavesTheButtonAlone) {
    hud->ShowUnLockAllToolTool();
    host->Answer(Engine::HostTarget::AdsManager, "hasRewardVideo", false);
    hud->OnClickUnLockAllToolBtn();
    EXPECT_EQ(host->CountCalls("showRewardVideo"), 0);
    EXPECT_FALSE(hud->isWaitingReward());
    EXPECT_EQ(Handlers(), 0u);

    // Another placement's video is running: the unlock button asks for none, and that
    // video's completion rewards only its own request.
    host->Answer(Engine::HostTarget::AdsManager, "hasRewardVideo", true);
    int otherRewards = 0;
    ASSERT_TRUE(Ads().RequestRewardVideo(
        "lockIcon", ZorbSDK::AdsManager::OutcomeHandler::Keyed("other", [&](ZorbSDK::RewardOutcome o) {
            if (o == ZorbSDK::RewardOutcome::Complete) ++otherRewards;
        })));
    hud->OnClickUnLockAllToolBtn();
    EXPECT_EQ(host->CountCalls("showRewardVideo"), 1);
    Answer("REWARD_COMPLETE");
    EXPECT_EQ(otherRewards, 1);
    EXPECT_TRUE(UnlockShown());
    EXPECT_EQ(Handlers(), 0u);
}

// The button unlocks the icons of the open strip: it goes when the strip closes (the next step
// has none), and comes back with the next strip's icons.
TEST_F(HudUnlockTest, TheButtonGoesWithItsStrip) {
    auto open = [&] {
        return mgr->OnOpen<ToolSelectPanel>(Core::Base::UI::UIArgs::Of(
            std::vector<std::string>{"kouhong0", "kouhong1"}, std::string("KouHong"), false));
    };
    ASSERT_TRUE(open());
    FramesFor(0.2);
    ASSERT_TRUE(UnlockShown());
    mgr->OnClose<ToolSelectPanel>();
    EXPECT_FALSE(UnlockShown());
    EXPECT_FALSE(hud->unlockPulse()) << "no pulse left running for a hidden button";
    open();
    FramesFor(0.2);
    EXPECT_TRUE(UnlockShown());
}

}  // namespace

// ---- the HUD drawn by the real renderer ---------------------------------------------------------

namespace {

class HudRenderTest : public CoreTesting::UIRenderTest {
  protected:
    HudRenderTest() : UIRenderTest("MainUI") {}
    void SetUp() override {
        UIRenderTest::SetUp();
        if (HasFatalFailure()) return;
        controller = Engine::SceneObject::Create("CanvasController")->Add<CanvasController>();
        controller->charDescModel->levels = {"KouHong,1", "SaiHong,1", "MeiTong,1", "HuaMei,1", "YiFu,2"};
        controller->charDescModel->Init();

        mgr = CoreTesting::AddScreenMgr(canvasObject->transform());
        MakeoverLinks::ResetForTests();
        MainUI::InstallLinks();
        hud = mgr->OnOpen<MainUI>();
        ASSERT_TRUE(hud);
    }
    void TearDown() override {
        MakeoverLinks::ResetForTests();
        SettingUI::GetMouseButtonOnUse = true;
        UIRenderTest::TearDown();
    }

    CanvasController* controller = nullptr;
    Core::Mgrs::UIMgr* mgr = nullptr;
    MainUI* hud = nullptr;
};

TEST_F(HudRenderTest, TheStepBarAndTheButtonsDrawAsAFinishedHud) {
    hud->titleUI->InitTile(0);
    hud->titleUI->SetItemFinished(0);
    hud->titleUI->HilightItem(1);
    hud->UpdateTitle();
    MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, true);
    MakeoverLinks::SetHudControlShown(HudControl::LastToolBtn, true);
    hud->ShowUnLockAllToolTool();
    FramesFor(0.6);
    Shot("hud_step_bar");
    const Engine::Color32 plate = At(540, 1920 - 300);
    EXPECT_GT(plate.r, 235) << "the white step plate under the pips";
    const Engine::Color32 next = At(1080 - 104, 440 + 90);
    EXPECT_GT(next.g, next.r) << "the mint next button";

    MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, false);
    MakeoverLinks::SetHudControlShown(HudControl::NextLevelBtn, true);
    FramesFor(0.2);
    Shot("hud_next_level");
    const Engine::Color32 level = At(540, 440 + 90);
    EXPECT_GT(level.r, 220) << "the coral next-level button";
}

TEST_F(HudRenderTest, WithoutAHostTheQuitQuestionIsDrawnByTheGame) {
    Engine::InstallHost(std::make_unique<Engine::NullHost>());
    hud->OnClickBackBtn();
    FramesFor(0.5);
    Shot("hud_quit");
    EXPECT_LT(At(40, 40).r, 230) << "the dim over the HUD";
    EXPECT_GT(At(540, 960 + 150).r, 235) << "the white dialog body";
}

}  // namespace

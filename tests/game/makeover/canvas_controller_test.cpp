// The makeover controller end to end through the scripted test tool: loading a character,
// sequencing the tools of a level, the level end, the saved keys, and the fault routes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "game/makeover/startup_character.h"
#include "game/core/links/model_links.h"
#include "game/core/links/screen_links.h"
#include "tests/game/makeover/controller_fixture.h"

ENGINE_COMPONENT(ScriptedTestTool, "ScriptedTestTool")

namespace {

using namespace ControllerTesting;

// Gives these tests their own suite name; the helpers come from the shared fixture. Plan entries
// read "tool,level" with levels counted from 1, while the controller's indices and the saved
// record count from 0, so "SaiHong,2" belongs to curLevelIndex 1.
class CanvasControllerTest : public ControllerTest {};

TEST_F(CanvasControllerTest, LoadingACharacterBuildsItHiddenOnTheStageAndOpensTheChat) {
    Character("Amy", {"PaoMo,1", "KouHong,1", "SaiHong,2"});
    LoadFromIndex(0);

    // The record is "character index,level index" and is written by the load itself, before a tool
    // has been played.
    EXPECT_EQ(Engine::Prefs::GetString("makeup_progress"), "0,0");
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_finished"), 1);
    ASSERT_TRUE(controller->curLevel);
    EXPECT_EQ(controller->curLevel->name(), "Amy");
    EXPECT_EQ(controller->curLevel->parent(), levelBase);
    EXPECT_EQ(controller->curCharacterT.Get(), controller->curLevel->transform());
    EXPECT_EQ(controller->curCharacterName, "Amy");
    EXPECT_FALSE(levelBase->activeSelf());  // the chat's entrance shows it
    EXPECT_EQ(levelBase->transform()->localScale(), Engine::Vector3(0.7f, 0.7f, 0.7f));
    EXPECT_TRUE(controller->globalLayer->zuiba);
    // Three tools spread over levels 1 and 2 make two levels.
    EXPECT_EQ(controller->charDescModel->GetLevelCount(), 2);
    EXPECT_TRUE(Called("InitTile 0"));
    EXPECT_TRUE(Called("EyeFollow.Init"));
    EXPECT_TRUE(Called("isReturnTool 0"));
    EXPECT_FALSE(Shown(HudControl::NextToolBtn));
    EXPECT_FALSE(Shown(HudControl::LastToolBtn));
    EXPECT_FALSE(Shown(HudControl::NextLevelBtn));
    // The overlay has to be closed last, or it would keep covering the finished stage.
    EXPECT_EQ(overlayLog.back(), "close");
}

// However she is started, a character needs no video on the home screen from then on, and she
// is the one the carousel preselects.
TEST_F(CanvasControllerTest, EveryWayInLeavesTheCharacterUnlockedForTheHomeStart) {
    Character("Amy", {"PaoMo,1"});
    Character("Bea", {"PaoMo,1"});
    struct Way {
        const char* what;
        const char* name;
        std::function<void()> start;
    };
    const Way ways[] = {
        {"home screen or replay picker", "Bea", [this] { controller->LoadCharacterFromIndex(1); }},
        {"the result's next character", "Bea",
         [this] {
             // OnNextCharacter starts the character that curCharacterIndex already names, so the
             // index is set beforehand, here to Bea.
             controller->curCharacterIndex = 1;
             controller->OnNextCharacter();
         }},
        {"a makeover resumed at start-up", "Amy",
         [this] {
             Engine::Prefs::SetString("makeup_progress", "0,0");
             controller->LoadProgress();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const std::string key = std::string("home_char_unlock_") + way.name;
        // The unlock key starts at 0 and last_sel at the other character's index, so a value left
        // over from an earlier round cannot pass for one written by this start. For Bea, last_sel
        // goes from 0 to 1.
        Engine::Prefs::SetInt(key, 0);
        const int index = std::string(way.name) == "Bea" ? 1 : 0;
        Engine::Prefs::SetInt("last_sel", 1 - index);
        // The wait below looks for "TaskUI" in this list; an entry from the round before would end
        // it at once.
        calls.clear();
        way.start();
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
        EXPECT_EQ(controller->curCharacterName, way.name);
        EXPECT_EQ(Engine::Prefs::GetInt(key, 0), 1);
        // Back home, she is the one preselected and scrolled into view.
        EXPECT_EQ(Engine::Prefs::GetInt("last_sel", -1), index);
        EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat("home_char_scroll_value", -1), static_cast<float>(index));
    }
}

TEST_F(CanvasControllerTest, ALevelRunsToolByToolThenZoomsOutAndHandsOverToTheHud) {
    // Three tools in level 1 and one in level 2, so the run crosses a level border and ends up in
    // the last level.
    Character("Amy", {"PaoMo,1", "KouHong,1", "SaiHong,1", "YiFu,2"});
    for (const char* tool : {"PaoMo", "KouHong", "SaiHong", "YiFu"}) ToolTemplate(tool, 3);
    // The fixture runs this when the controller asks the HUD to end the level. OnNextLevel further
    // down relies on the indices set here: level 1, tool 0.
    onNextLevelButton = [&] {
        controller->curLevelIndex += 1;  // what the HUD's button does before the level-finish screen
        controller->curToolIndex = 0;
    };
    LoadFromIndex(0);
    levelBase->SetActive(true);  // the entrance
    controller->StartGame();

    Engine::SceneObject* tool = RunningTool();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->name(), "PaoMo");
    EXPECT_EQ(tool->transform()->position(), Engine::Vector3(20, 10, 0));  // parked by InitTool
    EXPECT_EQ(ScriptedTestTool::Journal().back(), "InitTool PaoMo layer");
    EXPECT_EQ(controller->lastToolName(), "PaoMo");
    // "open" is logged once when a level starts, with the level counted from 1, and "opentool" for
    // the tool that is started.
    EXPECT_EQ(events,
              (std::vector<std::string>{"open role=Amy num=0 step=1", "opentool role=Amy num=0 name=PaoMo"}));
    EXPECT_TRUE(Called("MainUI"));
    EXPECT_TRUE(Called("UpdateTitle"));

    // The foam finishes itself after three frames.
    ASSERT_TRUE(RunUntil([&] { return controller->curToolIndex == 1; }));
    EXPECT_EQ(Engine::Prefs::GetInt("PaoMo"), 1);
    // Finishing a tool sets the tool's own key, but the record stays as it was because it holds
    // the level and not the tool.
    EXPECT_EQ(Engine::Prefs::GetString("makeup_progress"), "0,0");
    EXPECT_TRUE(Called("SetItemFinished 0"));
    EXPECT_TRUE(Called("steps 1/1"));
    // The controller moves its index on and then waits: the next tool starts only with the
    // StartGame call the button stands for.
    EXPECT_TRUE(Shown(HudControl::NextToolBtn));
    // The finished tool is still leaving the scene when the index changes; a frame later nothing
    // may refer to it.
    Frames(1);
    EXPECT_EQ(RunningTool(), nullptr);
    EXPECT_EQ(ToolBase::Ins(), nullptr);  // a weak handle: the finished tool is gone

    // The HUD's next button: after the foam the previous-tool button is not offered.
    events.clear();
    controller->StartGame();
    ASSERT_TRUE(RunningTool());
    EXPECT_EQ(RunningTool()->name(), "KouHong");
    EXPECT_FALSE(Shown(HudControl::LastToolBtn));
    // No second "open" here, because the level is already under way.
    EXPECT_EQ(events, std::vector<std::string>{"opentool role=Amy num=0 name=KouHong"});
    ASSERT_TRUE(RunUntil([&] { return controller->curToolIndex == 2; }));

    // After a style step it is.
    controller->StartGame();
    EXPECT_EQ(RunningTool()->name(), "SaiHong");
    EXPECT_TRUE(Shown(HudControl::LastToolBtn));

    // The level's last tool: zoom out to 0.8 behind the blocker, then the HUD ends the level.
    ASSERT_TRUE(RunUntil([&] { return controller->curToolIndex == 3; }));
    EXPECT_TRUE(rayMask->activeSelf());
    // The HUD may end the level only after the zoom. An early call would bring up the next screen
    // while the stage is still moving behind the blocker.
    EXPECT_FALSE(Called("OnClickNextLevelBtn"));
    ASSERT_TRUE(RunUntil([&] { return Called("OnClickNextLevelBtn"); }, 120));
    EXPECT_FALSE(rayMask->activeSelf());
    EXPECT_NEAR(levelBase->transform()->localScale().x, 0.8f, 1e-5f);
    Frames(1);
    EXPECT_EQ(RunningTool(), nullptr);

    // The level-finish screen's next: level 2 starts with its first tool.
    events.clear();
    controller->OnNextLevel();
    ASSERT_TRUE(RunningTool());
    EXPECT_EQ(RunningTool()->name(), "YiFu");
    // The step is the level index plus one, so index 1 is logged as step 2.
    EXPECT_EQ(events.front(), "open role=Amy num=0 step=2");
    EXPECT_TRUE(Called("InitTile 1"));  // the last level shows its own steps too
    for (const char* key : {"KouHong", "SaiHong"}) EXPECT_EQ(Engine::Prefs::GetInt(key), 1) << key;
}

TEST_F(CanvasControllerTest, MultiStepToolsShowTheirCountWhenDone) {
    Character("Amy", {"FenCiZhen,1", "KouHong,1"});
    // The third argument gives the tool three steps. The controller takes over that number, and
    // the display ends at 3/3 instead of the 1/1 of a single-step tool.
    ToolTemplate("FenCiZhen", 1, 3);
    LoadFromIndex(0);
    controller->StartGame();
    EXPECT_EQ(controller->curToolStepCount, 3);
    ASSERT_TRUE(RunUntil([&] { return controller->curToolIndex == 1; }));
    EXPECT_TRUE(Called("steps 3/3"));
}

TEST_F(CanvasControllerTest, AStoredLevelBeyondThePlanStartsAtTheLastLevelWithEarlierLevelsRestored) {
    Character("Amy", {"PaoMo,1", "GuaDao,1", "KouHong,2", "YiFu,3"});
    controller->curCharacterIndex = 0;
    controller->curLevelIndex = 7;  // a plan shortened by an update
    controller->LoadCharacter("Amy");
    ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));

    // The plan has levels 1 to 3, so 2 is the highest index, and the stored 7 is brought down to
    // it.
    EXPECT_EQ(controller->curLevelIndex, 2);
    EXPECT_TRUE(log.Contains("level 7 is outside the plan"));
    // Level 2's lipstick is on the face: the bare mouth is hidden.
    ASSERT_TRUE(controller->globalLayer->zuiba);
    EXPECT_FALSE(controller->globalLayer->zuiba->sceneObject()->activeSelf());
    EXPECT_TRUE(Called("InitTile 2"));
}

// A game closed at the booth or before her photo was stored saved her past the plan: with her
// last level's scores kept she is photographed again in her finished look, no level played;
// without them she plays her last level again.
TEST_F(CanvasControllerTest, AStoredLevelPastThePlanWithHerLastLevelScoredReopensTheBooth) {
    Character("Amy", {"PaoMo,1", "GuaDao,1", "KouHong,2", "YiFu,3"});
    // Both hooks are shared by the whole program and capture locals of this test, so they are set
    // back to null at the end. The answer is switched per round, and askedFor keeps the level
    // count the controller passes in.
    bool scored = false;
    int askedFor = -1;
    MakeoverLinks::hooks().lastLevelScored = [&](int levelCount) {
        askedFor = levelCount;
        return scored;
    };
    MakeoverLinks::hooks().openBooth = [this](int levelCount) {
        calls.push_back("Booth " + std::to_string(levelCount));
    };
    for (bool lastScored : {true, false}) {
        SCOPED_TRACE(lastScored ? "her last level scored" : "no score of her last level");
        scored = lastScored;
        calls.clear();
        log.Clear();
        // With three levels the indices run from 0 to 2, so 3 stands for "one past the last
        // level".
        Engine::Prefs::SetString("makeup_progress", "0,3");
        controller->LoadCharacterFromIndex(0);
        // Waits for either way out, so that a wrong turn shows up in the checks below rather than
        // as a wait that runs out.
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI") || Called("Booth 3"); }));
        // One line names where she resumes: the booth, or her last level, not a fourth level.
        EXPECT_EQ(log.Count("'Amy' resumes at"), 1);
        EXPECT_EQ(log.Contains("'Amy' resumes at the photo booth"), scored);
        EXPECT_EQ(log.Contains("'Amy' resumes at level 3"), !scored);

        EXPECT_EQ(askedFor, 3);
        EXPECT_EQ(Called("Booth 3"), scored);
        EXPECT_EQ(Called("TaskUI"), !scored);
        // At the booth the index stays one past the plan; playing again needs a real level, so it
        // becomes 2. The saved record is "0,3" in both cases.
        EXPECT_EQ(controller->curLevelIndex, scored ? 3 : 2);
        EXPECT_EQ(Engine::Prefs::GetString("makeup_progress"), "0,3");
        // At the booth she stands on the stage with every level on her face, the last one too.
        EXPECT_EQ(levelBase->activeSelf(), scored);
        EXPECT_EQ(Called("InitTile 2"), !scored);
        ASSERT_TRUE(controller->globalLayer->zuiba);
        // The lipstick belongs to level 2, which lies behind her in both rounds, so the bare mouth
        // is hidden either way.
        EXPECT_FALSE(controller->globalLayer->zuiba->sceneObject()->activeSelf());
    }
    MakeoverLinks::hooks().lastLevelScored = nullptr;
    MakeoverLinks::hooks().openBooth = nullptr;
}

TEST_F(CanvasControllerTest, DecorationChoicesAtTheLastLevelKeepHairAndClothes) {
    Character("Amy", {"PaoMo,1", "YiFu,2"});
    // Marks the decoration keys as chosen, so that a key the load resets can be told from one it
    // keeps.
    for (const std::string& s : TargetLayer::DecorationKeySuffixes()) Engine::Prefs::SetInt("Amy" + s, 1);
    controller->curLevelIndex = 1;
    controller->LoadCharacter("Amy");
    ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_yifu_"), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_toufa_"), 1);
    // -1 means no choice: the hair ornament is reset, while hair and clothes keep their 1.
    EXPECT_EQ(Engine::Prefs::GetInt("Amy_toushi_"), -1);
}

TEST_F(CanvasControllerTest, FinishFlagsAreClearedByTheLevelTheCharacterStartsAt) {
    // ShuangYanPi in level 2, YanYing and JiaJieMao in level 3, MianBuZhuangShi in level 2.
    Character("Amy", {"PaoMo,1", "ShuangYanPi,2", "MianBuZhuangShi,2", "YanYing,3", "JiaJieMao,3"});
    struct Case {
        int level;
        bool shuangYanPi, yanYingAndYanXian, jiaJieMao, mianBuZhuangShi;  // true = cleared
    };
    // Starting at index 0 or 1 clears the five flags, and index 2 keeps them, even those of
    // YanYing and JiaJieMao, whose tools are in that very level. YanXian has no tool in this plan
    // and shares the column of YanYing.
    const Case cases[] = {
        {0, true, true, true, true},
        {1, true, true, true, true},
        {2, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        controller->curCharacterName = "Amy";
        // The flags are static and outlive a load, so they are set again in each round. Otherwise
        // one cleared at level 0 would still look cleared at level 2.
        ToolBase::SetShuangYanPiFinished(true);
        ToolBase::SetYanYingFinished(true);
        ToolBase::SetYanXianFinished(true);
        ToolBase::SetJiaJieMaoFinished(true);
        ToolBase::SetMianBuZhuangShiFinished(true);
        calls.clear();
        controller->curLevelIndex = c.level;
        controller->LoadCharacter("Amy");
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
        EXPECT_EQ(!ToolBase::ShuangYanPiFinished(), c.shuangYanPi);
        EXPECT_EQ(!ToolBase::YanYingFinished(), c.yanYingAndYanXian);
        EXPECT_EQ(!ToolBase::YanXianFinished(), c.yanYingAndYanXian);
        EXPECT_EQ(!ToolBase::JiaJieMaoFinished(), c.jiaJieMao);
        EXPECT_EQ(!ToolBase::MianBuZhuangShiFinished(), c.mianBuZhuangShi);
    }
}

TEST_F(CanvasControllerTest, LoadingTheHeldCharacterAgainRebuildsWithoutABundleLoad) {
    Character("Amy", {"KouHong,1", "PaoMo,2"});
    LoadFromIndex(0);
    // A weak handle: it turns false once the object is destroyed, which is how the test later sees
    // that the old character is gone.
    Engine::Ref<Engine::SceneObject> first = controller->curLevel;
    // At the first level the lipstick has not been played yet, so the bare mouth is still visible.
    EXPECT_TRUE(controller->globalLayer->zuiba->sceneObject()->activeSelf());
    const size_t opens = overlayLog.size();
    calls.clear();

    controller->curLevelIndex = 1;
    controller->LoadCharacter("Amy");
    // There is deliberately no waiting here: with the character's data already held, the load
    // finishes inside the call. The unchanged overlay log shows that the bundle route was not
    // taken.
    EXPECT_TRUE(Called("TaskUI"));  // at once
    EXPECT_EQ(overlayLog.size(), opens);
    Frames(1);
    EXPECT_FALSE(first);  // the old object is gone
    ASSERT_TRUE(controller->curLevel);
    // Exactly one child: the new object has replaced the old one rather than being added beside
    // it.
    EXPECT_EQ(levelBase->transform()->childCount(), 1);
    EXPECT_EQ(controller->charDescModel->GetLevelTools(0), std::vector<std::string>{"KouHong"});
    // Level 1's lipstick is put on the new object.
    ASSERT_TRUE(controller->globalLayer->zuiba);
    EXPECT_FALSE(controller->globalLayer->zuiba->sceneObject()->activeSelf());
}

TEST_F(CanvasControllerTest, AToolWithoutATemplateFailsLikeADownload) {
    // No template is registered for this tool, so the load succeeds and the fault appears only
    // when the game starts.
    Character("Amy", {"XiuMei,1"});
    LoadFromIndex(0);
    levelBase->SetActive(true);
    calls.clear();
    controller->StartGame();

    EXPECT_EQ(RunningTool(), nullptr);
    EXPECT_TRUE(log.Contains("the tool 'XiuMei' has no template"));
    // The same tip as for a failed bundle load, and the same way home.
    EXPECT_EQ(tips, std::vector<std::string>{"ID_56"});
    EXPECT_TRUE(Called("HomePageUI"));
    EXPECT_EQ(overlayLog.back(), "close");
    // Clearing the stage takes effect by the next frame, so the character is checked after it.
    Frames(1);
    EXPECT_FALSE(controller->curLevel);
}

TEST_F(CanvasControllerTest, ATemplateWithoutAToolFailsTheSameWay) {
    Character("Amy", {"KouHong,1"});
    // This template can be read, but it describes an object with a name and no tool component.
    // That is a different fault from a missing template and must lead home all the same.
    templates->Add("Tool/KouHong.prefab.json", Json{{"name", "Tool"}}.dump());
    LoadFromIndex(0);
    controller->StartGame();
    Frames(1);
    EXPECT_EQ(RunningTool(), nullptr);
    EXPECT_TRUE(log.Contains("carries no tool"));
    EXPECT_TRUE(Called("HomePageUI"));
}

TEST_F(CanvasControllerTest, AnEmptyLevelEndsAtOnce) {
    // Level 2 is missing from the plan between 1 and 3, so index 1 is a level without tools.
    Character("Amy", {"PaoMo,1", "KouHong,3"});
    LoadFromIndex(0);
    controller->curLevelIndex = 1;
    controller->StartGame();
    EXPECT_EQ(RunningTool(), nullptr);
    EXPECT_TRUE(log.Contains("has no tools: it ends at once"));
    // The empty level still leaves through the usual level end, so the HUD is called after a while
    // and not within StartGame.
    ASSERT_TRUE(RunUntil([&] { return Called("OnClickNextLevelBtn"); }, 120));
}

TEST_F(CanvasControllerTest, AFailedBundleLoadGoesHomeAndClosesTheOverlay) {
    LoadFromIndex(1);  // Bea has no bundle anywhere
    EXPECT_TRUE(Called("HomePageUI"));
    // Even a failed load must close the overlay, or the home screen would stay covered.
    EXPECT_EQ(overlayLog.back(), "close");
    EXPECT_FALSE(controller->curLevel);
    EXPECT_EQ(tips, std::vector<std::string>{"ID_56"});
}

TEST_F(CanvasControllerTest, TheStageZoomCallsBackAtOnceWhenThereAlready) {
    // The stage already has the target scale, so the callback runs inside the call and the blocker
    // never goes up.
    levelBase->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
    int called = 0;
    controller->ResetCamera(0.8f, [&] { ++called; }, 1, {0, 0, 0});
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(rayMask->activeSelf());

    controller->ResetCamera(1.1f, [&] { ++called; }, 1, {0, 0, 0});
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(rayMask->activeSelf());
    // The zoom lasts 1 second. At 0.5 the blocker is still up; another 0.55 makes 1.05, just past
    // the end, where the callback runs and the blocker goes.
    FramesFor(0.5);
    EXPECT_TRUE(rayMask->activeSelf());
    FramesFor(0.55);
    EXPECT_EQ(called, 2);
    EXPECT_FALSE(rayMask->activeSelf());
    EXPECT_NEAR(levelBase->transform()->localScale().x, 1.1f, 1e-5f);

    controller->ResetCamera(1.1f, nullptr, 1, {0, 0, 0});  // no callback is fine
    EXPECT_FALSE(rayMask->activeSelf());
}

TEST_F(CanvasControllerTest, SavedProgressResumesAndACorruptRecordStartsFresh) {
    Character("Amy", {"PaoMo,1", "KouHong,2"});
    Character("Bea", {"PaoMo,1", "KouHong,2", "SaiHong,3"});
    struct Case {
        const char* stored;
        int character;
        int level;  // after the load's clamp
        bool logged;
    };
    // Readable but too large numbers are clamped: "1,9" gives Bea's last level, index 2, and "5,1"
    // gives the last character, index 1. A malformed, negative or overflowing record is dropped as
    // a whole, so "1,2,3" does not keep its first two fields. An empty one simply means no saved
    // game and logs nothing.
    const Case cases[] = {
        {"", 0, 0, false},    {"1,2", 1, 2, false},    {"1,9", 1, 2, false},
        {"5,1", 1, 1, false}, {"garbage", 0, 0, true}, {"-1,2", 0, 0, true},
        {"1,", 0, 0, true},   {"1,2,3", 0, 0, true},   {"99999999999,1", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        calls.clear();
        log.Clear();
        Engine::Prefs::SetString("makeup_progress", c.stored);
        controller->LoadProgress();
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
        EXPECT_EQ(controller->curCharacterIndex, c.character);
        EXPECT_EQ(controller->curCharacterName, c.character == 0 ? "Amy" : "Bea");
        EXPECT_EQ(controller->curLevelIndex, c.level);
        EXPECT_EQ(log.Contains("starting fresh"), c.logged);
    }
}

TEST_F(CanvasControllerTest, PickingTheCharacterUnderWayResumesHerSavedLevel) {
    Character("Amy", {"PaoMo,1", "KouHong,2"});
    Character("Bea", {"PaoMo,1", "KouHong,2", "SaiHong,3"});
    struct Case {
        const char* stored;
        int pick;
        bool completed;  // "<name>_end" of the pick
        int level;
    };
    const Case cases[] = {
        {"1,1", 1, false, 1},  // her makeover was under way
        {"1,9", 1, false, 2},  // clamped to her plan
        {"0,1", 1, false, 0},  // another character was under way
        {"1,1", 1, true, 1},   // completed and played again: her replay was under way
        {"0,0", 1, true, 0},   // completed, her finish moved the record on: played from the start
        {"garbage", 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        calls.clear();
        log.Clear();
        Engine::Prefs::SetString("makeup_progress", c.stored);
        // Written in both directions, because stored values last from one round to the next.
        Engine::Prefs::SetInt("Bea_end", c.completed ? 1 : 0);
        controller->LoadCharacterFromIndex(c.pick);
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
        EXPECT_EQ(controller->curLevelIndex, c.level);
        // The log names the level she plays (her plan's last for a record past it), 1-based.
        EXPECT_EQ(log.Count("'Bea' resumes at level"), c.level > 0 ? 1 : 0);
        if (c.level > 0) {
            EXPECT_TRUE(log.Contains("'Bea' resumes at level " + std::to_string(c.level + 1)));
        }
        // Whoever the record named before, it belongs to the picked character afterwards; only the
        // part up to the comma is compared.
        EXPECT_EQ(Engine::Prefs::GetString("makeup_progress", "").substr(0, 2), "1,");
    }
}

TEST_F(CanvasControllerTest, TheNextCharacterIsTheFirstNotCompleted) {
    // The search goes from the front for a character without a finished mark. Once both are
    // finished it moves on from the current one and wraps around: from 0 to 1, and from 1 back to
    // 0.
    EXPECT_EQ(controller->GetNextCharIndex(), 0);
    Engine::Prefs::SetInt("Amy_end", 1);
    EXPECT_EQ(controller->GetNextCharIndex(), 1);
    EXPECT_EQ(controller->GetNextCharName(), "Bea");
    Engine::Prefs::SetInt("Bea_end", 1);
    controller->curCharacterIndex = 0;
    EXPECT_EQ(controller->GetNextCharIndex(), 1);
    controller->curCharacterIndex = 1;
    EXPECT_EQ(controller->GetNextCharIndex(), 0);
    EXPECT_EQ(controller->GetCharCount(), 2);
}

TEST_F(CanvasControllerTest, FinishingADIYStepWritesTheToolKeyAndRecordsTheStep) {
    Character("Amy", {"PaoMo,1", "KouHong,1"});
    ToolTemplate("KouHong", 2);
    LoadFromIndex(0);
    controller->isDIY = true;
    // In DIY mode this index picks the tool instead of curToolIndex, which is why curToolIndex is
    // still 0 at the end.
    controller->curDIYToolIndex = 1;
    controller->StartGame();
    ASSERT_TRUE(RunningTool());
    EXPECT_EQ(RunningTool()->name(), "KouHong");
    EXPECT_TRUE(events.empty());  // DIY steps log no "open"/"opentool"
    // The DIY record is the character index followed by finished steps: "0,1" means character 0
    // with step 1 done, unlike the level record of the same shape.
    ASSERT_TRUE(RunUntil([&] { return Engine::Prefs::GetString("diymakeup_progress") == "0,1"; }));
    EXPECT_EQ(Engine::Prefs::GetInt("KouHong"), 1);
    EXPECT_TRUE(RunningTool());  // the DIY strip moves on, not the controller
    EXPECT_EQ(controller->curToolIndex, 0);
}

TEST_F(CanvasControllerTest, TheScreensAndModelsReadTheControllerThroughTheirLinks) {
    Character("Amy", {"PaoMo,1", "KouHong,1"});
    ToolTemplate("PaoMo");
    LoadFromIndex(0);
    controller->StartGame();
    // Both link sets read the live controller, so they must agree on the running tool.
    // LastToolName names it as well, since it is set when a tool starts. SetIsDIY below shows that
    // writes get through too.
    EXPECT_EQ(ScreenLinks::CurToolName(), "PaoMo");
    EXPECT_EQ(ModelLinks::CurToolName(), "PaoMo");
    EXPECT_EQ(ModelLinks::LastToolName(), "PaoMo");
    EXPECT_EQ(ModelLinks::CurCharacterName(), "Amy");
    EXPECT_FALSE(ModelLinks::IsDIY());
    ScreenLinks::SetIsDIY(true);
    EXPECT_TRUE(controller->isDIY);
    ScreenLinks::OnBackToMain();
    EXPECT_TRUE(Called("HomePageUI"));
}

TEST_F(CanvasControllerTest, OutOfRangeToolIndicesAreClamped) {
    Character("Amy", {"PaoMo,1", "KouHong,1"});
    ToolTemplate("KouHong");
    ToolTemplate("PaoMo");
    LoadFromIndex(0);
    controller->curToolIndex = 9;
    // Reading the name already copes with the raw 9 and gives the last of two tools. StartGame
    // then stores the clamped index 1.
    EXPECT_EQ(controller->CurToolName(), "KouHong");
    controller->StartGame();
    EXPECT_EQ(controller->curToolIndex, 1);
    EXPECT_EQ(RunningTool()->name(), "KouHong");
    // The running tool is taken away first, so that the DIY start has the stage to itself. There
    // -4 is clamped to 0 in the same manner.
    controller->DestoryTool();
    controller->isDIY = true;
    controller->curDIYToolIndex = -4;
    controller->StartGame();
    EXPECT_EQ(controller->curDIYToolIndex, 0);
}

TEST_F(CanvasControllerTest, BackHomeClearsTheStageAndTheTool) {
    Character("Amy", {"PaoMo,1"});
    ToolTemplate("PaoMo");
    LoadFromIndex(0);
    levelBase->SetActive(true);
    controller->StartGame();
    // Scale and position are moved away from their resting values, so that the reset to 0.7 and
    // the origin can be seen.
    levelBase->transform()->SetLocalScale({1.6575f, 1.6575f, 1.6575f});
    levelBase->transform()->SetPosition({1, 2, 0});
    ASSERT_EQ(ResMgr::Ins()->charResData().name, "Amy");
    calls.clear();
    controller->OnBackToMain();
    Frames(1);
    EXPECT_FALSE(controller->curLevel);
    EXPECT_EQ(RunningTool(), nullptr);
    EXPECT_EQ(levelBase->transform()->localScale(), Engine::Vector3(0.7f, 0.7f, 0.7f));
    EXPECT_EQ(levelBase->transform()->position(), Engine::Vector3(0, 0, 0));
    EXPECT_TRUE(Called("HomePageUI"));
    EXPECT_EQ(ResMgr::Ins()->charResData().name, "") << "the home shows nothing of her: her art is let go";
}

// The result screen lets her go: her object and record go, the result still reads her plan, and
// the next load of the same character reads her bundle again (behind the overlay).
TEST_F(CanvasControllerTest, LettingGoOfTheCharacterKeepsHerPlanAndTheNextLoadReadsHerAgain) {
    Character("Amy", {"KouHong,1", "PaoMo,2"});
    LoadFromIndex(0);
    ASSERT_TRUE(controller->curLevel);
    const size_t opens = overlayLog.size();
    calls.clear();
    // The plain pointer is taken before the handle can go empty. It may be used only up to the
    // next frame: the object is switched off at once but destroyed later.
    Engine::SceneObject* level = controller->curLevel.Get();
    controller->LetGoOfCharacter();
    EXPECT_FALSE(level->activeInHierarchy()) << "the frame that lets her go draws her no more";
    Frames(1);
    EXPECT_FALSE(controller->curLevel);
    EXPECT_EQ(levelBase->transform()->childCount(), 0);
    EXPECT_EQ(ResMgr::Ins()->charResData().name, "");
    EXPECT_EQ(controller->curCharacterName, "Amy");
    EXPECT_EQ(controller->charDescModel->GetLevelCount(), 2) << "the result reads her plan";
    EXPECT_FALSE(Called("HomePageUI")) << "nothing else moves";

    controller->LoadCharacter("Amy");
    // Going home would mean the load failed. Waiting for that as well ends the wait early, and the
    // check below tells the two apart.
    ASSERT_TRUE(RunUntil([&] { return Called("TaskUI") || Called("HomePageUI"); }));
    // Loading a character who is still held leaves this log unchanged; growth shows that letting
    // go really dropped her data.
    EXPECT_GT(overlayLog.size(), opens) << "her bundle is read again, behind the overlay";
    EXPECT_FALSE(Called("HomePageUI"));
    ASSERT_TRUE(controller->curLevel);
    EXPECT_EQ(ResMgr::Ins()->charResData().name, "Amy");
}

TEST_F(CanvasControllerTest, TheStartUpCharacterLoadsAfterTheStartUpStep) {
    Character("Bea", {"PaoMo,1"});
    // A name with path parts is refused and leaves no request behind, so taking one afterwards
    // yields nothing.
    EXPECT_FALSE(Makeover::RequestStartupCharacter("../Bea"));
    EXPECT_FALSE(Makeover::TakeStartupCharacter());
    ASSERT_TRUE(Makeover::RequestStartupCharacter("Bea"));
    // The request is stored outside the controller and picked up here, which is why it has to be
    // made before this call.
    controller->InitController();
    ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
    EXPECT_EQ(controller->curCharacterName, "Bea");
    EXPECT_EQ(controller->curCharacterIndex, 1);
    EXPECT_EQ(controller->curLevelIndex, 0);
    EXPECT_EQ(Engine::Prefs::GetString("makeup_progress"), "1,0");

    ASSERT_TRUE(Makeover::RequestStartupCharacter("Nobody"));
    // An unknown name is settled within the call: the log line and the wish to quit are there
    // without running a frame.
    controller->InitController();
    EXPECT_TRUE(log.Contains("there is no character 'Nobody'"));
    EXPECT_TRUE(log.Contains("'Bea'")) << "the line names the characters there are";
    EXPECT_TRUE(runtime().quitRequested()) << "the run ends rather than playing someone else";
}

TEST_F(CanvasControllerTest, TheStartUpCharacterResumesHerMakeoverWithTheEarlierLevelsOnHerFace) {
    Character("Bea", {"KouHong,1", "PaoMo,2", "SaiHong,3"});
    struct Case {
        const char* saved;
        int level;
    };
    // Her own progress resumes; another character's, or none, starts her at the first level.
    for (const Case& c : {Case{"1,1", 1}, Case{"0,2", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.saved);
        Engine::Prefs::SetString("makeup_progress", c.saved);
        calls.clear();
        ASSERT_TRUE(Makeover::RequestStartupCharacter("Bea"));
        controller->InitController();
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
        EXPECT_EQ(controller->curLevelIndex, c.level);
        ASSERT_TRUE(controller->globalLayer->zuiba);
        // The lipstick is her level 1 tool. Resumed at index 1 she already wears it and the bare
        // mouth is hidden; started at index 0 the mouth is visible.
        EXPECT_EQ(controller->globalLayer->zuiba->sceneObject()->activeSelf(), c.level == 0);
    }
}

TEST_F(CanvasControllerTest, AStartUpCharacterOfTheDIYRosterGoesToTheDIYMode) {
    auto& config = Core::Mgrs::ConfigMgr::Ins();
    config.assetVersionData.push_back(Row("Dee", "dee00003", 1));
    // Dee sits at index 1 of the DIY list, so the records below that begin with "1" are hers and
    // "0,1" is another character's.
    config.roleDIYAdConfigList.resize(2);
    config.roleDIYAdConfigList[1].JueseName = "Dee";
    Character("Dee", {"PaoMo,1", "KouHong,1"});
    ToolTemplate("PaoMo");
    ToolTemplate("KouHong");
    struct Case {
        const char* stored;
        const char* step;
        const char* recordAfter;
    };
    // Her DIY game under way resumes at its first open step; another one's makes way for hers.
    for (const Case& c : {Case{"1,0", "KouHong", "1,0"}, Case{"0,1", "PaoMo", "1"}, Case{"", "PaoMo", "1"}}) {
        SCOPED_TRACE(c.stored);
        Engine::Prefs::SetString("diymakeup_progress", c.stored);
        controller->curDIYToolIndex = 0;
        ASSERT_TRUE(Makeover::RequestStartupCharacter("Dee"));
        controller->InitController();
        ASSERT_TRUE(RunUntil([&] { return RunningTool() != nullptr; }));
        EXPECT_TRUE(controller->isDIY);
        EXPECT_EQ(controller->curCharacterName, "Dee");
        EXPECT_EQ(controller->curDIYCharacterIndex, 1);
        EXPECT_EQ(RunningTool()->name(), c.step);
        EXPECT_EQ(Engine::Prefs::GetString("diymakeup_progress"), c.recordAfter);
        EXPECT_FALSE(Called("TaskUI"));  // no chat in DIY mode
        // Going home removes the running tool; left in place, it would satisfy the next round's
        // wait before anything was loaded.
        controller->OnBackToMain();
        Frames(2);
    }
}

// "DIY again" on a result that let her go: the DIY character is read from her bundle again and
// her first step starts on a fresh face.
TEST_F(CanvasControllerTest, ADiyGameAgainAfterTheResultLetHerGoReadsHerAgain) {
    auto& config = Core::Mgrs::ConfigMgr::Ins();
    config.assetVersionData.push_back(Row("Dee", "dee00003", 1));
    config.roleDIYAdConfigList.resize(1);
    config.roleDIYAdConfigList[0].JueseName = "Dee";
    Character("Dee", {"PaoMo,1", "KouHong,1"});
    ToolTemplate("PaoMo");
    ToolTemplate("KouHong");
    controller->LoadDIYCharacterFromIndex(0);
    ASSERT_TRUE(RunUntil([&] { return RunningTool() != nullptr; }));
    controller->DestoryTool();
    controller->LetGoOfCharacter();
    Frames(1);
    // These two must hold before the second load means anything: with her object or data still
    // there, the bundle would not have to be read again.
    ASSERT_FALSE(controller->curDIYLevel);
    ASSERT_EQ(ResMgr::Ins()->charResData().name, "");
    const size_t opens = overlayLog.size();

    controller->LoadDIYCharacterFromIndex(0);
    ASSERT_TRUE(RunUntil([&] { return RunningTool() != nullptr; }));
    EXPECT_GT(overlayLog.size(), opens) << "her bundle is read again, behind the overlay";
    ASSERT_TRUE(controller->curDIYLevel);
    EXPECT_EQ(ResMgr::Ins()->charResData().name, "Dee");
    EXPECT_EQ(RunningTool()->name(), "PaoMo");
    EXPECT_FALSE(Called("HomePageUI"));
}

TEST_F(CanvasControllerTest, WithoutATaskChatTheStageIsShownWhenTheCharacterIsBuilt) {
    // The chat's entrance normally shows the stage. Without that hook nobody would, so the
    // controller has to show it itself.
    MakeoverLinks::hooks().openTaskChat = nullptr;
    Character("Amy", {"PaoMo,1"});
    controller->LoadCharacterFromIndex(0);
    // There is no "TaskUI" entry to wait for here, so the wait is for the character object.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(controller->curLevel); }));
    EXPECT_TRUE(levelBase->activeSelf());
    EXPECT_TRUE(controller->curLevel->activeInHierarchy());
}

}  // namespace

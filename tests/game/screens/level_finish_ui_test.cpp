// The level-finish screen: what it asks the host to show, and the continue step (save the
// level's scores and the makeover progress, then the next level or the photo booth) with each
// of its three triggers, exactly once per opening.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "game/core/config_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/screens/level_finish_ui.h"
#include "game/core/links/model_links.h"
#include "game/screens/task_data_model.h"
#include "tests/game/screens/screens_fixture.h"

using VivoZa::Scripts::UI::LevelFinishUI::LevelFinishUI;
using VivoZa::Scripts::UI::TaskUI::TaskDataModel;
namespace LF = VivoZa::Scripts::UI::LevelFinishUI;

namespace {

// The name reaches SCOPED_TRACE, so a failure in the shared test body tells which trigger was
// fired.
struct Trigger {
    const char* name;
    std::function<void()> fire;
};

// Drives the level-finish screen with a hand-built controller, where hooks record what would
// otherwise start a level or log an event. A test puts scores into the task model with Pick, opens
// the screen, fires a trigger, then reads nextLevels, events and the saved progress.
class LevelFinishTest : public ScreensTesting::ScreensTest {
  protected:
    LevelFinishTest() {
        TaskDataModel::ResetForTests();
        MakeoverLinks::ResetForTests();
        // Names for the two tools the tests pick. The popup test expects the English column, so
        // KouHong must come out as "Lipstick" and SaiHong as "Blush".
        lang->OnInit(std::string(ScreensTesting::kLanguageTable) +
                     "ID_114\tLipstick\t口红\nID_108\tBlush\t腮红\n");

        stage = Engine::SceneObject::Create("LevelBase");
        auto* object = Engine::SceneObject::Create("CanvasController");
        controller = object->Add<CanvasController>();
        controller->curLevelBase = stage->transform();
        controller->uiCanvas = canvasObject->transform();
        controller->curCharacterName = "Ava";
        controller->curCharacterIndex = 0;
        // Each entry is a tool and its level counted from 1, while curLevelIndex counts from 0.
        // These are four levels of one tool each, indices 0 to 3, so index 4 is past the end.
        controller->charDescModel->levels = {"KouHong,1", "SaiHong,2", "TouFa,3", "YiFu,4"};
        controller->charDescModel->Init();

        ModelLinks::hooks().curToolName = [this] { return curTool; };
        ModelLinks::hooks().isDIY = [] { return false; };
        MakeoverLinks::hooks().titleInitTile = [this](int level) { nextLevels.push_back(level); };
        MakeoverLinks::hooks().logCustomEvent = [this](const std::string& name,
                                                       const MakeoverLinks::EventParams& p) {
            events.push_back({name, p});
        };
        // Scripted scores leave the queue in the order they were pushed, and an empty queue gives
        // the lowest allowed value. The upper bound is ignored and nothing is clamped, so a test
        // has to push a score that suits the match it sets up.
        TaskDataModel::Ins().SetDraw([this](int min, int) {
            if (draws.empty()) return min;
            int v = draws.front();
            draws.erase(draws.begin());
            return v;
        });
        // KouHong_2 is the one moderate match of this task, which makes a pick of it score in
        // 80..98 and a pick such as SaiHong_9 in 50..68. The task is chosen while draws is still
        // empty, so choosing it cannot use up a score meant for a pick.
        VivoZa::Scripts::Model::TaskMatchItemConfigData match;
        match.taskIndex = 1;
        match.moderateMatchItems = {"KouHong_2"};
        TaskDataModel::Ins().ChooseTask({match}, [](auto&&...) {});
    }
    // The hooks and the draw function hold this and are reached through statics, so they are reset
    // here, while the members they use still exist.
    ~LevelFinishTest() override {
        TaskDataModel::ResetForTests();
        MakeoverLinks::ResetForTests();
        ModelLinks::ResetForTests();
    }

    // A pick of `tool` scored `score` (moderate: 80..98 drawn; no match: 50..68 drawn).
    void Pick(const std::string& tool, const std::string& icon, int score) {
        // SaveTempScore receives only the icon: the tool comes from the curToolName hook and the
        // score from the draw queue. Both must be set before the call.
        curTool = tool;
        draws.push_back(score);
        TaskDataModel::Ins().SaveTempScore(icon);
    }
    LevelFinishUI* Open() {
        LevelFinishUI* ui = mgr->OnOpen<LevelFinishUI>();
        EXPECT_NE(ui, nullptr);
        return ui;
    }
    int Events(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.first == name;
        return n;
    }
    // Returns the first event of that name, or null when there is none. The pointer goes into the
    // events vector, so it is good only until the next event is logged.
    const MakeoverLinks::EventParams* Event(const std::string& name) const {
        for (const auto& e : events)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    // An empty string means that no progress has been saved yet.
    std::string SavedProgress() const { return Engine::Prefs::GetString(CanvasController::progress_key, ""); }

    // Every trigger, fired the way it really arrives.
    std::vector<Trigger> AllTriggers(LevelFinishUI* ui) {
        // The order is shared with the test parameter and with TriggerName: 0 is the host
        // callback, 1 the interstitial, 2 the button. A new trigger has to be added in all three
        // places. The button's action keeps the screen pointer and is fired again after the screen
        // has closed, so the screen must be hidden then, not destroyed.
        return {
            {"host callback",
             [this] {
                 host->Post({"LevelFinishUI", "AndroidCallBack", ""});
                 Frames(1);
             }},
            {"interstitial closed",
             [this] {
                 LF::RaiseInterstitialClose();
                 Frames(1);
             }},
            {"next button",
             [this, ui] {
                 ui->btnNext->onClick.Invoke();
                 Frames(1);
             }},
        };
    }

    // Stands for the character's stage; the tests read its local y to see whether she was moved up
    // or put back.
    Engine::SceneObject* stage = nullptr;
    CanvasController* controller = nullptr;
    std::string curTool;
    std::vector<int> draws;
    // Level indices passed to the titleInitTile hook, which is how the tests see that a next level
    // was started.
    std::vector<int> nextLevels;
    std::vector<std::pair<std::string, MakeoverLinks::EventParams>> events;
};

TEST_F(LevelFinishTest, ScoresGoToTheHostsPopupInPickOrderAndTheCharacterMovesUp) {
    Pick("KouHong", "KouHong_2", 92);
    Pick("SaiHong", "SaiHong_9", 55);
    LevelFinishUI* ui = Open();
    ASSERT_NE(ui, nullptr);

    auto calls = host->CallsTo("showScorePop");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 1u) << "the whole list is the one argument";
    // The list is flat, a name followed by its score as text, in the order of the picks.
    EXPECT_EQ(std::get<std::vector<std::string>>(calls[0].args[0]),
              (std::vector<std::string>{"Lipstick", "92", "Blush", "55"}));
    EXPECT_EQ(host->CountCalls("showNoScorePop"), 0);

    EXPECT_EQ(ui->transform()->localScale().x, 0) << "the host's popup stands in for the screen";
    EXPECT_EQ(ui->cardCount(), 2);
    FramesFor(0.6);
    EXPECT_FLOAT_EQ(stage->transform()->localPosition().y, LevelFinishUI::kRoleUpY);
    EXPECT_TRUE(ui->btnNext->interactable());
}

TEST_F(LevelFinishTest, ALevelWithoutScoresAsksForTheEmptyPopupAndLeavesTheCharacter) {
    Open();
    auto calls = host->CallsTo("showNoScorePop");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 1u);
    // The empty popup still gets one argument, a list with nothing in it.
    EXPECT_TRUE(std::get<std::vector<std::string>>(calls[0].args[0]).empty());
    EXPECT_EQ(host->CountCalls("showScorePop"), 0);
    FramesFor(0.6);
    EXPECT_FLOAT_EQ(stage->transform()->localPosition().y, 0);
}

class LevelFinishTriggerTest : public LevelFinishTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelFinishTriggerTest, EachTriggerSavesAndStartsTheNextLevelExactlyOnce) {
    controller->curLevelIndex = 1;  // the HUD already advanced past level 0
    Pick("KouHong", "KouHong_2", 92);
    LevelFinishUI* ui = Open();
    FramesFor(0.6);

    const auto triggers = AllTriggers(ui);
    const Trigger& first = triggers[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(first.name);
    first.fire();

    EXPECT_FALSE(ui->activeSelf()) << "the continue closes the screen";
    EXPECT_EQ(nextLevels, (std::vector<int>{1})) << "the next level starts";
    // The saved text is the character index, then the level index: character 0 going on to level 1
    // gives "0,1".
    EXPECT_EQ(SavedProgress(), "0,1");
    EXPECT_TRUE(TaskDataModel::Ins().tempScoreList().empty())
        << "the level's scores moved into the saved task";
    EXPECT_NE(Engine::Prefs::GetString(TaskDataModel::TaskProgressKey, "").find("92"), std::string::npos);
    EXPECT_EQ(Events("overtool"), 1);

    // The other triggers still arrive (the host's answer after an interstitial, a late tap):
    // none of them may save again or skip a level.
    Engine::Prefs::SetString(CanvasController::progress_key, "sentinel");
    // The sentinel makes a repeated save visible even if it would write the same "0,1" again. The
    // loop also fires the first trigger a second time.
    for (const Trigger& t : triggers) t.fire();
    EXPECT_EQ(nextLevels.size(), 1u);
    EXPECT_EQ(SavedProgress(), "sentinel");
    EXPECT_EQ(Events("overtool"), 1);
}

// GoogleTest puts these into the test names, so they must be unique and free of spaces. The index
// is not checked: the values of the suite have to stay within 0..2.
std::string TriggerName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"HostCallback", "InterstitialClosed", "NextButton"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Triggers, LevelFinishTriggerTest, ::testing::Values(0, 1, 2), TriggerName);

TEST_F(LevelFinishTest, EveryOpeningHasItsOwnContinue) {
    controller->curLevelIndex = 1;
    LevelFinishUI* ui = Open();
    host->Post({"LevelFinishUI", "AndroidCallBack", ""});
    Frames(1);
    ASSERT_EQ(nextLevels.size(), 1u);
    EXPECT_EQ(LF::OnInterstitialClose().Count(), 0u) << "the screen listens only while it is open";

    // The hook only records the next level and nothing is played, so the index is moved on by
    // hand. The second opening must start with its continue unused, or the interstitial would be
    // ignored and the progress would stay "0,1".
    controller->curLevelIndex = 2;
    ui = Open();
    EXPECT_FALSE(ui->continued());
    LF::RaiseInterstitialClose();
    Frames(1);
    EXPECT_EQ(nextLevels, (std::vector<int>{1, 2}));
    EXPECT_EQ(SavedProgress(), "0,2") << "an interstitial closing saves like the other triggers";
}

TEST_F(LevelFinishTest, AfterTheLastLevelTheContinueOpensThePhotoBooth) {
    controller->curLevelIndex = 4;  // past the last of four levels
    Pick("KouHong", "KouHong_2", 92);
    LevelFinishUI* ui = Open();
    FramesFor(0.6);
    ui->OnBtnNextClick();
    // The first wait let the character rise; this one gives her time to come back down to 0.
    FramesFor(0.6);
    EXPECT_FLOAT_EQ(stage->transform()->localPosition().y, 0) << "the character is back in place";
    EXPECT_TRUE(nextLevels.empty()) << "no further level";
    const MakeoverLinks::EventParams* open = Event("open");
    ASSERT_NE(open, nullptr);
    // Parameters are compared by position, so their order in the event matters: the role comes
    // first and the step third. With the level index at 4 the step is 5.
    EXPECT_EQ((*open)[0], (std::pair<std::string, MakeoverLinks::EventValue>{"role", std::string("Ava")}));
    EXPECT_EQ((*open)[2], (std::pair<std::string, MakeoverLinks::EventValue>{"step", 5}));
    EXPECT_EQ(SavedProgress(), "0,4");
}

// Closing without a continue must drop both outside triggers. The one frame after them would
// deliver the posted message if the screen still took it.
TEST_F(LevelFinishTest, ACallbackWhileClosedIsIgnored) {
    controller->curLevelIndex = 1;
    Open();
    mgr->OnClose<LevelFinishUI>();
    host->Post({"LevelFinishUI", "AndroidCallBack", ""});
    LF::RaiseInterstitialClose();
    Frames(1);
    EXPECT_TRUE(nextLevels.empty());
    EXPECT_EQ(SavedProgress(), "");
}

// Runs without the fixture, so no language table is loaded. A tool without a name still fills its
// place with an empty string, which keeps each later name next to its own score.
TEST(LevelFinishScorePop, ArgumentsPairEachNameWithItsDecimalScore) {
    EXPECT_TRUE(LevelFinishUI::ScorePopArgs({}).empty());
    EXPECT_EQ(LevelFinishUI::ScorePopArgs({{"KouHong", 100}, {"Unknown", 7}}),
              (std::vector<std::string>{"ID_114", "100", "", "7"}))
        << "without a language table the key stands; an unscored tool has no name";
    EXPECT_EQ(LF::ToolNameTextNumbers().size(), 13u);
}

}  // namespace

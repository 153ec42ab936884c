/*
 * Checks the model behind a client's task: drawing a task and one of its requests, scoring the
 * icons picked for it, and storing both as JSON text under the TaskProgress key. The scoring tests
 * call Choose first, which makes a task current and stores a record for it. Pick then gathers
 * scores in memory, and SaveTaskProgress moves them into the record, from which the match rate is
 * computed. Random results are scripted through the draws queue and checked through drawCalls, so
 * the order of the calls matters. The current tool, level and character are fixture variables that
 * a test sets before the call that reads them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/config_mgr.h"
#include "game/core/game_root.h"
#include "engine/core/random.h"
#include "engine/io/prefs.h"
#include "tests/game/screens/models_fixture.h"

namespace ModelsTesting {
namespace {

// What the task callback received. An empty list with unfinished set is a plain resume; calls
// shows that the callback ran exactly once.
struct TaskAnswer {
    int calls = 0;
    std::optional<std::vector<std::string>> list;
    std::string time;
    bool unfinished = false;
};

class TaskModelTest : public ModelsTest {
  protected:
    // Task 1 has two requests, with backgrounds 7 and 3, and task 2 has one, with background 12.
    // The background alone therefore tells which request was drawn. No icon stands in two lists,
    // so a score points to a single list.
    TaskModelTest() {
        auto& tasks = Core::Mgrs::ConfigMgr::Ins().allTaskData.taskInfoData;
        tasks.push_back(TaskInfoData{1, "09:00", {{"<M>10", "<P>7"}, {"<P>3", "<M>11"}}});
        tasks.push_back(TaskInfoData{2, "12:30", {{"<M>20", "<S>21", "<P>12"}}});
        matchLists = {Match(1, {"hi_a"}, {"mid_a"}, {"low_a"}), Match(2, {"hi_b"}, {"mid_b"}, {"low_b"})};
    }

    static TaskMatchItemConfigData Match(int index, std::vector<std::string> high,
                                         std::vector<std::string> moderate, std::vector<std::string> low) {
        TaskMatchItemConfigData m;
        m.taskIndex = index;
        m.highMatchItems = std::move(high);
        m.moderateMatchItems = std::move(moderate);
        m.lowMatchItems = std::move(low);
        return m;
    }

    // Runs ChooseTask and returns what its callback got. The callback writes into a local by
    // reference, so this relies on the answer coming before ChooseTask returns.
    TaskAnswer Choose(const std::vector<TaskMatchItemConfigData>& list) {
        TaskAnswer a;
        task().ChooseTask(
            list, [&a](const std::optional<std::vector<std::string>>& l, const std::string& t, bool u) {
                ++a.calls;
                a.list = l;
                a.time = t;
                a.unfinished = u;
            });
        return a;
    }

    // Picks an icon with the given tool. A draw of 0 or more is queued as the next random answer,
    // while the default -1 queues nothing, as for icons of the high list, whose score of 100 takes
    // no draw.
    void Pick(const std::string& tool, const std::string& icon, int draw = -1) {
        curTool = tool;
        if (draw >= 0) draws.push_back(draw);
        task().SaveTempScore(icon);
    }

    // Reads the record back from the store rather than from the model. Text that does not parse
    // fails the test and shows the text, but the helper still returns.
    static TaskProgressData Saved() {
        TaskProgressData data;
        std::string text = Engine::Prefs::GetString(TaskDataModel::TaskProgressKey, "");
        EXPECT_TRUE(Engine::Json::Parse(text, data)) << text;
        return data;
    }

    std::vector<TaskMatchItemConfigData> matchLists;
};

// ---- scoring -------------------------------------------------------------------------------

TEST_F(TaskModelTest, EachMatchListScoresInItsRangeWithBothEndsReachable) {
    Choose(matchLists);  // draws answer 0: task 1
    struct Case {
        const char* icon;
        int lo, hi;  // inclusive
    } cases[] = {{"hi_a", 100, 100}, {"mid_a", 80, 98}, {"low_a", 70, 78}, {"unlisted", 50, 68}};
    // The same tool at the same level replaces its entry, so the newest score is at index 0 after
    // each pick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        // The draw is asked for [lo, hi + 1): both ends come out.
        drawCalls.clear();
        draws = {c.lo};
        Pick("KouHong", c.icon);
        EXPECT_EQ(task().tempScoreList().at(0).score, c.lo);
        draws = {c.hi};
        Pick("KouHong", c.icon);
        EXPECT_EQ(task().tempScoreList().at(0).score, c.hi);
        if (c.lo == 100) {
            EXPECT_TRUE(drawCalls.empty());
        } else {
            ASSERT_EQ(drawCalls.size(), 2u);
            // The upper bound is exclusive: for mid_a the request is (80, 99), which lets 98 come
            // out but not 99.
            EXPECT_EQ(drawCalls[0], std::make_pair(c.lo, c.hi + 1));
        }
    }
}

// The scripted draws cannot show that the real generator respects the bounds, so this test uses it
// with a fixed seed, which keeps the outcome repeatable.
TEST_F(TaskModelTest, RealDrawsStayInsideTheRanges) {
    task().SetDraw({});  // the engine's random source
    Engine::Random::InitState(1234);
    Choose(matchLists);
    struct Case {
        const char* icon;
        int lo, hi;
    } cases[] = {{"mid_a", 80, 98}, {"low_a", 70, 78}, {"unlisted", 50, 68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        std::set<int> seen;
        for (int i = 0; i < 600; ++i) {
            Pick("SaiHong", c.icon);
            seen.insert(task().tempScoreList().at(0).score);
        }
        EXPECT_EQ(*seen.begin(), c.lo);
        EXPECT_EQ(*seen.rbegin(), c.hi);
        // Every value in the range must turn up: 98 - 80 + 1 = 19 different scores for mid_a, 9
        // for low_a and 19 for an unlisted icon. The 600 picks leave ample room for that.
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
    }
}

TEST_F(TaskModelTest, AnIconInTwoListsTakesTheFirstListTested) {
    // The icon "both" is in the high and moderate lists, "ml" in the moderate and low ones, so the
    // two picks fix the order high, moderate, low.
    Choose({Match(1, {"both"}, {"both", "ml"}, {"ml"})});
    Pick("KouHong", "both", 85);
    EXPECT_EQ(task().tempScoreList().at(0).score, 100);
    drawCalls.clear();
    Pick("KouHong", "ml", 85);
    EXPECT_EQ(task().tempScoreList().at(0).score, 85);
    // The bounds prove that the moderate list was used; the low list would have asked for (70,
    // 79).
    EXPECT_EQ(drawCalls.at(0), std::make_pair(80, 99));
}

TEST_F(TaskModelTest, OneEntryPerToolPerLevelLaterPicksReplacing) {
    Choose(matchLists);
    Pick("KouHong", "mid_a", 90);
    Pick("KouHong", "hi_a");
    Pick("SaiHong", "low_a", 72);
    Pick("MeiZhuangDan", "hi_a");  // not a scored tool
    Pick("", "hi_a");              // no tool at all
    // A decoration strip reports for the controller's last tool.
    decorationStrip = true;
    // With the strip on, the current tool is one that is not scored, so an entry for TouFa can
    // only come from lastTool.
    curTool = "MianBuZhuangShi";
    lastTool = "TouFa";
    task().SaveTempScore("hi_a");
    lastTool = "KouHong";
    // The icon "other" is in no list, so it draws from 50 to 68. The 55 replaces the lipstick
    // entry's 100 where it stands, and KouHong stays first in the list.
    draws = {55};
    task().SaveTempScore("other");

    const auto& list = task().tempScoreList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "KouHong");
    EXPECT_EQ(list[0].score, 55);
    EXPECT_EQ(list[1].name, "SaiHong");
    EXPECT_EQ(list[1].score, 72);
    EXPECT_EQ(list[2].name, "TouFa");
    EXPECT_EQ(list[2].score, 100);
}

TEST_F(TaskModelTest, EveryToolOfTheListIsScoredAndNoOther) {
    Choose(matchLists);
    const std::vector<std::string> expected = {"HuaMei",  "JiaJieMao", "KouHong", "SaiHong", "MeiTong",
                                               "YanYing", "YanXian",   "TouFa",   "ErHuan",  "XiangLian",
                                               "YanJing", "YiFu",      "TouShi"};
    EXPECT_EQ(TaskDataModel::TaskToolList(), expected);
    // Names must match exactly: a different case or a trailing blank is enough to leave a pick
    // unscored.
    for (const char* other : {"PaoMo", "XiuMei", "MianBuZhuangShi", "kouhong", "KouHong "})
        Pick(other, "hi_a");
    EXPECT_TRUE(task().tempScoreList().empty());
    for (const std::string& tool : expected) Pick(tool, "hi_a");
    EXPECT_EQ(task().tempScoreList().size(), expected.size());
}

TEST_F(TaskModelTest, RemovingTakesBackTheScoreOfThePicksToolNotTheLastEntry) {
    Choose(matchLists);
    Pick("KouHong", "hi_a");
    decorationStrip = true;
    lastTool = "ErHuan";
    task().SaveTempScore("hi_a");
    lastTool = "TouShi";
    task().SaveTempScore("hi_a");

    // The earring icon is tapped again and taken off: the earrings' score goes, not the last.
    lastTool = "ErHuan";
    task().RemoveTempScore();
    ASSERT_EQ(task().tempScoreList().size(), 2u);
    EXPECT_EQ(task().tempScoreList()[0].name, "KouHong");
    EXPECT_EQ(task().tempScoreList()[1].name, "TouShi");

    // A tool without a score, or an unscored one, removes nothing.
    lastTool = "YanJing";
    task().RemoveTempScore();
    lastTool = "MianBuZhuangShi";
    task().RemoveTempScore();
    EXPECT_EQ(task().tempScoreList().size(), 2u);

    // Outside the decoration strip the current tool counts.
    decorationStrip = false;
    // lastTool still names an unscored tool here, so KouHong can only disappear if the current
    // tool is the one read.
    curTool = "KouHong";
    task().RemoveTempScore();
    ASSERT_EQ(task().tempScoreList().size(), 1u);
    EXPECT_EQ(task().tempScoreList()[0].name, "TouShi");
}

// ---- saving and the match rate -------------------------------------------------------------

TEST_F(TaskModelTest, SavedRecordIsExactTextAndASavedScoreIsNeverReplaced) {
    Choose(matchLists);  // task 1, first request: background 7
    Pick("KouHong", "hi_a");
    Pick("SaiHong", "low_a", 71);
    task().SaveTaskProgress();
    // Saving empties the list in memory, so the next level's picks start from nothing and a second
    // save does not add these again.
    EXPECT_TRUE(task().tempScoreList().empty());
    // The whole text is compared, with field names and field order. Renaming a field in the record
    // would make progress already stored on a device unreadable, so such a change has to fail
    // here.
    EXPECT_EQ(
        Engine::Prefs::GetString("TaskProgress", ""),
        R"({"taskIndex":1,"bgIndex":7,"roleName":"Amy","allScore":[{"name":"KouHong","score":100,"level":0},)"
        R"({"name":"SaiHong","score":71,"level":0}]})");

    curLevel = 1;
    Pick("KouHong", "unlisted", 50);  // the next level: a second entry for the same tool
    task().SaveTaskProgress();
    TaskProgressData saved = Saved();
    ASSERT_EQ(saved.allScore.size(), 3u);
    EXPECT_EQ(saved.allScore[0].score, 100);
    EXPECT_EQ(saved.allScore[2].name, "KouHong");
    EXPECT_EQ(saved.allScore[2].score, 50);
    EXPECT_EQ(task().GetAverageScore(), 73);  // 221 / 3 = 73.67
}

// Saving a level first drops that level's stored scores and then appends the new ones. Entries are
// told apart by level as well as by tool, so playing a level again does not count it twice.
TEST_F(TaskModelTest, ALevelSavedAgainReplacesItsOwnScoresOnly) {
    Choose(matchLists);
    // A record of an older game, without levels, is kept as it is.
    Engine::Prefs::SetString("TaskProgress", R"({"taskIndex":1,"bgIndex":7,"roleName":"Amy",)"
                                             R"("allScore":[{"name":"YiFu","score":60}]})");
    curLevel = 0;
    Pick("KouHong", "hi_a");
    Pick("SaiHong", "low_a", 71);
    task().SaveTaskProgress();
    curLevel = 1;
    Pick("TouFa", "mid_a", 90);
    Pick("YiFu", "unlisted", 55);
    task().SaveTaskProgress();
    // One old entry without a level, two of level 0 and two of level 1.
    ASSERT_EQ(Saved().allScore.size(), 5u);
    // Killed at the booth: the next start plays level 1 again, and its two scores are saved anew.
    Pick("TouFa", "hi_a");
    Pick("YiFu", "low_a", 75);
    task().SaveTaskProgress();
    const TaskProgressData saved = Saved();
    ASSERT_EQ(saved.allScore.size(), 5u);
    // The old YiFu entry has no level, so the YiFu score saved for level 1 stands beside it and
    // does not replace it.
    EXPECT_EQ(saved.allScore[0].score, 60);
    EXPECT_EQ(saved.allScore[1].score, 100);
    EXPECT_EQ(saved.allScore[3].name, "TouFa");
    EXPECT_EQ(saved.allScore[3].score, 100);
    EXPECT_EQ(saved.allScore[4].score, 75);
    // The result reads the rate and leaves the record to her finish.
    EXPECT_EQ(task().SavedAverageScore(), 81);  // 60 + 100 + 71 + 100 + 75 = 406 / 5
    EXPECT_TRUE(Engine::Prefs::HasKey("TaskProgress"));
}

// A start past her last level asks whether her saved task scored it (then the booth reopens).
TEST_F(TaskModelTest, TheSavedRecordTellsWhichOfHerLevelsItScored) {
    EXPECT_FALSE(TaskDataModel::SavedLevelScored("Amy", 0)) << "no record";
    // The YiFu entry carries no level and TouFa carries level 2, so 2 is the only level this
    // record names.
    Engine::Prefs::SetString("TaskProgress", R"({"taskIndex":1,"bgIndex":7,"roleName":"Amy",)"
                                             R"("allScore":[{"name":"YiFu","score":60},)"
                                             R"({"name":"TouFa","score":90,"level":2}]})");
    EXPECT_TRUE(TaskDataModel::SavedLevelScored("Amy", 2));
    EXPECT_FALSE(TaskDataModel::SavedLevelScored("Amy", 3));
    EXPECT_FALSE(TaskDataModel::SavedLevelScored("Bea", 2)) << "another character's record";
    Engine::Prefs::SetString("TaskProgress", "{broken");
    EXPECT_FALSE(TaskDataModel::SavedLevelScored("Amy", 2));
}

// The mean is cut to a whole number and held between 50 and 100: {80, 81, 81} gives 242 / 3 =
// 80.67 and so 80, {10, 20} gives 15 and is raised to 50, {300, 100} gives 200 and is lowered to
// 100. No scores at all give 0, not the lower limit of 50.
TEST_F(TaskModelTest, MatchRateIsTheClampedTruncatedMean) {
    struct Case {
        std::vector<int> scores;
        int expected;
    } cases[] = {
        {{}, 0},        {{100, 100, 50}, 83}, {{50}, 50},  {{99, 98}, 98}, {{100}, 100},
        {{10, 20}, 50}, {{300, 100}, 100},    {{-40}, 50}, {{68, 69}, 68}, {{80, 81, 81}, 80},
    };
    for (const Case& c : cases) {
        std::vector<StepScore> scores;
        for (int s : c.scores) scores.push_back({"KouHong", s});
        EXPECT_EQ(TaskDataModel::MatchRate(scores), c.expected) << ::testing::PrintToString(c.scores);

        // The same through the stored record; reading it deletes it.
        TaskProgressData data;
        data.roleName = "Amy";
        data.allScore = scores;
        Engine::Prefs::SetString("TaskProgress", TaskDataModel::ProgressToText(data));
        EXPECT_EQ(task().GetAverageScore(), c.expected);
        EXPECT_FALSE(Engine::Prefs::HasKey("TaskProgress"));
        // The first read removed the record, so a second one finds no scores. A caller that needs
        // the rate again must keep it or use SavedAverageScore.
        EXPECT_EQ(task().GetAverageScore(), 0);
    }
}

TEST_F(TaskModelTest, BrokenSavedTextGivesRateZeroAndIsDropped) {
    // Text that is no JSON, an array, a field of the wrong type and a bare number: the last three
    // are valid JSON but not a task record.
    for (const char* text : {"{not json", "[1,2]", R"({"allScore":"x"})", "42"}) {
        SCOPED_TRACE(text);
        Engine::Prefs::SetString("TaskProgress", text);
        EXPECT_EQ(task().GetAverageScore(), 0);
        EXPECT_FALSE(Engine::Prefs::HasKey("TaskProgress"));
    }
    EXPECT_TRUE(log.Contains("TaskProgress"));
}

TEST_F(TaskModelTest, SavingOverBrokenTextStartsAFreshRecord) {
    Choose(matchLists);
    Engine::Prefs::SetString("TaskProgress", "{broken");
    Pick("YiFu", "hi_a");
    task().SaveTaskProgress();
    TaskProgressData saved = Saved();
    // Nothing can be taken from the broken text, so the name comes from the task that is current
    // in the model.
    EXPECT_EQ(saved.roleName, "Amy");
    ASSERT_EQ(saved.allScore.size(), 1u);
    EXPECT_EQ(saved.allScore[0].name, "YiFu");
}

TEST_F(TaskModelTest, DevelopmentLogNamesEachPickAndEachSave) {
    root->environment = GameRoot::Environment::Dev;
    Choose(matchLists);
    Pick("KouHong", "hi_a");
    // The pick is logged with its level first, a different field order from the entries of the
    // saved record.
    EXPECT_TRUE(log.Contains(R"(TempSaveScore:{"level":0,"name":"KouHong","score":100})"));
    task().SaveTaskProgress();
    EXPECT_TRUE(log.Contains(R"(SaveScore:{"taskIndex":1,"bgIndex":7,"roleName":"Amy","allScore":[)"));
}

// A record is saved in normal play first, so the test can tell "not touched" from "nothing there".
// In DIY mode the task calls must leave that record alone.
TEST_F(TaskModelTest, DiyModeDrawsScoresAndSavesNothing) {
    Choose(matchLists);
    Pick("KouHong", "hi_a");
    task().SaveTaskProgress();
    const std::string before = Engine::Prefs::GetString("TaskProgress", "");

    diy = true;
    // Counts the loader and the callback together, so zero means that GetTaskInfo neither asked
    // for lists nor answered.
    int calls = 0;
    ModelLinks::hooks().loadCharTaskMatch = [&](const std::string&, ModelLinks::MatchListCallback) {
        ++calls;
    };
    task().GetTaskInfo([&](const auto&, const auto&, bool) { ++calls; });
    Pick("SaiHong", "hi_a");
    task().RemoveTempScore();
    task().SaveTaskProgress();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(task().tempScoreList().empty());
    // The stored record holds a score of 100, yet the rate is 0, and the check below shows that
    // this read did not delete the record.
    EXPECT_EQ(task().GetAverageScore(), 0);
    EXPECT_EQ(Engine::Prefs::GetString("TaskProgress", ""), before);
}

// ---- drawing and resuming ------------------------------------------------------------------

TEST_F(TaskModelTest, DrawsATaskItsRequestAndItsBackground) {
    draws = {1, 0};  // the second match entry (task 2), its only request
    TaskAnswer a = Choose(matchLists);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.unfinished);
    ASSERT_TRUE(a.list);
    EXPECT_EQ(*a.list, (std::vector<std::string>{"<M>20", "<S>21", "<P>12"}));
    EXPECT_EQ(a.time, "12:30");
    EXPECT_EQ(task().CurTaskIndex, 2);
    EXPECT_EQ(task().BGIndex(), 12);
    EXPECT_EQ(task().curTaskMatchItemData().highMatchItems, std::vector<std::string>{"hi_b"});
    // The first draw picks among the two match entries, the second among the requests of the task
    // found, which is one for task 2.
    EXPECT_EQ(drawCalls, (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}}));

    // The task is stored as soon as it is drawn, before any score exists, so closing the game at
    // this point does not lose it.
    TaskProgressData saved = Saved();
    EXPECT_EQ(saved.taskIndex, 2);
    EXPECT_EQ(saved.bgIndex, 12);
    EXPECT_EQ(saved.roleName, "Amy");
    EXPECT_TRUE(saved.allScore.empty());

    draws = {0, 1};  // task 1, its second request
    // Another character is needed for a new draw; for Amy the stored task would be resumed.
    character = "Bea";
    a = Choose(matchLists);
    // Here the photo line comes first in the request, so the background must be found by its tag
    // and not by its position.
    EXPECT_EQ(a.list->front(), "<P>3");
    EXPECT_EQ(task().BGIndex(), 3);
}

TEST_F(TaskModelTest, ResumesTheSameCharactersTaskAfterTheStoreIsReopened) {
    draws = {1, 0};
    Choose(matchLists);
    Pick("KouHong", "hi_b");
    task().SaveTaskProgress();     // a level finished
    // This pick is not followed by a save, so it exists in memory only.
    Pick("SaiHong", "mid_b", 90);  // a level interrupted

    Engine::Prefs::Close();
    ASSERT_TRUE(Engine::Prefs::Open(temp.File("prefs.db")));
    NewRun();
    drawCalls.clear();

    TaskAnswer a = Choose(matchLists);
    EXPECT_EQ(a.calls, 1);
    EXPECT_TRUE(a.unfinished);
    EXPECT_FALSE(a.list);  // the chat is skipped
    EXPECT_EQ(a.time, "");
    EXPECT_EQ(task().CurTaskIndex, 2);
    EXPECT_EQ(task().BGIndex(), 12);
    // The record holds the task's index but not its match lists. They are found again by that
    // index in the lists passed in, and no draw is needed.
    EXPECT_EQ(task().curTaskMatchItemData().moderateMatchItems, std::vector<std::string>{"mid_b"});
    EXPECT_TRUE(drawCalls.empty());
    TaskProgressData saved = Saved();
    ASSERT_EQ(saved.allScore.size(), 1u);  // the interrupted level's pick is gone
    EXPECT_EQ(saved.allScore[0].name, "KouHong");
    EXPECT_EQ(task().GetAverageScore(), 100);
}

TEST_F(TaskModelTest, AnotherCharactersSavedTaskIsReplaced) {
    Choose(matchLists);
    Pick("KouHong", "hi_a");
    task().SaveTaskProgress();

    character = "Bea";
    draws = {1, 0};
    TaskAnswer a = Choose(matchLists);
    EXPECT_FALSE(a.unfinished);
    ASSERT_TRUE(a.list);
    TaskProgressData saved = Saved();
    EXPECT_EQ(saved.roleName, "Bea");
    EXPECT_EQ(saved.taskIndex, 2);
    EXPECT_TRUE(saved.allScore.empty());
}

// A saved index that matches no entry cannot be resumed, so a task is drawn again. The answer is
// still marked unfinished but carries a list and a time, which a plain resume leaves empty. The
// old scores go because they were given for another task.
TEST_F(TaskModelTest, ASavedTaskNoLongerInHerListsIsRedrawnScoresClearedChatSkipped) {
    // The index is taken from the match entry even though the task file has no such task, and
    // scoring against that entry works.
    Choose({Match(9, {"x"}, {}, {})});  // task 9 is not in the task file
    Pick("KouHong", "x");
    task().SaveTaskProgress();

    draws = {0, 0};
    TaskAnswer a = Choose(matchLists);
    EXPECT_TRUE(a.unfinished);
    ASSERT_TRUE(a.list);
    EXPECT_EQ(a.list->back(), "<P>7");
    EXPECT_EQ(a.time, "09:00");
    EXPECT_EQ(task().CurTaskIndex, 1);
    EXPECT_EQ(task().BGIndex(), 7);
    TaskProgressData saved = Saved();
    EXPECT_EQ(saved.taskIndex, 1);
    EXPECT_TRUE(saved.allScore.empty());
}

TEST_F(TaskModelTest, GetTaskInfoAsksTheLoaderForTheCurrentCharacter) {
    std::string asked;
    ModelLinks::hooks().loadCharTaskMatch = [&](const std::string& name, ModelLinks::MatchListCallback done) {
        asked = name;
        done(matchLists);
        done(matchLists);  // a second answer is ignored
    };
    int calls = 0;
    task().GetTaskInfo([&](const auto& list, const std::string& time, bool unfinished) {
        ++calls;
        EXPECT_TRUE(list);
        EXPECT_EQ(time, "09:00");
        EXPECT_FALSE(unfinished);
    });
    EXPECT_EQ(asked, "Amy");
    EXPECT_EQ(calls, 1);
}

// The exception must not leave ChooseTask: the call returns normally, and the drawn task is in the
// store afterwards.
TEST_F(TaskModelTest, ACallbackThatThrowsIsLoggedAndTheTaskStillSaved) {
    task().ChooseTask(matchLists,
                      [](const auto&, const auto&, bool) { throw std::runtime_error("chat gone"); });
    EXPECT_TRUE(log.Contains("chat gone"));
    EXPECT_EQ(Saved().taskIndex, 1);
}

// ---- broken data ---------------------------------------------------------------------------

TEST_F(TaskModelTest, BrokenTaskDataGivesAnEmptyMatchRecordAndBackgroundZero) {
    struct Case {
        const char* what;
        std::vector<TaskMatchItemConfigData> lists;
        std::vector<TaskInfoData> tasks;
        bool loaderMissing = false;
    } cases[] = {
        {"no match lists", {}, {TaskInfoData{1, "09:00", {{"<P>7"}}}}},
        {"no loader", {}, {TaskInfoData{1, "09:00", {{"<P>7"}}}}, true},
        {"task missing from the file", {Match(5, {"hi"}, {}, {})}, {TaskInfoData{1, "09:00", {{"<P>7"}}}}},
        {"task without requests", {Match(1, {"hi"}, {}, {})}, {TaskInfoData{1, "09:00", {}}}},
        {"request without photo line",
         {Match(1, {"hi"}, {}, {})},
         {TaskInfoData{1, "09:00", {{"<M>1", "<S>2"}}}}},
        {"photo line without a number",
         {Match(1, {"hi"}, {}, {})},
         {TaskInfoData{1, "09:00", {{"<P>seven"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        // The case before has stored a task for the same character; without this it could be
        // resumed and reported as unfinished.
        Engine::Prefs::DeleteKey("TaskProgress");
        drawCalls.clear();
        Core::Mgrs::ConfigMgr::Ins().allTaskData.taskInfoData = c.tasks;
        TaskAnswer a;
        auto cb = [&a](const std::optional<std::vector<std::string>>& l, const std::string& t, bool u) {
            ++a.calls;
            a.list = l;
            a.time = t;
            a.unfinished = u;
        };
        if (c.loaderMissing) {
            ModelLinks::hooks().loadCharTaskMatch = nullptr;
            task().GetTaskInfo(cb);
        } else {
            task().ChooseTask(c.lists, cb);
        }
        EXPECT_EQ(a.calls, 1);
        EXPECT_FALSE(a.unfinished);
        EXPECT_EQ(task().BGIndex(), 0);
        // An empty range would mean choosing from an empty list.
        for (const auto& [min, max] : drawCalls) EXPECT_LT(min, max);  // never a pick from nothing
        EXPECT_TRUE(Engine::Prefs::HasKey("TaskProgress"));
        if (c.lists.empty()) {
            EXPECT_TRUE(task().curTaskMatchItemData().highMatchItems.empty());
        }
        // Scoring still works; an unlisted icon scores as unmatched.
        draws = {60};
        Pick("KouHong", "nothing");
        EXPECT_EQ(task().tempScoreList().at(0).score, 60);
    }
}

TEST_F(TaskModelTest, UnreadableSavedTaskCountsAsNone) {
    // The name matches the current character, but the index is text. One field of the wrong type
    // discards the record as a whole, and a new task is drawn.
    Engine::Prefs::SetString("TaskProgress", R"({"taskIndex":"one","roleName":"Amy"})");
    TaskAnswer a = Choose(matchLists);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.unfinished);
    EXPECT_TRUE(a.list);
    EXPECT_EQ(Saved().taskIndex, 1);
    EXPECT_TRUE(log.Contains("does not parse"));
}

// The first line with the tag decides, even when it is unusable: "<P>x" followed by "<P>9" gives
// nothing. The tag is removed wherever it stands, so "<P>12<P>" gives 12 and "x<P>5" leaves "x5",
// which is no number. Blanks around the number and a sign are accepted; a fraction or a value too
// large for an int is not.
TEST_F(TaskModelTest, PhotoLineIsTheFirstLineHoldingTheTag) {
    struct Case {
        std::vector<std::string> lines;
        std::optional<int> expected;
    } cases[] = {
        {{"<M>1", "<P>7"}, 7},
        {{"<P>12<P>"}, 12},
        {{"x<P>5"}, std::nullopt},
        {{"5<P>"}, 5},
        {{"<P> 3 "}, 3},
        {{"<P>-2"}, -2},
        {{"<P>+4"}, 4},
        {{"<P>7", "<P>9"}, 7},
        {{"<P>x", "<P>9"}, std::nullopt},
        {{"<P>"}, std::nullopt},
        {{"<P>4.5"}, std::nullopt},
        {{}, std::nullopt},
        {{"<M>1"}, std::nullopt},
        {{"<P>99999999999"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskDataModel::PhotoLineIndex(c.lines), c.expected) << ::testing::PrintToString(c.lines);
}

}  // namespace
}  // namespace ModelsTesting

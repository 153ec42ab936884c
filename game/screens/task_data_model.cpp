/*
 * Picks a task for the current character, scores the player's choices against its match lists and
 * keeps the progress in one preference entry. GetTaskInfo loads the match lists, and ChooseTask
 * then resumes the saved task or draws a new one. Scores gather in tempScoreList_ until
 * SaveTaskProgress merges them into the saved entry and empties the list. GetAverageScore ends the
 * cycle: it takes the entry out of the store and turns it into a match rate. Text that does not
 * parse is treated as no saved task, and scoring and saving do nothing in DIY mode.
 */
#include "game/screens/task_data_model.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <nlohmann/json.hpp>

#include "game/core/config_mgr.h"
#include "game/core/fun.h"
#include "game/core/util.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/io/prefs.h"
#include "engine/core/static_init.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/model_links.h"

namespace VivoZa::Scripts::UI::TaskUI {

namespace {

constexpr const char* kLog = "TaskDataModel";

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Exceptions stop here so that a failing callback cannot unwind into the loader that delivered the
// match lists. ChooseTask calls this last, after the progress is stored, so a throw loses no
// state.
void Answer(const TaskDataModel::TaskInfoCallback& callback,
            const std::optional<std::vector<std::string>>& list, const std::string& timeStr,
            bool isHaveUnFinishTask) {
    if (!callback) return;
    try {
        callback(list, timeStr, isHaveUnFinishTask);
    } catch (const std::exception& e) {
        Engine::Log::Error(kLog, Engine::Log::Cat("the task callback threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error(kLog, "the task callback threw");
    }
}

// Whitespace at either end is allowed, and one sign, as a decimal reader of the data expects.
std::optional<int> ParseDecimal(std::string text) {
    const char* ws = " \t\r\n";
    size_t first = text.find_first_not_of(ws);
    if (first == std::string::npos) return std::nullopt;
    size_t last = text.find_last_not_of(ws);
    text = text.substr(first, last - first + 1);
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a leading minus but not a plus, so the plus is skipped by hand.
    if (*begin == '+') ++begin;
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up: "12a" is refused although 12 could be read from it. A number
    // too large for int is refused through the error code.
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

}  // namespace

// Only picks made with these tools are scored; SaveTempScore ignores the rest. The list is built
// on the first call, so it does not depend on the order of load-time initialisation.
const std::vector<std::string>& TaskDataModel::TaskToolList() {
    static const std::vector<std::string> tools = {"HuaMei",  "JiaJieMao", "KouHong", "SaiHong", "MeiTong",
                                                   "YanYing", "YanXian",   "TouFa",   "ErHuan",  "XiangLian",
                                                   "YanJing", "YiFu",      "TouShi"};
    return tools;
}

// The upper bound has to be exclusive, because DrawTask uses Draw(0, size) as an index: for three
// entries the result must be 0, 1 or 2. By the same rule Draw(80, 99) gives 80 to 98. A
// replacement put in draw_ must keep to this.
int TaskDataModel::Draw(int min, int max) {
    return draw_ ? draw_(min, max) : Util::Random(min, max);
}

// ---- task choice ---------------------------------------------------------------------------

void TaskDataModel::GetTaskInfo(TaskInfoCallback callback) {
    // In DIY mode the callback is never called, so a caller must not wait for it.
    if (ModelLinks::IsDIY()) return;
    // The callback is copied into the lambda, so it stays valid however late the lists arrive.
    ModelLinks::LoadCharTaskMatch(
        ModelLinks::CurCharacterName(),
        [this, callback](const ModelLinks::MatchList& list) { ChooseTask(list, callback); });
}

void TaskDataModel::ChooseTask(const std::vector<TaskMatchItemConfigData>& taskMatchItemData,
                               const TaskInfoCallback& callback) {
    const std::string roleName = ModelLinks::CurCharacterName();
    std::optional<TaskProgressData> saved =
        ReadProgress(Engine::Prefs::GetString(TaskProgressKey, ""), "the task choice");

    // The store holds one entry, so only one character's task can be resumed. Progress saved for
    // another character fails this test and is deleted further down when a new task is drawn.
    if (saved && saved->roleName == roleName) {
        bgIndex_ = saved->bgIndex;
        CurTaskIndex = saved->taskIndex;
        auto found =
            std::find_if(taskMatchItemData.begin(), taskMatchItemData.end(),
                         [this](const TaskMatchItemConfigData& e) { return e.taskIndex == CurTaskIndex; });
        // Left without a value when the saved task is resumed, which tells the callback that there
        // is no new request. That differs from an empty list, which means a task was drawn but has
        // no request.
        std::optional<std::vector<std::string>> list;
        std::string timeStr;
        if (found != taskMatchItemData.end()) {
            curTaskMatchItemData_ = *found;
        } else {
            // Her saved task left her match lists: a new one, its old scores gone, chat skipped.
            list = DrawTask(taskMatchItemData, timeStr);
            ClearSaveScoreProgress();
        }
        // Leftover scores must go before the save, which would otherwise merge them into this
        // task.
        tempScoreList_.clear();
        SaveTaskProgress();
        Answer(callback, list, timeStr, true);
        return;
    }

    std::string timeStr;
    std::vector<std::string> list = DrawTask(taskMatchItemData, timeStr);
    // The delete must come before SaveTaskProgress, which starts from the stored entry; without
    // it, the scores of the previous character would be kept under the new name.
    ClearSaveScoreProgress();
    tempScoreList_.clear();
    SaveTaskProgress();
    Answer(callback, list, timeStr, false);
}

// Draws one of the match lists, finds its task in the configuration and draws one of that task's
// requests. Each early return leaves background 0 and gives back an empty request; timeStr is
// already filled when the task exists but has no requests. A request without a readable photo
// number is still returned, with background 0.
std::vector<std::string> TaskDataModel::DrawTask(const std::vector<TaskMatchItemConfigData>& list,
                                                 std::string& timeStr) {
    timeStr.clear();
    bgIndex_ = 0;
    if (list.empty()) {
        Engine::Log::Error(kLog, Engine::Log::Cat("no match lists for ", ModelLinks::CurCharacterName(),
                                                  "; the task has no matches and background 0"));
        curTaskMatchItemData_ = {};
        CurTaskIndex = 0;
        return {};
    }
    curTaskMatchItemData_ = list[static_cast<size_t>(Draw(0, static_cast<int>(list.size())))];
    CurTaskIndex = curTaskMatchItemData_.taskIndex;

    const auto& tasks = Core::Mgrs::ConfigMgr::Ins().allTaskData.taskInfoData;
    auto task = std::find_if(tasks.begin(), tasks.end(),
                             [this](const TaskInfoData& t) { return t.taskIndex == CurTaskIndex; });
    if (task == tasks.end()) {
        Engine::Log::Error(kLog,
                           Engine::Log::Cat("task ", CurTaskIndex, " is not in the task file; background 0"));
        return {};
    }
    timeStr = task->time;
    if (task->detailInfoList.empty()) {
        Engine::Log::Error(kLog, Engine::Log::Cat("task ", CurTaskIndex, " has no request; background 0"));
        return {};
    }
    std::vector<std::string> request =
        task->detailInfoList[static_cast<size_t>(Draw(0, static_cast<int>(task->detailInfoList.size())))];
    if (std::optional<int> bg = PhotoLineIndex(request)) {
        bgIndex_ = *bg;
    } else {
        Engine::Log::Error(
            kLog, Engine::Log::Cat("a request of task ", CurTaskIndex, " has no photo number; background 0"));
    }
    return request;
}

// Only the first line holding the tag counts; if it fails to parse, later lines are not tried.
// Each copy of the tag is removed and the rest must be a number, so 12 between two tags gives 12,
// while "photo 12" beside a tag gives nothing.
std::optional<int> TaskDataModel::PhotoLineIndex(const std::vector<std::string>& detailInfoList) {
    static const std::string tag = "<P>";
    for (const std::string& line : detailInfoList) {
        if (line.find(tag) == std::string::npos) continue;
        std::string rest;
        for (size_t at = 0; at < line.size();) {
            if (line.compare(at, tag.size(), tag) == 0) {
                at += tag.size();
            } else {
                rest += line[at++];
            }
        }
        return ParseDecimal(rest);
    }
    return std::nullopt;
}

// ---- scoring -------------------------------------------------------------------------------

std::string TaskDataModel::ScoredToolOfPick() const {
    // Saving and removing a score both take the tool name from here, so a removed pick is looked
    // up under the same name it was stored with.
    return ModelLinks::IsDecorationStrip() ? ModelLinks::LastToolName() : ModelLinks::CurToolName();
}

// The lists are tried from best to worst, so an icon on two of them gets the better band. Apart
// from the fixed 100 the score is random within its band: the same moderate icon may score 83 once
// and 91 the next time.
int TaskDataModel::ScoreOf(const TaskMatchItemConfigData& match, const std::string& iconName) {
    if (Contains(match.highMatchItems, iconName)) return 100;
    if (Contains(match.moderateMatchItems, iconName)) return Draw(80, 99);
    if (Contains(match.lowMatchItems, iconName)) return Draw(70, 79);
    return Draw(50, 69);
}

void TaskDataModel::SaveTempScore(const std::string& iconName) {
    if (ModelLinks::IsDIY()) return;
    const std::string tool = ScoredToolOfPick();
    if (!Contains(TaskToolList(), tool)) return;
    const int score = ScoreOf(curTaskMatchItemData_, iconName);
    auto entry = std::find_if(tempScoreList_.begin(), tempScoreList_.end(),
                              [&tool](const StepScore& s) { return s.name == tool; });
    if (entry != tempScoreList_.end()) {
        // There is one entry per tool, so a new pick replaces the score; the entry keeps the level
        // at which it was first added.
        entry->score = score;
    } else {
        tempScoreList_.push_back(StepScore{tool, score, ModelLinks::CurLevelIndex()});
        // push_back may move the storage and invalidate the old iterator, so it is taken again
        // before the log line uses it.
        entry = tempScoreList_.end() - 1;
    }
    Fun::Log("TempSaveScore:" + Engine::Json::ToText(*entry));
}

void TaskDataModel::RemoveTempScore() {
    if (ModelLinks::IsDIY()) return;
    const std::string tool = ScoredToolOfPick();
    std::erase_if(tempScoreList_, [&tool](const StepScore& s) { return s.name == tool; });
}

// ---- saved progress ------------------------------------------------------------------------

std::optional<TaskDataModel::TaskProgressData> TaskDataModel::ReadProgress(const std::string& text,
                                                                           const char* reader) {
    // An empty text is the ordinary case of nothing saved and is not logged. The reader argument
    // only names the caller in the error message.
    if (text.empty()) return std::nullopt;
    TaskProgressData data;
    Engine::Json::ParseResult r = Engine::Json::Parse(text, data);
    if (!r) {
        Engine::Log::Error(kLog, Engine::Log::Cat("\"", TaskProgressKey, "\" does not parse (", r.error,
                                                  "); ", reader, " takes it as no saved task"));
        return std::nullopt;
    }
    return data;
}

// The ordered JSON type keeps the keys in the order written here, where the default type would
// sort them.
std::string TaskDataModel::ProgressToText(const TaskProgressData& data) {
    nlohmann::ordered_json doc;
    doc["taskIndex"] = data.taskIndex;
    doc["bgIndex"] = data.bgIndex;
    doc["roleName"] = data.roleName;
    nlohmann::ordered_json scores = nlohmann::ordered_json::array();
    for (const StepScore& s : data.allScore) {
        nlohmann::ordered_json one;
        one["name"] = s.name;
        one["score"] = s.score;
        // A negative level means none is recorded, so the key is left out; SaveTaskProgress
        // likewise never replaces such a saved score by level.
        if (s.level >= 0) one["level"] = s.level;
        scores.push_back(std::move(one));
    }
    doc["allScore"] = std::move(scores);
    // An indent of -1 writes a single line. The replace handler substitutes invalid UTF-8, where
    // the default handler would throw and the save would be lost.
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TaskDataModel::SaveTaskProgress() {
    if (ModelLinks::IsDIY()) return;
    // The stored entry is the starting point, so scores of earlier levels survive. With 90 saved
    // at level 0 and 60 at level 1, a pending 100 at level 1 removes the 60 and leaves 90 and 100.
    TaskProgressData data =
        ReadProgress(Engine::Prefs::GetString(TaskProgressKey, ""), "saving").value_or(TaskProgressData{});
    data.taskIndex = CurTaskIndex;
    data.roleName = ModelLinks::CurCharacterName();
    data.bgIndex = bgIndex_;
    // A level played again (after a kill, or a return to her) replaces the scores it saved before.
    std::erase_if(data.allScore, [this](const StepScore& saved) {
        return saved.level >= 0 &&
               std::any_of(tempScoreList_.begin(), tempScoreList_.end(),
                           [&saved](const StepScore& s) { return s.level == saved.level; });
    });
    data.allScore.insert(data.allScore.end(), tempScoreList_.begin(), tempScoreList_.end());
    // SavedAverageScore adds this list to the stored scores, so keeping merged entries here would
    // count them twice.
    tempScoreList_.clear();
    const std::string text = ProgressToText(data);
    Engine::Prefs::SetString(TaskProgressKey, text);
    Fun::Log("SaveScore:" + text);
}

void TaskDataModel::ClearSaveScoreProgress() {
    Engine::Prefs::DeleteKey(TaskProgressKey);
    tempScoreList_.clear();
}

// The mean is held between 50 and 100 and its fraction cut off: 100, 85 and 60 give 81.67 and so
// 81, and a lone 40 gives 50. With no scores the result is 0, which lies below that range and so
// cannot be mistaken for a rate.
int TaskDataModel::MatchRate(const std::vector<StepScore>& scores) {
    if (scores.empty()) return 0;
    double sum = 0;
    for (const StepScore& s : scores) sum += s.score;
    float mean = static_cast<float>(sum / static_cast<double>(scores.size()));
    return static_cast<int>(std::clamp(mean, 50.0f, 100.0f));
}

// Reading uses the entry up: the text is fetched first, then the key is deleted, so a second call
// returns 0. Pending scores are not counted, so SaveTaskProgress has to run before this. In DIY
// mode the entry is left alone.
int TaskDataModel::GetAverageScore() {
    if (ModelLinks::IsDIY()) return 0;
    const std::string text = Engine::Prefs::GetString(TaskProgressKey, "");
    Engine::Prefs::DeleteKey(TaskProgressKey);
    std::optional<TaskProgressData> data = ReadProgress(text, "the match rate");
    if (!data) return 0;
    return MatchRate(data->allScore);
}

// Looks only at stored scores; picks still waiting in tempScoreList_ do not make a level count as
// scored.
bool TaskDataModel::SavedLevelScored(const std::string& roleName, int level) {
    std::optional<TaskProgressData> data =
        ReadProgress(Engine::Prefs::GetString(TaskProgressKey, ""), "the resume");
    return data && data->roleName == roleName &&
           std::any_of(data->allScore.begin(), data->allScore.end(),
                       [level](const StepScore& s) { return s.level == level; });
}

// Gives the rate so far without deleting or merging anything, unlike GetAverageScore, so it can be
// called repeatedly during a task.
int TaskDataModel::SavedAverageScore() const {
    if (ModelLinks::IsDIY()) return 0;
    std::vector<StepScore> scores;
    if (std::optional<TaskProgressData> data =
            ReadProgress(Engine::Prefs::GetString(TaskProgressKey, ""), "the match rate"))
        scores = std::move(data->allScore);
    scores.insert(scores.end(), tempScoreList_.begin(), tempScoreList_.end());
    return MatchRate(scores);
}

void TaskDataModel::InstallLinks() {
    MakeoverLinks::Hooks& h = MakeoverLinks::hooks();
    h.iconMatchLevel = [](const std::string& name) {
        auto listed = [&name](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        const auto& match = Ins().curTaskMatchItemData();
        // The levels 3, 2, 1 and 0 stand for the same bands as in ScoreOf, tested in the same
        // order; the two must change together, or the level reported for an icon would disagree
        // with its score.
        if (listed(match.highMatchItems)) return 3;
        if (listed(match.moderateMatchItems)) return 2;
        if (listed(match.lowMatchItems)) return 1;
        return 0;
    };
    h.saveTempScore = [](const std::string& name) { Ins().SaveTempScore(name); };
    h.removeTempScore = [] { Ins().RemoveTempScore(); };
}

}  // namespace VivoZa::Scripts::UI::TaskUI

// Loading only stores the lambdas; Ins() is not called until a hook is used.
ENGINE_ON_LOAD {
    VivoZa::Scripts::UI::TaskUI::TaskDataModel::InstallLinks();
}

#pragma once
// TaskDataModel: the character's request (task) and the scoring of the player's style picks
// against the task's high / moderate / low match lists.
//
// Flow: the task chat calls GetTaskInfo, which draws a task for the controller's current
// character, or resumes the one saved under "TaskProgress" for her; the style strip reports
// every pick with SaveTempScore; the level-finish screen moves the level's scores into the
// saved record with SaveTaskProgress; the character result reads the match rate with
// SavedAverageScore; the record is deleted with the rest of her finish (RoleFinishUI).
//
// Scores (ints): high 100; moderate 80..98; low 70..78; none 50..68 (uniform draws, ends
// included). Only the tools of TaskToolList are scored, one entry per tool in the running
// level (a later pick replaces the score), tagged with the level. A saved score is replaced only
// when its level is saved again (a level played again after a kill): one set of scores a level.
// Match rate: the mean of the saved scores, clamped to 50..100 and truncated; 0 with none.
//
// "TaskProgress" holds TaskProgressData as JSON with the members in the order taskIndex,
// bgIndex, roleName, allScore (each score: name, score, level). It lives from the task chat until
// her finish is written, once her photo is stored.
//
// Broken data never stops the chat: a character without match lists, a task number missing
// from the task file, a task without request lists or a request without a photo line each log
// an error and give an empty match record (nothing scores high, moderate or low), an empty
// request and background 0. Saved progress that does not parse is logged and treated as none.
//
// In DIY mode nothing is drawn, scored or saved, and the match rate is 0.
// The controller and the loader are reached through ModelLinks (screens/model_links.h).
// Process singleton; main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/singleton.h"
#include "game/core/task_config_models.h"

namespace VivoZa::Scripts::UI::TaskUI {

class TaskDataModel : public QN::Singleton<TaskDataModel> {
    friend class QN::Singleton<TaskDataModel>;

  public:
    using TaskMatchItemConfigData = VivoZa::Scripts::Model::TaskMatchItemConfigData;
    using TaskInfoData = VivoZa::Scripts::Model::TaskInfoData;
    using TaskProgressData = VivoZa::Scripts::Model::TaskProgressData;
    using StepScore = VivoZa::Scripts::Model::StepScore;

    static constexpr const char* TaskProgressKey = "TaskProgress";

    // detailInfoList is std::nullopt when a saved task resumes with its own match lists (the
    // chat is skipped and shows nothing); otherwise the drawn request (empty on broken data).
    using TaskInfoCallback = std::function<void(const std::optional<std::vector<std::string>>& detailInfoList,
                                                const std::string& timeStr, bool isHaveUnFinishTask)>;

    int CurTaskIndex = 0;  // the current task's number

    // The current task's match lists; an empty record until a task is chosen.
    const TaskMatchItemConfigData& curTaskMatchItemData() const { return curTaskMatchItemData_; }
    // The scored tools, in this order.
    static const std::vector<std::string>& TaskToolList();
    // The current task's background index (the chat's photo bubble, the photo booth).
    int BGIndex() const { return bgIndex_; }
    // Scores of the running level not yet saved, in pick order.
    const std::vector<StepScore>& tempScoreList() const { return tempScoreList_; }

    // Chooses or resumes the task of the controller's current character and calls back once
    // (an exception from the callback is logged). In DIY mode returns without calling back.
    void GetTaskInfo(TaskInfoCallback callback);
    // The choice itself, once the character's match lists are at hand (GetTaskInfo's loader
    // callback; tests call it directly).
    void ChooseTask(const std::vector<TaskMatchItemConfigData>& taskMatchItemData,
                    const TaskInfoCallback& callback);

    // Scores one pick of the style strip for the tool it belongs to: the controller's
    // lastToolName under a decoration strip, else its CurToolName.
    void SaveTempScore(const std::string& iconName);
    // Takes back the running level's score of the tool the pick belongs to (same rule as
    // SaveTempScore), when it has one. Outside DIY only.
    void RemoveTempScore();
    // Fills the makeover table's scoring entries (done at load; tests call it again).
    static void InstallLinks();
    // Appends tempScoreList to the saved record (with the current task, character and
    // background) and empties it. Outside DIY only.
    void SaveTaskProgress();
    // Deletes "TaskProgress" and empties tempScoreList.
    void ClearSaveScoreProgress();
    // The match rate (above). Outside DIY it deletes "TaskProgress", so a second call gives 0.
    int GetAverageScore();
    // The match rate of the saved record and the running level's scores, the store unchanged
    // (the result's rate: the record goes only with the rest of her finish). 0 in DIY mode.
    int SavedAverageScore() const;
    // Whether the saved record is `roleName`'s and holds a score of `level` (0-based).
    static bool SavedLevelScored(const std::string& roleName, int level);

    // The background number of a request: the first line containing "<P>", every "<P>" taken
    // out, read as a decimal integer. std::nullopt when there is no such line or it is no number.
    static std::optional<int> PhotoLineIndex(const std::vector<std::string>& detailInfoList);
    // Score of `iconName` against `match`, drawing with the model's draw.
    int ScoreOf(const TaskMatchItemConfigData& match, const std::string& iconName);
    // The match rate of a list of scores (0 for none).
    static int MatchRate(const std::vector<StepScore>& scores);
    // "TaskProgress" text for a record, members in their stored order.
    static std::string ProgressToText(const TaskProgressData& data);
    // The record of a "TaskProgress" text; nullopt (logged, naming `reader`) when it is empty or
    // does not parse.
    static std::optional<TaskProgressData> ReadProgress(const std::string& text, const char* reader);

    // The random draw: a uniform int in [min, max) (default Util::Random). Tests replace it.
    void SetDraw(std::function<int(int min, int max)> draw) { draw_ = std::move(draw); }

  private:
    TaskDataModel() = default;

    // Steps 4 to 7 of the choice: draws from `list`, fills the current task; returns the request.
    std::vector<std::string> DrawTask(const std::vector<TaskMatchItemConfigData>& list, std::string& timeStr);
    int Draw(int min, int max);
    std::string ScoredToolOfPick() const;

    TaskMatchItemConfigData curTaskMatchItemData_;
    int bgIndex_ = 0;
    std::vector<StepScore> tempScoreList_;
    std::function<int(int, int)> draw_;
};

}  // namespace VivoZa::Scripts::UI::TaskUI

#pragma once
// The task records: "TaskConfig.json" (TaskData, read from the package at start-up), a
// character's match lists "RoleTaskConfig_<name>.json" (a JSON array of
// TaskMatchItemConfigData, inside the character's bundle) and the saved task progress.
// JSON keys are the member names exactly.
//
// Chat lines (in openremarkData and detailInfoList): a three-character tag, then the number
// of a language text (the key "ID_" + that number). Tags: "<S>" system line, "<P>" a line of
// the character in an opening remark but the photo line in a request (there the number is the
// background index), "<M>" a line of the character in a request.
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace VivoZa::Scripts::Model {

// One task.
struct TaskInfoData {
    int taskIndex = 0;                                     // the key the match lists use
    std::string time;                                      // shown verbatim in the chat header
    std::vector<std::vector<std::string>> detailInfoList;  // alternative wordings; each one full request

    void Map(Engine::Json::Mapper& m) {
        m("taskIndex", taskIndex)("time", time)("detailInfoList", detailInfoList);
    }
};

// The whole of "TaskConfig.json".
struct TaskData {
    std::vector<std::vector<std::string>> openremarkData;  // alternative openings of the chat
    std::vector<TaskInfoData> taskInfoData;

    void Map(Engine::Json::Mapper& m) { m("openremarkData", openremarkData)("taskInfoData", taskInfoData); }
};

// One entry of a character's match lists.
struct TaskMatchItemConfigData {
    int taskIndex = 0;
    std::vector<std::string> highMatchItems;
    std::vector<std::string> moderateMatchItems;
    std::vector<std::string> lowMatchItems;

    void Map(Engine::Json::Mapper& m) {
        m("taskIndex", taskIndex)("highMatchItems", highMatchItems)("moderateMatchItems", moderateMatchItems)(
            "lowMatchItems", lowMatchItems);
    }
};

// A scored tool and its score.
struct StepScore {
    std::string name;
    int score = 0;
    int level = -1;  // the makeover level the pick was made in (0-based); -1 in older records

    void Map(Engine::Json::Mapper& m) { m("name", name)("score", score)("level", level); }
};

// The value of the preference key "TaskProgress".
struct TaskProgressData {
    int taskIndex = 0;
    int bgIndex = 0;
    std::string roleName;
    std::vector<StepScore> allScore;

    void Map(Engine::Json::Mapper& m) {
        m("taskIndex", taskIndex)("bgIndex", bgIndex)("roleName", roleName)("allScore", allScore);
    }
};

}  // namespace VivoZa::Scripts::Model

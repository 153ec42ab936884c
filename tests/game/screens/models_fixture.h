#pragma once
// Fixture for the task and grade model tests: the core fixture (fresh runtime, preference
// store in the test's TempDir) plus fresh models, a stand-in for the makeover controller's
// answers, a scripted random draw and a recorder of analytics events.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "game/core/config_mgr.h"
#include "engine/io/prefs.h"
#include "game/screens/grade_data_model.h"
#include "game/core/links/model_links.h"
#include "game/core/links/screen_links.h"
#include "game/screens/task_data_model.h"
#include "tests/game/core/core_fixture.h"

namespace ModelsTesting {

using VivoZa::Scripts::Model::StepScore;
using VivoZa::Scripts::Model::TaskInfoData;
using VivoZa::Scripts::Model::TaskMatchItemConfigData;
using VivoZa::Scripts::Model::TaskProgressData;
using VivoZa::Scripts::UI::GradeView::GradeDataModel;
using VivoZa::Scripts::UI::TaskUI::TaskDataModel;

struct Event {
    std::string name;
    ScreenLinks::EventValues values;
};

class ModelsTest : public CoreTesting::CoreTest {
  protected:
    ModelsTest() {
        ResetModels();
        auto& h = ModelLinks::hooks();
        h.isDIY = [this] { return diy; };
        h.curCharacterName = [this] { return character; };
        h.curToolName = [this] { return curTool; };
        h.curLevelIndex = [this] { return curLevel; };
        h.lastToolName = [this] { return lastTool; };
        h.isDecorationStrip = [this] { return decorationStrip; };
        ScreenLinks::hooks().logCustomEvent = [this](const std::string& name,
                                                     const ScreenLinks::EventValues& v) {
            events.push_back({name, v});
        };
        InstallDraw();
    }
    ~ModelsTest() override { ResetModels(); }

    static void ResetModels() {
        TaskDataModel::ResetForTests();
        GradeDataModel::ResetForTests();
        Core::Mgrs::ConfigMgr::ResetForTests();
        ModelLinks::ResetForTests();
        ScreenLinks::ResetForTests();
    }

    // Draws answer from `draws` in order (then min); every call is recorded.
    void InstallDraw() {
        TaskDataModel::Ins().SetDraw([this](int min, int max) {
            drawCalls.emplace_back(min, max);
            if (draws.empty()) return min;
            int v = draws.front();
            draws.pop_front();
            return v;
        });
    }

    // A new run of the game: the process models are made again from what the store holds.
    void NewRun() {
        TaskDataModel::ResetForTests();
        GradeDataModel::ResetForTests();
        InstallDraw();
    }

    static TaskDataModel& task() { return TaskDataModel::Ins(); }
    static GradeDataModel& grade() { return GradeDataModel::Ins(); }

    bool diy = false;
    std::string character = "Amy";
    std::string curTool;
    int curLevel = 0;
    std::string lastTool;
    bool decorationStrip = false;
    std::deque<int> draws;
    std::vector<std::pair<int, int>> drawCalls;
    std::vector<Event> events;
};

}  // namespace ModelsTesting

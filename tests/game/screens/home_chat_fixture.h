#pragma once
// Fixture for the home screen, the replay picker, the task chat and the entrance: the screens
// fixture plus a roster, a task file, the controller's answers the task model reads, a
// scripted rewarded-video source and a recorder of analytics events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/config_mgr.h"
#include "engine/io/prefs.h"
#include "game/core/links/makeover_links.h"
#include "game/screens/home_page_reward.h"
#include "game/core/links/model_links.h"
#include "game/screens/task_data_model.h"
#include "game/screens/task_ui.h"
#include "tests/game/screens/screens_fixture.h"

namespace HomeChatTesting {

// A rewarded-video service the test answers by hand.
struct ScriptedVideos {
    bool available = true;
    int requests = 0, cancels = 0;
    std::string lastTag;
    std::function<void(bool)> done;  // the pending request's outcome

    HomePageReward::Source Source() {
        HomePageReward::Source s;
        s.isAvailable = [this] { return available; };
        s.request = [this](const std::string& tag, std::function<void(bool)> cb) {
            if (!available) return false;
            ++requests;
            lastTag = tag;
            done = std::move(cb);
            return true;
        };
        s.cancel = [this] {
            ++cancels;
            done = nullptr;
        };
        return s;
    }
    // Delivers the outcome the service would report (nothing when no request is pending).
    void Finish(bool completed) {
        auto cb = done;
        if (cb) cb(completed);
    }
};

class HomeChatTest : public ScreensTesting::ScreensTest {
  public:
    using RoleAdConfigModel = VivoZa::Scripts::Model::RoleAdConfigModel;
    using TaskDataModel = VivoZa::Scripts::UI::TaskUI::TaskDataModel;

    HomeChatTest() {
        Core::Mgrs::ConfigMgr::ResetForTests();
        TaskDataModel::ResetForTests();
        ModelLinks::ResetForTests();
        MakeoverLinks::ResetForTests();
        SetRoster({"Ava", "Mila", "Zoe"});
        HomePageReward::SetSource(videos.Source());
        VivoZa::Scripts::UI::TaskUI::TaskUI::SetDraw([](int min, int) { return min; });
        TaskDataModel::Ins().SetDraw([](int min, int) { return min; });
        ModelLinks::hooks().curCharacterName = [this] { return character; };
        ModelLinks::hooks().loadCharTaskMatch =
            [this](const std::string&, ModelLinks::MatchListCallback done) { done(matchLists); };
        MakeoverLinks::hooks().logCustomEvent =
            [this](const std::string& name, const MakeoverLinks::EventParams&) { events.push_back(name); };
    }
    ~HomeChatTest() override {
        HomePageReward::SetSource({});
        VivoZa::Scripts::UI::TaskUI::TaskUI::SetDraw(nullptr);
        MakeoverLinks::ResetForTests();
        ModelLinks::ResetForTests();
        TaskDataModel::ResetForTests();
        Core::Mgrs::ConfigMgr::ResetForTests();
    }

    static void SetRoster(const std::vector<std::string>& names) {
        auto& list = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
        list.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            RoleAdConfigModel m;
            m.JueseIndex = static_cast<int>(i);
            m.JueseName = names[i];
            m.OnInit();
            list.push_back(m);
        }
    }

    int CountOf(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event ? 1 : 0;
        return n;
    }

    ScriptedVideos videos;
    std::string character = "Ava";
    std::vector<VivoZa::Scripts::Model::TaskMatchItemConfigData> matchLists;
    std::vector<std::string> events;
};

}  // namespace HomeChatTesting

// The task chat and the entrance: which bubbles a task makes and when they appear (fixed
// clock), a resumed or broken task skipping the chat, and the entrance's once-per-character key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/core/gp_localize_mgr.h"
#include "game/core/ui_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/screens/task_ui.h"
#include "game/screens/unlock_ui.h"
#include "tests/game/screens/home_chat_fixture.h"

using Engine::SceneObject;
using VivoZa::Scripts::Model::TaskInfoData;
using VivoZa::Scripts::Model::TaskMatchItemConfigData;
using VivoZa::Scripts::UI::UnlockUI;
using VivoZa::Scripts::UI::TaskUI::TaskUI;
using VivoZa::Scripts::UI::TaskUI::ViewChat;
using VivoZa::Scripts::UI::TaskUI::ViewChatPhoto;

namespace {

class TaskChatTest : public HomeChatTesting::HomeChatTest {
  protected:
    TaskChatTest() {
        GoodData();
        // The controller the entrance reads (no stage: the entrance only logs that).
        controller = SceneObject::Create("CanvasController")->Add<CanvasController>();
        controller->curCharacterName = "Ava";
        ModelLinks::hooks().loadCharTaskMatch =
            [this](const std::string&, ModelLinks::MatchListCallback done) { done(matchLists); };
    }
    void GoodData() {
        auto& tasks = Core::Mgrs::ConfigMgr::Ins().allTaskData;
        tasks.openremarkData = {{"<S>200", "<M>9", "<P>201"}};
        TaskInfoData t;
        t.taskIndex = 1;
        t.time = "09:30";
        t.detailInfoList = {{"<M>210", "<X>211", "<P>3"}};
        tasks.taskInfoData = {t};
        TaskMatchItemConfigData m;
        m.taskIndex = 1;
        m.highMatchItems = {"kouhong3"};
        matchLists = {m};
    }
    TaskUI* Open() { return mgr->OnOpen<TaskUI>(); }
    CanvasController* controller = nullptr;
    bool EntranceShown() {
        auto* u = mgr->GetUI(Core::ScreenType::UnlockUI);
        return u && u->activeSelf();
    }
    // Kinds of the chat's bubbles in order: "S" system line, "P" her line, "Photo".
    static std::vector<std::string> Kinds(TaskUI* chat) {
        std::vector<std::string> kinds;
        for (const auto& b : chat->allChatView) {
            SceneObject* o = b.Get();
            if (!o)
                kinds.push_back("?");
            else if (o->Get<ViewChatPhoto>())
                kinds.push_back("Photo");
            else
                kinds.push_back(o->Get<ViewChat>()->IsUserView() ? "P" : "S");
        }
        return kinds;
    }
    static int ShownBubbles(TaskUI* chat) {
        int n = 0;
        for (const auto& b : chat->allChatView) n += b && b->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(TaskChatTest, TheOpeningAndTheRequestMakeTheirBubblesInOrder) {
    TaskUI* chat = Open();
    ASSERT_NE(chat, nullptr);
    // "<M>" is skipped in an opening, "<X>" everywhere; "<P>" in a request is the photo.
    EXPECT_EQ(Kinds(chat), (std::vector<std::string>{"S", "P", "P", "Photo"}));
    EXPECT_EQ(TaskDataModel::Ins().BGIndex(), 3);
    EXPECT_EQ(chat->txtTime->text(), "09:30");
    EXPECT_FALSE(EntranceShown());
}

TEST_F(TaskChatTest, BubblesAppearOneByOneAndThenTheStartButtonGrows) {
    // Waits drawn: 0.8 s, 1.2 s, 0.8 s, 1.2 s.
    int n = 0;
    TaskUI::SetDraw([&n](int min, int max) { return max == 2 ? (n++ % 2) : min; });
    TaskUI* chat = Open();
    const double dt = 0.01;
    Frames(3, dt);  // the sizing step has hidden every bubble
    EXPECT_EQ(ShownBubbles(chat), 0);
    // Bubble k shows after 1 frame + the sum of the first k waits (+ a frame per bubble).
    struct Step {
        double at;
        int shown;
    };
    const std::vector<Step> steps = {{0.75, 0}, {0.86, 1}, {1.95, 1}, {2.07, 2},
                                     {2.75, 2}, {2.90, 3}, {3.90, 3}, {4.12, 4}};
    double t = 0.03;
    for (const Step& s : steps) {
        FramesFor(s.at - t, dt);
        t = s.at;
        EXPECT_EQ(ShownBubbles(chat), s.shown) << "at " << s.at << " s";
    }
    // One second after the last bubble the start button grows from 0 to 1 in 0.5 s, then pulses.
    FramesFor(4.95 - t, dt);
    EXPECT_NEAR(chat->btnStartTask->transform()->localScale().x, 0.0f, 1e-4);
    FramesFor(0.6, dt);
    EXPECT_GT(chat->btnStartTask->transform()->localScale().x, 0.99f);
    EXPECT_TRUE(chat->tweener_StartTaskBtn);
    EXPECT_FALSE(chat->objWhiteMask->activeSelf());
}

// The vertical extent (bottom, top) of a rectangle on the canvas.
std::pair<float, float> Extent(Engine::RectTransform* r) {
    Engine::Vector3 c[4];
    r->GetWorldCorners(c);
    return {c[0].y, c[1].y};
}

// The part of a bubble the player sees: her line's bar (or the system bar), or the photo frame.
Engine::RectTransform* Visible(SceneObject* bubble) {
    if (auto* photo = bubble->Get<ViewChatPhoto>()) return photo->maskPhotoRectTrans.Get();
    auto* text = bubble->Get<ViewChat>();
    return text->IsUserView() ? text->rectTransChatBar_User.Get() : text->rectTransChatBar_System.Get();
}

// A long chat in the packaged template: the bubbles come one by one; while they fit, the first
// stays in view at the top; once they do not, the column moves only so far that the newest
// bubble sits at the bottom of the phone, never leaving the lower part empty.
TEST_F(TaskChatTest, TheFirstMessageStaysInViewAndTheNewestIsNeverScrolledPast) {
    auto& text = GPLocalizeMgr::Ins()->localizedText;
    text["ID_900"] = "Your client is online";
    text["ID_901"] = "Hi! Do you have a moment? I need your help with something special.";
    text["ID_902"] = "I have a dinner date tonight.";
    text["ID_903"] = "I want a sweet, romantic look.";
    text["ID_904"] = "And something that lasts all evening, please!";
    auto& tasks = Core::Mgrs::ConfigMgr::Ins().allTaskData;
    tasks.openremarkData = {{"<S>900", "<P>901"}};
    tasks.taskInfoData[0].detailInfoList = {{"<M>902", "<M>903", "<M>904", "<P>3"}};
    TaskUI* chat = Open();
    ASSERT_EQ(Kinds(chat), (std::vector<std::string>{"S", "P", "P", "P", "P", "Photo"}));

    int checked = 0;
    bool fitted = true;
    for (int frame = 0; frame < 900 && checked < 6; ++frame) {
        Frames(1, 0.02);
        if (ShownBubbles(chat) <= checked) continue;
        FramesFor(0.5, 0.02);  // the bubble has grown in and the column has moved
        SceneObject* newest = chat->allChatView[static_cast<size_t>(checked)].Get();
        SceneObject* first = chat->allChatView[0].Get();
        SCOPED_TRACE("bubble " + std::to_string(checked));
        const auto body = Extent(chat->bodyRectTrans.Get());  // the window has slid in by now
        const float scale = (body.second - body.first) / chat->bodyRectTrans->rect().height;
        const auto n = Extent(Visible(newest)), f = Extent(Visible(first));
        EXPECT_GE(n.first, body.first - 1) << "the newest bubble runs below the phone";
        EXPECT_LE(n.second, body.second + 1) << "the newest bubble is cut at the top";
        // The rows shown so far, stacked from the top, fit the body: nothing scrolled yet.
        fitted = fitted && chat->chatViewParent->rect().height <= chat->bodyRectTrans->rect().height;
        if (fitted) {
            EXPECT_LE(f.second, body.second + 1) << "the first message went under the header";
            EXPECT_NEAR(chat->chatViewParent->anchoredPosition().y, 0, 0.5f);
        } else {
            EXPECT_LT(n.first - body.first, 60 * scale) << "an empty band below the newest bubble";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST_F(TaskChatTest, TheStartButtonOpensTheEntranceAndTheChatSlidesAway) {
    TaskUI* chat = Open();
    FramesFor(6.0, 0.02);
    chat->OnBtnStartTaskClick();
    chat->OnBtnStartTaskClick();  // a second tap while it slides out does nothing more
    EXPECT_TRUE(EntranceShown());
    EXPECT_TRUE(chat->allChatView.empty());
    FramesFor(0.6, 0.02);
    EXPECT_FALSE(chat->activeSelf());
    EXPECT_EQ(CountOf("unlock"), 1);
}

TEST_F(TaskChatTest, ADrawnTaskIsResumedWithoutTheChat) {
    TaskUI* chat = Open();
    const std::string saved = Engine::Prefs::GetString("TaskProgress", "");
    EXPECT_NE(saved.find("\"roleName\":\"Ava\""), std::string::npos);
    chat->OnBtnStartTaskClick();
    FramesFor(0.6, 0.02);
    mgr->OnClose<UnlockUI>();
    FramesFor(1.5, 0.02);

    chat = Open();  // she comes back: same task, no chat
    EXPECT_TRUE(EntranceShown());
    EXPECT_TRUE(chat->allChatView.empty());
    EXPECT_EQ(chat->rectTrans->anchoredPosition().y, chat->hidePos.y) << "the window never slides in";
    EXPECT_EQ(TaskDataModel::Ins().CurTaskIndex, 1);
    EXPECT_EQ(TaskDataModel::Ins().BGIndex(), 3);
}

TEST_F(TaskChatTest, BrokenTaskDataSkipsTheChat) {
    struct Case {
        const char* what;
        std::function<void(TaskChatTest&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"no match lists", [](TaskChatTest& t) { t.matchLists.clear(); }},
        {"a task missing from the task file",
         [](TaskChatTest&) { Core::Mgrs::ConfigMgr::Ins().allTaskData.taskInfoData.clear(); }},
        {"a task without requests",
         [](TaskChatTest&) {
             Core::Mgrs::ConfigMgr::Ins().allTaskData.taskInfoData[0].detailInfoList.clear();
         }},
        {"a request without a photo line",
         [](TaskChatTest&) {
             Core::Mgrs::ConfigMgr::Ins().allTaskData.taskInfoData[0].detailInfoList = {{"<M>210"}};
         }},
        {"a photo line that is no number",
         [](TaskChatTest&) {
             Core::Mgrs::ConfigMgr::Ins().allTaskData.taskInfoData[0].detailInfoList = {{"<P>x"}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoodData();
        Engine::Prefs::DeleteKey("TaskProgress");
        c.breakIt(*this);
        TaskUI* chat = Open();
        EXPECT_TRUE(EntranceShown());
        EXPECT_TRUE(chat->allChatView.empty());
        EXPECT_EQ(TaskDataModel::Ins().BGIndex(), 0);
        FramesFor(0.6, 0.02);
        mgr->OnClose<UnlockUI>();
        FramesFor(1.5, 0.02);
    }
}

TEST_F(TaskChatTest, ACharacterWithoutMatchListsGetsAnEmptyMatchRecord) {
    TaskUI* chat = Open();  // a task with matches first
    chat->OnBtnStartTaskClick();
    FramesFor(0.6, 0.02);
    Engine::Prefs::DeleteKey("TaskProgress");
    matchLists.clear();
    mgr->OnClose<UnlockUI>();
    FramesFor(1.5, 0.02);
    Open();
    EXPECT_TRUE(EntranceShown());
    EXPECT_TRUE(TaskDataModel::Ins().curTaskMatchItemData().highMatchItems.empty());
    EXPECT_EQ(TaskDataModel::Ins().BGIndex(), 0);
}

TEST_F(TaskChatTest, SavedProgressThatDoesNotParseIsTakenAsNone) {
    Engine::Prefs::SetString("TaskProgress", "{not json");
    TaskUI* chat = Open();
    EXPECT_FALSE(EntranceShown());
    EXPECT_EQ(Kinds(chat).size(), 4u);
}

TEST_F(TaskChatTest, NoOpeningRemarksStillShowsTheRequest) {
    Core::Mgrs::ConfigMgr::Ins().allTaskData.openremarkData.clear();
    TaskUI* chat = Open();
    EXPECT_EQ(Kinds(chat), (std::vector<std::string>{"P", "Photo"}));
}

// Her first entrance greets a new client; any later one (a resumed task, a replay) a client
// who has been here before.
TEST_F(TaskChatTest, TheEntranceLogsEachCharacterOnceAndGreetsOnlyANewClientAsNew) {
    auto* lang = SceneObject::Create("GPLocalizeMgr")->Add<GPLocalizeMgr>();
    lang->_systemLanguage = "English";
    lang->OnInit(
        "Key\tEnglish\tChineseSimplified\nID_3401\tNew client!\t新顾客来啦！\n"
        "ID_3403\tWelcome back!\t欢迎回来！\n");
    auto* entrance = mgr->OnOpen<UnlockUI>();
    Frames(1);  // the label's own localiser has started
    EXPECT_EQ(entrance->txtName->text(), "New client!");
    mgr->OnClose<UnlockUI>();
    FramesFor(1.5, 0.02);
    for (int again = 0; again < 2; ++again) {
        mgr->OnOpen<UnlockUI>();
        Frames(1);
        EXPECT_EQ(entrance->txtName->text(), "Welcome back!");
        mgr->OnClose<UnlockUI>();
        FramesFor(1.5, 0.02);
    }
    EXPECT_EQ(CountOf("unlock"), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("Ava_enter", 0), 1);

    controller->curCharacterName = "Mila";  // someone new
    mgr->OnOpen<UnlockUI>();
    EXPECT_EQ(entrance->txtName->text(), "New client!");
}

TEST_F(TaskChatTest, InstallsTheControllersWayIntoTheChat) {
    MakeoverLinks::ResetForTests();
    TaskUI::InstallLinks();
    MakeoverLinks::OpenTaskChat();
    EXPECT_NE(mgr->GetUI(Core::ScreenType::TaskUI), nullptr);
}

}  // namespace

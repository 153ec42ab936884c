// The desktop's stand-ins for the host's own dialogs: which call opens which panel, and that
// each button answers with exactly the message the phone's host would send, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_panels.h"
#include "game/core/gp_localize_mgr.h"
#include "engine/core/application.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/input/input_feed.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_test.h"

using App::DesktopPanels;
using Engine::HostCall;
using Engine::HostTarget;

namespace {

// Stands in for the game's screens that the host answers.
struct PanelReceiver : Engine::Behaviour {
    // Points at the fixture's list, which the receivers share; while it is null, Note drops what
    // it is given.
    std::vector<std::string>* got = nullptr;
    void Note(const std::string& what) {
        // The object's name goes in front, so one list tells who was answered as well as how, for
        // example "QuitGameUI.OnClickCancelBtn".
        if (got) got->push_back(objectName() + "." + what);
    }
    void AndroidCallBack(const std::string&) { Note("AndroidCallBack"); }
    void OnClickBtnConfirm() { Note("OnClickBtnConfirm"); }
    void OnClickCancelBtn() { Note("OnClickCancelBtn"); }
    void SettingUIOnShow() { Note("SettingUIOnShow"); }
    void SettingUIOnHide() { Note("SettingUIOnHide"); }
};

// These names must equal the ones the fixture allows on the host. AndroidCallBack takes a string
// and the others take nothing, as their handlers are declared.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("AndroidCallBack", &PanelReceiver::AndroidCallBack);
    Engine::MessageTable::Register("OnClickBtnConfirm", &PanelReceiver::OnClickBtnConfirm);
    Engine::MessageTable::Register("OnClickCancelBtn", &PanelReceiver::OnClickCancelBtn);
    Engine::MessageTable::Register("SettingUIOnShow", &PanelReceiver::SettingUIOnShow);
    Engine::MessageTable::Register("SettingUIOnHide", &PanelReceiver::SettingUIOnHide);
}

using Strings = std::vector<std::string>;
// The value becomes the single argument of the call: a Strings list is passed as one list, not
// spread over several arguments.
HostCall Activity(std::string method, Engine::HostValue arg) {
    return {HostTarget::Activity, std::move(method), {arg}};
}

class DesktopPanelsTest : public TestSupport::EngineTest {
  protected:
    // The order matters: old panels are dropped, a new host is installed, and only then do the
    // panels attach to it. The check is an EXPECT because ASSERT macros return from the function,
    // which a constructor doesn't allow.
    DesktopPanelsTest() {
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        DesktopPanels::Instance().Reset();
        Engine::InstallHost(std::make_unique<Engine::DesktopHost>(Engine::DesktopHostSettings{}));
        EXPECT_TRUE(DesktopPanels::Install(Engine::Host()));

        auto* langObject = Engine::SceneObject::Create("GPLocalizeMgr");
        auto* lang = langObject->Add<GPLocalizeMgr>();
        lang->_systemLanguage = "ChineseSimplified";
        // Tab-separated rows under a header that names the columns. The tests expect the third
        // column: ID_3451 gives the score panel's button "下一步", while ID_3465 and ID_3108 give the
        // link notice its title "网页" and its button "好的".
        lang->OnInit(
            "Key\tEnglish\tChineseSimplified\nID_3451\tNext\t下一步\nID_69\tLeave\t退出\n"
            "ID_3465\tA web page\t网页\nID_3108\tOK\t好的\nID_125\tSaved to your album!\t已保存到相册！\n"
            "ID_3556\tOn a phone this opens the share menu.\t在手机上会打开分享菜单。\n");

        // Every object may receive every message, not just the ones meant for it. An answer sent
        // to the wrong screen is then recorded and fails the comparison, rather than being held
        // back by the host.
        for (const char* name : {"LevelFinishUI", "QuitGameUI", "DIYWindowUI", "SettingUI"}) {
            auto* o = Engine::SceneObject::Create(name);
            o->Add<PanelReceiver>()->got = &got;
            for (const char* m : {"AndroidCallBack", "OnClickBtnConfirm", "OnClickCancelBtn",
                                  "SettingUIOnShow", "SettingUIOnHide"})
                Engine::Host().AllowMessage(name, m);
        }
    }
    ~DesktopPanelsTest() override {
        DesktopPanels::Instance().Reset();
        // The URL handler belongs to the application, not to the host, so replacing the host would
        // not clear it for the next test.
        Engine::Application::SetUrlHandler(nullptr);
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
    }
    static DesktopPanels& panels() { return DesktopPanels::Instance(); }

    // Screen point of the modal's button i, for a real tap.
    Engine::Vector2 ButtonPoint(size_t i) {
        // Needs an open modal, since modalObject() is used without a check. Buttons are found by
        // index: button 1 is "Card/Button1".
        Engine::Transform* b = panels().modalObject()->transform()->Find("Card/Button" + std::to_string(i));
        EXPECT_NE(b, nullptr);
        auto* rt = dynamic_cast<Engine::RectTransform*>(b);
        if (!rt) return {};
        // Lays the card out first, so the centre is right even for a dialog opened in this same
        // frame.
        Engine::UISystem::Current().UpdateCanvases();
        Engine::Vector3 centre = rt->TransformPoint(Engine::Vector3(rt->rect().center()));
        return panels().root()->Get<Engine::Canvas>()->WorldToScreenPoint(centre);
    }
    void Tap(Engine::Vector2 p) {
        Engine::InputFeed::PointerDown(p.x, p.y);
        Frames(1);
        Engine::InputFeed::PointerUp(p.x, p.y);
        Frames(2);  // the click posts the answer; the host delivers it on the next frame
    }

    std::vector<std::string> got;
};

// The number of answers is also the number of buttons expected on the panel. The text in what only
// labels a failure.
struct DialogCase {
    const char* what;
    HostCall call;
    std::string panel;
    std::vector<std::string> answers;  // per button, in order
};

// Opens each dialog afresh for each of its buttons, since one answer closes it: the two score
// cases have one button and the two quit cases two, so six dialogs in all.
TEST_F(DesktopPanelsTest, EachDialogsButtonsAnswerWithTheHostsMessages) {
    const std::vector<DialogCase> cases = {
        {"scores",
         Activity("showScorePop", Strings{"Lipstick", "92", "Blush", "55"}),
         "score",
         {"LevelFinishUI.AndroidCallBack"}},
        {"no scores", Activity("showNoScorePop", Strings{}), "noScore", {"LevelFinishUI.AndroidCallBack"}},
        {"quit",
         Activity("onEditHomeBtnClick", Strings{"normal"}),
         "quit",
         {"QuitGameUI.OnClickBtnConfirm", "QuitGameUI.OnClickCancelBtn"}},
        {"DIY quit",
         Activity("onEditHomeBtnClick", Strings{"diy"}),
         "diyQuit",
         {"DIYWindowUI.OnClickBtnConfirm", "DIYWindowUI.OnClickCancelBtn"}},
    };
    for (const DialogCase& c : cases) {
        for (size_t button = 0; button < c.answers.size(); ++button) {
            SCOPED_TRACE(std::string(c.what) + ", button " + std::to_string(button));
            // Cleared for each button, so the comparison below sees this dialog's answer alone.
            got.clear();
            Engine::Host().Call(c.call);
            ASSERT_NE(panels().modal(), nullptr);
            EXPECT_EQ(panels().modal()->id, c.panel);
            ASSERT_EQ(panels().modal()->buttons.size(), c.answers.size());
            Frames(1);
            EXPECT_TRUE(got.empty()) << "nothing answers before the player does";
            // Taken while the panel is open: after the tap there is no modal left to measure, yet
            // the same point is tapped again below.
            const Engine::Vector2 p = ButtonPoint(button);
            Tap(p);
            EXPECT_EQ(got, (std::vector<std::string>{c.answers[button]}));
            EXPECT_EQ(panels().modal(), nullptr) << "the panel closes with its answer";
            // The second tap lands where the button was; a panel that lingered unseen would answer
            // again and make the count 2.
            Tap(p);
            EXPECT_EQ(got.size(), 1u) << "a closed panel answers nothing more";
        }
    }
}

TEST_F(DesktopPanelsTest, TheScorePanelListsTheScoresInThePlayersLanguage) {
    // The list alternates names and scores. Five strings make two pairs, and the fifth, "odd", has
    // no partner.
    Engine::Host().Call(Activity("showScorePop", Strings{"口红", "92", "腮红", "55", "odd"}));
    ASSERT_NE(panels().modal(), nullptr);
    // A reference into the open panel, valid only while that modal stays open.
    const auto& rows = panels().modal()->rows;
    ASSERT_EQ(rows.size(), 2u) << "a trailing name without a score is left out";
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"口红", "92"}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"腮红", "55"}));
    EXPECT_EQ(panels().modal()->buttons[0].label, "下一步");
}

TEST_F(DesktopPanelsTest, TheDimLayerKeepsTapsFromTheGameBelow) {
    Engine::Host().Call(Activity("onEditHomeBtnClick", Strings{"normal"}));
    Frames(1);
    Engine::UISystem::Current().UpdateCanvases();
    // A point near the screen's corner, away from the card. The first hit must be the modal's own
    // full-screen object, whose name is "Modal_" followed by the panel's id.
    auto hits = Engine::EventSystem::current().RaycastAll({40, 40});
    ASSERT_FALSE(hits.empty());
    ASSERT_TRUE(hits.front().gameObject);
    EXPECT_EQ(hits.front().gameObject->name(), "Modal_quit");
}

// The first dialog would answer LevelFinishUI.AndroidCallBack. Its absence from the list shows
// that being replaced counts as no answer.
TEST_F(DesktopPanelsTest, ANewDialogReplacesTheOneShownAndOnlyItAnswers) {
    Engine::Host().Call(Activity("showNoScorePop", Strings{}));
    Engine::Host().Call(Activity("onEditHomeBtnClick", Strings{"normal"}));
    Frames(1);
    ASSERT_NE(panels().modal(), nullptr);
    EXPECT_EQ(panels().modal()->id, "quit");
    // Index 1 is the cancel button, the second answer of the quit dialog. Press returns true when
    // there was a button to press.
    EXPECT_TRUE(panels().Press(1));
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"QuitGameUI.OnClickCancelBtn"}));
    EXPECT_FALSE(panels().Press(0)) << "nothing left to press";
}

TEST_F(DesktopPanelsTest, TheSettingsCardReportsItsShowAndHide) {
    // The position is given in screen pixels measured from the top left.
    Engine::Host().Call(Activity("showSettingNative", std::vector<double>{540, 1500}));
    Frames(1);
    ASSERT_NE(panels().anchored(), nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"SettingUI.SettingUIOnShow"}));
    auto* rt = dynamic_cast<Engine::RectTransform*>(panels().anchoredObject()->transform());
    ASSERT_NE(rt, nullptr);
    // Anchored positions are in canvas units, so pixels are divided by the canvas scale. A y of
    // 1500 from the top of a 1920-pixel screen is 420 pixels from the bottom, then 420 / scale.
    const float scale = panels().root()->Get<Engine::CanvasScaler>()->ComputeScaleFactor({1080, 1920});
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 540 / scale);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, (1920 - 1500) / scale) << "y comes from the top of the screen";
    EXPECT_EQ(panels().modal(), nullptr) << "the card is not modal";

    Engine::Host().Call(Activity("hideSettingNative", Strings{}));
    Frames(1);
    EXPECT_EQ(panels().anchored(), nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"SettingUI.SettingUIOnShow", "SettingUI.SettingUIOnHide"}));
    Engine::Host().Call(Activity("hideSettingNative", Strings{}));
    Frames(1);
    EXPECT_EQ(got.size(), 2u) << "hiding twice reports once";
}

// Present must match both target and method: showScorePop opens a panel on Activity but not on
// AdsManager. False leaves the call to the host.
TEST_F(DesktopPanelsTest, OtherCallsAreNotPanels) {
    EXPECT_FALSE(panels().Present({HostTarget::Activity, "showCaptureUI", {Strings{}}}));
    EXPECT_FALSE(panels().Present({HostTarget::AdsManager, "showScorePop", {Strings{}}}));
    EXPECT_FALSE(panels().Present({HostTarget::Activity, "onEditSettingBtnClick", {Strings{}}}));
    // The constructor's Reset leaves no overlay, and one is made only when there is something to
    // show.
    EXPECT_EQ(panels().root(), nullptr) << "no overlay is made for calls that are not dialogs";
}

TEST_F(DesktopPanelsTest, ANativeToastShowsOnScreenAndFadesAway) {
    const std::string message = "请输入正确的身份证号";
    Engine::Host().Call({HostTarget::Utilities, "showToast", {Engine::HostHandle{"activity"}, message}});
    ASSERT_NE(panels().toastObject(), nullptr);
    EXPECT_EQ(panels().toastText(), message);
    Engine::Transform* text = panels().toastObject()->transform()->Find("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->sceneObject()->Get<Engine::Text>()->text(), message);
    EXPECT_EQ(panels().modal(), nullptr) << "a toast takes no tap and waits for none";
    // A newer toast replaces it; the last one goes by itself.
    Engine::Host().Call(
        {HostTarget::Utilities, "showToast", {Engine::HostHandle{"activity"}, std::string("b")}});
    EXPECT_EQ(panels().toastText(), "b");
    // One second beyond the toast's lifetime, which leaves room for its fade.
    FramesFor(DesktopPanels::kToastSeconds + 1);
    EXPECT_EQ(panels().toastObject(), nullptr);
    EXPECT_TRUE(got.empty());
}

TEST_F(DesktopPanelsTest, ASavedOrSharedPhotoIsToldInAToastAndTheCallStillGoesToTheHost) {
    const struct {
        const char* method;
        Engine::HostValue arg;
        std::string toast;
    } cases[] = {
        {"showAndroidSaveSuc", Strings{}, "已保存到相册！"},
        {"startShare", std::string("{\"type\":\"image\"}"), "在手机上会打开分享菜单。"},
    };
    // Present returns false and still shows a toast, so its result tells whether the call was
    // consumed, not whether anything appeared. Both toasts come from the language table, rows
    // ID_125 and ID_3556.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_FALSE(panels().Present(Activity(c.method, c.arg))) << "the host's own handling goes on";
        ASSERT_NE(panels().toastObject(), nullptr);
        EXPECT_EQ(panels().toastText(), c.toast);
        EXPECT_EQ(panels().modal(), nullptr);
    }
    // The target counts as well as the method: startShare gives a toast when sent to Activity, and
    // none when sent to Utilities.
    EXPECT_FALSE(App::HostToastFor({HostTarget::Utilities, "startShare", {std::string("{}")}}));
}

TEST_F(DesktopPanelsTest, AnOpenedAddressIsShownToVisitInThePlayersLanguage) {
    const std::string url = "http://www.gov.cn/zhengce/zhengceku/2021-09/01/content_5634661.htm";
    // No host call is made here: the address reaches the panels through the application's URL
    // handler, which the fixture clears afterwards.
    Engine::Application::OpenURL(url);
    ASSERT_NE(panels().modal(), nullptr);
    EXPECT_EQ(panels().modal()->id, "link");
    // A copy, as the line breaks are stripped from it below while the panel keeps its own text.
    EXPECT_EQ(panels().modal()->title, "网页");
    // The address is broken into lines (it has no spaces to wrap at); read as one it is whole.
    std::string text = panels().modal()->text;
    // More than one break means at least three lines. Removing them must give back the address
    // unbroken, so wrapping may add nothing but newlines.
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 1);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    EXPECT_NE(text.find(url), std::string::npos);
    ASSERT_EQ(panels().modal()->buttons.size(), 1u);
    EXPECT_EQ(panels().modal()->buttons[0].label, "好的");
    Tap(ButtonPoint(0));
    EXPECT_EQ(panels().modal(), nullptr);
    EXPECT_TRUE(got.empty()) << "the notice answers nothing";
}

}  // namespace

// The popups and the host's panels, drawn by the real renderer from the built content, lay
// out: no text clipped by its box, no text over another text or a control it does not belong
// to, every control inside the screen. (The screens the autoplay visits are checked by the
// autoplay run itself, tests/app/autoplay_run_test.cpp.) A failure names the screen and the
// two widgets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/desktop_panels.h"
#include "app/layout_check.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/util.h"
#include "game/screens/contact_we_ui.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/holiday_ui.h"
#include "game/screens/loading_ui.h"
#include "game/screens/notification_mgr_ui.h"
#include "game/screens/setting_ui.h"
#include "game/screens/single_btn_popup_ui.h"
#include "tests/game/screens/screens_render_fixture.h"

using Core::Base::UI::UIArgs;
using Strings = std::vector<std::string>;

namespace {

class PopupsLayoutTest : public ScreensRenderTesting::ScreensRenderTest {
  public:
    // The cases below open and close the screens through the fixture.
    using ScreensRenderTest::FramesFor;
    using ScreensRenderTest::mgr;

  protected:
    void SetUp() override {
        ScreensRenderTest::SetUp();
        App::DesktopPanels::Instance().Reset();
        Engine::InstallHost(std::make_unique<Engine::DesktopHost>(Engine::DesktopHostSettings{}));
        App::DesktopPanels::Install(Engine::Host());
    }
    void TearDown() override {
        App::DesktopPanels::Instance().Reset();
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
        ScreensRenderTest::TearDown();
    }
    static std::string Lines(const std::vector<App::LayoutCheck::Problem>& problems) {
        std::string s;
        for (const auto& p : problems) s += p.Line() + "\n";
        return s;
    }
};

TEST_F(PopupsLayoutTest, EveryPopupAndHostPanelLaysOut) {
    struct Case {
        const char* what;
        std::function<void(PopupsLayoutTest&)> open, close;
        double settle;
    };
    auto host = [](const std::string& method, std::vector<Engine::HostValue> args) {
        Engine::Host().Call({Engine::HostTarget::Activity, method, std::move(args)});
    };
    const Case cases[] = {
        {"the settings window with the host's card under it",
         [](PopupsLayoutTest& t) { t.mgr->OnOpen<SettingUI>(); },
         [](PopupsLayoutTest& t) { t.mgr->OnClose<SettingUI>(); }, 0.6},
        {"the DIY window",
         [](PopupsLayoutTest& t) {
             t.mgr->OnOpen<DIYWindowUI>(UIArgs::Of(GPLocalizeMgr::Ins()->GetLocalizedValue("ID_59"),
                                                   GPLocalizeMgr::Ins()->GetLocalizedValue("ID_60"),
                                                   GPLocalizeMgr::Ins()->GetLocalizedValue("ID_61"),
                                                   "Enter"));
         },
         [](PopupsLayoutTest& t) { t.mgr->OnClose<DIYWindowUI>(); }, 0.6},
        {"a message box with a two-line toast over it",
         [](PopupsLayoutTest& t) {
             t.mgr->OnOpen<SingleBtnPopupUI>(
                 UIArgs::Of(std::string("No network connection. Please check it and try again later.")));
             t.FramesFor(0.4);  // the box has grown: the toast stands clear of its button
             Util::ShowTips("This look needs a video first: watch one to unlock every style of the strip.");
         },
         [](PopupsLayoutTest& t) { t.mgr->OnClose<SingleBtnPopupUI>(); }, 0.9},
        {"the loading overlay",
         [](PopupsLayoutTest& t) { t.mgr->OnOpen<LoadingUI>()->UpdateImgProgress(0.5f); },
         [](PopupsLayoutTest& t) { t.mgr->OnClose<LoadingUI>(); }, 0.7},
        {"the holiday gifts",
         [](PopupsLayoutTest& t) {
             t.mgr->OnOpen<HolidayUI>()->OnClickEgg();
             t.FramesFor(3.0);
         },
         [](PopupsLayoutTest& t) { t.mgr->OnClose<HolidayUI>(); }, 0.1},
        {"the contact text", [](PopupsLayoutTest& t) { t.mgr->OnOpen<ContactWeUI>(); },
         [](PopupsLayoutTest& t) { t.mgr->OnClose<ContactWeUI>(); }, 0.6},
        {"the notification banner",
         [](PopupsLayoutTest& t) {
             t.mgr->OnOpen<NotificationMgrUI>(UIArgs::Of(GPLocalizeMgr::Ins()->GetLocalizedValue("ID_58")));
         },
         [](PopupsLayoutTest& t) { t.FramesFor(6); }, 4.0},
        {"the host's score card",
         [host](PopupsLayoutTest&) {
             host("showScorePop", {Strings{"Lipstick", "92", "Blush", "55", "Eye shadow", "100"}});
         },
         [](PopupsLayoutTest&) { App::DesktopPanels::Instance().Reset(); }, 0.4},
        {"the host's level card without scores",
         [host](PopupsLayoutTest&) { host("showNoScorePop", {Strings{}}); },
         [](PopupsLayoutTest&) { App::DesktopPanels::Instance().Reset(); }, 0.4},
        {"the host's quit question",
         [host](PopupsLayoutTest&) { host("onEditHomeBtnClick", {Strings{"normal"}}); },
         [](PopupsLayoutTest&) { App::DesktopPanels::Instance().Reset(); }, 0.4},
        {"the host's stand-in for a rewarded video, plain by design",
         [](PopupsLayoutTest&) {
             Engine::Host().Call({Engine::HostTarget::AdsManager,
                                  "showRewardVideo",
                                  {Engine::HostHandle{"activity"}, std::string("MainGame")}});
         },
         [](PopupsLayoutTest&) { App::DesktopPanels::Instance().Reset(); }, 0.4},
        {"the host's DIY quit question",
         [host](PopupsLayoutTest&) { host("onEditHomeBtnClick", {Strings{"diy"}}); },
         [](PopupsLayoutTest&) { App::DesktopPanels::Instance().Reset(); }, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(*this);
        FramesFor(c.settle);
        Shot("layout");
        const auto problems = App::LayoutCheck::CheckCanvases();
        EXPECT_TRUE(problems.empty()) << Lines(problems);
        c.close(*this);
        FramesFor(1.2);
    }
}

// The check itself: a made-up screen with a label lying over a button it is not part of, a
// text too long for its box and a button beyond the right edge; an invisible tap area over
// everything and a button parked wholly below the screen are no problems. Each problem names
// the screen and the widgets.
TEST_F(PopupsLayoutTest, TheCheckNamesTheScreenAndBothWidgets) {
    auto* screen =
        Engine::SceneObject::CreateWith<Engine::RectTransform>("Broken", canvasObject->transform());
    auto* root = static_cast<Engine::RectTransform*>(screen->transform());
    root->SetAnchors({0, 0}, {1, 1});
    root->SetSizeDelta({0, 0});
    auto rect = [&](const char* name, Engine::Vector2 size, Engine::Vector2 pos) {
        auto* o = Engine::SceneObject::CreateWith<Engine::RectTransform>(name, screen->transform());
        auto* rt = static_cast<Engine::RectTransform*>(o->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return o;
    };
    auto text = [&](Engine::SceneObject* o, const std::string& words) {
        auto* t = o->Add<Engine::Text>();
        t->SetFont(GPLocalizeMgr::Ins()->CurFont());
        t->SetFontSize(40);
        t->SetColor({0.3f, 0.2f, 0.2f, 1});  // dark: it reads on the pale screen
        t->SetVerticalOverflow(Engine::VerticalWrapMode::Truncate);
        t->SetText(words);
    };
    auto button = [&](Engine::SceneObject* o) {
        o->Add<Engine::Image>();
        o->Add<Engine::Button>();
    };
    button(rect("Btn", {300, 120}, {0, 0}));
    text(rect("Over", {300, 60}, {0, 0}), "Overlapping");
    text(rect("Long", {160, 50}, {0, -400}), "A sentence far too long for so small a box");
    button(rect("Far", {200, 120}, {560, 300}));
    button(rect("Parked", {200, 120}, {0, -1400}));  // wholly below the screen: nothing shows
    // A tap-outside panel over all of it draws nothing: no problem of its own.
    Engine::SceneObject* outside = rect("TapOutside", {1080, 1920}, {0, 0});
    outside->Add<Engine::EmptyRaycast>();
    outside->Add<Engine::Button>();
    FramesFor(0.1);
    std::vector<std::string> lines;
    for (const auto& p : App::LayoutCheck::CheckCanvases()) lines.push_back(p.Line());
    auto has = [&](const std::string& a, const std::string& b) {
        for (const std::string& l : lines)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Layout: Broken: overlaps: ", "Broken/Btn")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("overlaps", "Broken/Over (\"Overlapping\")")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("Layout: Broken: clipped: Broken/Long", "loses lines"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("Layout: Broken: offscreen: Broken/Far", "outside the screen"))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
}

}  // namespace

// The small popups, loaded from their packaged templates and driven by real taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/skeleton_graphic.h"
#include "engine/core/application.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/contact_we_ui.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/holiday_ui.h"
#include "game/screens/single_btn_popup_ui.h"
#include "game/screens/update_ui.h"
#include "tests/game/screens/screens_fixture.h"

using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Adds no state of its own; it groups the popups that need no extra hooks, while the other two
// fixtures here set up hooks or a handler first.
class PopupsTest : public ScreensTesting::ScreensTest {};

TEST_F(PopupsTest, OneButtonPopupShowsItsMessageAndItsButtonClosesIt) {
    auto* popup = mgr->OnOpen<SingleBtnPopupUI>(Core::Base::UI::UIArgs::Of("No network connection."));
    ASSERT_NE(popup, nullptr) << "the packaged template loads";
    ASSERT_TRUE(popup->txt);
    EXPECT_EQ(popup->txt->text(), "No network connection.");
    // Checked before a frame has run, so this is the scale the open itself sets; 0.35 seconds
    // later the pop-in must have landed on exactly 1.
    EXPECT_EQ(popup->bodyTrans->localScale(), (Vector3{0, 0, 0})) << "the body pops in from nothing";
    FramesFor(0.35);
    EXPECT_EQ(popup->bodyTrans->localScale(), (Vector3{1, 1, 1}));

    TapObject("Canvas/SingleBtnPopupUI/Body/BtnConfirm");
    EXPECT_FALSE(popup->activeSelf()) << "a real tap on the button closes the popup";
    // Closing only deactivates the popup, so the pointer from the first open stays usable and the
    // second open must wake this same object with the new text.
    EXPECT_EQ(mgr->GetUI<SingleBtnPopupUI>(), popup) << "kept for the next open";

    // The message is a std::string here and a string literal in the first open; the popup has to
    // accept both.
    mgr->OnOpen<SingleBtnPopupUI>(Core::Base::UI::UIArgs::Of(std::string("Again")));
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(popup->txt->text(), "Again");
}

TEST_F(PopupsTest, OneButtonPopupOpenedWithoutAMessageShowsAnEmptyLine) {
    // The argument is an int, not text: the popup still opens, and does not keep or invent a
    // message.
    auto* popup = mgr->OnOpen<SingleBtnPopupUI>(Core::Base::UI::UIArgs::Of(42));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->txt->text(), "");
}

// One list for all the hooks, so a test checks the order of the calls and that no other hook ran,
// not just that a call happened.
struct DiyCalls {
    std::vector<std::string> log;
};

class DiyWindowTest : public ScreensTesting::ScreensTest {
  protected:
    DiyWindowTest() {
        auto& h = ScreenLinks::hooks();
        h.loadDIYProgress = [this] { calls.log.push_back("LoadDIYProgress"); };
        h.setIsDIY = [this](bool on) { calls.log.push_back(on ? "isDIY=true" : "isDIY=false"); };
        h.onBackToMain = [this] { calls.log.push_back("OnBackToMain"); };
        h.setCurDIYToolIndex = [this](int i) { calls.log.push_back("curDIYToolIndex=" + std::to_string(i)); };
        h.loadDIYCharacterFromIndex = [this](int i) {
            calls.log.push_back("LoadDIYCharacterFromIndex(" + std::to_string(i) + ")");
        };
        h.resetToolFinish = [this] { calls.log.push_back("ResetAll"); };
        // A recognisable save, so that a test can tell an untouched save from an erased one.
        Engine::Prefs::SetString(DIYWindowUI::kProgressKey, "{\"saved\":1}");
    }
    // A home read ahead for leaving and never opened (the hooks stand in for it) holds nothing
    // into the next test.
    ~DiyWindowTest() override { Core::Mgrs::UIMgr::ReleaseAheadLoads(); }
    // The arguments go by position: title, the text for `quit`, the text for `stay`, then the
    // mode, which decides what the same two buttons do.
    DIYWindowUI* Open(const char* mode) {
        return mgr->OnOpen<DIYWindowUI>(Core::Base::UI::UIArgs::Of("Title", "First", "Second", mode));
    }
    DiyCalls calls;
};

// In Enter mode the cancel button means restart. The work comes in two steps: the tap picks tool 0
// and loads character 0, and the finish flags are reset only when the stored callback runs.
TEST_F(DiyWindowTest, EnterModeRestartErasesTheSaveAndClearsTheFlagsOnceTheCharacterIsReady) {
    DIYWindowUI* w = Open("Enter");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(SettingUI::GetMouseButtonOnUse) << "the tools ignore input while the window is open";
    EXPECT_EQ(w->title->text(), "Title");
    EXPECT_EQ(w->quit->text(), "First");
    EXPECT_EQ(w->stay->text(), "Second");
    FramesFor(0.35);

    TapObject("Canvas/DIYWindowUI/Panel/BtnCancel");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"curDIYToolIndex=0", "LoadDIYCharacterFromIndex(0)"}));
    EXPECT_EQ(Engine::Prefs::GetString(DIYWindowUI::kProgressKey, "?"), "");
    EXPECT_FALSE(w->activeSelf());
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse);
    ASSERT_TRUE(w->callback) << "the controller runs it once the DIY character is ready";
    // Emptied so that the next check sees only what the callback does; ResetAll must not have run
    // with the tap.
    calls.log.clear();
    w->callback();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"ResetAll"}));
}

TEST_F(DiyWindowTest, EnterModeResumeLeavesTheFinishFlagsAlone) {
    DIYWindowUI* w = Open("Enter");
    FramesFor(0.35);
    TapObject("Canvas/DIYWindowUI/Panel/BtnConfirm");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"LoadDIYProgress", "isDIY=true"}));
    // Resuming leaves no callback behind, so nothing can later reset the flags that belong to the
    // loaded progress.
    EXPECT_FALSE(w->callback);
    EXPECT_EQ(Engine::Prefs::GetString(DIYWindowUI::kProgressKey, "?"), "{\"saved\":1}");
}

TEST_F(DiyWindowTest, QuitModeShowsNothingIgnoresTapsAndOnlyItsOperationsCloseIt) {
    DIYWindowUI* w = Open("Quit");
    FramesFor(0.35);
    EXPECT_EQ(w->transform()->localScale().x, 0) << "the host shows its own dialog";
    EXPECT_FALSE(ScreenPoint("Canvas/DIYWindowUI/Panel/BtnConfirm")) << "nothing of the window is on screen";
    // The hidden button has no screen point, so the tap goes by raw coordinates: (540 + 190, 960 -
    // 350 + 110) is (730, 720).
    Tap({540 + 190, 960 - 350 + 110});  // where the first button would be
    EXPECT_TRUE(w->activeSelf());
    EXPECT_FALSE(SettingUI::GetMouseButtonOnUse);

    // The host's dialog answers "stay".
    host->SendAfterFrames(0, {"DIYWindowUI", "OnClickCancelBtn", ""});
    // The host's answer arrives as a message during the frame loop, not inside the call, so frames
    // must pass before the window can close.
    Frames(2);
    EXPECT_FALSE(w->activeSelf());
    EXPECT_TRUE(calls.log.empty()) << "staying changes nothing";
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse);

    Open("Quit");
    // Called directly because the window cannot be tapped in this mode. Leaving may wait for the
    // home's art, so the test runs slightly past the longest wait before it looks for the hook.
    w->OnClickBtnConfirm();
    FramesFor(DIYWindowUI::kHomeWaitSeconds + 0.1);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"OnBackToMain"}));
}

// "Leave" reads the home's art in the background before the home opens (and not while the
// player answers: the character is still held then), half a second at most, however often it is
// pressed; "Stay" reads nothing.
TEST_F(DiyWindowTest, QuitModeLeavesOnceTheHomesArtHasArrived) {
    using Core::ScreenType;
    // Opening, and then staying, must not start a read; both are checked before the leaving path
    // is tried on the same window.
    DIYWindowUI* w = Open("Quit");
    EXPECT_FALSE(mgr->Prewarming(ScreenType::HomePageUI)) << "nothing is read while the player answers";
    host->SendAfterFrames(0, {"DIYWindowUI", "OnClickCancelBtn", ""});
    Frames(2);
    EXPECT_FALSE(w->activeSelf());
    EXPECT_FALSE(mgr->Prewarming(ScreenType::HomePageUI));

    Open("Quit");
    w->OnClickBtnConfirm();
    // The second press comes while the first is still waiting; it must neither start a second
    // leave nor go home at once, hence the empty log right after.
    w->OnClickBtnConfirm();
    EXPECT_TRUE(calls.log.empty());
    // Remembers whether the read was seen at any step, since it may be over by the time the loop
    // ends.
    bool read = false;
    double waited = 0;
    // Ends when the home hook is called; the 2-second cap keeps a call that never comes from
    // hanging the test, and the log check below then fails.
    while (calls.log.empty() && waited < 2.0) {
        read = read || mgr->Prewarming(ScreenType::HomePageUI);
        // The window is required to be open only while the read is still under way; once the art
        // has arrived it may close at any moment.
        if (read && !mgr->PrewarmArrived(ScreenType::HomePageUI)) {
            EXPECT_TRUE(w->activeSelf()) << "the window keeps the game's taps off meanwhile";
        }
        FramesFor(0.05);
        waited += 0.05;
    }
    EXPECT_TRUE(read) << "the home's art was read before the home opened";
    // Time is counted in 0.05-second steps, so the limit carries some slack over the wait itself.
    EXPECT_LE(waited, DIYWindowUI::kHomeWaitSeconds + 0.2);
    // Extra time for a second OnBackToMain to show up, if the second press had queued one.
    FramesFor(0.3);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"OnBackToMain"})) << "once, for two presses";
    EXPECT_FALSE(w->activeSelf());
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse);
}

TEST_F(PopupsTest, ContactTextComesFromTheHostOrFallsBackToTheLanguageTable) {
    auto* fallback = mgr->OnOpen<ContactWeUI>();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->txtContent->text(), "Write to us")
        << "the desktop host has no text: the table's line";
    TapObject("Canvas/ContactWeUI/Panel/BtnClose");
    EXPECT_FALSE(fallback->activeSelf());
}

TEST_F(PopupsTest, ContactTextFromTheHostIsShownAsItIs) {
    // Registered before the open, because the text is checked straight after it with no frame in
    // between.
    host->Answer(Engine::HostTarget::Activity, "retrieveFeedbackContent",
                 std::string("Mail us: help@example.com"));
    auto* contact = mgr->OnOpen<ContactWeUI>();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->txtContent->text(), "Mail us: help@example.com");
}

class UpdatePromptTest : public ScreensTesting::ScreensTest {
  protected:
    // Catches each address the prompt opens, so no browser starts and the tests can compare the
    // list.
    UpdatePromptTest() {
        Engine::Application::SetUrlHandler([this](const std::string& url) { opened.push_back(url); });
    }
    // The handler is set through a static call and captures this fixture, so it must be cleared
    // before the fixture is gone.
    ~UpdatePromptTest() override { Engine::Application::SetUrlHandler(nullptr); }
    void Channel(std::string latest, std::string store) {
        // Captures the strings by value because the hook runs after this function has returned.
        // Calling Channel again replaces the record, which lets one test cover two cases.
        ScreenLinks::hooks().channelRecord = [latest, store] {
            VivoZa::Scripts::Model::ChannelConfig c;
            c.latestVersion = latest;
            c.storeUrl = store;
            return std::optional<VivoZa::Scripts::Model::ChannelConfig>(c);
        };
    }
    std::vector<std::string> opened;
};

TEST_F(UpdatePromptTest, VersionsCompareAsTextSoTenSortsBeforeNine) {
    // The app's version comes first, the latest second. The strings first differ at the fifth
    // character, '1' against '9', so 1.0.10 counts as older; equal versions do not, and 1.1.0 is
    // already greater at its third character.
    EXPECT_TRUE(UpdateUI::IsOlder("1.0.10", "1.0.9"));
    EXPECT_FALSE(UpdateUI::IsOlder("1.0.9", "1.0.9"));
    EXPECT_FALSE(UpdateUI::IsOlder("1.1.0", "1.0.9"));
}

TEST_F(UpdatePromptTest, ShownOnlyWhenTheAppIsOlderAndOkOpensTheStorePage) {
    host->Answer(Engine::HostTarget::Utilities, "getVerName",
                 std::string("1.0.10"));  // the host's version name
    Channel("1.0.9", "https://store.example.com/app?id=glimmerdeck");
    auto* prompt = mgr->OnOpen<UpdateUI>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->activeSelf()) << "1.0.10 sorts before 1.0.9 in text order";
    TapObject("Canvas/UpdateUI/Panel/BtnOk");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.com/app?id=glimmerdeck"}));
    EXPECT_FALSE(prompt->activeSelf());

    Channel("1.0.10", "https://store.example.com/");
    // Reopens the same prompt object, so the earlier pointer shows the outcome: 1.0.10 against
    // 1.0.10 is not older.
    mgr->OnOpen<UpdateUI>();
    EXPECT_FALSE(prompt->activeSelf()) << "up to date: it closes at once";
}

TEST_F(UpdatePromptTest, AStoreAddressThatIsNotHttpsIsNeverOpened) {
    host->Answer(Engine::HostTarget::Utilities, "getVerName", std::string("1.0.0"));
    // The version is newer, so the prompt does show; only the address is refused, and pressing OK
    // still closes the prompt.
    Channel("2.0.0", "javascript:alert(1)");
    auto* prompt = mgr->OnOpen<UpdateUI>();
    ASSERT_TRUE(prompt->activeSelf());
    prompt->OnClickOkBtn();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains("refusing to open"));
    EXPECT_FALSE(prompt->activeSelf());
}

// Channel is not called here, so there is no latest version to compare with.
TEST_F(UpdatePromptTest, WithoutAChannelRecordThePromptClosesAtOnce) {
    auto* prompt = mgr->OnOpen<UpdateUI>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->activeSelf());
}

// Half a second after the egg is tapped the collect button is still turning; by 1.1 seconds it is
// ready. The shown key is stored by then, before the player collects.
TEST_F(PopupsTest, HolidayCollectButtonDoesNothingUntilItHasTurnedIn) {
    auto* holiday = mgr->OnOpen<HolidayUI>();
    ASSERT_NE(holiday, nullptr);
    Frames(2);
    TapObject("Canvas/HolidayUI/EggBtn");
    EXPECT_FALSE(ScreenPoint("Canvas/HolidayUI/EggBtn")) << "the egg's button hides once tapped";
    FramesFor(0.5);
    TapObject("Canvas/HolidayUI/BtnGetObj");
    EXPECT_TRUE(holiday->activeSelf()) << "still turning in: the tap does nothing";
    EXPECT_EQ(Engine::Prefs::GetInt(HolidayUI::kShownKey, 0), 0);
    FramesFor(0.6);
    EXPECT_TRUE(holiday->collectReady());
    EXPECT_EQ(Engine::Prefs::GetInt(HolidayUI::kShownKey, 0), 1);
    TapObject("Canvas/HolidayUI/BtnGetObj");
    EXPECT_FALSE(holiday->activeSelf());
}

TEST_F(PopupsTest, HolidayGiftIconsFlyIntoARow) {
    auto* holiday = mgr->OnOpen<HolidayUI>();
    ASSERT_NE(holiday, nullptr);
    holiday->OnClickEgg();
    // Long enough for the icons to have landed, since the positions below are final ones.
    FramesFor(2.0);
    const auto& icons = holiday->hdIcons->sceneObject()->children();
    ASSERT_EQ(icons.size(), 4u);
    for (size_t i = 0; i < icons.size(); ++i) {
        Vector3 p = icons[i]->transform()->localPosition();
        // Icons stand 290 apart, starting at -430: x is -430, -140, 150 and 440, all at height
        // 400.
        EXPECT_NEAR(p.x, -430 + 290 * static_cast<float>(i), 0.01f) << i;
        EXPECT_NEAR(p.y, 400, 0.01f) << i;
    }
}

}  // namespace

// The settings window's switches (stored, applied, driven by real taps), the host's panel and
// the input guard the makeup tools consult.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/input/input_feed.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/contact_we_ui.h"
#include "game/screens/setting_ui.h"
#include "tests/game/screens/screens_fixture.h"

using Engine::SceneObject;

namespace {

// Each test opens the settings window through the screen manager and then checks the same switch
// in several places: the toggle, the stored preference and what it drives, which is the audio
// manager's flag for sound and the recorded hook calls for vibration.
class SettingUITest : public ScreensTesting::ScreensTest {
  protected:
    // The base constructor calls ScreenLinks::ResetForTests before this body runs, so the hook has
    // to be installed here, after the reset and before a test opens the window.
    SettingUITest() {
        ScreenLinks::hooks().setVibrateOn = [this](bool on) { vibrate.push_back(on); };
    }
    SettingUI* Open() { return mgr->OnOpen<SettingUI>(); }
    // Reads inverted: the toggle's target graphic is the off picture, so its object is active
    // while the option is off.
    bool OffLookShown(Engine::Toggle* t) { return t->targetGraphic()->sceneObject()->activeSelf(); }
    std::vector<bool> vibrate;
};

TEST_F(SettingUITest, AFreshInstallHasEverythingOn) {
    SettingUI* ui = Open();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->toggleSound->isOn());
    EXPECT_TRUE(ui->toggleMusic->isOn());
    EXPECT_TRUE(ui->toggleVibrate->isOn());
    EXPECT_TRUE(audio->soundOn);
    // Comparing the whole list also proves that opening applies the vibrate setting exactly once.
    EXPECT_EQ(vibrate, (std::vector<bool>{true}));
    EXPECT_FALSE(OffLookShown(ui->toggleSound.Get())) << "the off look shows only while an option is off";
    EXPECT_FALSE(Engine::Prefs::HasKey(SettingUI::kSoundOnKey)) << "reading the switches writes nothing";
}

TEST_F(SettingUITest, StoredSwitchesAreReadWhenTheWindowIsMade) {
    // The keys must be stored before Open, because the switches take their values when the window
    // is made.
    Engine::Prefs::SetInt(SettingUI::kSoundOnKey, 0);
    Engine::Prefs::SetInt(SettingUI::kMusicOnKey, 0);
    Engine::Prefs::SetInt(SettingUI::kVibrateOnKey, 0);
    SettingUI* ui = Open();
    EXPECT_FALSE(ui->toggleSound->isOn());
    EXPECT_FALSE(ui->toggleMusic->isOn());
    EXPECT_FALSE(ui->toggleVibrate->isOn());
    EXPECT_FALSE(audio->soundOn);
    EXPECT_EQ(vibrate, (std::vector<bool>{false}));
    EXPECT_TRUE(OffLookShown(ui->toggleMusic.Get()));
    // The fallback is the opposite of the expected value, so a missing key would read as 1 and
    // fail. The other preference checks pick their fallbacks the same way.
    EXPECT_EQ(Engine::Prefs::GetInt(SettingUI::kMusicOnKey, 1), 0)
        << "refreshing never overwrites a stored switch";
}

TEST_F(SettingUITest, TappingTheSwitchesStoresAndAppliesThem) {
    SettingUI* ui = Open();
    // The window starts at scale zero and pops in, so a tap has to wait until its rows have a size
    // and a place on screen.
    FramesFor(0.35);
    TapObject("Canvas/SettingUI/SettingUI_window/RowSound/ToggleSound");
    EXPECT_FALSE(ui->toggleSound->isOn());
    EXPECT_EQ(Engine::Prefs::GetInt(SettingUI::kSoundOnKey, 1), 0);
    EXPECT_EQ(Engine::Prefs::GetInt(SettingUI::kMusicOnKey, 0), 1)
        << "both keys are written on either change";
    EXPECT_FALSE(audio->soundOn);
    EXPECT_TRUE(OffLookShown(ui->toggleSound.Get()));

    TapObject("Canvas/SettingUI/SettingUI_window/RowVibrate/ToggleVibrate");
    EXPECT_EQ(Engine::Prefs::GetInt(SettingUI::kVibrateOnKey, 1), 0);
    // Only the last entry counts here, since opening the window already recorded one call.
    EXPECT_EQ(vibrate.back(), false);

    // A second tap on the same row must undo the first in both the store and the audio manager.
    TapObject("Canvas/SettingUI/SettingUI_window/RowSound/ToggleSound");
    EXPECT_EQ(Engine::Prefs::GetInt(SettingUI::kSoundOnKey, 0), 1);
    EXPECT_TRUE(audio->soundOn);
}

TEST_F(SettingUITest, OpenAsksTheHostForItsPanelAndCloseHidesIt) {
    SettingUI* ui = Open();
    EXPECT_FALSE(SettingUI::GetMouseButtonOnUse);
    auto shows = host->CallsTo("showSettingNative");
    ASSERT_EQ(shows.size(), 1u);
    ASSERT_EQ(shows[0].args.size(), 1u) << "one argument: the whole list";
    // get_if returns null unless the argument holds exactly this type, so the point must arrive as
    // one list of doubles, not as two separate numbers.
    const auto* point = std::get_if<std::vector<double>>(&shows[0].args[0]);
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->size(), 2u);
    // The screen's own object stands 16% up the screen, under the window: the host's panel
    // hangs from there and leaves every row of the window in view.
    EXPECT_NEAR((*point)[0], 540, 0.5) << "the screen's centre line";
    // UI heights run from the bottom while the host counts from the top: 0.16 * 1920 = 307.2 up is
    // 1612.8 down, and the extra 50 gives 1662.8.
    EXPECT_NEAR((*point)[1], 1920 - 0.16 * 1920 + 50, 0.5) << "measured from the top, plus 50";
    // Checked before any frame runs, while the pop-in is still at its starting scale.
    EXPECT_EQ(ui->panel->localScale().x, 0);
    FramesFor(0.3);
    EXPECT_EQ(ui->panel->localScale().x, 1) << "the window pops in";

    TapObject("Canvas/SettingUI/SettingUI_window/BtnClose");
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse);
    auto hides = host->CallsTo("hideSettingNative");
    ASSERT_EQ(hides.size(), 1u);
    ASSERT_EQ(hides[0].args.size(), 1u);
    // Hiding still passes one argument, an empty list of strings, rather than no argument at all.
    const auto* empty = std::get_if<std::vector<std::string>>(&hides[0].args[0]);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());
}

TEST_F(SettingUITest, TheHostsPanelMessagesSwitchTheGuardEvenWhileTheWindowIsOpen) {
    SettingUI* ui = Open();
    // Opening left the guard flag false, so a true afterwards can only come from this message. The
    // message changes the flag alone and leaves the window open.
    host->SendAfterFrames(0, {"SettingUI", "SettingUIOnHide", ""});
    Frames(2);
    EXPECT_TRUE(ui->activeSelf());
    EXPECT_TRUE(SettingUI::GetMouseButtonOnUse) << "last writer wins";
    host->SendAfterFrames(0, {"SettingUI", "SettingUIOnShow", ""});
    Frames(2);
    EXPECT_FALSE(SettingUI::GetMouseButtonOnUse);
}

TEST_F(SettingUITest, LinkRowsReachThePrivacyPanelAndTheContactText) {
    std::vector<std::string> links;
    ScreenLinks::hooks().openPrivacyPolicy = [&] { links.push_back("privacy"); };
    ScreenLinks::hooks().openServiceAgreement = [&] { links.push_back("terms"); };
    Open();
    FramesFor(0.35);
    TapObject("Canvas/SettingUI/SettingUI_window/RowPrivacy");
    TapObject("Canvas/SettingUI/SettingUI_window/RowTerms");
    // The order is compared too, so two rows wired to each other's link would fail.
    EXPECT_EQ(links, (std::vector<std::string>{"privacy", "terms"}));
    TapObject("Canvas/SettingUI/SettingUI_window/RowContact");
    auto* contact = mgr->GetUI<ContactWeUI>();
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(contact->activeSelf());
}

// ---- the input guard

class InputGuardTest : public ScreensTesting::ScreensTest {
  protected:
    // Anchors at opposite corners with no size delta stretch the object over its whole parent, so
    // it lies under the screen's centre. EmptyRaycast makes it a hit target.
    SceneObject* Hit(const std::string& name, Engine::Transform* parent) {
        auto* o = SceneObject::CreateWith<Engine::RectTransform>(name, parent);
        auto* rt = static_cast<Engine::RectTransform*>(o->transform());
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        o->Add<Engine::EmptyRaycast>();
        return o;
    }
    // Whether a tool may take a press at the centre of the screen.
    bool MayTakePress() {
        // The move goes through the input queue, so a frame must pass before the guard is asked.
        Engine::InputFeed::PointerMove(540, 960);
        Frames(1);
        // Despite its name, the call returns true when nothing blocks the pointer and the tool may
        // go ahead.
        return SettingUI::IsPointerOverUIObject();
    }
};

TEST_F(InputGuardTest, NothingUnderThePointerLetsTheToolTakeThePress) {
    EXPECT_TRUE(MayTakePress());
}

TEST_F(InputGuardTest, TheHudsControlsBlockByTheirNames) {
    struct Case {
        const char* name;
        const char* parent;  // nullptr: straight under the canvas
        bool blocks;
    };
    // The match is case-sensitive, as homebtn shows. The two Icon rows differ only in the parent's
    // name, so that name alone decides them.
    const Case cases[] = {
        {"BottomBar", nullptr, true},
        {"ToolSelectPanel", nullptr, true},
        {"HomeBtn", nullptr, true},
        {"BtnSetting", nullptr, true},
        {"BottomView", nullptr, true},
        {"ToolSelectPanelItem", nullptr, false},  // the five names are compared whole
        {"homebtn", nullptr, false},
        {"MyQuitGameUIPanel", nullptr, true},
        {"SettingUI_window", nullptr, true},
        {"ScrollViewport", nullptr, true},
        {"Icon", "StripViewport", true},  // directly under a viewport
        {"Icon", "Strip", false},
        {"SoftBackgroundGlow", nullptr, true},
        {"Face", nullptr, false},
    };
    for (const Case& c : cases) {
        Engine::Transform* parent = canvasObject->transform();
        SceneObject* holder = nullptr;
        if (c.parent) {
            // The holder is stretched as well, because the hit object fills its parent and would
            // otherwise miss the centre.
            holder = SceneObject::CreateWith<Engine::RectTransform>(c.parent, parent);
            auto* rt = static_cast<Engine::RectTransform*>(holder->transform());
            rt->SetAnchors({0, 0}, {1, 1});
            rt->SetSizeDelta({0, 0});
            parent = holder->transform();
        }
        SceneObject* hit = Hit(c.name, parent);
        EXPECT_EQ(MayTakePress(), !c.blocks) << c.name << (c.parent ? std::string(" under ") + c.parent : "");
        // Destroying the holder takes its child along. The removal must be immediate, or a
        // blocking object left from one case would also block the next.
        SceneObject::DestroyImmediate(holder ? holder : hit);
    }
}

TEST_F(InputGuardTest, AnyBlockingHitUnderThePointerBlocksNotOnlyTheTopmost) {
    // BottomBar is created first and so lies beneath Decoration; a guard that looked only at the
    // top hit would let the press through.
    Hit("BottomBar", canvasObject->transform());
    Hit("Decoration", canvasObject->transform());  // drawn above the bar
    EXPECT_FALSE(MayTakePress());
}

TEST_F(InputGuardTest, AScreenHiddenByScaleTakesNoHits) {
    SceneObject* bar = Hit("BottomBar", canvasObject->transform());
    // The bar stays active and keeps its blocking name, so only the zero scale can take it out of
    // the hits.
    bar->transform()->SetLocalScale({0, 0, 1});
    EXPECT_TRUE(MayTakePress());
}

}  // namespace

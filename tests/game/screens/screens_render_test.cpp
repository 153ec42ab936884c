// The screens drawn by the real renderer from the built content (the packaged prefabs with
// their atlases, pictures and language table): the start page, the settings window, a popup
// with a toast, the loading overlay, the DIY window and the holiday popup. Each check looks
// at a few pixels that only a finished screen gives. With GD_SCREENS_PREVIEW_DIR set, every
// screen is also written there as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/core/gp_localize_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/io/content_source.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/holiday_ui.h"
#include "game/screens/loading_ui.h"
#include "game/screens/setting_ui.h"
#include "game/screens/single_btn_popup_ui.h"
#include "tests/game/screens/screens_render_fixture.h"

using Core::Base::UI::UIArgs;
using Engine::Color32;
using Engine::SceneObject;
using ScreensRenderTesting::ScreensRenderTest;

namespace {

TEST_F(ScreensRenderTest, StartPageShowsItsArtLogoAndLoadingLine) {
    FramesFor(0.2);
    Shot("start_page");
    EXPECT_FALSE(Light(At(540, 1470))) << "the logo's letters over the soft background";
    EXPECT_TRUE(Light(At(540, 1250)) || At(540, 1250).r > 200) << "the pastel background";
}

TEST_F(ScreensRenderTest, SettingsWindowDrawsItsRowsAndSwitches) {
    Engine::Prefs::SetInt(SettingUI::kMusicOnKey, 0);  // one switch shows its off look
    mgr->OnOpen<SettingUI>();
    FramesFor(0.5);
    Shot("settings");
    EXPECT_TRUE(Light(At(540, 960 + 200))) << "the white window body";
    EXPECT_LT(At(40, 40).r, 200) << "the dim over the start page";
}

TEST_F(ScreensRenderTest, PopupWithAToastOverIt) {
    mgr->OnOpen<SingleBtnPopupUI>(UIArgs::Of(std::string("No network connection. Please try again later.")));
    Util::ShowTips("Saved to your album!");
    FramesFor(1.0);
    Shot("popup_and_toast");
    EXPECT_TRUE(Coral(At(540, 960 + 20 - 320 + 110 + 75 - 10))) << "the coral OK button";
}

TEST_F(ScreensRenderTest, LoadingOverlayHalfway) {
    auto* loading = mgr->OnOpen<LoadingUI>();
    loading->UpdateImgProgress(0.6f);
    FramesFor(0.6);
    Shot("loading");
    EXPECT_FALSE(Light(At(540 - 300, 960 - 280))) << "filled part of the bar";
}

TEST_F(ScreensRenderTest, DiyWindowAsksItsQuestion) {
    mgr->OnOpen<DIYWindowUI>(
        UIArgs::Of("You have an unfinished DIY look.", "Continue", "Start over", "Enter"));
    FramesFor(0.5);
    Shot("diy_window");
    EXPECT_TRUE(Coral(At(540 + 190, 960 - 350 + 110 + 75 - 10))) << "the coral first answer";
}

TEST_F(ScreensRenderTest, HolidayPopupAfterTheEggOpens) {
    auto* holiday = mgr->OnOpen<HolidayUI>();
    FramesFor(0.5);
    Shot("holiday_egg");
    holiday->OnClickEgg();
    FramesFor(3.0);
    Shot("holiday_gifts");
    EXPECT_TRUE(holiday->collectReady());
}

}  // namespace

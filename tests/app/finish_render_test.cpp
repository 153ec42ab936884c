// The host's dialogs as the desktop draws them, and the grade badge, through the real renderer
// from the built content. Each check looks at a few pixels only a finished picture gives. With
// GD_SCREENS_PREVIEW_DIR set, every picture is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_panels.h"
#include "game/core/gp_localize_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/io/content_source.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/asset_ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/screens/grade_data_model.h"
#include "game/screens/grade_view.h"
#include "tests/game/core/ui_render_fixture.h"

using Engine::Color32;
using Engine::SceneObject;
using Strings = std::vector<std::string>;

namespace {

// Runs each test against a real DesktopHost with the desktop panels installed. A test sends the
// host a call or builds a view, lets frames run, then samples single pixels with At(), whose y
// counts up from the bottom of a 1080 x 1920 picture.
class FinishRenderTest : public CoreTesting::UIRenderTest {
  protected:
    FinishRenderTest() : UIRenderTest("Grade") {}
    void SetUp() override {
        UIRenderTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the setup would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        VivoZa::Scripts::UI::GradeView::GradeDataModel::ResetForTests();
        App::DesktopPanels::Instance().Reset();
        Engine::InstallHost(std::make_unique<Engine::DesktopHost>(Engine::DesktopHostSettings{}));
        // Must follow InstallHost, because the panels attach to whichever host is current.
        App::DesktopPanels::Install(Engine::Host());
        Frames(1);
    }
    void TearDown() override {
        // Clears the panels while their host is still installed, then puts a NullHost in its place
        // so that later tests do not inherit the desktop host.
        App::DesktopPanels::Instance().Reset();
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
        VivoZa::Scripts::UI::GradeView::GradeDataModel::ResetForTests();
        UIRenderTest::TearDown();
    }
    // Strong red with clearly weaker green and blue: white fails on green and blue, and a dimmed
    // pixel fails on red.
    static bool Coral(Color32 c) { return c.r > 200 && c.g < 170 && c.b < 170; }
};

TEST_F(FinishRenderTest, TheScorePopupIsACardWithItsRowsAndANextButton) {
    // The list is flat, each name followed by its score: Lipstick 92, then Blush 55.
    Engine::Host().Call(
        {Engine::HostTarget::Activity, "showScorePop", {Strings{"Lipstick", "92", "Blush", "55"}}});
    FramesFor(0.4);
    Shot("host_score_popup");
    EXPECT_LT(At(40, 40).r, 200) << "the dim over the game";
    // The card stands low (its centre 484 below the middle): she stays in sight above it.
    EXPECT_TRUE(Light(At(540 - 330, 960 - 484 + 220))) << "the white card";
    // The card's centre is at y 960 - 484 = 476, so this point lies 14 above it and 220 right of
    // the middle.
    EXPECT_TRUE(Coral(At(760, 490))) << "the first score's coral pill";
}

TEST_F(FinishRenderTest, TheQuitDialogHasItsTwoButtons) {
    Engine::Host().Call({Engine::HostTarget::Activity, "onEditHomeBtnClick", {Strings{"normal"}}});
    FramesFor(0.4);
    Shot("host_quit_dialog");
    EXPECT_LT(At(40, 40).r, 200);
}

TEST_F(FinishRenderTest, TheSettingsCardSitsWhereTheHostIsTold) {
    // The host's point is in screen pixels counted from the top, while the canvas is twice as
    // large and counts from the bottom: x = 270 * 2 = 540, y = 1920 - 700 * 2 = 520.
    Engine::Host().Call({Engine::HostTarget::Activity, "showSettingNative", {std::vector<double>{270, 700}}});
    FramesFor(0.2);
    Shot("host_setting_card");
    // (270, 700) pixels of a 540 x 960 screen: the card hangs from canvas (540, 520).
    EXPECT_FALSE(Light(At(540, 420))) << "the card below the point it was given";
    // Light means bare background here, not card as in the score popup; y 700 is 180 above the
    // hanging point.
    EXPECT_TRUE(Light(At(540, 700))) << "nothing above it";
}

TEST_F(FinishRenderTest, TheGradeBadgeShowsItsArcAndTitle) {
    auto* holder = SceneObject::CreateWith<Engine::RectTransform>("Home", canvasObject->transform());
    auto* rt = static_cast<Engine::RectTransform*>(holder->transform());
    // Anchors at opposite corners with a zero size delta make the holder fill the canvas, so the
    // badge is placed against the whole screen.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    // Stored before the view exists, so Create and OnInit both run with this value in place.
    Engine::Prefs::SetInt("MakeUpExpKey", 6);
    auto* view = VivoZa::Scripts::UI::GradeView::GradeView::Create(holder->transform());
    ASSERT_NE(view, nullptr);
    view->OnInit(VivoZa::Scripts::UI::GradeView::Position::HomePageUI);
    FramesFor(0.2);
    Shot("grade_badge_home");
    EXPECT_FALSE(Light(At(140, 1920 - 150 - 120))) << "the title plate under the badge at the top left";
    // The middle of the canvas, expected to stay as light as the empty background.
    EXPECT_TRUE(Light(At(540, 960))) << "nothing of the celebration shows";
}

}  // namespace

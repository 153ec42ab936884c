// The result screen lets the finished character go and keeps her picture: drawn by the real
// renderer, the screen looks the same before and after her pages go, and every way on finds the
// stage as the next screen expects it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/io/prefs.h"
#include "game/makeover/canvas_controller.h"
#include "game/screens/role_finish_ui.h"
#include "tests/game/screens/screens_render_fixture.h"
#include "tests/game/screens/stage_character_fixture.h"

using Engine::Color32;
using Engine::SceneObject;
using ScreensRenderTesting::ScreensRenderTest;
using VivoZa::Scripts::UI::RoleFinishUI;

namespace {

class RoleFinishStageStillTest : public ScreensRenderTest {
  protected:
    void SetUp() override {
        ScreensRenderTest::SetUp();
        if (HasFatalFailure()) return;
        // She stands where the veil lets her through: right of the card, among the still rays,
        // once the camera has come down 2.5 units.
        ScreensRenderTesting::StageCharacter stage =
            ScreensRenderTesting::PutCharacterOnStage("Ava", {3.8f, 0.5f, 0});
        ASSERT_TRUE(stage.controller);
        controller = stage.controller;
        character = stage.character;
        controller->curLevel = character;
        pageAlive = stage.page;
        startPage->SetActive(false);  // the stage is what lies under the result
        Util::SetTipsPresenter([](const std::string&) {});
        Engine::Prefs::SetInt("unlock_notiSeleteChar", 1);  // no notice sliding over her
        RoleFinishUI::SetCaptureProvider(
            [](int, int, RoleFinishUI::FrameCallback done) { done(nullptr, nullptr); });
    }
    void TearDown() override {
        RoleFinishUI::ResetCaptureProviderForTests();
        Util::SetTipsPresenter(nullptr);
        ScreensRenderTest::TearDown();
    }
    // The pixels of a 60 x 60 box (canvas units) at her centre on the screen: canvas (920, 1260)
    // from the bottom-left.
    static std::vector<Color32> Her(const std::vector<Color32>& screen) {
        std::vector<Color32> box;
        for (int y = 1230; y < 1290; y += 2)
            for (int x = 890; x < 950; x += 2) box.push_back(screen[static_cast<size_t>(y / 2) * W + x / 2]);
        return box;
    }

    CanvasController* controller = nullptr;
    SceneObject* character = nullptr;
    std::weak_ptr<Engine::Texture2D> pageAlive;
};

TEST_F(RoleFinishStageStillTest, HerPagesGoWhileTheScreenStaysTheSamePicture) {
    auto* result = mgr->OnOpen<RoleFinishUI>();
    ASSERT_TRUE(result);
    // Frame by frame to the last one with her on the stage and the camera's move done.
    std::vector<Color32> before;
    for (int i = 0; i < 120 && controller->curLevel; ++i) {
        Frames(1);
        if (controller->curLevel && Engine::Camera::main()->transform()->position().y <= -2.5f + 1e-4f)
            before = RenderTestSupport::ReadScreen("result_with_her");
    }
    ASSERT_FALSE(controller->curLevel) << "the character is let go once the panel is in";
    ASSERT_FALSE(before.empty()) << "a frame showed her with the camera at rest";
    Frames(1);
    EXPECT_TRUE(pageAlive.expired()) << "nothing holds her page any more";

    Shot("result_with_her_still");
    const std::vector<Color32> was = Her(before), is = Her(px);
    ASSERT_EQ(was.size(), is.size());
    int off = 0;
    for (size_t i = 0; i < is.size(); ++i) off += !RenderTestSupport::Near(is[i], was[i], 2);
    EXPECT_EQ(off, 0) << "the still shows exactly what the stage showed";

    // The still is what carries her: without it the veil shows the empty stage.
    Engine::Transform* stillAt = result->transform()->Find("StageStill");
    ASSERT_TRUE(stillAt);
    SceneObject* still = stillAt->sceneObject();
    still->SetActive(false);
    Shot("result_without_still");
    const std::vector<Color32> gone = Her(px);
    EXPECT_GT(static_cast<int>(gone[gone.size() / 2].r) - static_cast<int>(is[is.size() / 2].r), 5)
        << "her green (no red) came through the veil from the still";
    still->SetActive(true);

    // Closing takes the still away with the screen; opened again, the result has no character
    // to picture and keeps none.
    mgr->OnClose<RoleFinishUI>();
    Frames(1);
    EXPECT_FALSE(still->activeSelf());
    FramesFor(0.7);
    ASSERT_TRUE(mgr->OnOpen<RoleFinishUI>());
    FramesFor(0.7);
    EXPECT_FALSE(still->activeSelf());
}

}  // namespace

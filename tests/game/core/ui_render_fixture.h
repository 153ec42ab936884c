#pragma once
// Fixture for the tests that draw the game's screens with the real renderer from the built
// content: the core fixture plus a headless screen half the reference size (540 x 960, which
// keeps the frames cheap), the built content folder as the packaged source with the default
// asset resolver, the packaged language table in English, a main camera with the stage colour
// and a canvas scaled from the 1080 x 1920 reference to the screen.
//
// Shot(name) renders a frame and keeps its pixels (with GD_SCREENS_PREVIEW_DIR set, the picture
// is also written there as <name>.png for a person to look at); At(x, y) reads a kept pixel in
// canvas units from the bottom-left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/gp_localize_mgr.h"
#include "engine/core/color.h"
#include "engine/core/scene_object.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/serial/asset_ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/game/core/core_fixture.h"

namespace CoreTesting {

class UIRenderTest : public CoreTest {
  protected:
    static constexpr int W = 540, H = 960;

    // `atlas`: an atlas the test's screens use ("MainUI"), checked first so that a tree whose
    // content was not built fails with a clear message.
    explicit UIRenderTest(std::string atlas) : atlas_(std::move(atlas)) {}

    void SetUp() override {
        ASSERT_TRUE(RenderTestSupport::StartHeadless(W, H));
        const std::string content = std::string(GD_BINARY_DIR) + "/content";
        ASSERT_TRUE(std::filesystem::exists(content + "/SpriteAtlas/" + atlas_ + ".atlas.json"))
            << "build the content first (the 'content' target)";
        Engine::Resources::SetSource(std::make_shared<Engine::FolderContentSource>(content));
        Engine::InstallDefaultAssetResolver();
        Engine::UISystem::Current().SetScreenSizeOverride({0, 0});

        auto* lang = Engine::SceneObject::Create("GPLocalizeMgr")->Add<GPLocalizeMgr>();
        lang->_systemLanguage = "English";
        auto table = Engine::Resources::Load<Engine::TextAsset>("Local/MultiLanguage");
        ASSERT_TRUE(table);
        lang->OnInit(table->text());

        auto* cam = Engine::SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->Add<Engine::Camera>()->SetBackgroundColor({1.0f, 0.957f, 0.918f, 1});
        canvasObject = Engine::SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvasObject->Add<Engine::Canvas>();
        canvasObject->Add<Engine::CanvasScaler>()->matchWidthOrHeight = 0.5f;
    }
    void TearDown() override {
        Engine::AssetResolver::Set(nullptr);
        Engine::Resources::SetSource(nullptr);
        Engine::RenderTexture::SetActive(nullptr);
    }

    // Renders a frame and keeps its pixels.
    void Shot(const std::string& name) {
        Frames(1);
        px = RenderTestSupport::ReadScreen(name);
        ASSERT_FALSE(px.empty());
    }
    // Canvas units from the bottom-left (the canvas is 1080 x 1920; the screen half that).
    Engine::Color32 At(int x, int y) const { return px[static_cast<size_t>(y / 2) * W + x / 2]; }
    static bool Light(Engine::Color32 c) { return c.r > 235 && c.g > 225 && c.b > 215; }

    Engine::SceneObject* canvasObject = nullptr;
    std::vector<Engine::Color32> px;

  private:
    std::string atlas_;
};

}  // namespace CoreTesting

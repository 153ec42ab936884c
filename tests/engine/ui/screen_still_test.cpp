// A still of the screen through a veil, through the real renderer (headless GL): shown opaquely
// above the veil it is the same picture, and the cover search leaves out everything beneath it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/screen_still.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/ui/ui_render_fixture.h"

using namespace Engine;
using namespace UITest;
using RenderTestSupport::Near;

namespace {

// Builds a blue stage seen by a camera, then three images whose creation order is their drawing
// order: a green square, a nearly opaque veil over the full target, and a red square in front of
// it.
class ScreenStillTest : public UIRenderFixture {
  protected:
    Image *under = nullptr, *veil = nullptr, *above = nullptr;

    void SetUp() override {
        UIRenderFixture::SetUp();
        auto* camObj = SceneObject::Create("Stage Camera");
        camObj->transform()->SetPosition({0, 0, -10});
        camObj->Add<Camera>()->SetBackgroundColor(Color::blue());
        under = Picture("under", {20, 20}, {60, 60}, Color::green());
        // An alpha of 0.94 lets a little of the stage and the green square through, so a still
        // that missed them would differ from the screen.
        veil = Picture("veil", {0, 0}, {W, H}, Color(0.99f, 0.89f, 0.92f, 0.94f));
        above = Picture("above", {120, 120}, {40, 40}, Color::red());
    }
    Image* Picture(const std::string& name, Vector2 pos, Vector2 size, Color c) {
        auto* img = Box(name, top(), pos, size)->Add<Image>();
        img->SetColor(c);
        return img;
    }
    // The still shown opaquely right above the veil.
    RawImage* ShowAboveVeil(const std::shared_ptr<RenderTexture>& still) {
        auto* img = Box("still", top(), {0, 0}, {W, H})->Add<RawImage>();
        img->SetTexture(still);
        img->SetOpaqueTexels(true);
        // Placed directly after the veil, the still covers the veil and all below it but stays
        // behind the red square.
        img->transform()->SetSiblingIndex(veil->transform()->GetSiblingIndex() + 1);
        return img;
    }
    static Color32 PixelOf(const std::shared_ptr<RenderTexture>& target, int x, int y) {
        // ReadPixels takes from the active target, so the still is made active for the read and
        // the screen is restored afterwards.
        RenderTexture::SetActive(target);
        auto read = std::make_shared<Texture2D>(W, H);
        read->ReadPixels(Rect(0, 0, W, H), 0, 0);
        RenderTexture::SetActive(nullptr);
        return read->GetPixels32()[static_cast<size_t>(y) * W + x];
    }
};

TEST_F(ScreenStillTest, ShownAboveTheVeilItIsTheSamePictureAndHidesWhatItPictures) {
    Render();
    // Copied, because the second Render fills px again.
    const std::vector<Color32> live = px;
    EXPECT_EQ(Renderer::Get().camerasLeftOut(), 0);

    const std::shared_ptr<RenderTexture> still = ScreenStill::Through(*veil);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width(), W);
    // The point (140, 140) lies inside the red square, yet it must match the live pixel at (5, 5),
    // where only the veil covers the blue stage.
    EXPECT_TRUE(Near(PixelOf(still, 140, 140), live[5 * W + 5]))
        << "what lies in front of the veil is left out";
    EXPECT_TRUE(Near(PixelOf(still, 40, 40), live[40 * W + 40])) << "the picture under the veil, veiled";

    ShowAboveVeil(still);
    Render();
    EXPECT_EQ(Renderer::Get().camerasLeftOut(), 1) << "the stage is in the still";
    EXPECT_EQ(UISystem::Current().lastStats.graphics, 2) << "the still and what lies above it";
    int off = 0;
    // Counts the pixels outside a tolerance of 2, so a mismatch gives one failure with its extent
    // instead of one for each pixel.
    for (size_t i = 0; i < px.size(); ++i) off += !Near(px[i], live[i], 2);
    EXPECT_EQ(off, 0) << "the still shows what the screen showed";
}

// An inactive object and a disabled component must each give an empty result. The final check,
// after both are restored, shows that the veil's state alone made the difference.
TEST_F(ScreenStillTest, AVeilThatIsNotDrawnNowHasNoStill) {
    veil->sceneObject()->SetActive(false);
    EXPECT_FALSE(ScreenStill::Through(*veil));
    veil->sceneObject()->SetActive(true);
    veil->SetEnabled(false);
    EXPECT_FALSE(ScreenStill::Through(*veil));
    veil->SetEnabled(true);
    EXPECT_TRUE(ScreenStill::Through(*veil));
}

}  // namespace

#pragma once
// The UI fixture drawn by the real renderer (headless GL): a W x H screen with the canvas at
// scale 1, so canvas units are screen pixels. Render() draws a frame and keeps its pixels,
// rows bottom-up; At(x, y) reads one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/color.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace UITest {

class UIRenderFixture : public UIFixture {
  protected:
    static constexpr int W = 200, H = 200;
    std::vector<Color32> px;

    void SetUp() override {
        ASSERT_TRUE(RenderTestSupport::StartHeadless(W, H));
        UIFixture::SetUp();
        UISystem::Current().SetScreenSizeOverride({0, 0});
        canvas->UpdateRoot();
    }
    void Render() {
        Frames(1);
        auto shot = Renderer::Get().ReadScreen();
        ASSERT_TRUE(shot);
        px = shot->GetPixels32();
    }
    Color32 At(int x, int y) const { return px[static_cast<size_t>(y) * W + x]; }
};

}  // namespace UITest

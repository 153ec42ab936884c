/*
 * Plays whole frames through the renderer and checks the pixels, counters and log lines that come
 * out of them. The scene fixture sets up a camera that draws into a texture, so tests about
 * cameras on the screen disable it and create their own. Frames(n) runs the frames, and the result
 * is then read from the screen or from the fixture's target. The renderer and the graphics device
 * are reached as shared instances, so passes, camera sources and sizes set on them stay in force
 * until they are changed again.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/io/file_system.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_stats.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::SceneRenderTest;

class RendererTest : public SceneRenderTest {
  protected:
    // Reads the whole screen back on each call, so a pixel asked for after another frame shows
    // that frame and not an earlier copy.
    Color32 ScreenPixel(int x, int y) {
        auto shot = Renderer::Get().ReadScreen();
        return Color32::From(shot->GetPixel(x, y));
    }
};

TEST_F(RendererTest, FramesRenderCamerasByDepthIntoTheScreen) {
    camera->SetEnabled(false);  // the fixture's camera draws into a texture
    auto* back = SceneObject::Create("Back")->Add<Camera>();
    auto* front = SceneObject::Create("Front")->Add<Camera>();
    front->SetDepth(1);
    back->SetDepth(-1);
    front->SetBackgroundColor(Color::red());
    back->SetBackgroundColor(Color::green());
    // Both cameras fill the whole screen with an opaque colour, so a single pixel tells which one
    // drew last: depth 1 comes after depth -1, which gives red.
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(10, 10), {255, 0, 0, 255}));
    // Depth -2 is below back's -1, so front now draws first and back's green covers it. The new
    // depth must count from the next frame on, and allCameras() lists the lowest depth first.
    front->SetDepth(-2);
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(10, 10), {0, 255, 0, 255}));
    EXPECT_EQ(Camera::allCameras().front(), front);
    front->SetEnabled(false);
    back->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(10, 10), {0, 0, 0, 255}));  // nothing but the frame's clear
}

// Halves the image on its way to the screen.
class HalfTint : public Behaviour, public CameraImageEffect {
  public:
    void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                       const std::shared_ptr<RenderTexture>& destination) override {
        auto m = std::make_shared<Material>("Sprites/Default");
        // The tint multiplies the image, so a green of 255 reaches the screen as 0.5 * 255, about
        // 128.
        m->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
        Graphics::Blit(source, destination, m);
    }
};

TEST_F(RendererTest, TheFrameLeavesItsClearToAFirstCameraThatClearsTheWholeScreen) {
    camera->SetEnabled(false);  // the fixture's camera draws into a texture
    auto* stage = SceneObject::Create("Stage")->Add<Camera>();
    stage->SetBackgroundColor(Color::green());
    const Color32 black{0, 0, 0, 255}, green{0, 255, 0, 255};
    // The cases run in turn on the same stage camera. The count is 1 when the camera's colour
    // clear covers the screen, as a clear by the frame would be wasted. It is 2 when the frame has
    // to clear as well: for a partial viewport, for a depth clear, which leaves colours alone, or
    // for an image effect. With no camera clear, the 1 is the frame's own.
    const struct {
        const char* what;
        std::function<void()> setUp;
        int clears;  // the frame's own and the camera's
        Color32 left, right;
    } cases[] = {
        {"a colour clear over all of the screen", [] {}, 1, green, green},
        {"a viewport over its right half",
         [&] {
             // The rect is in fractions of the screen, so the viewport starts at half the width.
             // Pixel (2, 2) lies outside it and keeps the frame's black, while (60, 60) gets the
             // camera's green.
             stage->SetRect({0.5f, 0, 0.5f, 1});
         },
         2, black, green},
        {"a depth-only clear", [&] { stage->SetClearFlags(CameraClearFlags::Depth); }, 2, black, black},
        {"no clear", [&] { stage->SetClearFlags(CameraClearFlags::Nothing); }, 1, black, black},
        {"an image effect",
         [&] { stage->sceneObject()->Add<HalfTint>(); },
         2,
         {0, 128, 0, 255},
         {0, 128, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        Frames(1);
        EXPECT_EQ(RenderStats::current().clears, c.clears);
        EXPECT_TRUE(Near(ScreenPixel(2, 2), c.left));
        EXPECT_TRUE(Near(ScreenPixel(60, 60), c.right));
        // Undoes what the case changed, because the next one starts from the same camera. The
        // effect is destroyed at once, so that it can't tint the following frame.
        stage->SetRect({0, 0, 1, 1});
        stage->SetClearFlags(CameraClearFlags::SolidColor);
        if (auto* effect = stage->sceneObject()->Get<HalfTint>()) SceneObject::DestroyImmediate(effect);
    }
    // A camera drawing into a texture before it does not count: the screen's first camera decides.
    auto* photo = SceneObject::Create("Photo")->Add<Camera>();
    photo->SetTargetTexture(target);
    // Depth -5 puts this camera ahead of stage. The two clears are then its own, in the texture,
    // and stage's on the screen; a count of 3 would mean that the frame had cleared the screen
    // too.
    photo->SetDepth(-5);
    Frames(1);
    EXPECT_EQ(RenderStats::current().clears, 2);
    EXPECT_TRUE(Near(ScreenPixel(2, 2), green));
}

TEST_F(RendererTest, TargetTexturesAreRenderedEveryFrame) {
    AddSprite("s", SolidSprite(8, 8, Color::green()));
    Frames(1);
    EXPECT_TRUE(Near(Pixel(ReadBack(target), 32, 32), {0, 255, 0, 255}));
    EXPECT_EQ(Renderer::Get().framesRendered(), 1);
    EXPECT_EQ(RenderStats::current().drawCalls, 1);
    // A second frame draws the sprite again at the same cost of one draw. Counters that ran on
    // from frame to frame would give 2 here.
    Frames(1);
    EXPECT_EQ(RenderStats::lastFrame().drawCalls, 1);
}

TEST_F(RendererTest, PassesRunAfterCamerasInOrderAndSurviveThrows) {
    std::vector<std::string> ran;
    auto& r = Renderer::Get();
    // Lower numbers run first, whatever the order of adding, and the two passes at 10 run in the
    // order they were added.
    r.AddPass(10, "second", [&] { ran.push_back("second"); });
    r.AddPass(-5, "first", [&] {
        ran.push_back("first");
        // The fixture's camera has just drawn into its texture, so this shows that the target is
        // back on the screen before the passes start.
        EXPECT_EQ(RenderTexture::active(), nullptr);
        // The exception ends this pass only: it is logged with the pass's name, and "second" and
        // "third" still run in the same frame.
        throw std::runtime_error("boom");
    });
    r.AddPass(10, "third", [&] {
        ran.push_back("third");
        // A UI-style pass: quads in screen pixels.
        QuadBatch batch;
        // One unit is one pixel on the 64 by 64 screen, so the quad covers 0 to 8 both ways and
        // the pixel read at (2, 2) is inside it.
        batch.Begin(Matrix4x4::Ortho(0, 64, 0, 64, -1, 1));
        DrawState state;
        Vertex quad[4] = {{{0, 0, 0}, {0, 0}, {0, 0, 255, 255}},
                          {{0, 8, 0}, {0, 1}, {0, 0, 255, 255}},
                          {{8, 8, 0}, {1, 1}, {0, 0, 255, 255}},
                          {{8, 0, 0}, {1, 0}, {0, 0, 255, 255}}};
        batch.AddQuad(state, quad);
        batch.End();
    });
    log.Clear();
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(log.Contains("render pass 'first' threw: boom"));
    EXPECT_TRUE(Near(ScreenPixel(2, 2), {0, 0, 255, 255}));
    r.AddPass(0, "second", [&] { ran.push_back("second again"); });  // same key replaces
    r.RemovePass("first");
    ran.clear();
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"second again", "third"}));
}

TEST_F(RendererTest, CameraSourcesSortAmongRenderers) {
    AddSprite("low", SolidSprite(8, 8, Color::red()))->SetSortingOrder(0);
    AddSprite("high", SolidSprite(8, 8, Color::green()))->SetSortingOrder(10);
    auto quadOf = [](Color32 c) {
        // The colour is captured by value because the queue may call this after quadOf has
        // returned. The quad spans -1 to 1 around the origin, which covers the centre pixel that
        // the test reads.
        return [c](QuadBatch& batch) {
            Vertex q[4] = {{{-1, -1, 0}, {0, 0}, c},
                           {{-1, 1, 0}, {0, 1}, c},
                           {{1, 1, 0}, {1, 1}, c},
                           {{1, -1, 0}, {1, 0}, c}};
            batch.AddQuad(DrawState{}, q);
        };
    };
    // 5 lies between the sprites' 0 and 10, so the green sprite still covers the blue quad. The
    // source reads this variable by reference at each render, so assigning to it moves the quad
    // without registering the source again.
    int order = 5;
    Renderer::Get().AddCameraSource("canvas", [&](Camera&, RenderQueue& queue) {
        queue.Add(0, order, 0, quadOf({0, 0, 255, 255}));
    });
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));
    order = 20;
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 255, 255}));
    order = 10;  // equal keys: after the scene's renderers
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 255, 255}));
    Renderer::Get().RemoveCameraSource("canvas");
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));
}

TEST_F(RendererTest, ScreenshotIsAnOpaquePngOfTheScreen) {
    camera->SetEnabled(false);
    auto* cam = SceneObject::Create("Main")->Add<Camera>();
    // The background is partly transparent on purpose: the saved image must have alpha 255 all the
    // same, with the colours as they were (0.5 becomes 128).
    cam->SetBackgroundColor(Color(1, 0.5f, 0, 0.25f));
    Frames(1);
    std::string path = temp.File("shot.png");
    ASSERT_TRUE(Renderer::Get().CaptureScreenshot(path));
    auto bytes = FileSystem::ReadFile(path);
    ASSERT_TRUE(bytes);
    auto image = Texture2D::FromFile(*bytes, "shot", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), GraphicsDevice::Instance().width());
    EXPECT_EQ(image->height(), GraphicsDevice::Instance().height());
    EXPECT_TRUE(Near(Color32::From(image->GetPixel(3, 3)), {255, 128, 0, 255}));
    log.Clear();
    // A folder that does not exist makes the capture return false and log a line; it does not
    // throw.
    EXPECT_FALSE(Renderer::Get().CaptureScreenshot(temp.File("no/such/folder/shot.png")));
    EXPECT_TRUE(log.Contains("could not be written"));
}

TEST_F(RendererTest, ScreenResizeChangesWhatCamerasSee) {
    camera->SetEnabled(false);
    auto* cam = SceneObject::Create("Main")->Add<Camera>();
    GraphicsDevice::Instance().Resize(120, 80);
    // The aspect follows the device at once, before any frame is played: 120 / 80 = 1.5.
    EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
    EXPECT_EQ(Screen::width(), 120);
    Frames(1);
    EXPECT_EQ(Renderer::Get().ReadScreen()->width(), 120);
    // The device is a shared instance, so its size is put back before the test ends.
    GraphicsDevice::Instance().Resize(64, 64);
}

TEST(RendererWithoutDevice, FramesWithoutADeviceDrawNothingAndDoNotFail) {
    // A runtime whose device was shut down: frames go on, nothing is drawn.
    ASSERT_TRUE(RenderTestSupport::StartHeadless());
    GraphicsDevice::Instance().Shutdown();
    {
        Runtime rt;
        rt.scenes().Register("S", [](Scene&) { return true; });
        rt.scenes().LoadScene("S");
        SceneObject::Create("Cam")->Add<Camera>();
        rt.RunFrames(2, 1.0 / 60);
        // Frames played without a device are not counted as rendered, so the count stays 0 after
        // two of them.
        EXPECT_EQ(Renderer::Get().framesRendered(), 0);
    }
    // A new context afterwards: old textures are re-sent from their CPU copies.
    auto tex = std::make_shared<Texture2D>(1, 1);
    tex->SetPixel(0, 0, Color::green());
    // There is no device at this point, so the green pixel can only wait in the texture's own
    // memory until the blit below needs it.
    tex->Apply();
    ASSERT_TRUE(RenderTestSupport::StartHeadless());
    auto rt = std::make_shared<RenderTexture>(2, 2);
    Graphics::Blit(tex, rt);
    Texture2D read(2, 2);
    // ReadPixels takes no target and reads the active one, so this relies on Blit having left rt
    // active. That is also why the test clears the active target at the end.
    read.ReadPixels(Rect(0, 0, 2, 2), 0, 0);
    EXPECT_TRUE(Near(Color32::From(read.GetPixel(1, 1)), {0, 255, 0, 255}));
    RenderTexture::SetActive(nullptr);
}

}  // namespace

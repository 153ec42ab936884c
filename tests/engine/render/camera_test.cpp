/*
 * Checks the camera first as plain arithmetic, converting points between world, screen and
 * viewport, and then by rendering into the fixture's target and reading pixels back. The image
 * effects are components added to the camera's own object; Render hands them the finished image
 * and a destination, and each must blit into that destination for the picture to go on. Tests that
 * render more than once build on the pixels left by the render before, so their steps cannot be
 * reordered. Temporary targets are counted at the end to show that they were given back.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::SceneRenderTest;

class CameraTest : public SceneRenderTest {};

// Compares each component within 1e-3, since the conversions go through float matrices and do not
// come back exact.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(CameraTest, WorldScreenAndViewportConversions) {
    auto rt = std::make_shared<RenderTexture>(200, 100);
    camera->SetTargetTexture(rt);
    // Size 5 is half the height, so 10 units fill 100 px: 10 px per unit, and 20 units across the
    // 200 px.
    camera->SetOrthographicSize(5);
    camera->transform()->SetPosition({1, 2, -10});
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    ExpectNear(camera->WorldToScreenPoint({1, 2, 0}), {100, 50, 10});
    // The point is 10 units right of and 5 above the camera: 100 + 10 * 10 = 200 and 50 + 5 * 10 =
    // 100. The third number is the distance from the camera, 0 - (-10) = 10.
    ExpectNear(camera->WorldToScreenPoint({11, 7, 0}), {200, 100, 10});
    ExpectNear(camera->WorldToViewportPoint({-9, -3, 0}), {0, 0, 10});
    // Backwards, 50 px left of the centre is 5 units, 1 - 5 = -4, and 25 px below it is 2.5 units,
    // 2 - 2.5 = -0.5.
    ExpectNear(camera->ScreenToWorldPoint({50, 25, 10}), {-4, -0.5f, 0});
    // A depth of 0 gives the camera's own plane, hence z = -10.
    ExpectNear(camera->ViewportToWorldPoint({0.5f, 0.5f, 0}), {1, 2, -10});
    for (Vector3 p : {Vector3{3, -1, 0}, Vector3{-7.5f, 6, 2}})
        ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p);

    // A camera turned 90 degrees counter-clockwise has its right side along world +y.
    camera->transform()->SetEulerAngles({0, 0, 90});
    // One unit up in the world is now one unit to the camera's right: x = 100 + 10, y stays in the
    // middle.
    Vector3 s = camera->WorldToScreenPoint({1, 3, 0});
    EXPECT_NEAR(s.x, 110, 1e-3f);
    EXPECT_NEAR(s.y, 50, 1e-3f);

    // The viewport rect narrows the pixel rect.
    camera->SetRect({0.5f, 0, 0.5f, 1});
    EXPECT_EQ(camera->pixelWidth(), 100);
    EXPECT_FLOAT_EQ(camera->pixelRect().x, 100);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    // The fixture's own camera does not count as the main one, so the search starts out empty.
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = SceneObject::Create("A")->Add<Camera>();
    auto* b = SceneObject::Create("B")->Add<Camera>();
    a->sceneObject()->SetTag("MainCamera");
    b->sceneObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->sceneObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The object of b is still inactive here, so a is the only candidate, and destroying it leaves
    // none.
    a->SetEnabled(true);
    EXPECT_EQ(Camera::main(), a);
    SceneObject::DestroyImmediate(a->sceneObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ClearFlagsAndViewportRect) {
    auto* s = AddSprite("s", SolidSprite(64, 64, Color(0, 1, 0, 0.5f)));
    camera->SetBackgroundColor(Color::red());
    auto px = RenderAndRead();
    // Half green over red: about 128 of each.
    EXPECT_TRUE(Near(Pixel(px, 5, 5), {128, 127, 0, 255}));
    // Depth only: the colour stays and the sprite blends over what was there.
    camera->SetClearFlags(CameraClearFlags::Depth);
    px = RenderAndRead();
    // The same sprite again over that result: red halves to 64 and green rises to 127 / 2 + 128,
    // about 191. Rounding twice needs the wider tolerance.
    EXPECT_TRUE(Near(Pixel(px, 5, 5), {64, 191, 0, 255}, 3));
    // Half the target: only the right half is cleared and drawn.
    s->SetEnabled(false);
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color::blue());
    camera->SetRect({0.5f, 0, 0.5f, 1});
    px = RenderAndRead();
    EXPECT_TRUE(Near(Pixel(px, 40, 5), {0, 0, 255, 255}));
    // Left of the viewport rect, so this pixel still holds the blend from the render before.
    EXPECT_TRUE(Near(Pixel(px, 20, 5), {64, 191, 0, 255}, 3));
}

// Tints the image on its way to the destination, like a photo filter would.
class Tint : public Behaviour, public CameraImageEffect {
  public:
    void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                       const std::shared_ptr<RenderTexture>& destination) override {
        ++calls;
        lastDestination = destination;
        auto m = std::make_shared<Material>("Sprites/Default");
        // The material's colour multiplies the image, so each pass halves red, green and blue and
        // leaves alpha alone.
        m->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
        Graphics::Blit(source, destination, m);
    }
    int calls = 0;
    std::shared_ptr<RenderTexture> lastDestination;
};

TEST_F(CameraTest, ImageEffectsGetTheImageAndTheDestination) {
    camera->SetBackgroundColor(Color::white());
    auto* tint = camera->sceneObject()->Add<Tint>();
    auto px = RenderAndRead();
    EXPECT_EQ(tint->calls, 1);
    // A single effect writes straight into the camera's target.
    EXPECT_EQ(tint->lastDestination, target);
    EXPECT_TRUE(Near(Pixel(px, 10, 10), {128, 128, 128, 255}));
    // Two effects chain: a quarter.
    camera->sceneObject()->Add<Tint>();
    px = RenderAndRead();
    // 255 * 0.5 * 0.5 is about 64, which shows that the second effect read the output of the
    // first.
    EXPECT_TRUE(Near(Pixel(px, 10, 10), {64, 64, 64, 255}));
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
    tint->SetEnabled(false);
    // Two renders so far, one call in each; the second Tint counts in its own field.
    EXPECT_EQ(tint->calls, 2);
}

// The photo flow: render into a temporary target once, read the frame back inside the
// post-render step, give the target back, hand the picture over before Render returns.
class Capture : public Behaviour, public CameraImageEffect {
  public:
    // Works only because Render runs the effects before it returns: OnRenderImage fills photo and
    // clears capturing during that call. The flag and the target must therefore be set first, and
    // the camera is detached from the temporary target afterwards.
    std::shared_ptr<Texture2D> Take(Camera& camera, int w, int h) {
        target = RenderTexture::GetTemporary(w, h, 24);
        capturing = true;
        camera.SetTargetTexture(target);
        camera.Render();
        camera.SetTargetTexture(nullptr);
        return photo;
    }
    void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                       const std::shared_ptr<RenderTexture>& destination) override {
        // Done even when no picture is wanted, as the destination gets its image from this blit.
        Graphics::Blit(source, destination);
        if (!capturing) return;
        // ReadPixels reads the active target, so the destination is made active for the read and
        // the previous one is put back after it.
        auto saved = RenderTexture::active();
        RenderTexture::SetActive(destination);
        photo = std::make_shared<Texture2D>(target->width(), target->height(), TextureFormat::RGB24);
        photo->ReadPixels(
            Rect(0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())), 0, 0);
        photo->Apply();
        RenderTexture::SetActive(saved);
        // Only after the pixels have been copied into photo, because a released target may be
        // handed out again.
        RenderTexture::ReleaseTemporary(target);
        capturing = false;
    }
    std::shared_ptr<RenderTexture> target;
    std::shared_ptr<Texture2D> photo;
    // Makes the readback happen once for each Take; other renders just pass the image through.
    bool capturing = false;
};

TEST_F(CameraTest, CaptureDuringRenderReturnsThePicture) {
    camera->SetBackgroundColor(Color(0, 0, 1, 1));
    AddSprite("s", SolidSprite(20, 20, Color::red()));
    auto* capture = camera->sceneObject()->Add<Capture>();
    auto photo = capture->Take(*camera, 130, 210);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 130);
    EXPECT_EQ(photo->height(), 210);
    EXPECT_EQ(photo->format(), TextureFormat::RGB24);
    // orthographic size 0.32 over 210 px: 328 px per unit; the 0.2-unit sprite is ~66 px.
    EXPECT_TRUE(Near(Color32::From(photo->GetPixel(65, 105)), {255, 0, 0, 255}));
    // The sprite reaches about 33 px either side of the centre (65, 105), so this corner shows the
    // background.
    EXPECT_TRUE(Near(Color32::From(photo->GetPixel(5, 5)), {0, 0, 255, 255}));
    EXPECT_EQ(camera->targetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
}

}  // namespace

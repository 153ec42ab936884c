#pragma once
// Shared by the render tests: a fresh runtime (EngineTest) plus the headless GL device. A
// machine where EGL cannot start fails these tests loudly; they never skip.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_damage.h"
#include "engine/render/texture2d.h"
#include "tests/support/engine_test.h"

namespace RenderTestSupport {

// Keeps Mesa's GL driver loaded for the rest of the process. A device shut down unloads it, and
// the leak checker then meets the driver's own allocations with no module to name them by, so
// the suppression of that driver's leaks (.ci/lsan.supp) could no longer apply.
inline void PinGlDriver() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

inline ::testing::AssertionResult StartHeadless(int width = 64, int height = 64) {
    auto& device = Engine::GraphicsDevice::Instance();
    if (device.InitHeadless(width, height)) {
        PinGlDriver();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the headless OpenGL ES device could not start (EGL surfaceless on Mesa): "
           << device.lastError() << " -- install libegl-mesa0 and libgl1-mesa-dri";
}

// The screen as last rendered (rows bottom-up; empty when it cannot be read). When the
// environment variable `previewDirVar` names a folder, the picture is also written there as
// <name>.png for a person to look at.
inline std::vector<Engine::Color32> ReadScreen(const std::string& name,
                                               const char* previewDirVar = "GD_SCREENS_PREVIEW_DIR") {
    auto screen = Engine::Renderer::Get().ReadScreen();
    if (!screen) return {};
    if (const char* dir = std::getenv(previewDirVar))
        Engine::Renderer::Get().CaptureScreenshot(std::string(dir) + "/" + name + ".png");
    return screen->GetPixels32();
}

class RenderTest : public TestSupport::EngineTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartHeadless());
        Engine::RenderTexture::SetActive(nullptr);
        // The device outlives a test: what an earlier one left on the screen is not this one's.
        Engine::ScreenDamage::SetEnabled(true);
    }
    void TearDown() override {
        Engine::RenderTexture::SetActive(nullptr);
        Engine::RenderTexture::ReleaseUnusedTemporaries();
    }

    // A readable texture filled with one colour.
    static std::shared_ptr<Engine::Texture2D> Solid(int w, int h, Engine::Color c) {
        auto t = std::make_shared<Engine::Texture2D>(w, h);
        t->SetPixels(std::vector<Engine::Color>(static_cast<size_t>(w) * h, c));
        t->Apply();
        return t;
    }

    // Everything in `target` (rows bottom-up).
    static std::vector<Engine::Color32> ReadBack(const std::shared_ptr<Engine::RenderTexture>& target) {
        auto saved = Engine::RenderTexture::active();
        Engine::RenderTexture::SetActive(target);
        Engine::Texture2D out(target->width(), target->height());
        out.ReadPixels(
            Engine::Rect(0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())), 0,
            0);
        Engine::RenderTexture::SetActive(saved);
        return out.GetPixels32();
    }

    static Engine::Color32 At(const std::vector<Engine::Color32>& px, int width, int x, int y) {
        return px[static_cast<size_t>(y) * width + x];
    }
};

// Component-wise closeness of 8-bit colours.
inline ::testing::AssertionResult Near(Engine::Color32 actual, Engine::Color32 expected, int tolerance = 2) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(actual.r, expected.r) <= tolerance && d(actual.g, expected.g) <= tolerance &&
        d(actual.b, expected.b) <= tolerance && d(actual.a, expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
           << int(actual.a) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ", " << int(expected.a) << ") within " << tolerance;
}

}  // namespace RenderTestSupport

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace RenderTestSupport {

// Scenes seen by a camera at 100 pixels per world unit into a 64x64 target: a sprite pixel
// is a target pixel, and world (0, 0) is the target's centre.
class SceneRenderTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        target = std::make_shared<Engine::RenderTexture>(64, 64, 24);
        auto* cam = Engine::SceneObject::Create("Camera");
        cam->transform()->SetPosition({0, 0, -10});
        camera = cam->Add<Engine::Camera>();
        camera->SetOrthographicSize(0.32f);
        camera->SetBackgroundColor(Engine::Color::clear());
        camera->SetTargetTexture(target);
    }

    Engine::SpriteRenderer* AddSprite(const std::string& name, std::shared_ptr<Engine::Sprite> sprite,
                                      Engine::Vector3 position = {}, Engine::Transform* parent = nullptr) {
        auto* o = Engine::SceneObject::Create(name, parent);
        o->transform()->SetPosition(position);
        auto* r = o->Add<Engine::SpriteRenderer>();
        r->SetSprite(std::move(sprite));
        return r;
    }

    static std::shared_ptr<Engine::Sprite> SolidSprite(int w, int h, Engine::Color c) {
        return Engine::Sprite::Create(Solid(w, h, c));
    }

    std::vector<Engine::Color32> RenderAndRead() {
        camera->Render();
        return ReadBack(target);
    }
    Engine::Color32 Pixel(const std::vector<Engine::Color32>& px, int x, int y) { return At(px, 64, x, y); }

    std::shared_ptr<Engine::RenderTexture> target;
    Engine::Camera* camera = nullptr;
};

}  // namespace RenderTestSupport

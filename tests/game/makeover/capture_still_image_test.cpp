// CaptureStillImage through the real renderer (headless GL ES): the photo's size and format,
// its orientation (the logo where a viewer sees it: 63 px from the left, 1860 px from the top
// of a 1300 x 2100 photo, upright), what of the stage it shows, and the failure paths. With
// GD_CAPTURE_PREVIEW_DIR set, the photos are also written there as PNGs to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/event_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/io/content_source.h"
#include "engine/io/file_system.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/render/render_target_scope.h"
#include "engine/render/renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/makeover/capture_still_image.h"
#include "game/makeover/role_bg_control.h"
#include "tests/game/core/core_fixture.h"
#include "tests/engine/render/render_fixture.h"

using Engine::Color;
using Engine::Color32;
using Engine::SceneObject;

namespace {

constexpr int PW = CaptureStillImage::kPhotoWidth, PH = CaptureStillImage::kPhotoHeight;
const Color kStage(1.0f, 0.957f, 0.918f, 1);  // the camera's background colour
const Color kCharacter(0.2f, 0.6f, 0.3f, 1);

bool Near(Color32 c, Color want, int tolerance = 6) {
    Color32 w = Color32::From(want);
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(c.r, w.r) <= tolerance && d(c.g, w.g) <= tolerance && d(c.b, w.b) <= tolerance;
}

std::shared_ptr<Engine::Texture2D> Solid(int w, int h, Color c) {
    auto t = std::make_shared<Engine::Texture2D>(w, h);
    t->SetPixels(std::vector<Color>(static_cast<size_t>(w) * h, c));
    t->Apply();
    return t;
}

// A logo whose upper half (as seen) is red and lower half blue; opaque.
std::shared_ptr<Engine::Texture2D> TwoToneLogo() {
    const int w = 40, h = 20;
    auto t = std::make_shared<Engine::Texture2D>(w, h);
    std::vector<Color> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)  // rows bottom-up
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = y >= h / 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
    t->SetPixels(px);
    t->Apply();
    return t;
}

class CaptureStillImageTest : public CoreTesting::CoreTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(RenderTestSupport::StartHeadless(540, 960));
        Engine::UISystem::Current().SetScreenSizeOverride({0, 0});
        Engine::RenderTexture::SetActive(nullptr);
        cameraObject = SceneObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform()->SetLocalPosition({0, 0, -10});
        camera = cameraObject->Add<Engine::Camera>();
        camera->SetOrthographicSize(9.6f);
        camera->SetBackgroundColor(kStage);
        capture = cameraObject->Add<CaptureStillImage>();
        capture->_camera = camera;
        capture->texLogo = TwoToneLogo();

        // The "character": a 4 x 6 unit block at the origin.
        auto* body = SceneObject::Create("Character");
        auto* renderer = body->Add<Engine::SpriteRenderer>();
        renderer->SetSprite(Engine::Sprite::Create(Solid(400, 600, kCharacter), "body"));
        Frames(1);
    }
    void TearDown() override {
        Engine::RenderTexture::SetActive(nullptr);
        Engine::RenderTexture::ReleaseUnusedTemporaries();
    }

    std::shared_ptr<Engine::Texture2D> Take(int w, int h, const char* preview = nullptr) {
        std::shared_ptr<Engine::Texture2D> photo;
        int calls = 0;
        capture->Capture({w, h}, [&](std::shared_ptr<Engine::Texture2D> t) {
            photo = std::move(t);
            ++calls;
        });
        EXPECT_EQ(calls, 1) << "the photo is handed over before Capture returns";
        if (preview && photo)
            if (const char* dir = std::getenv("GD_CAPTURE_PREVIEW_DIR"))
                Engine::FileSystem::WriteFileAtomic(std::string(dir) + "/" + preview + ".png",
                                                    photo->EncodeToPNG());
        return photo;
    }
    // A pixel as a viewer sees it: x from the left, y from the TOP.
    static Color32 Seen(const Engine::Texture2D& photo, int x, int yFromTop) {
        Color c = photo.GetPixel(x, photo.height() - 1 - yFromTop);
        return Color32::From(c);
    }

    SceneObject* cameraObject = nullptr;
    Engine::Camera* camera = nullptr;
    CaptureStillImage* capture = nullptr;
};

TEST_F(CaptureStillImageTest, PhotoIsTheAskedSizeAsRgbaAndLeavesNothingBehind) {
    auto photo = Take(PW, PH, "capture_plain");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), PW);
    EXPECT_EQ(photo->height(), PH);
    EXPECT_EQ(photo->format(), Engine::TextureFormat::RGBA32);
    EXPECT_FALSE(photo->hasMipmaps());
    EXPECT_EQ(photo->rawData().size(), static_cast<size_t>(PW) * PH * 4);
    // Idle again, the temporary target returned, the camera drawing to the screen again.
    EXPECT_FALSE(capture->captureStillImage);
    EXPECT_FALSE(capture->renderTexture);
    EXPECT_FALSE(capture->callback);
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
    EXPECT_EQ(camera->targetTexture(), nullptr);
    EXPECT_FALSE(capture->enabled()) << "the image effect only runs inside a capture";
    EXPECT_EQ(Engine::RenderTexture::active(), nullptr);
}

TEST_F(CaptureStillImageTest, LogoSitsUprightSixtyThreePixelsInAndEighteenSixtyDown) {
    auto photo = Take(PW, PH, "capture_logo");
    ASSERT_TRUE(photo);
    const int left = 63, top = 1860, w = 407, h = 191;
    // Upper half of the logo red, lower half blue: upright as seen.
    EXPECT_TRUE(Near(Seen(*photo, left + 10, top + 10), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Seen(*photo, left + w - 10, top + h / 2 - 10), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Seen(*photo, left + 10, top + h - 10), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(Seen(*photo, left + w / 2, top + h / 2 + 10), Color(0, 0, 1, 1)));
    // Just outside the rectangle is stage; the same spot mirrored to the top is stage too
    // (a photo read back upside down would have its logo there).
    EXPECT_TRUE(Near(Seen(*photo, left - 8, top + h / 2), kStage));
    EXPECT_TRUE(Near(Seen(*photo, left + w / 2, top - 8), kStage));
    EXPECT_TRUE(Near(Seen(*photo, left + w / 2, top + h + 8), kStage));
    EXPECT_TRUE(Near(Seen(*photo, left + w / 2, PH - 1 - (top + h / 2)), kStage));
    // In engine rows (bottom-up) the logo's lower edge is 49 rows above the bottom.
    EXPECT_TRUE(Near(Color32::From(photo->GetPixel(left + 20, 49 + 5)), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(Color32::From(photo->GetPixel(left + 20, 49 - 5)), kStage));
}

TEST_F(CaptureStillImageTest, PhotoShowsTheStageCentredAsTheCameraSeesIt) {
    auto photo = Take(PW, PH);
    ASSERT_TRUE(photo);
    // 2100 px for 19.2 units: the 6-unit-tall block spans 656 px around the centre.
    const float pxPerUnit = PH / 19.2f;
    EXPECT_TRUE(Near(Seen(*photo, PW / 2, PH / 2), kCharacter));
    EXPECT_TRUE(Near(Seen(*photo, PW / 2 + static_cast<int>(1.8f * pxPerUnit),
                          PH / 2 - static_cast<int>(2.8f * pxPerUnit)),
                     kCharacter));
    EXPECT_TRUE(Near(Seen(*photo, PW / 2 + static_cast<int>(2.2f * pxPerUnit), PH / 2), kStage));
    EXPECT_TRUE(Near(Seen(*photo, PW / 2, PH / 2 - static_cast<int>(3.2f * pxPerUnit)), kStage));
    EXPECT_TRUE(Near(Seen(*photo, 5, 5), kStage));
}

TEST_F(CaptureStillImageTest, OtherSizesScaleTheLogoRectangle) {
    auto photo = Take(260, 420);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 260);
    EXPECT_EQ(photo->height(), 420);
    // A fifth of the photo: the logo from (12.6, 372) to (94, 410.2) as seen.
    EXPECT_TRUE(Near(Seen(*photo, 20, 378), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Seen(*photo, 20, 405), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(Seen(*photo, 20, 30), kStage));
}

TEST_F(CaptureStillImageTest, TwoPhotosInARowAreAlike) {
    auto first = Take(PW, PH);
    auto second = Take(PW, PH);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "each photo is a new texture the caller owns";
    EXPECT_EQ(first->rawData(), second->rawData());
}

TEST_F(CaptureStillImageTest, WithoutALogoThePhotoIsJustTheStage) {
    capture->texLogo = nullptr;
    auto photo = Take(PW, PH);
    ASSERT_TRUE(photo);
    EXPECT_TRUE(Near(Seen(*photo, 63 + 200, 1860 + 95), kStage));
}

TEST_F(CaptureStillImageTest, CameraOnAnotherObjectStillGivesItsPhoto) {
    auto* other = SceneObject::Create("PhotoTaker")->Add<CaptureStillImage>();
    other->_camera = camera;
    other->texLogo = TwoToneLogo();
    std::shared_ptr<Engine::Texture2D> photo;
    other->Capture({PW, PH}, [&](std::shared_ptr<Engine::Texture2D> t) { photo = std::move(t); });
    ASSERT_TRUE(photo);
    EXPECT_TRUE(Near(Seen(*photo, 73, 1870), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Seen(*photo, PW / 2, PH / 2), kCharacter));
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
}

TEST_F(CaptureStillImageTest, FailuresCallBackWithNothingAndSayWhy) {
    struct Case {
        const char* name;
        Engine::Vector2Int size;
        bool dropCamera;
        const char* logLine;
    };
    const Case cases[] = {
        {"zero width", {0, 2100}, false, "the photo size is out of range"},
        {"negative height", {1300, -1}, false, "the photo size is out of range"},
        {"too large", {20000, 100}, false, "the photo size is out of range"},
        {"no camera", {1300, 2100}, true, "no camera to render"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        if (c.dropCamera) capture->_camera = nullptr;
        int calls = 0;
        std::shared_ptr<Engine::Texture2D> got = Solid(1, 1, Color(1, 1, 1, 1));
        capture->Capture(c.size, [&](std::shared_ptr<Engine::Texture2D> t) {
            got = std::move(t);
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, nullptr);
        EXPECT_TRUE(log.Contains(c.logLine));
        EXPECT_FALSE(capture->captureStillImage);
        EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
    }
}

TEST_F(CaptureStillImageTest, NoReceiverOrAThrowingOneLeavesTheCaptureReady) {
    capture->Capture({PW, PH}, nullptr);
    EXPECT_FALSE(capture->captureStillImage);
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);

    capture->Capture({PW, PH},
                     [](std::shared_ptr<Engine::Texture2D>) { throw std::runtime_error("disk full"); });
    EXPECT_TRUE(log.Contains("disk full"));
    EXPECT_FALSE(capture->captureStillImage);
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
    EXPECT_TRUE(Take(PW, PH));

    // A receiver may take the next photo at once.
    int inner = 0;
    capture->Capture({PW, PH}, [&](std::shared_ptr<Engine::Texture2D>) {
        capture->Capture({260, 420},
                         [&](std::shared_ptr<Engine::Texture2D> t) { inner = t ? t->width() : -1; });
    });
    EXPECT_EQ(inner, 260);
}

TEST_F(CaptureStillImageTest, ScreenFramesAroundACaptureAreUntouched) {
    Frames(1);
    auto before = Engine::Renderer::Get().ReadScreen();
    Take(PW, PH);
    Frames(1);
    auto after = Engine::Renderer::Get().ReadScreen();
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->rawData(), after->rawData());
    EXPECT_EQ(before->width(), 540);
}

// The stage background built for the game scene: the photo shows it edge to edge, even though
// the photo is wider for its height than the screen, and the logo over it.
TEST_F(CaptureStillImageTest, StageBackgroundFillsThePhotoToItsEdges) {
    using VivoZa::Scripts::UI::RoleBGControl;
    SceneObject::DestroyImmediate(capture);  // the scene builder adds its own photo taker
    Frames(1);
    VivoZa::Scripts::UI::AddStageBackground();
    RoleBGControl* stage = RoleBGControl::Ins();
    ASSERT_TRUE(stage);
    stage->OnInit();
    const Color pastel(0.53f, 0.69f, 0.80f, 1);
    stage->SetCurBgColor(pastel);
    auto* taker = cameraObject->Get<CaptureStillImage>();
    ASSERT_TRUE(taker);
    Frames(1);
    std::shared_ptr<Engine::Texture2D> photo;
    taker->Capture({PW, PH}, [&](std::shared_ptr<Engine::Texture2D> t) { photo = std::move(t); });
    ASSERT_TRUE(photo);
    if (const char* dir = std::getenv("GD_CAPTURE_PREVIEW_DIR"))
        Engine::FileSystem::WriteFileAtomic(std::string(dir) + "/capture_stage_bg.png", photo->EncodeToPNG());
    for (auto [x, y] : {std::pair{2, 2}, std::pair{PW - 3, 2}, std::pair{2, PH / 2},
                        std::pair{PW - 3, PH - 3}, std::pair{PW - 3, 1000}})
        EXPECT_TRUE(Near(Seen(*photo, x, y), pastel)) << x << "," << y;
    EXPECT_TRUE(Near(Seen(*photo, PW / 2, PH / 2), kCharacter)) << "the character in front of the background";
}

}  // namespace

namespace {

// The game's own art from the built content: the beach background behind the stage and the
// start page's logo stamped into the corner.
TEST_F(CaptureStillImageTest, BuiltContentPhotoShowsTheBackgroundPictureAndTheLogoArt) {
    using VivoZa::Scripts::UI::RoleBGControl;
    const std::string content = std::string(GD_BINARY_DIR) + "/content";
    ASSERT_TRUE(std::filesystem::exists(content + "/SpriteAtlas/StartScreen.atlas.json"))
        << "build the content first (the 'content' target)";
    Engine::Resources::SetSource(std::make_shared<Engine::FolderContentSource>(content));
    SceneObject::DestroyImmediate(capture);
    Frames(1);
    VivoZa::Scripts::UI::AddStageBackground();
    RoleBGControl* stage = RoleBGControl::Ins();
    ASSERT_TRUE(stage);
    stage->OnInit();
    stage->ChangeBGByIndex(0);
    Engine::Resources::WaitForAsyncLoads();
    Frames(3);
    ASSERT_TRUE(stage->currentSprite());
    auto* taker = cameraObject->Get<CaptureStillImage>();
    ASSERT_TRUE(taker && taker->texLogo);
    std::shared_ptr<Engine::Texture2D> photo;
    taker->Capture({PW, PH}, [&](std::shared_ptr<Engine::Texture2D> t) { photo = std::move(t); });
    Engine::Resources::SetSource(nullptr);
    ASSERT_TRUE(photo);
    if (const char* dir = std::getenv("GD_CAPTURE_PREVIEW_DIR"))
        Engine::FileSystem::WriteFileAtomic(std::string(dir) + "/capture_beach.png", photo->EncodeToJPG());

    // The evening sky at the top: violet, bluer than it is green.
    Color32 sky = Seen(*photo, PW / 2, 10);
    EXPECT_GT(sky.b, sky.g + 40);
    // The logo's pink letters inside its rectangle, none of it in the same spot at the top.
    auto pinkIn = [&](int top) {
        int pink = 0;
        for (int y = top; y < top + 191; y += 4)
            for (int x = 63; x < 63 + 407; x += 4) {
                Color32 c = Seen(*photo, x, y);
                pink += (c.r > 220 && c.g < 150 && c.b > 110 && c.b < 190) ? 1 : 0;
            }
        return pink;
    };
    EXPECT_GT(pinkIn(1860), 200);
    EXPECT_EQ(pinkIn(PH - 1860 - 191), 0);
}

// The target handed on holds the photo's very picture (the logo stamped), is handed over just
// before the photo, and is the receiver's own: nothing stays lent from the pool. Without a
// photo the receiver hears nullptr.
TEST_F(CaptureStillImageTest, TheTargetHandedOnHoldsThePhotosPictureAndIsTheReceiversOwn) {
    Engine::RenderTexture::ReleaseUnusedTemporaries();
    std::shared_ptr<Engine::RenderTexture> target;
    std::shared_ptr<Engine::Texture2D> photo;
    std::vector<std::string> order;
    capture->Capture(
        {PW, PH},
        [&](std::shared_ptr<Engine::Texture2D> t) {
            order.push_back("photo");
            photo = std::move(t);
        },
        [&](std::shared_ptr<Engine::RenderTexture> rt) {
            order.push_back("target");
            target = std::move(rt);
        });
    ASSERT_TRUE(photo);
    ASSERT_TRUE(target);
    EXPECT_EQ(order, (std::vector<std::string>{"target", "photo"}));
    EXPECT_EQ(target->width(), PW);
    EXPECT_EQ(target->height(), PH);
    EXPECT_EQ(target->depth(), 0) << "a finished picture keeps no depth buffer";
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
    EXPECT_EQ(Engine::RenderTexture::temporariesPooled(), 0)
        << "the camera drew straight into the photo's target, through no second one";
    EXPECT_FALSE(capture->renderTexture);

    Engine::Texture2D back(PW, PH, Engine::TextureFormat::RGBA32);
    {
        Engine::RenderTargetScope scope(target);
        back.ReadPixels(Engine::Rect(0, 0, PW, PH), 0, 0);
    }
    EXPECT_TRUE(back.rawData() == photo->rawData()) << "the card shows what the gallery keeps";

    order.clear();
    capture->_camera = nullptr;
    capture->Capture(
        {PW, PH}, [&](std::shared_ptr<Engine::Texture2D> t) { order.push_back(t ? "photo" : "no photo"); },
        [&](std::shared_ptr<Engine::RenderTexture> rt) { order.push_back(rt ? "target" : "no target"); });
    EXPECT_EQ(order, (std::vector<std::string>{"no target", "no photo"}));
}

// Read back a frame later: the target comes inside Capture, the photo at the next frame (the
// same picture as a read-back at once), exactly once; FinishReadBack or the next Capture takes a
// pending photo at once, and the capture is ready again after it.
TEST_F(CaptureStillImageTest, AReadBackLeftForTheNextFrameGivesTheSamePhotoOnce) {
    auto now = Take(PW, PH);
    ASSERT_TRUE(now);
    struct Received {
        std::shared_ptr<Engine::RenderTexture> target;
        std::vector<std::shared_ptr<Engine::Texture2D>> photos;
    };
    auto later = [this](Received& r) {
        capture->Capture(
            {PW, PH}, [&r](std::shared_ptr<Engine::Texture2D> t) { r.photos.push_back(std::move(t)); },
            [&r](std::shared_ptr<Engine::RenderTexture> rt) { r.target = std::move(rt); },
            CaptureStillImage::ReadBack::NextFrame);
    };

    Received next;
    later(next);
    ASSERT_TRUE(next.target) << "the target is handed over as it renders";
    EXPECT_TRUE(next.photos.empty()) << "the read-back waits for the next frame";
    EXPECT_TRUE(capture->readBackPending());
    Frames(1);
    ASSERT_EQ(next.photos.size(), 1u);
    ASSERT_TRUE(next.photos[0]);
    EXPECT_TRUE(next.photos[0]->rawData() == now->rawData());
    EXPECT_FALSE(capture->readBackPending());
    EXPECT_FALSE(capture->captureStillImage);
    Frames(2);
    EXPECT_EQ(next.photos.size(), 1u);

    Received flushed, second, third;
    later(flushed);
    capture->FinishReadBack();
    EXPECT_EQ(flushed.photos.size(), 1u) << "FinishReadBack takes the pending photo at once";
    later(second);
    later(third);  // a capture while one is pending takes the pending one first
    EXPECT_EQ(second.photos.size(), 1u);
    EXPECT_TRUE(third.photos.empty());
    Frames(2);
    EXPECT_EQ(flushed.photos.size(), 1u);
    EXPECT_EQ(second.photos.size(), 1u);
    EXPECT_EQ(third.photos.size(), 1u);
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
}

// Taken ahead: the next Capture of that size with a target receiver hands on the picture as the
// stage was at TakeAhead (the logo stamped once: the same pixels as a photo taken then), in the
// target that was prepared, and renders nothing. Dropped, of another size, or asked without a
// target receiver, the capture renders the stage as it is now.
TEST_F(CaptureStillImageTest, APhotoTakenAheadIsTheStageAsItWasThen) {
    auto then = Take(PW, PH);
    ASSERT_TRUE(then);
    const Color kChanged(0.9f, 0.1f, 0.1f, 1);
    struct Received {
        std::shared_ptr<Engine::RenderTexture> target;
        std::shared_ptr<Engine::Texture2D> photo;
    };
    auto take = [this](Received& r, Engine::Vector2Int size,
                       CaptureStillImage::ReadBack when = CaptureStillImage::ReadBack::NextFrame) {
        capture->Capture(
            size, [&r](std::shared_ptr<Engine::Texture2D> t) { r.photo = std::move(t); },
            [&r](std::shared_ptr<Engine::RenderTexture> rt) { r.target = std::move(rt); }, when);
        Frames(1);
    };

    for (auto when : {CaptureStillImage::ReadBack::NextFrame, CaptureStillImage::ReadBack::Now}) {
        camera->SetBackgroundColor(kStage);
        capture->PrepareAhead({PW, PH});
        EXPECT_FALSE(capture->hasPhotoAhead()) << "prepared is not yet taken";
        ASSERT_TRUE(capture->TakeAhead({PW, PH}));
        EXPECT_TRUE(capture->hasPhotoAhead());
        camera->SetBackgroundColor(kChanged);
        Received ahead;
        take(ahead, {PW, PH}, when);
        ASSERT_TRUE(ahead.photo);
        ASSERT_TRUE(ahead.target);
        EXPECT_EQ(ahead.target->depth(), 0);
        EXPECT_TRUE(ahead.photo->rawData() == then->rawData()) << "the stage as it was, one logo";
        EXPECT_FALSE(capture->hasPhotoAhead()) << "handed on once";
    }

    Received now;
    take(now, {PW, PH});
    ASSERT_TRUE(now.photo);
    EXPECT_TRUE(Near(Seen(*now.photo, 5, 5), kChanged)) << "nothing ahead: the stage as it is now";

    camera->SetBackgroundColor(kStage);
    ASSERT_TRUE(capture->TakeAhead({PW, PH}));
    camera->SetBackgroundColor(kChanged);
    capture->DropAhead();
    Received dropped;
    take(dropped, {PW, PH});
    ASSERT_TRUE(dropped.photo);
    EXPECT_TRUE(Near(Seen(*dropped.photo, 5, 5), kChanged));

    camera->SetBackgroundColor(kStage);
    ASSERT_TRUE(capture->TakeAhead({PW, PH}));
    camera->SetBackgroundColor(kChanged);
    Received smaller;
    take(smaller, {PW / 2, PH / 2});
    ASSERT_TRUE(smaller.photo);
    EXPECT_EQ(smaller.photo->width(), PW / 2);
    EXPECT_TRUE(Near(Seen(*smaller.photo, 5, 5), kChanged)) << "another size renders anew";
    EXPECT_FALSE(capture->hasPhotoAhead()) << "and the picture ahead is gone";

    ASSERT_TRUE(capture->TakeAhead({PW, PH}));
    auto plain = Take(PW, PH);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(Near(Seen(*plain, 5, 5), kChanged)) << "without a target receiver: rendered now";
    EXPECT_FALSE(capture->hasPhotoAhead());
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);

    capture->_camera = nullptr;
    EXPECT_FALSE(capture->TakeAhead({PW, PH})) << "no camera: nothing taken";
    EXPECT_FALSE(capture->hasPhotoAhead());
}

}  // namespace

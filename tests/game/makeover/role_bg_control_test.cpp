// The stage background (RoleBGControl) and the booth's background buttons (BGSelectBtn):
// start-up look, numbered pictures loaded asynchronously where only the newest request may
// apply, cancels, the stored colour and its tween, the selection events, and the start-up
// step and makeover link that install them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/config_mgr.h"
#include "game/core/event_mgr.h"
#include "game/core/startup_steps.h"
#include "game/core/util.h"
#include "engine/core/scene_object.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/render/render_target_scope.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/bg_select_btn.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/role_bg_control.h"
#include "tests/game/core/core_fixture.h"
#include "tests/engine/render/render_fixture.h"

using Engine::Color;
using Engine::SceneObject;
using VivoZa::Scripts::UI::BGSelectBtn;
using VivoZa::Scripts::UI::RoleBGControl;

namespace {

// Deliberately off white: blue differs from kWhite by 0.082, far more than Same tolerates, so a
// stage showing the camera's colour cannot be mistaken for one showing an untinted picture.
const Color kCameraColor(1.0f, 0.957f, 0.918f, 1);
const Color kWhite(1, 1, 1, 1);
// What CurBgColor gives before any colour has been stored, and what a cancel then falls back to.
const Color kClear(0, 0, 0, 0);

// The limit of 0.004 lies just above 1/255, about 0.0039, so a channel may be off by one 8-bit
// level but not by two.
bool Same(Color a, Color b) {
    auto n = [](float x, float y) { return x - y < 0.004f && y - x < 0.004f; };
    return n(a.r, b.r) && n(a.g, b.g) && n(a.b, b.b) && n(a.a, b.a);
}

Engine::Bytes Png(Color c, int size) {
    Engine::Texture2D t(size, size);
    t.SetPixels(std::vector<Color>(static_cast<size_t>(size) * size, c));
    return t.EncodeToPNG();
}

// Builds the pixels from a generator with a fixed seed, so the bytes are identical in each run.
// The unsigned multiplication wraps on overflow, which is intended here, and colour channels come
// from the upper three bytes of the seed. Noise hardly compresses, which keeps the file large and
// its decode slow.
Engine::Bytes Noise(int size) {
    Engine::Texture2D t(size, size);
    std::vector<Color> px(static_cast<size_t>(size) * size);
    uint32_t seed = 12345;
    for (Color& c : px) {
        seed = seed * 1664525u + 1013904223u;
        c = Color(static_cast<float>((seed >> 8) & 255) / 255, static_cast<float>((seed >> 16) & 255) / 255,
                  static_cast<float>(seed >> 24) / 255, 1);
    }
    t.SetPixels(px);
    return t.EncodeToPNG();
}

// Builds a small stage by hand (camera, canvas, picture image, studio image, snow) and serves its
// pictures from memory. Tests act on the control directly or through events, then call Settle
// before looking at anything that depends on a load.
class RoleBGControlTest : public CoreTesting::CoreTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(RenderTestSupport::StartHeadless(64, 64));
        // The links are global, so hooks left by an earlier test are dropped before this control
        // is set up.
        MakeoverLinks::ResetForTests();
        files = std::make_shared<Engine::MemoryContentSource>();
        files->Add("CaptureBG/CaptureBG_1.png", Png(Color(1, 0, 0, 1), 8));
        files->Add("CaptureBG/CaptureBG_2.png", Png(Color(0, 1, 0, 1), 8));
        // A big noisy picture: its decode outlasts a frame, while a cached one is handed out at once.
        files->Add("CaptureBG/CaptureBG_4.png", Noise(512));
        files->Add("CaptureBG/CaptureBG_3.png", Png(Color(0, 0, 1, 1), 8));
        // The flag is read here, so a derived fixture has to set it before SetUp runs. The
        // half-transparent white lets the plain colour beneath still influence the rendered pixel.
        if (withStudio) files->Add("Stage/StageStudio.png", Png(Color(1, 1, 1, 0.5f), 8));
        // The source has to be in place before OnInit, because the studio's picture is already
        // loading when the first test line runs.
        Engine::Resources::SetSource(files);

        auto* cameraObject = SceneObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->Add<Engine::Camera>();
        // Set before OnInit, which takes this colour for the stage's starting look.
        camera->SetBackgroundColor(kCameraColor);

        auto* canvasObject = SceneObject::CreateWith<Engine::RectTransform>("StageBGCanvas");
        canvasObject->Add<Engine::Canvas>();
        auto* imageObject =
            SceneObject::CreateWith<Engine::RectTransform>("RoleBG", canvasObject->transform());
        image = imageObject->Add<Engine::Image>();
        // Switched off on purpose, so that finding it active later proves that OnInit turned it
        // on.
        imageObject->SetActive(false);
        auto* studioObject =
            SceneObject::CreateWith<Engine::RectTransform>("RoleStudio", canvasObject->transform());
        studio = studioObject->Add<Engine::Image>();
        snow = SceneObject::Create("BGSnowflake", canvasObject->transform());
        control = canvasObject->Add<RoleBGControl>();
        // The references are wired by hand here and must all be set before OnInit uses them.
        control->imgRoleBG = image;
        control->imgStudio = studio;
        control->bgSnowflakeParticle = snow;
        control->stageCamera = camera;
        control->OnInit();
    }
    void TearDown() override {
        Engine::Resources::SetSource(nullptr);
        MakeoverLinks::ResetForTests();
    }

    // Lets every background load begun so far land.
    void Settle() {
        // Waiting only finishes the loads; the frames after it give the control its chance to
        // apply or drop the results.
        Engine::Resources::WaitForAsyncLoads();
        Frames(3);
    }
    // An empty string stands for no picture, so tests can compare names without checking the
    // sprite first.
    std::string Shown() const { return image->sprite() ? image->sprite()->name() : std::string(); }

    bool withStudio = true;  // whether the packaged studio picture exists
    std::shared_ptr<Engine::MemoryContentSource> files;
    Engine::Camera* camera = nullptr;
    Engine::Image* image = nullptr;
    Engine::Image* studio = nullptr;
    SceneObject* snow = nullptr;
    RoleBGControl* control = nullptr;
};

TEST_F(RoleBGControlTest, StartsInTheCameraColourWithNothingStored) {
    EXPECT_TRUE(image->sceneObject()->activeSelf());
    EXPECT_FALSE(snow->activeSelf());
    EXPECT_EQ(image->sprite(), nullptr);
    // The shown and the stored colour are separate: the image starts in the camera's colour while
    // the stored one is still transparent black.
    EXPECT_TRUE(Same(image->color(), kCameraColor));
    EXPECT_TRUE(Same(control->CurBgColor(), kClear));
    // Exactly one handler each: with a second registration a single tap would be handled twice.
    EXPECT_EQ(Core::EventMgr::Ins().HandlerCount(Core::EventId(Core::ECapture::OnBGBtnSelected)), 1u);
    EXPECT_EQ(Core::EventMgr::Ins().HandlerCount(Core::EventId(Core::ECapture::OnBGBtnCancel)), 1u);
}

TEST_F(RoleBGControlTest, APictureArrivesOnALaterFrameInWhite) {
    // A colour is stored first, so the white found after the load shows that the picture is not
    // tinted by it.
    control->SetCurBgColor(Util::ToColor("9ec597"));
    control->ChangeBGByIndex(3);
    EXPECT_EQ(image->sprite(), nullptr) << "the call only starts the load";
    Settle();
    EXPECT_EQ(Shown(), "CaptureBG_3");
    EXPECT_TRUE(Same(image->color(), kWhite));
    EXPECT_EQ(control->currentSprite(), image->sprite());
}

// Runs requests of unequal speed against each other. The newest request decides, not the load that
// ends last.
TEST_F(RoleBGControlTest, OnlyTheNewestRequestApplies) {
    // Picture 2 is in the cache: a new request for it finishes at once, while picture 1 still
    // has to be read and decoded. The slower, older request must not win.
    control->ChangeBGByIndex(2);
    Settle();
    ASSERT_EQ(Shown(), "CaptureBG_2");
    control->CancelBGImage();
    control->ChangeBGByIndex(4);  // still decoding when...
    control->ChangeBGByIndex(2);  // ...this one is handed out from the cache
    // One frame lets the cached picture be applied first; Settle then lets the slow one finish,
    // which is the moment when a stale result could overwrite it.
    Frames(1);
    Settle();
    EXPECT_EQ(Shown(), "CaptureBG_2");

    // Three picks in one frame: the last one stands, whatever order the loads end in.
    for (int first : {1, 3}) {
        // The first round asks for 1, 2, 3 and expects 3; the second asks for 3, 2, 1 and expects
        // 1. Running both directions keeps a fixed load order from passing by chance.
        control->ChangeBGByIndex(first);
        control->ChangeBGByIndex(2);
        control->ChangeBGByIndex(first == 1 ? 3 : 1);
        Settle();
        EXPECT_EQ(Shown(), first == 1 ? "CaptureBG_3" : "CaptureBG_1");
    }
}

TEST_F(RoleBGControlTest, ACancelDropsAPictureStillLoading) {
    const Color stored = Util::ToColor("d39b9b");
    control->SetCurBgColor(stored);
    control->ChangeBGByIndex(1);
    // No frame runs between request and cancel, so the load is certainly not applied yet and has
    // to be discarded when it lands.
    control->CancelBGImage();
    Settle();
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_TRUE(Same(image->color(), stored));
}

TEST_F(RoleBGControlTest, CancelRestoresTheStoredColourOrTransparentBlackBeforeAny) {
    // No colour has been stored at this point, so the first half of the test exercises the
    // fallback and the second half a real stored colour.
    control->ChangeBGByIndex(1);
    Settle();
    snow->SetActive(true);
    control->CancelBGImage();
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_TRUE(Same(image->color(), kClear)) << "nothing was ever stored";
    // A cancel also switches off the snow, which was turned on by hand above to make that visible.
    EXPECT_FALSE(snow->activeSelf());

    control->SetCurBgColor(Util::ToColor("87b0cb"));
    EXPECT_TRUE(Same(image->color(), Util::ToColor("87b0cb"))) << "a stored colour shows at once";
    control->ChangeBGByIndex(3);
    Settle();
    control->CancelBGImage();
    EXPECT_TRUE(Same(image->color(), Util::ToColor("87b0cb")));
}

TEST_F(RoleBGControlTest, ANumberWithoutAPictureLeavesPlainWhite) {
    // A real picture is shown first, so the empty sprite afterwards proves that the failed request
    // removed it and did not merely leave an empty stage alone.
    control->ChangeBGByIndex(1);
    Settle();
    control->ChangeBGByIndex(99);
    Settle();
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_TRUE(Same(image->color(), kWhite));
}

// The tween moves the image's colour at once but commits it to CurBgColor only at its end. That is
// what allows a cancel halfway to return to the previous colour.
TEST_F(RoleBGControlTest, RandomColourIsStoredOnlyWhenItsTweenEnds) {
    const Color before = Util::ToColor("e8e8e8");
    control->SetCurBgColor(before);
    control->RandomRoleBGColor();
    // After 1.0 s the tween must still be running, and after 2.1 s in total it must be over; a
    // change of its length has to stay between these two or move them.
    FramesFor(1.0);
    EXPECT_TRUE(Same(control->CurBgColor(), before));
    EXPECT_FALSE(Same(image->color(), before)) << "on its way";
    FramesFor(1.1);
    std::vector<Color> pastels;
    for (const char* hex : RoleBGControl::kRandomColors) pastels.push_back(Util::ToColor(hex));
    bool isPastel = false;
    // The pick is random, so the test accepts whichever entry of the list was chosen instead of
    // expecting a particular one.
    for (Color c : pastels) isPastel = isPastel || Same(control->CurBgColor(), c);
    EXPECT_TRUE(isPastel);
    EXPECT_TRUE(Same(image->color(), control->CurBgColor()));
}

// The stored colour is still the old one while the tween runs, so a cancel has something to
// restore; the tween itself must stop too, or its next update would overwrite the restored colour.
TEST_F(RoleBGControlTest, CancelDuringTheColourTweenKeepsThePreviousColour) {
    const Color before = Util::ToColor("e8e8e8");
    control->SetCurBgColor(before);
    control->RandomRoleBGColor();
    FramesFor(0.8);
    control->CancelBGImage();
    EXPECT_TRUE(Same(image->color(), before));
    // Two more seconds reach past the moment when the tween would have ended and stored its
    // colour.
    FramesFor(2.0);
    EXPECT_TRUE(Same(image->color(), before)) << "the stopped tween does not come back";
    EXPECT_TRUE(Same(control->CurBgColor(), before));
}

// Picture and tween both write the image's colour. Once the picture has arrived its white has to
// stand, so the long wait afterwards would reveal a tween still tinting it.
TEST_F(RoleBGControlTest, APictureArrivingDuringTheColourTweenStaysUntinted) {
    control->RandomRoleBGColor();
    FramesFor(0.3);
    control->ChangeBGByIndex(3);
    Settle();
    FramesFor(2.0);
    EXPECT_EQ(Shown(), "CaptureBG_3");
    EXPECT_TRUE(Same(image->color(), kWhite));
}

TEST_F(RoleBGControlTest, SelectionAndCancelEventsDriveTheStage) {
    auto* buttonObject = SceneObject::Create("BGSelectBtn");
    auto* button = buttonObject->Add<BGSelectBtn>();
    // The bare button has no widgets attached; the stage needs only its BGIndex from the message.
    button->BGIndex = 3;
    snow->SetActive(true);
    Core::EventMgr::Ins().Notify(Core::ECapture::OnBGBtnSelected, Core::EventMsg::Of(button));
    // The snow goes as soon as the event is handled, before the picture has landed.
    EXPECT_FALSE(snow->activeSelf());
    Settle();
    EXPECT_EQ(Shown(), "CaptureBG_3");
    Core::EventMgr::Ins().Notify(Core::ECapture::OnBGBtnCancel);
    EXPECT_EQ(image->sprite(), nullptr);
    // A selection message without its button is ignored with a line.
    Core::EventMgr::Ins().Notify(Core::ECapture::OnBGBtnSelected, Core::EventMsg::Of(7));
    Settle();
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_TRUE(log.Contains("without its button"));
}

TEST_F(RoleBGControlTest, StartupStepAndMakeoverLinkAreInstalled) {
    // Earlier registrations are cleared first, so the check below can only be satisfied by this
    // call.
    Core::StartupSteps::ClearForTests();
    VivoZa::Scripts::UI::RegisterStartupStep();
    EXPECT_TRUE(Core::StartupSteps::IsRegistered(Core::StartupStep::RoleBGInit));
    // SetUp reset the links before building the control, so a hook found here was installed since
    // then.
    ASSERT_TRUE(MakeoverLinks::hooks().cancelBGImage);
    control->ChangeBGByIndex(1);
    Settle();
    // Goes through the link and not the control, and the log check below confirms that the call
    // did not end in the fallback message.
    MakeoverLinks::CancelBGImage();
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_FALSE(log.Contains("RoleBGControl.CancelBGImage is not available"));

    // The step keeps the scene's own stage (this one) and initialises it.
    image->SetColor(kWhite);
    // The image was turned white just above, so the camera's colour afterwards shows that the step
    // initialised the stage again; Ins must still be this control and not a second one.
    EXPECT_TRUE(Core::StartupSteps::Run(Core::StartupStep::RoleBGInit));
    EXPECT_EQ(RoleBGControl::Ins(), control);
    EXPECT_TRUE(Same(image->color(), kCameraColor));
}

// The studio is drawn over the plain colour only: a booth picture or the open booth hides it,
// so neither the booth nor its photo ever shows it.
TEST_F(RoleBGControlTest, TheStudioShowsOverThePlainColourOnlyWhileTheBoothIsClosed) {
    EXPECT_FALSE(control->StudioShown()) << "its picture is still loading";
    Settle();
    ASSERT_TRUE(studio->sprite());
    EXPECT_EQ(studio->sprite()->name(), "StageStudio");
    EXPECT_TRUE(control->StudioShown());
    EXPECT_TRUE(studio->sceneObject()->activeSelf());
    EXPECT_TRUE(Same(studio->color(), kWhite)) << "the studio is never tinted";

    control->RandomRoleBGColor();
    // Enough frames for the colour beneath to have visibly left its starting value while the
    // studio stays up.
    Frames(150);
    EXPECT_TRUE(control->StudioShown()) << "the colour changes under the studio";
    EXPECT_FALSE(Same(image->color(), kCameraColor));

    // One row is an action and whether the studio is visible once everything has settled.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    // The rows run in order on the same stage, and each starts from the state the previous one
    // left. The booth pick of picture 2 lets go of the studio, so the later close and cancel still
    // show none; only KeepStudio loads it again. Reordering rows changes the expected results.
    const std::vector<Step> steps = {
        {"a booth picture", [&] { control->ChangeBGByIndex(3); }, false},
        {"its cancel", [&] { control->CancelBGImage(); }, true},
        {"the booth opens", [&] { control->SetPhotoBoothOpen(true); }, false},
        {"a cancel in the booth", [&] { control->CancelBGImage(); }, false},
        {"a picture in the booth", [&] { control->ChangeBGByIndex(2); }, false},
        {"the booth closes on its picture", [&] { control->SetPhotoBoothOpen(false); }, false},
        {"the result screen's close", [&] { control->CancelBGImage(); }, false},
        {"the next character's load", [&] { control->KeepStudio(); }, true},
        {"a number without a picture", [&] { control->ChangeBGByIndex(99); }, false},
        {"its cancel again", [&] { control->CancelBGImage(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Needed after each row, since pictures and the studio both load asynchronously and
        // visibility depends on what has landed.
        Settle();
        EXPECT_EQ(control->StudioShown(), step.shown);
        // StudioShown and the object's active state must agree; checking both catches an answer
        // that no longer matches the scene.
        EXPECT_EQ(studio->sceneObject()->activeSelf(), step.shown);
    }
}

// The plain colour is the stage camera's clear colour rather than a quad over the screen: the
// picture is the same, a picture of the booth is drawn itself, and a stage switched off hands
// the drawing back to the image.
TEST_F(RoleBGControlTest, ThePlainColourIsClearedByTheStageCameraAndLooksTheSame) {
    auto* canvas = control->sceneObject()->Get<Engine::Canvas>();
    // The canvas is tied to the stage camera so that its image and studio appear in what that
    // camera renders into the target.
    canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    auto target = std::make_shared<Engine::RenderTexture>(16, 16, 24);
    auto shot = [&] {
        camera->SetTargetTexture(target);
        // Called by hand before the camera renders, as the shot is taken outside the normal frame.
        RoleBGControl::PrepareStageForRender();
        camera->Render();
        camera->SetTargetTexture(nullptr);
        // The scope makes the target current for ReadPixels. The camera has been released from it
        // already, so later frames do not draw into it. One pixel in the middle is enough, as the
        // colours are flat.
        Engine::RenderTargetScope scope(target);
        Engine::Texture2D read(16, 16);
        read.ReadPixels(Engine::Rect(0, 0, 16, 16), 0, 0);
        return Engine::Color32::From(read.GetPixel(8, 8));
    };
    Settle();
    // Half transparent on purpose. With plain alpha blending the red drawn over the camera's
    // colour is 0.2 * 0.5 + 1.0 * 0.5 = 0.6, before the studio on top. The clear colour therefore
    // has to be that mixture; using the stored colour alone would look different.
    control->SetCurBgColor(Color(0.2f, 0.4f, 0.6f, 0.5f));
    // With the control switched off the image draws the colour itself, which gives the reference
    // that the later shots are compared with.
    control->SetEnabled(false);
    EXPECT_TRUE(image->enabled());
    EXPECT_TRUE(Same(camera->backgroundColor(), kCameraColor));
    const Engine::Color32 drawn = shot();

    control->SetEnabled(true);
    // One frame lets the re-enabled control take the colour over from the image again.
    Frames(1);
    EXPECT_FALSE(image->enabled()) << "the colour needs no quad of its own";
    EXPECT_FALSE(Same(camera->backgroundColor(), kCameraColor));
    // A difference of 1 is allowed, because blending a quad and clearing to a mixed colour may
    // round differently.
    EXPECT_TRUE(RenderTestSupport::Near(shot(), drawn, 1));
    EXPECT_TRUE(Same(image->color(), Color(0.2f, 0.4f, 0.6f, 0.5f))) << "the image keeps the colour it shows";

    control->ChangeBGByIndex(1);
    Settle();
    EXPECT_TRUE(image->enabled()) << "a picture is drawn itself, over the camera's own colour";
    // Once a picture is drawn the camera must have its own colour back, or the mixed one would
    // remain behind the picture.
    EXPECT_TRUE(Same(camera->backgroundColor(), kCameraColor));

    control->CancelBGImage();
    Frames(1);
    EXPECT_FALSE(image->enabled());
    // Repeating the shot after the cancel shows that the picture's interlude left no trace in the
    // clear colour.
    EXPECT_TRUE(RenderTestSupport::Near(shot(), drawn, 1));
}

// The studio's picture is held only while the stage can show it: let go, its texture is freed
// and a load still on its way is not kept; asked for again, it comes back and shows.
TEST_F(RoleBGControlTest, TheStudioPictureGoesWhenLetGoAndComesBackWhenKept) {
    Settle();
    ASSERT_TRUE(studio->sprite());
    // A weak pointer does not keep the texture alive, so its expiry proves that the last owner has
    // released it. A shared pointer held here would defeat the check.
    std::weak_ptr<Engine::Texture> page = studio->sprite()->texture();
    control->LetGoOfStudio();
    EXPECT_EQ(studio->sprite(), nullptr);
    EXPECT_FALSE(control->StudioShown());
    EXPECT_FALSE(studio->sceneObject()->activeSelf());
    EXPECT_TRUE(page.expired()) << "nothing holds the picture any more";
    control->CancelBGImage();  // the result screen's close
    EXPECT_FALSE(studio->sceneObject()->activeSelf()) << "no picture to show";

    control->KeepStudio();
    control->LetGoOfStudio();  // let go again while it loads
    // Lets the abandoned load finish, which is when it could wrongly put the sprite back.
    Settle();
    EXPECT_EQ(studio->sprite(), nullptr) << "a load that lands after the let-go is dropped";

    control->KeepStudio();
    // A second call while the first load is still on its way must not disturb it.
    control->KeepStudio();
    Settle();
    ASSERT_TRUE(studio->sprite());
    EXPECT_EQ(studio->sprite()->name(), "StageStudio");
    EXPECT_TRUE(control->StudioShown());
    EXPECT_TRUE(studio->sceneObject()->activeSelf());
    // Holding the old sprite keeps its address from being reused, so an equal pointer afterwards
    // really means the same sprite.
    const std::shared_ptr<Engine::Sprite> kept = studio->sprite();
    control->KeepStudio();
    Settle();
    EXPECT_EQ(studio->sprite(), kept) << "a picture already there is not loaded again";
}

// A backdrop asked for in the booth takes the place of the plain look: the studio's picture goes
// before the backdrop is read, so the two are never held together; the pick lowered brings the
// plain look back, and its studio is read again while the booth still hides it.
TEST_F(RoleBGControlTest, TheBoothsPickLetsGoOfTheStudioAndItsCancelReadsItAgain) {
    Settle();
    ASSERT_TRUE(studio->sprite());
    std::weak_ptr<Engine::Texture> page = studio->sprite()->texture();
    // The same request is made outside the booth first, to show that only an open booth causes the
    // studio to be released.
    control->ChangeBGByIndex(1);
    Settle();
    EXPECT_NE(studio->sprite(), nullptr) << "outside the booth a picture leaves the studio alone";

    control->SetPhotoBoothOpen(true);
    control->ChangeBGByIndex(3);
    // Checked without a Settle in between: the release has to happen inside the request itself,
    // before any loading of the backdrop has completed.
    EXPECT_EQ(studio->sprite(), nullptr) << "gone before the backdrop lands";
    EXPECT_TRUE(page.expired());
    Settle();
    EXPECT_EQ(Shown(), "CaptureBG_3");
    EXPECT_EQ(studio->sprite(), nullptr);

    // The booth is still open here, so the cancel starts the studio's load but must not make it
    // visible.
    Core::EventMgr::Ins().Notify(Core::ECapture::OnBGBtnCancel);
    Settle();
    ASSERT_TRUE(studio->sprite()) << "the plain look has its studio again";
    EXPECT_FALSE(control->StudioShown()) << "the booth still hides it";
    control->SetPhotoBoothOpen(false);
    // No Settle is needed, because the picture was read while the booth was open and closing only
    // has to reveal it.
    EXPECT_TRUE(control->StudioShown());
    EXPECT_TRUE(studio->sceneObject()->activeSelf());
}

class RoleBGControlNoStudioTest : public RoleBGControlTest {
  protected:
    // The constructor runs before SetUp, early enough for SetUp to leave the studio's file out of
    // the source.
    RoleBGControlNoStudioTest() { withStudio = false; }
};

TEST_F(RoleBGControlNoStudioTest, WithoutItsPictureTheStudioStaysAwayAndThePlainColourShows) {
    Settle();
    // The missing picture is reported in the log, and the stage carries on with the plain colour.
    EXPECT_TRUE(log.Contains("no studio picture \"Stage/StageStudio\""));
    EXPECT_FALSE(control->StudioShown());
    EXPECT_FALSE(studio->sceneObject()->activeSelf());
    EXPECT_TRUE(Same(image->color(), kCameraColor));
    // A cancel normally brings the studio back; without a picture it must leave the object off, or
    // an empty image would cover the stage.
    control->CancelBGImage();
    EXPECT_FALSE(studio->sceneObject()->activeSelf());
}

// ---- the booth's background buttons ----

class BGSelectBtnTest : public RoleBGControlTest {
  protected:
    // Builds the button's small hierarchy, sets the holiday flag and runs OnInit last, since
    // OnInit reads the fields. The stage from the base fixture is present too, so a press reaches
    // a real listener.
    BGSelectBtn* MakeButton(int index, bool holiday = false) {
        auto* root = SceneObject::CreateWith<Engine::RectTransform>("BGSelectBtn_" + std::to_string(index));
        auto* body = SceneObject::CreateWith<Engine::RectTransform>("Body", root->transform());
        auto* bodyRect = static_cast<Engine::RectTransform*>(body->transform());
        // The resting height of 40 has to be set before OnInit, which remembers it as the position
        // a lowered button returns to.
        bodyRect->SetAnchoredPosition({0, 40});
        auto* frame = body->Add<Engine::Image>();
        auto* iconObject = SceneObject::CreateWith<Engine::RectTransform>("Icon", body->transform());
        auto* mark = SceneObject::CreateWith<Engine::RectTransform>("Subscript", body->transform());
        auto* b = root->Add<BGSelectBtn>();
        b->btnBody = body->Add<Engine::Button>();
        b->imgBorder = frame;
        b->imgIcon = iconObject->Add<Engine::Image>();
        b->bodyTrans = bodyRect;
        b->imgSubscript = mark;
        b->spriteNormal = normal;
        b->spriteHighLight = highlight;
        b->spriteIcon = icon;
        b->BGIndex = index;
        b->SetIsActivity(holiday);
        // Hidden before OnInit so that a test can see OnInit switch the button on.
        root->SetActive(false);
        b->OnInit();
        return b;
    }
    float Y(BGSelectBtn* b) const { return b->bodyTrans->anchoredPosition().y; }

    // Three separate sprite objects, so a test can tell by pointer which of them a widget shows.
    std::shared_ptr<Engine::Sprite> normal =
        Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "frame_normal");
    std::shared_ptr<Engine::Sprite> highlight =
        Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "frame_highlight");
    std::shared_ptr<Engine::Sprite> icon =
        Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4), "icon");
};

TEST_F(BGSelectBtnTest, InitShowsTheIconAndRemembersItsRestingPlace) {
    BGSelectBtn* b = MakeButton(1);
    EXPECT_TRUE(b->sceneObject()->activeSelf());
    EXPECT_EQ(b->imgIcon->sprite(), icon);
    EXPECT_FLOAT_EQ(b->unSelectPosY, 40);
    // The raised height is derived from the resting one: 40 + 100 = 140.
    EXPECT_FLOAT_EQ(b->selectedPosY, 140);
    EXPECT_FALSE(b->isSelected);
}

// Follows taps through the whole chain, from button to event to stage. Each button keeps its own
// isSelected, and a press on one has to lower the other.
TEST_F(BGSelectBtnTest, TapsRaiseOneButtonAtATimeAndTheRaisedOneCancels) {
    BGSelectBtn* first = MakeButton(1);
    BGSelectBtn* second = MakeButton(2);
    first->btnBody->Press();
    // 0.15 s is enough for the move to reach its end; the picture is a separate load and needs the
    // Settle further down.
    FramesFor(0.15);
    EXPECT_TRUE(first->isSelected);
    EXPECT_FLOAT_EQ(Y(first), 140);
    EXPECT_EQ(first->imgBorder->sprite(), highlight);
    Settle();
    EXPECT_EQ(Shown(), "CaptureBG_1");

    second->btnBody->Press();
    FramesFor(0.15);
    EXPECT_TRUE(second->isSelected);
    // The first button was not touched. It lowers itself and takes back its normal frame only
    // because the second one was selected.
    EXPECT_FALSE(first->isSelected);
    EXPECT_FLOAT_EQ(Y(first), 40);
    EXPECT_EQ(first->imgBorder->sprite(), normal);
    Settle();
    EXPECT_EQ(Shown(), "CaptureBG_2");

    const Color stored = Util::ToColor("b69fc8");
    control->SetCurBgColor(stored);
    // Storing a colour shows it on the image at once, so picture 2 is requested again to start the
    // cancel from an untinted picture.
    control->ChangeBGByIndex(2);
    Settle();
    second->btnBody->Press();  // the raised one: down, and the stage drops its picture
    FramesFor(0.15);
    EXPECT_FALSE(second->isSelected);
    EXPECT_FLOAT_EQ(Y(second), 40);
    // The picture is dropped during the cancel, so no Settle is needed before checking the stage.
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_TRUE(Same(image->color(), stored));
}

TEST_F(BGSelectBtnTest, HolidayMarkNeedsAHolidayPictureAndShowHolidayExactlyOne) {
    struct Case {
        bool activity;
        int showHoliday;
        bool shown;
    };
    // The value 2 is included to show that the setting must equal 1 and not merely be non-zero.
    // The last case has the setting right but no holiday picture.
    for (Case c : {Case{true, 1, true}, Case{true, 0, false}, Case{true, 2, false}, Case{false, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.activity) + " / " + std::to_string(c.showHoliday));
        // Set before the button is built, because MakeButton runs OnInit, after which the mark is
        // checked without any further call.
        Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = c.showHoliday;
        BGSelectBtn* b = MakeButton(35, c.activity);
        EXPECT_EQ(b->imgSubscript->activeSelf(), c.shown);
    }
    // The configuration is a shared instance, so the value is put back for the tests that follow.
    Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday = 0;
}

}  // namespace

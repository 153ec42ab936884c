/*
 * Shows what lies behind the character on the stage: a plain colour, a picked picture or the
 * studio picture. AddStageBackground builds the canvas and images, then OnInit sets the plain
 * look, starts loading the studio and subscribes to the booth's button events, which swap sprite
 * and colour. Pictures load in a coroutine, and a request counter for each of the two kinds drops
 * a result that a later pick, cancel or release has overtaken. Studio visibility follows from
 * photoLook_, photoBoothOpen_ and the studio sprite, so RefreshStudio must run after a change to
 * one of them. Before rendering, ApplyStageColour moves the plain colour into the camera's clear
 * when the studio covers it.
 */
#include "game/makeover/role_bg_control.h"

#include <memory>
#include <utility>

#include "game/core/event_mgr.h"
#include "game/core/startup_steps.h"
#include "game/core/util.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/bg_select_btn.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/capture_still_image.h"
#include "game/core/links/makeover_links.h"

ENGINE_COMPONENT(VivoZa::Scripts::UI::RoleBGControl, "RoleBGControl")

namespace VivoZa::Scripts::UI {
namespace {

constexpr const char* kModule = "RoleBGControl";
constexpr const char* kLogoAtlas = "SpriteAtlas/Logo";
constexpr const char* kLogoSprite = "Logo";
// Behind every sprite the stage camera draws.
constexpr int kStageBGSortingOrder = -1000;
// The image reaches past the screen's sides so a photo of a wider frame than the screen (the
// 1300 x 2100 photo on a tall phone) still has background to its edges.
constexpr float kSideBleed = 0.25f;
// Before the canvases settle and the cameras clear.
constexpr int kStageColourHookOrder = -20;

using Handler = Core::EventMgr::Handler;

// The parameters are taken by value because they must live in the coroutine across the wait;
// references to the caller's locals would dangle. The component may be destroyed meanwhile, which
// is why self is a Ref and is tested before stillWanted.
Engine::Routine LoadBackground(Engine::Ref<RoleBGControl> self, std::string path,
                               std::function<bool()> stillWanted,
                               std::function<void(std::shared_ptr<Engine::Sprite>)> apply) {
    auto request = Engine::Resources::LoadAsync<Engine::Sprite>(path);
    co_await request;
    if (!self || !stillWanted()) co_return;  // a newer pick or a cancel came first
    // The asset is passed on without a null test, so apply has to cope with an empty sprite.
    apply(request->asset());
}

// The controller's camera comes first; the engine's main camera stands in when there is no
// controller or it has no camera.
Engine::Camera* StageCamera() {
    if (CanvasController* controller = CanvasController::Ins())
        if (controller->mainCamera) return controller->mainCamera.Get();
    return Engine::Camera::main();
}

}  // namespace

void RoleBGControl::Describe(Engine::TypeBuilder<RoleBGControl>& t) {
    t.Base<Engine::Behaviour>()
        .Field("curBgColor", &RoleBGControl::curBgColor)
        .Field("imgRoleBG", &RoleBGControl::imgRoleBG)
        .Field("bgSnowflakeParticle", &RoleBGControl::bgSnowflakeParticle)
        .Field("stageCamera", &RoleBGControl::stageCamera)
        .Field("imgStudio", &RoleBGControl::imgStudio);
}

void RoleBGControl::Awake() {
    ZuSingleMono<RoleBGControl>::Awake();
}

void RoleBGControl::OnEnable() {
    // The object's address makes the hook name unique, so one instance cannot remove the hook of
    // another.
    frameHook_ = "RoleBGControl.stageColour." + std::to_string(reinterpret_cast<uintptr_t>(this));
    Engine::Runtime::Current().AddFrameHook(
        Engine::FramePhase::Render, frameHook_, [this] { ApplyStageColour(); }, kStageColourHookOrder);
}

void RoleBGControl::OnDisable() {
    // The runtime may already be gone during shutdown, so it is asked for with TryCurrent and
    // tested.
    if (Engine::Runtime* runtime = Engine::Runtime::TryCurrent(); runtime && !frameHook_.empty())
        runtime->RemoveFrameHook(frameHook_);
    frameHook_.clear();
    // Whatever draws the stage from now on draws the image itself over the camera's own colour.
    if (imgRoleBG) imgRoleBG->SetEnabled(true);
    // Gives the camera back the colour that OnInit read from it. Before OnInit has run,
    // clearCamera_ is empty and the camera is left alone.
    if (Engine::Camera* camera = clearCamera_.Get()) camera->SetBackgroundColor(cameraColor_);
}

void RoleBGControl::OnDestroy() {
    if (!tweenId_.empty()) Engine::Tweens::Kill(tweenId_);
    // After an OnDisable the name is already empty and this does nothing, so the hook is not
    // removed twice.
    if (Engine::Runtime* runtime = Engine::Runtime::TryCurrent(); runtime && !frameHook_.empty())
        runtime->RemoveFrameHook(frameHook_);
    frameHook_.clear();
}

// Does the frame hook's work at once, for a render that does not wait for the Render phase. A
// disabled control is passed over, since OnDisable has already given the colour back to the image.
void RoleBGControl::PrepareStageForRender() {
    if (RoleBGControl* control = Ins(); control && control->isActiveAndEnabled()) control->ApplyStageColour();
}

void RoleBGControl::ApplyStageColour() {
    Engine::Camera* camera = clearCamera_.Get();
    if (!camera || !imgRoleBG) return;
    Engine::Canvas* canvas = imgRoleBG->canvas();
    // Only a plain colour that the camera itself draws all over its view can become its clear,
    // and only under the studio's walls: shown on its own (the booth on no backdrop) it stays an
    // image, so the screen's checks still see a flat backdrop where a picture belongs.
    const bool clears = camera->clearFlags() == Engine::CameraClearFlags::SolidColor ||
                        camera->clearFlags() == Engine::CameraClearFlags::Skybox;
    // A sprite rules the clear out, as a clear carries only one flat colour. The canvas must also
    // be drawn by this very camera, or the colour would move to a different view.
    const bool asClear = clears && StudioShown() && !imgRoleBG->sprite() &&
                         imgRoleBG->sceneObject()->activeInHierarchy() && canvas &&
                         canvas->renderMode() == Engine::RenderMode::ScreenSpaceCamera &&
                         canvas->worldCamera() == camera;
    // Either the image or the clear shows the colour, never both; a translucent colour would
    // otherwise be blended twice.
    imgRoleBG->SetEnabled(!asClear);
    if (!asClear) {
        // Repeated on each pass where the image draws itself, so that a blended clear from an
        // earlier frame does not linger.
        camera->SetBackgroundColor(cameraColor_);
        return;
    }
    // The colour as the image's vertices carry it, "over" the camera's colour (premultiplied).
    const Engine::Color c = Engine::Color32::From(imgRoleBG->color() * imgRoleBG->tint()).ToColor();
    const Engine::Color under = Engine::Color32::From(cameraColor_).ToColor();
    // For example, red at alpha 0.5 over an opaque blue camera colour gives about (0.5, 0, 0.5,
    // 1). An opaque image colour replaces the camera's colour entirely.
    camera->SetBackgroundColor(Engine::Color(c.r * c.a + under.r * (1 - c.a), c.g * c.a + under.g * (1 - c.a),
                                             c.b * c.a + under.b * (1 - c.a), c.a + under.a * (1 - c.a)));
}

std::string RoleBGControl::BGPath(int imgIndex) {
    return "CaptureBG/CaptureBG_" + std::to_string(imgIndex);
}

std::shared_ptr<Engine::Sprite> RoleBGControl::currentSprite() const {
    return imgRoleBG ? imgRoleBG->sprite() : nullptr;
}

// The id stays empty until RandomRoleBGColor first runs, so there is nothing to kill before that.
// It is kept after a kill and used again for the next tween.
void RoleBGControl::StopColorTween() {
    if (!tweenId_.empty()) Engine::Tweens::Kill(tweenId_);
}

void RoleBGControl::SetCurBgColor(Engine::Color color) {
    StopColorTween();  // the colour set last wins over one still being tweened towards
    // Remembered even without an image, and CancelBGImage returns to it after a picture.
    curBgColor = color;
    if (imgRoleBG) imgRoleBG->SetColor(color);
}

void RoleBGControl::OnInit() {
    if (imgRoleBG) {
        imgRoleBG->sceneObject()->SetActive(true);
        imgRoleBG->SetSprite(nullptr);
        Engine::Camera* camera = stageCamera ? stageCamera.Get() : StageCamera();
        // The colour is read only when the camera changes. On a second OnInit with the same
        // camera, its background may hold the blend written by ApplyStageColour, and reading that
        // would lose the camera's own colour.
        if (camera && camera != clearCamera_.Get()) {
            // The former camera must get its colour back before cameraColor_ is overwritten with
            // the new one's.
            if (Engine::Camera* before = clearCamera_.Get()) before->SetBackgroundColor(cameraColor_);
            clearCamera_ = camera;
            cameraColor_ = camera->backgroundColor();
        }
        if (camera) imgRoleBG->SetColor(cameraColor_);
    } else {
        Engine::Log::Error(kModule, "no stage image: the stage keeps the camera's colour");
    }
    if (bgSnowflakeParticle) bgSnowflakeParticle->SetActive(false);
    photoLook_ = false;
    RefreshStudio();
    KeepStudio();
    auto& bus = Core::EventMgr::Ins();
    bus.RegHandler(Core::ECapture::OnBGBtnSelected, Handler::Bind(this, &RoleBGControl::OnBGBtnSelected),
                   this);
    bus.RegHandler(Core::ECapture::OnBGBtnCancel, Handler::Bind(this, &RoleBGControl::OnBGBtnCancel), this);
}

// Can be called at any time: it does nothing without a studio image, with the picture already
// held, with a load under way, or while the component cannot run a coroutine.
void RoleBGControl::KeepStudio() {
    if (!imgStudio || imgStudio->sprite() || studioLoading_ || !isActiveAndEnabled()) return;
    studioLoading_ = true;
    // LetGoOfStudio raises the same counter, so a load started before it no longer matches this
    // number and ends without calling apply.
    const uint64_t request = ++studioRequest_;
    Engine::Ref<RoleBGControl> self(this);
    auto stillWanted = [self, request] { return self && self->studioRequest_ == request; };
    auto apply = [self](std::shared_ptr<Engine::Sprite> sprite) {
        RoleBGControl* me = self.Get();
        if (!me || !me->imgStudio) return;
        // Cleared before the null test, so after a failed load a later KeepStudio can try again.
        me->studioLoading_ = false;
        if (!sprite) {
            Engine::Log::Error(kModule, std::string("no studio picture \"") + kStudioPath +
                                            "\": the stage shows its plain colour");
            return;
        }
        me->imgStudio->SetSprite(std::move(sprite));
        me->RefreshStudio();
    };
    StartRoutine(LoadBackground(self, kStudioPath, std::move(stillWanted), std::move(apply)));
}

// Drops the studio picture to free its memory; KeepStudio reads it again when it is wanted.
void RoleBGControl::LetGoOfStudio() {
    ++studioRequest_;  // a picture still loading is not kept either
    // The overtaken load never reaches its apply, which would have cleared this flag. Left set, it
    // would make KeepStudio refuse each later load.
    studioLoading_ = false;
    if (!imgStudio || !imgStudio->sprite()) return;
    imgStudio->SetSprite(nullptr);
    RefreshStudio();
    // Comes after the image has given up its sprite, since a picture still in use would not be
    // unloaded.
    Engine::Resources::UnloadUnusedAssets();
}

void RoleBGControl::OnBGBtnSelected(const Core::EventMsg& msg) {
    // Get returns a pointer to the stored button pointer, so both levels are tested: the argument
    // may be absent, or present but null.
    BGSelectBtn* const* button = msg.Get<BGSelectBtn*>(0);
    if (!button || !*button) {
        Engine::Log::Error(kModule, "a background selection without its button is ignored");
        return;
    }
    ChangeBGByIndex((*button)->BGIndex);
    if (bgSnowflakeParticle) bgSnowflakeParticle->SetActive(false);
}

void RoleBGControl::ChangeBGByIndex(int imgIndex) {
    // Counter and pick move on even if the component turns out to be inactive below, so a load
    // from an earlier pick is overtaken in that case too.
    const uint64_t request = ++bgRequest_;
    boothPick_ = imgIndex;
    Engine::Ref<RoleBGControl> self(this);
    auto stillWanted = [self, request] { return self && self->bgRequest_ == request; };
    auto apply = [self](std::shared_ptr<Engine::Sprite> sprite) {
        RoleBGControl* me = self.Get();
        if (!me) return;
        me->StopColorTween();  // a pastel still fading in would tint the picture
        if (me->imgRoleBG) {
            // The image's colour multiplies its sprite, so white shows the picture unchanged.
            // curBgColor is not touched and stays ready for a cancel.
            me->imgRoleBG->SetColor(Engine::Color(1, 1, 1, 1));
            me->imgRoleBG->SetSprite(std::move(sprite));
        }
        // Set only once the load has ended, so with the booth closed the studio stays visible
        // while the picture is being read.
        me->photoLook_ = true;
        me->RefreshStudio();
        // The image has let go of its previous picture by now, so that one can be freed.
        Engine::Resources::UnloadUnusedAssets();
    };
    if (!isActiveAndEnabled()) {
        Engine::Log::Error(kModule, "the stage background is inactive: background " +
                                        std::to_string(imgIndex) + " is not shown");
        return;
    }
    // The open booth hides the studio and puts its pick in place of the plain look: the studio's
    // picture goes before the pick's is read, so the two are not held together.
    if (photoBoothOpen_) LetGoOfStudio();
    StartRoutine(LoadBackground(self, BGPath(imgIndex), std::move(stillWanted), std::move(apply)));
}

void RoleBGControl::OnBGBtnCancel(const Core::EventMsg&) {
    CancelBGImage();
    // Must follow CancelBGImage, which sets boothPick_ to kFirstBackdrop; in the other order
    // kNoBackdrop would be overwritten.
    boothPick_ = kNoBackdrop;
    // The plain look is back and shows the studio once the booth closes: read it meanwhile.
    KeepStudio();
}

// Returns to the plain look without touching the booth state: if the booth is open, RefreshStudio
// keeps the studio hidden until SetPhotoBoothOpen(false).
void RoleBGControl::CancelBGImage() {
    ++bgRequest_;  // a picture still loading must not come back after the cancel
    boothPick_ = kFirstBackdrop;
    StopColorTween();
    if (imgRoleBG) {
        imgRoleBG->SetSprite(nullptr);
        imgRoleBG->SetColor(curBgColor);
    }
    if (bgSnowflakeParticle) bgSnowflakeParticle->SetActive(false);
    photoLook_ = false;
    RefreshStudio();
}

// Changes visibility only; the studio picture is neither loaded nor released here.
void RoleBGControl::SetPhotoBoothOpen(bool open) {
    photoBoothOpen_ = open;
    RefreshStudio();
}

// The one test for the studio's visibility, used both by RefreshStudio and by ApplyStageColour, so
// the image cannot give up its colour while no studio covers it.
bool RoleBGControl::StudioShown() const {
    return imgStudio && imgStudio->sprite() && !photoLook_ && !photoBoothOpen_;
}

void RoleBGControl::RefreshStudio() {
    // An image without a sprite would draw as a flat rectangle over the colour, so the object
    // stays inactive until its picture has arrived.
    if (imgStudio) imgStudio->sceneObject()->SetActive(StudioShown());
}

void RoleBGControl::RandomRoleBGColor() {
    if (!imgRoleBG) return;
    std::vector<std::string> colors(std::begin(kRandomColors), std::end(kRandomColors));
    const Engine::Color target = Util::ToColor(Util::RandomGet(colors));
    // Two tweens on one image would fight over its colour, so the running one ends first. On the
    // first call the id is still empty and this does nothing.
    StopColorTween();
    if (tweenId_.empty())
        tweenId_ = "RoleBGControl.color." + std::to_string(reinterpret_cast<uintptr_t>(this));
    Engine::Ref<RoleBGControl> self(this);
    Engine::Tweens::ColorTo(imgRoleBG.Get(), target, kColorTweenDuration)
        ->SetId(tweenId_)
        ->OnComplete([self, target] {
            if (RoleBGControl* me = self.Get()) {
                // curBgColor changes only when the tween completes. If a pick or cancel kills it
                // halfway, the last settled colour remains the one to return to.
                me->curBgColor = target;
                if (me->imgRoleBG) me->imgRoleBG->SetColor(target);
            }
        });
}

void AddStageBackground() {
    // A second call leaves the existing background in place, so the start-up step can run again
    // without doubling it.
    if (RoleBGControl::Ins()) return;
    Engine::Camera* camera = StageCamera();
    if (!camera)
        Engine::Log::Error(
            kModule, "no stage camera: the background is drawn over by nothing and photographed by nobody");

    auto canvasObject =
        Engine::SceneObject::NewDetached("StageBGCanvas", std::make_unique<Engine::RectTransform>());
    auto* canvas = canvasObject->Add<Engine::Canvas>();
    // Drawn through the stage camera rather than straight to the screen, so the background is also
    // in what that camera photographs.
    canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetSortingOrder(kStageBGSortingOrder);
    auto* scaler = canvasObject->Add<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;

    auto imageObject = Engine::SceneObject::NewDetached("RoleBG", std::make_unique<Engine::RectTransform>());
    auto* rect = static_cast<Engine::RectTransform*>(imageObject->transform());
    // Anchors from -0.25 to 1.25 make the image 1.5 times as wide as the canvas: at a width of
    // 1080 units it spans 1620, with 270 beyond each side.
    rect->SetAnchors({-kSideBleed, 0}, {1 + kSideBleed, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    auto* image = imageObject->Add<Engine::Image>();
    image->SetRaycastTarget(false);  // the stage's tools take the presses that land on it

    // The studio covers the same rect, over the colour and under everything the camera draws.
    auto studioObject =
        Engine::SceneObject::NewDetached("RoleStudio", std::make_unique<Engine::RectTransform>());
    auto* studioRect = static_cast<Engine::RectTransform*>(studioObject->transform());
    studioRect->SetAnchors({-kSideBleed, 0}, {1 + kSideBleed, 1});
    studioRect->SetOffsetMin({0, 0});
    studioRect->SetOffsetMax({0, 0});
    studioObject->Add<Engine::Image>()->SetRaycastTarget(false);

    auto snowObject =
        Engine::SceneObject::NewDetached("BGSnowflake", std::make_unique<Engine::RectTransform>());
    snowObject->SetActive(false);

    auto* control = canvasObject->Add<RoleBGControl>();
    // Set while everything is detached, so the control already has its image if attaching the root
    // enables it.
    control->imgRoleBG = image;
    control->stageCamera = camera;
    // The root goes in first because the other objects need its transform as their parent. The
    // studio and snowflake references are still empty at this point, so OnInit has to wait until
    // this function has returned.
    Engine::SceneObject* root = Engine::SceneObject::Attach(std::move(canvasObject), nullptr);
    Engine::SceneObject* imageRoot = Engine::SceneObject::Attach(std::move(imageObject), root->transform());
    control->imgRoleBG = imageRoot->Get<Engine::Image>();
    // Attached after the colour image, so as the later sibling it draws on top of it.
    control->imgStudio =
        Engine::SceneObject::Attach(std::move(studioObject), root->transform())->Get<Engine::Image>();
    control->bgSnowflakeParticle = Engine::SceneObject::Attach(std::move(snowObject), root->transform());

    // The photo taker sits on the stage camera, so it sees the character and this background.
    if (camera && !camera->sceneObject()->Get<CaptureStillImage>()) {
        auto* capture = camera->sceneObject()->Add<CaptureStillImage>();
        capture->_camera = camera;
        auto atlas = Engine::Resources::Load<Engine::SpriteAtlas>(kLogoAtlas);
        std::shared_ptr<Engine::Sprite> logo = atlas ? atlas->GetSprite(kLogoSprite) : nullptr;
        if (logo) {
            capture->texLogo = logo->texture();
            // The sprite is one piece of an atlas, so its texture alone would give the whole
            // sheet; the UV rect picks out the logo.
            capture->logoUV = logo->uvRect();
        } else {
            Engine::Log::Error(kModule, "no logo art: photos are taken without the logo");
        }
    }
}

void RegisterStartupStep() {
    // The background is built when the step runs, because StageCamera needs the scene's camera.
    // OnInit follows in the same step, once all references are wired.
    Core::StartupSteps::Register(Core::StartupStep::RoleBGInit, [] {
        AddStageBackground();
        if (RoleBGControl* control = RoleBGControl::Ins())
            control->OnInit();
        else
            Engine::Log::Error(kModule, "the game scene has no stage background");
    });
    // The hook lets callers cancel a picture without knowing this class. It looks the instance up
    // on each call and does nothing when there is none.
    MakeoverLinks::hooks().cancelBGImage = [] {
        if (RoleBGControl* control = RoleBGControl::Ins()) control->CancelBGImage();
    };
}

}  // namespace VivoZa::Scripts::UI

ENGINE_ON_LOAD {
    VivoZa::Scripts::UI::RegisterStartupStep();
}

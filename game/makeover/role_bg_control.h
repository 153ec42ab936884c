#pragma once
// RoleBGControl: the full-screen image behind the character on stage (a UI image on a canvas
// that the stage camera draws, so the photo shows it). It is one of two looks:
//   plain colour  no sprite, tinted with the camera's background colour after start-up, then
//                 with curBgColor (or a 2 s colour tween towards a new pastel). The makeup
//                 studio (imgStudio, the packaged picture kStudioPath) is drawn over it: its
//                 walls are light washes, so the stage colour tints the studio;
//   photo         one of the numbered booth backgrounds "CaptureBG/CaptureBG_<n>" (packaged
//                 sprites), white tint, from a completed ChangeBGByIndex to the next CancelBGImage.
//                 The studio is hidden.
// While the photo booth is open (SetPhotoBoothOpen) the studio is hidden in either look, so the
// booth and the photo show exactly the background the booth asks for, or the plain colour.
// Without a sprite the image is not drawn: its colour (over the camera's own background colour)
// becomes the stage camera's clear colour before every rendered frame, so the screen and the
// photo look the same while the software renderer fills the screen once less.
//
// Background loads are asynchronous and only the newest request may apply: a load that
// finishes after a newer ChangeBGByIndex, or after a CancelBGImage, is dropped (so a slow
// picture never replaces the one chosen after it, nor comes back after a cancel).
// A number without a packaged picture leaves the image without a sprite, tinted opaque white.
//
// Events (core/event_ids.h): ECapture::OnBGBtnSelected (message: the BGSelectBtn*) loads that
// button's background; ECapture::OnBGBtnCancel drops the background. Both are registered by
// OnInit (the start-up step RoleBGInit, see RegisterStartupStep) bound to this component.
// A scene singleton for the game scene's life. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "game/core/event_msg.h"
#include "game/core/zu_single_mono.h"
#include "engine/core/color.h"
#include "engine/core/object.h"

namespace Engine {
class Camera;
class Image;
class Scene;
class SceneObject;
class Sprite;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI {

class RoleBGControl : public ZuSingleMono<RoleBGControl> {
  public:
    static constexpr const char* kBGPathFormat = "CaptureBG/CaptureBG_{0}";
    static constexpr float kColorTweenDuration = 2.0f;
    // The studio backdrop, a packaged picture loaded by OnInit.
    static constexpr const char* kStudioPath = "Stage/StageStudio";
    // The pastel stage colours a makeover picks from.
    static constexpr const char* kRandomColors[] = {"dad098", "9ec597", "d39b9b", "b69fc8", "87b0cb"};

    // ---- scene values ----
    Engine::Ref<Engine::Image> imgRoleBG;                  // the image behind the character
    Engine::Ref<Engine::SceneObject> bgSnowflakeParticle;  // the stage's snow effect (only ever switched off)
    Engine::Ref<Engine::Camera> stageCamera;               // whose background colour the stage starts in
                                                           // (none: CanvasController's mainCamera)
    Engine::Ref<Engine::Image> imgStudio;                  // the studio drawn over imgRoleBG's colour
                                                           // (none: the plain colour alone)

    // ---- state ----
    Engine::Color curBgColor{0, 0, 0, 0};  // transparent black until first set

    Engine::Color CurBgColor() const { return curBgColor; }
    // Stores the colour and applies it to imgRoleBG at once.
    void SetCurBgColor(Engine::Color color);

    // Start-up: image shown, snow off, no sprite, the camera's background colour, the studio's
    // picture loading (KeepStudio); the two ECapture handlers registered.
    void OnInit();
    void OnBGBtnSelected(const Core::EventMsg& msg);
    // Starts loading "CaptureBG/CaptureBG_<imgIndex>"; returns at once. The newest request wins.
    void ChangeBGByIndex(int imgIndex);
    void OnBGBtnCancel(const Core::EventMsg& msg);
    // No sprite, snow off, tinted with curBgColor. Any background still loading is dropped.
    void CancelBGImage();
    // Tweens the image to one of kRandomColors in 2 s and stores it when the tween completes.
    void RandomRoleBGColor();
    // The studio's picture is held only while the stage can show it: LetGoOfStudio drops it (and a
    // load of it still running) once nothing until the next character shows the studio — the
    // booth of a finished makeover, the home screen, a backdrop asked for in the booth (its look
    // replaces the plain one) — and KeepStudio loads it again (a character is being loaded: the overlay
    // covers the stage until it lands; the booth's pick lowered: the booth hides the stage). KeepStudio
    // does nothing while the picture is there or on its way.
    void KeepStudio();
    void LetGoOfStudio();
    // The backdrop the booth opens on, so that a pick lasts from one visit to the next: the
    // number of the background on stage (the last ChangeBGByIndex), kNoBackdrop when the player
    // lowered the booth's pick (OnBGBtnCancel), kFirstBackdrop when nothing was picked since the
    // stage was last cleared (CancelBGImage: a new character, the home screen).
    static constexpr int kNoBackdrop = -1;
    static constexpr int kFirstBackdrop = -2;
    int BoothPick() const { return boothPick_; }
    // Called by the photo booth when it opens (true) and closes (false).
    void SetPhotoBoothOpen(bool open);
    // True while the studio is drawn: it has its picture, the stage is in its plain-colour look
    // and the booth is closed.
    bool StudioShown() const;

    // Brings the stage camera's clear colour up to date with the image (every rendered frame
    // does it before the cameras draw): call it before rendering the stage camera at another time.
    static void PrepareStageForRender();

    // The sprite shown now (nullptr in the plain-colour look).
    std::shared_ptr<Engine::Sprite> currentSprite() const;
    // The resource path of background n.
    static std::string BGPath(int imgIndex);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<RoleBGControl>& t);

  private:
    void StopColorTween();
    void RefreshStudio();
    // Hands a sprite-less image's colour to the stage camera as its clear colour (see above).
    void ApplyStageColour();
    std::string frameHook_;                    // the Render-phase hook that calls ApplyStageColour
    Engine::Ref<Engine::Camera> clearCamera_;  // whose clear colour carries the plain colour
    Engine::Color cameraColor_{0, 0, 0, 1};    // that camera's own background colour
    uint64_t bgRequest_ = 0;                   // bumped by every ChangeBGByIndex and CancelBGImage
    bool photoLook_ = false;                   // a booth background was applied and not cancelled since
    bool photoBoothOpen_ = false;
    int boothPick_ = kFirstBackdrop;
    uint64_t studioRequest_ = 0;  // bumped by every KeepStudio and LetGoOfStudio
    bool studioLoading_ = false;
    std::string tweenId_;  // the colour tween's id, so a cancel can stop it
};

// Builds the stage background in the game scene: a camera-drawn canvas "StageBGCanvas" behind
// every sprite with the full-bleed image "RoleBG", the studio "RoleStudio" over it (same
// rect) and an (inactive) "BGSnowflake" effect, the
// RoleBGControl on it, and CaptureStillImage on the stage camera ("Main Camera") with the logo.
// Does nothing when the scene already has a RoleBGControl. Called by the RoleBGInit step.
void AddStageBackground();

// Registers the start-up step RoleBGInit (AddStageBackground, then RoleBGControl::OnInit) and
// the makeover's cancelBGImage link. Done when the program loads; tests that clear the steps
// or links call it again.
void RegisterStartupStep();

}  // namespace VivoZa::Scripts::UI

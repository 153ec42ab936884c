#pragma once
// RoleFinishUI: the character result. Opened by the photo booth when a makeover is complete:
// the panel slides in with the character's name, a match sentence, the match rate counting up
// (ViewMatchRate) with stars flying to the grade badge (GradeView), the experience the rate
// earns; at the same time the finished look is captured once more (1300 x 2100) and stored in
// the gallery (PhotoStore, GalleryModel). Buttons: save to album, share, gallery, settings,
// next character, home, and — after a DIY makeover — DIY again.
//
// Opening (OnOpen, argument ignored): InitUI, SaveCapturePhoto, the HUD closed; the store
// review prompt for the first roster character; "SeleteCharUnlocked" = 1; the completion
// analytics (DIY: "diycomplete"/"diyagain", "DIYComplete" = 0, "diyAgainTimes", and
// UnlockNextCharacter); the two one-time notices ("ID_58" after the first result, "ID_57" from
// character index 2); blinking stopped. Outside DIY the opening writes nothing of her result: her
// finish (FinishCharacter) is written once her photo is stored (below).
//
// Match sentence: "ID_164" or "ID_165" (equal odds) when the rate is above 84, else "ID_166"
// or "ID_167"; the rate is TaskDataModel::SavedAverageScore() outside DIY and 100 in DIY.
// The badge fills (GradeDataModel::ShowGain) once the rate has counted up and her experience is
// written.
//
// The photo: taken on opening and shown on the card at once (from the capture's own target);
// its files are encoded and written on the I/O worker (PhotoStore::StoreAsync), and when that
// ends, on the main thread and in the order the photos were taken, the counter, the score key
// and (outside DIY) her whole finish are written in one store transaction, and photoLocalPath is
// set. When the store fails (no gallery folder, a write error such as a full disk, a name taken)
// the reason is logged, the card drops the picture and photoLocalPath stays ""; outside DIY she
// is not finished, the toast "ID_3557" tells the player, and Save stores the same photo again
// (DIY and a capture that gave nothing: "ID_3550"). The gallery button pressed while the photo is
// still being written opens the gallery once it is stored; "next character" pressed then goes on
// once she has ended. Before the store starts the record "photo_pending" (with
// "photo_pending_end" outside DIY) is written and removed with the store's completion; the next
// start finishes what a killed store left (PhotoStore::RecoverGallery with FinishCharacter), so a
// kill anywhere from the booth to the result's end leaves her either finished once with her photo
// or as the booth found her (her request, her level scores, her progress).
//
// Preference keys written: "SeleteCharUnlocked", "unlock_notiSeleteChar", "unlock_notiDiy",
// "DIYComplete", "diyAgainTimes", "player_role_num", "RoleCompleteEvent", "<name>_end",
// "TotalCompleteRoleNum", "MakeUpExpKey", "MakeUpGradeKey", "makeup_progress" (deleting
// "TaskProgress"), "diymakeup_progress", and the gallery's ("last_gallery_num",
// "PhotoScore_<file>", "photo_pending", "photo_pending_end").
//
// The character herself is seen only faintly under the veil once the panel is in: a frame after
// the camera's move the stage and the veil over it are drawn once into a still of the screen's
// size shown opaquely above the veil "Dim" (VeilStill), so a frame draws neither the stage nor
// the veil; a frame later the character and her bundle's pages are let go
// (CanvasController::LetGoOfCharacter) and only then the home page's art is decoded. The still goes as the
// screen starts to close (whatever comes next loads its own character or covers the stage).
//
// Closing: camera back to local (0, 0, -10) in 0.5 s, the stage background dropped, the panel
// slides to (2200, 0) in 0.5 s, then photoLocalPath = "", the counter reset, matchScore = 100
// and the base close (cached).
//
// "Next character" (main mode) closes the screen, releases the bundle data and asks the
// controller for the character UnlockNextCharacter chose (CanvasController::OnNextCharacter);
// "Home" goes through CanvasController::OnBackToMain, which opens the home screen.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/core/base_ui.h"
#include "game/screens/grade_data_model.h"
#include "game/screens/veil_still.h"
#include "engine/render/image_codec.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class AudioClip;
class Texture;
class Button;
class RawImage;
class RectTransform;
class RenderTexture;
class Text;
class Texture2D;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI {
struct PhotoStoreResult;
class ViewMatchRate;
namespace GradeView {
class GradeView;
}  // namespace GradeView

class RoleFinishUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::RoleFinishUI;
    static constexpr float AnimDuration = 0.5f;
    static constexpr const char* PhotoFailedTextKey = "ID_3550";
    // The photo of a character's finish could not be stored: Save tries again.
    static constexpr const char* PhotoRetryTextKey = "ID_3557";

    // ---- template-set ----
    Engine::Ref<Engine::RectTransform> rectTransform;  // the sliding panel
    Engine::Ref<Engine::Button> btnHome, btnGallery, btnNext, btnRestart, btnSave, btnShare, btnSet,
        btnNextV2;
    Engine::Ref<Engine::RectTransform> btnRestartRectTrans;
    std::shared_ptr<Engine::AudioClip> finishBGM;
    Engine::Ref<ViewMatchRate> viewMatchRate;
    Engine::Ref<GradeView::GradeView> gradeView;
    Engine::Ref<Engine::Text> txtRoleName;
    Engine::Ref<Engine::Text> txtInfo;
    // Layout additions: the badge is made from its own template under gradeSlot when the
    // template does not carry one; imgPhoto shows the stored photo on the result card.
    Engine::Ref<Engine::RectTransform> gradeSlot;
    Engine::Ref<Engine::RawImage> imgPhoto;

    // ---- state ----
    std::string photoLocalPath;         // the stored photo of this result, "" when none
    Engine::Vector2 startPos{0, -200};  // where the panel slides in from
    int matchScore = 100;               // this result's match rate (100 in DIY mode)

    // Takes the 1300 x 2100 photo and hands it to `done` (before returning, or a frame later once
    // it has rendered), with what the card shows of it (`shown`: the capture's target; nullptr:
    // the frame itself). Unset (the default): CaptureStillImage::Ins() of the stage camera, which
    // shows the target on the card as it renders and reads the photo back at the next frame.
    // Tests and tools may put their own.
    using FrameCallback =
        std::function<void(std::shared_ptr<Engine::Texture2D> frame, std::shared_ptr<Engine::Texture> shown)>;
    using CaptureProvider = std::function<void(int width, int height, FrameCallback done)>;
    static void SetCaptureProvider(CaptureProvider provider);
    static void ResetCaptureProviderForTests();

    // The analytics hub's routes this screen uses besides custom events (which go through
    // MakeoverLinks::LogCustomEvent). The hub installs them; absent ones write a development
    // log line and do nothing.
    struct AnalyticsHooks {
        std::function<void(const std::string& eventName)> logFirebaseEvent;
        std::function<void(const std::string& eventToken)> logAppsFlyerEvent;
        std::function<void(const std::string& eventToken)> logReYunEvent;
        std::function<void(const std::string& property, int value)> trackUserUpdateProperty;
        std::function<std::string()> spreadName;  // the attribution channel name
    };
    static AnalyticsHooks& analytics();

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    void InitUI();
    void SaveCapturePhoto();
    // Shows `frame` on the card (through `shown` when given) and stores it as this result's
    // gallery photo (SaveCapturePhoto's receiver); the store completes on a later frame.
    void StorePhoto(const std::shared_ptr<Engine::Texture2D>& frame,
                    const std::shared_ptr<Engine::Texture>& shown = nullptr);
    // Shows `shown` on the card (nothing when either is missing).
    void ShowPhoto(const std::shared_ptr<Engine::Texture>& shown);
    // Photos handed to the store whose completion has not come back yet.
    int storesInFlight() const { return storesInFlight_; }
    void UnlockNextCharacter();
    // A main-mode character's finish, in one store transaction (joined by the caller's: the
    // photo's store scores her photo in the same one): "TotalCompleteRoleNum" + 1 with "complete"
    // and "complete_2/4/6", her experience and grade (written, shown by the caller), her saved
    // task gone, "<name>_end", "player_role_num" and the next character's progress. Its events
    // and the "<name> finished with" line follow the outermost commit (Prefs::AfterBatch).
    static GradeView::GradeDataModel::Gain FinishCharacter(const std::string& name, int matchScore);
    static void EventDaDian(int finishedNum);
    static std::shared_ptr<Engine::Texture2D> TextureScale(const std::shared_ptr<Engine::Texture2D>& tex,
                                                           int scaleRatio);

    void OnClickBtnSave();
    void OnClickBtnShare();
    void OnClickBtnSet();
    void OnClickBtnGallery();
    void OnClickBtnNext();
    void OnClickBtnHome();
    void OnClickBtnRestart();
    void ShowAndroidSaveSuc();

    // The match sentence's language number for a rate and a coin (0 or 1): 164/165 above 84,
    // else 166/167.
    static int InfoTextNumber(int matchScore, int coin);

    static void Describe(Engine::TypeBuilder<RoleFinishUI>& t);

  private:
    void OnPanelArrived();  // the slide-in ended: count the rate, then the experience
    Engine::Routine StageToStill(int opening);
    bool ShowStageStill();  // false when she cannot be pictured
    void DropStageStill();
    bool open_ = false;
    bool closeAtOnce_ = false;  // the card closes under a screen that covers it: no slide
    VeilStill stageStill_;      // the stage and the veil, her pages let go
    void OnPhotoStored(const PhotoStoreResult& result, int opening, int photo);
    void CloseScreen();      // through the screen manager (so it forgets the screen as shown)
    void DropHomePrewarm();  // a way on that does not lead home
    int openCount_ = 0;      // opens so far; a slide-out finishes only the open it belongs to
    std::shared_ptr<Engine::Texture> shownPhoto_;  // the card's picture while the result is up
    int photoOpen_ = 0;                            // the open the card's photo belongs to; 0 once closed
    int photoSeq_ = 0;                             // photos handed to the store so far (the newest one shows)
    int storesInFlight_ = 0;
    bool galleryWhenStored_ = false;  // the gallery button waits for the photo being written
    static void EndCharacterNamed(const std::string& name);
    void StoreImage(std::shared_ptr<const Engine::ImageCodec::Image> image, const std::string& folder,
                    const std::string& character, int score, bool endsCharacter);
    void ShowWrittenGain();  // the badge fills once the rate has counted and the gain is written
    bool countedUp_ = false;
    std::optional<GradeView::GradeDataModel::Gain> writtenGain_;
    // A photo that could not be stored, kept for Save to store it again.
    std::shared_ptr<const Engine::ImageCodec::Image> retryImage_;
    std::string retryFolder_, retryCharacter_;
    int retryScore_ = 0;
    bool nextWhenStored_ = false;  // "next character" pressed before she ended
};

}  // namespace VivoZa::Scripts::UI

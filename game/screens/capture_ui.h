#pragma once
// CaptureUI: the photo booth, between the last makeover step and the character result. It
// clears the stage of tools and extras, zooms the character back to her resting framing (0.7
// at the origin in 0.5 s), puts the photo background behind her and, on the shutter, plays a
// blur-and-flash (2.4 s) with the shutter sound and opens RoleFinishUI, which takes the photo
// (CaptureStillImage) and stores it.
//
// Opened two ways:
//   - after a character's last level: UIArgs::Of(std::function<void()>) — run when the booth
//     closes; the background is the task's (TaskDataModel::BGIndex) and fixed;
//   - in DIY mode, with no argument: a folding list of 36 BGSelectBtn backgrounds (holiday
//     ones per ConfigModel.showHoliday), and a button back to the DIY steps.
// The booth's hint is the step hint (StepsDescriptionUI) with "ID_145", from the open to the
// shutter. Back from a DIY booth, the steps go on with the step strip open again.
// After a character's last level, and from the shutter of any booth, nothing leads back to the
// steps: the stage studio's picture, the style strip's icons and the character's bundle record go
// (a new load reads them again); the character keeps what she shows.
// Blinking runs while the booth is open (WinkMgr StartWink on open, StopWink on close).
// Not cached: every open makes it from "Prefabs/UI/CaptureUI", every close destroys it.
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "game/core/base_ui.h"
#include "game/core/event_msg.h"
#include "engine/core/object.h"

namespace Engine {
class AudioClip;
class Button;
class ContentSizeFitter;
class HorizontalLayoutGroup;
class Image;
class Material;
class RawImage;
class RectTransform;
class RenderTexture;
class ScrollRect;
class SpriteAtlas;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI {
class BGSelectBtn;
}

class CaptureUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::CaptureUI;
    static constexpr float AnimDuration = 0.35f;
    static constexpr const char* kIconAtlas = "SpriteAtlas/CaptureIcon";
    static constexpr const char* kHintKey = "ID_145";

    // ---- template values ----
    Engine::Ref<Engine::Image> imgFlash;
    Engine::Ref<Engine::Button> btnCapture;
    Engine::Ref<Engine::RawImage> imgVague;  // shows a still of the stage while it blurs
    Engine::Ref<Engine::Button> btnBG;
    Engine::Ref<Engine::Button> btnReturn;
    Engine::Ref<Engine::Button> btnTransPanel;
    Engine::Ref<Engine::RectTransform> scrollViewBGTrans;
    Engine::Ref<Engine::ScrollRect> scrollbar;  // the list's scroll view (back to the start on close)
    Engine::Ref<VivoZa::Scripts::UI::BGSelectBtn> bgSelectBtnTemplate;
    Engine::Ref<Engine::HorizontalLayoutGroup> horizontalLayoutGroup;
    Engine::Ref<Engine::ContentSizeFitter> contentSizeFitter;
    std::shared_ptr<Engine::AudioClip> shutterSound;  // none: "Sounds/camera_shutter"

    // ---- state ----
    bool isFoldScrollView = true;
    int itemNum = 36;
    std::vector<int> activityIndexList{35};
    Engine::Ref<VivoZa::Scripts::UI::BGSelectBtn> curSelectedBGBtn;
    std::vector<Engine::Ref<VivoZa::Scripts::UI::BGSelectBtn>> allBGSelectBtn;
    std::function<void()> _OnCaptureFinish;
    bool InitFinish = false;
    std::shared_ptr<Engine::Material> vagueMat;  // imgVague's own copy of the blur material

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    void InitBGSelectBtn();
    void ActivityStateAdapt();
    void OnBGBtnSelected(const Core::EventMsg& msg);
    void OnClickBtnBG();
    void OnClickBtnTransPanel();
    void Fold();
    void UnFold();
    void OnClickBtnCapture();
    void StartPhotograph();
    void ShowRoleFinishUI();
    void OnClickBtnReturn();

    // True while the blur-and-flash runs (shutter pressed, result not opened yet).
    bool isPhotographing() const { return photographing_; }

    static void Describe(Engine::TypeBuilder<CaptureUI>& t);

    // The blur sequence's timing (seconds after the shutter).
    static constexpr float kBlurStart = 0.4f;
    static constexpr float kPhotographDuration = 2.4f;
    // Anchored positions of the return button with the list folded / open: level with the
    // shutter on the other side, clear of her outfit, and above the list when it is open.
    static constexpr float kReturnX = 107, kReturnFoldedY = 800, kReturnOpenY = 935;

  private:
    void BuildButtons(const std::shared_ptr<Engine::SpriteAtlas>& atlas);
    void LetGoOfTheStepsArt();
    void TakeStageStill();
    void ReleaseStageStill();
    bool photographing_ = false;
    std::shared_ptr<Engine::RenderTexture> stageStill_;
};

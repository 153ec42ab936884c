#pragma once
// IconMgrUI: one icon of the style strip (makeover/tool_select_panel.h). Its object's name is
// the icon's position in the strip's name list; its picture is imageBtn, its lock badge
// unlockImg ("LockIcon"), its frame child 0, its match badge objBestIcon, its holiday badge
// hdImage.
//
// Tap (OnClickIcon), with the strip's busy lock:
//   busy                         -> ignored
//   no lock badge                -> SelectTool (pick or, for a raised decoration, deselect)
//   badge, offline               -> the "ID_124" notice; the strip is free again
//   badge, video available       -> music source disabled; one rewarded-video request
//                                   ("MainGame") through ZorbSDK::AdsManager; its outcome:
//                                     Complete   music back, badge hidden, this icon selected
//                                     Failed / Interrupted / TimedOut   music back (muted while
//                                                "MusicOn" is 0), the strip free, nothing picked
//   badge, no video              -> the strip is free again
// The request belongs to this icon: an icon destroyed while its video plays (strip cleared)
// is never selected later, and the strip is freed by the next opening.
// Missing parts of the template (badges, frame) are skipped, never a crash.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class Image;
class RectTransform;
class SceneObject;
class Transform;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace ZorbSDK {
enum class RewardOutcome;
}

class ToolSelectPanel;

class IconMgrUI : public Engine::Behaviour {
  public:
    static constexpr const char* kPlacement = "MainGame";

    // ---- template values ----
    Engine::Ref<Engine::Transform> unlockImg;      // the lock badge
    Engine::Ref<Engine::Image> imageBtn;           // picture and tap target
    Engine::Ref<Engine::Image> hdImage;            // holiday badge
    Engine::Ref<Engine::SceneObject> objBestIcon;  // match badge

    // ---- state ----
    bool isZS = false;
    Engine::Ref<Engine::Tween> sqUp, sq, delay;
    Engine::Ref<ToolSelectPanel> toolSelectPanel;
    Engine::Ref<Engine::RectTransform> curIconRt;
    int MatchLevel = 0;  // 3 high, 2 moderate, 1 low, 0 none
    Engine::Ref<Engine::Transform> tempLockImg;

    // The picture's sprite name without "(Clone)"; "" without a picture.
    std::string IconName() const;
    bool IsLocked() const;  // the lock badge is shown

    void OnInit();
    void BestIconJudge();
    void ShowHdImage();
    void AdLockStateCheck(int scrollIndex);
    void OnClickIcon(const std::string& iconName, Engine::Transform* lockBadge, bool isZhuangShi);
    void SelectTool(const std::string& iconName, bool isZhuangShi);
    void ShowTool(const std::string& iconName);
    void OnRewardCallback();
    void OnRewardFailedCallback();
    void HideUnLockImg();
    void UnlockImg();
    static bool ConditionForIndex(int scrollIndex);

    void Awake() override;
    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<IconMgrUI>& t);

  private:
    void OnRewardOutcome(ZorbSDK::RewardOutcome outcome);
    void FreeStrip();
    bool rewardPending_ = false;  // this icon's video request waits for its outcome
};

#pragma once
// MainUI (VivoZa::Scripts::UI): the makeover HUD over the character while she is made over —
// the title line ("STEP {0}" with the level number, "DIY" or empty), the step bars (titleUI for
// the current level, diytitleUi for DIY mode), the buttons that move the makeover on (next
// tool, previous tool, next level), the DIY photo button, home and settings, and a pulsing
// button that unlocks every style of the open strip after a rewarded video.
//
// The makeover controller owns the level and tool indices; the HUD reads and moves them when
// the player presses its buttons and then asks the controller to start the next tool. The
// controller, the tools, the style strip, the DIY strip and the photo booth reach the HUD's
// buttons, flags and bars directly through Ins(); the controller's calls go through the HUD
// entries of MakeoverLinks, which OnInit installs (and the destructor removes).
//
// Lifetime: made on first open (the controller opens it at start-up), cached (IsCache true,
// never destroyed by a close; a close only deactivates it).
//
// Index arithmetic (L = curLevelIndex, T = curToolIndex, LC = level count, TC = tools of L):
//   next tool      in return mode (after the previous-tool button): T + 1 first when L < LC - 2
//                  or the reopened step is still tool T (it reported no completion);
//                  lastToolIndex = T - 1; "YiFu" just used: the level-finish screen; else
//                  T < TC starts tool T, T = TC ends the level (last level: L + 1 first)
//   previous tool  L = LC - 2 or (T = TC and L != LC - 1): item T - 1 pending, T - 2 current;
//                  L >= LC - 2: T = T - 2 and start it; else item T pending, T - 1 current,
//                  T = lastToolIndex and start it
//   next level     T = 0, L = L + 1, the tool destroyed, the level-finish screen
// An index the arithmetic drives below 0 is clamped to 0 before a tool is started (and the
// bars clamp their own indices), so no path starts a tool at a negative index.
//
// Host dialogs (fire-and-forget host methods; answers come back by message):
//   home, normal mode  "onEditHomeBtnClick" ("normal"), then QuitGameUI opens hidden and waits
//                      for QuitGameUI.OnClickBtnConfirm / QuitGameUI.OnClickCancelBtn
//   home, DIY mode     "onEditHomeBtnClick" ("diy"), then DIYWindowUI ("ID_68".."ID_70", "Quit")
//   settings           "onEditSettingBtnClick" (no argument), then SettingUI
//
// Unlock all styles: ShowUnLockAllToolTool starts the endless pulse of btnUnLockAllTool (any
// pulse still alive is killed first, so there is never more than one); the button's press asks
// the ads manager for the rewarded video "unLockAllTool" when one is available. The reward
// handlers are subscribed once per request and every outcome (completed, failed, closed early)
// unsubscribes them; only a completed video for "unLockAllTool" unlocks the strip.
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class Button;
class RectTransform;
class SceneObject;
class Text;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class CanvasController;
class TitleUI;

namespace ZorbSDK {
enum class RewardOutcome;
}

namespace VivoZa::Scripts::UI {

class MainUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::MainUI;
    static constexpr const char* kUnlockAllPlacement = "unLockAllTool";
    static constexpr float kFlyDistance = 600;
    static constexpr float kFlyDuration = 0.5f;
    static constexpr float kPulseLarge = 6.1965f;
    static constexpr float kPulseSmall = 4.8965f;

    // The HUD, valid once the screen was first opened; nullptr before (or once destroyed).
    static MainUI* Ins() { return ins_.Get(); }

    // ---- template values ----
    Engine::Ref<Engine::RectTransform> bottomBar;
    Engine::Ref<Engine::Button> nextToolBtn, lastToolBtn, nextLevelBtn, btnSetting, btnHome;
    Engine::Ref<TitleUI> titleUI;     // the step bar of the current level
    Engine::Ref<TitleUI> diytitleUi;  // the step bar of DIY mode
    Engine::Ref<Engine::Text> titleTxt;
    Engine::Ref<Engine::SceneObject> photoBtn;  // DIY photo button
    Engine::Ref<Engine::RectTransform> topViewTrans, bottomViewTrans;
    Engine::Ref<Engine::Button> btnUnLockAllTool;
    // The part of the unlock button that pulses (its icon); the button itself when unset.
    // Pulsing a child keeps a hide by scale of the button (as other screens do) a real hide.
    Engine::Ref<Engine::RectTransform> unLockAllToolPulse;

    // ---- flags and callbacks ----
    bool isCanNextTool = true;               // false: the next-tool button does nothing
    bool isReturnTool = false;               // true from a previous-tool press until the next next-tool press
    std::function<void()> zsFinishCallbcak;  // the clothes step's end ("YiFu"), may be empty
    std::function<void()> mbFinishCallbcak;  // the face-sticker step's end ("MianBuZhuangShi"), may be empty
    Engine::Ref<CanvasController> canvasController;

    MainUI();
    ~MainUI() override;

    void OnInit() override;
    // A one-item list holding true flies both groups in. The title reads "DIY" in DIY mode and
    // the level under way ("STEP {level + 1}") while a character is on the stage.
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    void FlyInto();
    // "STEP {level + 1}"; outside DIY the bar shows the started tool as current (the tools
    // before it finished, the rest pending) with its counter "0/{curToolStepCount}".
    void UpdateTitle();
    // "STEP {n}" for a level index, held to the plan's levels.
    std::string StepTitle(int levelIndex);
    // The plate that carries the title and the step bar (the title's ancestor right under the
    // top group), or the title itself when it stands alone; the photo booth hides it.
    Engine::SceneObject* TitlePlate() const;
    // The bar's counter "{step}/{curToolStepCount}" (multi-step tools).
    void SetStepCount(int step);

    void OnClickNextToolBtn();
    void OnClickLastToolBtn();
    void OnClickNextLevelBtn();
    void OnPhotoBtn();
    void OnClickBackBtn();
    void OnClickSettingBtn();

    void ShowUnLockAllToolTool();
    void HideUnLockAllToolTool();
    void OnClickUnLockAllToolBtn();
    void ShowUnLockAllToolReward();
    void OnUnLockAllToolReward();

    // Whether a HUD control is shown (active and at non-zero scale). Absent: false.
    static bool IsShown(Engine::SceneObject* object);
    // Shows (active, and back at scale 1 when something hid it by scale) or hides (inactive)
    // a HUD control; what the controller's show/hide entries do. Absent: nothing.
    static void SetShown(Engine::SceneObject* object, bool shown);
    bool IsNextLevelBtnShown() const;
    // How far the shown controls of the top group (Back, settings, the step panel) reach down
    // from the group's top edge, in screen pixels: where they hang when the group rests at the
    // screen's top. Nothing while the HUD is not shown or has no top group.
    std::optional<float> TopBandDepth() const;
    // The running pulse of the unlock button (absent when none).
    Engine::Tween* unlockPulse() const;
    // True while a reward request of this HUD waits for its outcome.
    bool isWaitingReward() const { return rewardPending_; }

    // The HUD entries of MakeoverLinks (installed when the program loads; tests that reset
    // the links call it again). They act on Ins() and do nothing while there is no HUD.
    static void InstallLinks();

    static void Describe(Engine::TypeBuilder<MainUI>& t);

  private:
    CanvasController* Controller();
    void StartTool(int toolIndex);
    void OnRewardOutcome(ZorbSDK::RewardOutcome outcome);

    static inline Engine::Ref<MainUI> ins_;
    Engine::Ref<Engine::Tween> pulse_;
    Engine::Vector2 topHome_, bottomHome_;
    bool rewardPending_ = false;
    int reopenedToolIndex_ = -1;  // the step the previous-tool button reopened, until next
};

}  // namespace VivoZa::Scripts::UI

#pragma once
// MakeoverLinks: what the makeover controller asks of parts of the game that are built beside
// it — the makeover HUD, the home screen, the task chat, the style strip's busy lock, eye
// animation, the stage background, the ad rules, analytics, the permission check, haptics, and
// the DIY mode's entry points. Each of those modules installs its entries in hooks()
// when it starts; the controller calls through the wrappers below, which keep working
// without them: an absent entry writes "Makeover: <name> is not available" once per run and
// does nothing (queries answer false). An exception thrown by an entry is logged and
// swallowed. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class MakeoverLinks {
  public:
    // The HUD's controls the controller shows and hides.
    enum class HudControl { NextToolBtn, LastToolBtn, NextLevelBtn, PhotoBtn, DiyTitleUi, TitleUi };

    using EventValue = std::variant<int, double, std::string>;
    using EventParams = std::vector<std::pair<std::string, EventValue>>;

    struct Hooks {
        // The makeover HUD (MainUI).
        std::function<void()> openMainUI;                          // open it, no argument
        std::function<void()> updateTitle;                         // MainUI.UpdateTitle()
        std::function<void(int level)> titleInitTile;              // the level bar for a level
        std::function<void(int tool)> titleSetItemFinished;        // a step of the level bar done
        std::function<void(const std::string&)> setTitleStepText;  // the step counter's text
        std::function<void()> onClickNextLevelBtn;                 // ends the level (HUD's button)
        std::function<void(bool)> setReturnTool;                   // MainUI.isReturnTool
        std::function<void(HudControl, bool shown)> setHudControlShown;
        std::function<bool(HudControl)> isHudControlShown;
        std::function<void(int step)> diySetItemFinished;  // the DIY bar's step done
        // Other screens.
        std::function<void()> openHomePage;
        std::function<void()> openTaskChat;  // the chat before a main-mode makeover
        // A makeover resumed past her last level (a game closed at the booth or the result):
        // whether her saved task holds scores of that level (level `levelCount` - 1), and the
        // booth that then takes her photo as after that level.
        std::function<bool(int levelCount)> lastLevelScored;
        std::function<void(int levelCount)> openBooth;
        std::function<void(bool)> setToolSelectCanChangeIcon;  // the style strip's busy lock
        // Eye animation and the stage background.
        std::function<void()> eyeFollowInit;
        std::function<void()> stopWink;
        std::function<void()> cancelBGImage;
        // Services.
        std::function<void()> initAds;
        std::function<void()> hideBanner;
        std::function<void()> showBanner;  // a makeover starts (the ad rules decide what shows)
        std::function<void(const std::string& name, const EventParams&)> logCustomEvent;
        std::function<bool(const std::string& permission)> checkAndroidPermission;
        // The DIY mode (installed by the makeover controller for the home screen and the result).
        std::function<void(int index)> loadDIYCharacterFromIndex;
        // Analytics: a completed rewarded video (counts the player's rewards).
        std::function<void()> logRewardVideoCallback;
        // Screens the makeover opens: the toast layer, the tools' guide, the one-button popup.
        std::function<void()> openTipsLayer;
        std::function<void()> openGuidePanel;
        std::function<void()> closeGuidePanel;
        std::function<void()> prewarmGuidePanel;  // the guide and its pictures loaded ahead
        std::function<void(const std::string& text)> showSingleBtnPopup;
        // The HUD, continued.
        std::function<bool()> isReturnTool;            // MainUI.isReturnTool
        std::function<void()> showUnlockAllTool;       // MainUI.ShowUnLockAllToolTool()
        std::function<void()> hideUnlockAllTool;       // MainUI.HideUnLockAllToolTool()
        std::function<void(int step)> diyHilightItem;  // the DIY bar's current step
        // The task's scoring: how well a style matches (3 high, 2 moderate, 1 low, 0 not listed)
        // and the style strip's pending pick.
        std::function<int(const std::string& iconName)> iconMatchLevel;
        std::function<void(const std::string& iconName)> saveTempScore;
        std::function<void()> removeTempScore;
        // The tools' input guard: presses are taken only while it is on and off the HUD.
        std::function<bool()> mouseButtonOnUse;       // SettingUI.GetMouseButtonOnUse
        std::function<bool()> isPointerOverUIObject;  // SettingUI.IsPointerOverUIObject()
        // Haptics (VibrateTest): one 50 ms pulse as a tool attaches to or finishes on its
        // target; a run of 30 ms pulses every 0.02 s of game time for `seconds` while a tool
        // works by itself (the service runs the routine; nothing when vibration is off).
        std::function<void()> vibrateOnce;
        std::function<void(float seconds)> vibrateAuto;
        std::function<void()> vibrateOnDrag;  // one 30 ms pulse, on every frame of a drag
        // The HUD, continued: MainUI.isCanNextTool (the next-tool button takes presses).
        std::function<void(bool)> setCanNextTool;
        // The step bar: the pending or current icon of step `toolName` shows `iconName`'s
        // tool icon instead (a step whose second tool takes over).
        std::function<void(const std::string& toolName, const std::string& iconName)> setStepIcon;
        // The finger guide shows picture `name` of the sprite group "GuideImage" (while open).
        std::function<void(const std::string& name)> setGuidePicture;
        // The HUD's next-tool button runs these as it leaves the face-sticker step
        // ("MianBuZhuangShi") and the clothes step ("YiFu"): MainUI.mbFinishCallbcak and
        // zsFinishCallbcak, set by the decoration tool.
        std::function<void(std::function<void()>)> setMbFinishCallback;
        std::function<void(std::function<void()>)> setZsFinishCallback;
        // The HUD in DIY mode: open it flying in (the one-item list holding true), and its DIY
        // step bar: built for level `level`'s tools, a step back to pending, scrolled to the
        // current step.
        std::function<void()> openMainUIFlyIn;
        std::function<void(int level)> diyTitleInitTile;
        std::function<void(int step)> diyResetItem;
        std::function<void()> diyTitleSetPos;
        // The DIY window's pending callback, run (and dropped) as a DIY character loads.
        std::function<void()> runDIYWindowCallback;
        // The HUD's top band (Back, settings, the step panel): how far it reaches down from the
        // screen's top edge, in screen pixels, where it rests (a fly-in under way not counted);
        // nothing while the HUD is not open.
        std::function<std::optional<float>()> hudTopBandDepth;
    };
    static Hooks& hooks();
    static void ResetForTests();

    static bool Has(std::function<void()> Hooks::*entry);

    static void OpenMainUI();
    static void UpdateTitle();
    static void TitleInitTile(int level);
    static void TitleSetItemFinished(int tool);
    static void SetTitleStepText(const std::string& text);
    static void OnClickNextLevelBtn();
    static void SetReturnTool(bool on);
    static void SetHudControlShown(HudControl control, bool shown);
    static bool IsHudControlShown(HudControl control);
    static void DiySetItemFinished(int step);
    static void OpenHomePage();
    static void OpenTaskChat();
    static bool LastLevelScored(int levelCount);
    static void OpenBooth(int levelCount);
    static void SetToolSelectCanChangeIcon(bool on);
    static void EyeFollowInit();
    static void StopWink();
    static void CancelBGImage();
    static void InitAds();
    static void HideBanner();
    static void ShowBanner();
    static void LogCustomEvent(const std::string& name, const EventParams& params);
    static bool CheckAndroidPermission(const std::string& permission);
    static void LoadDIYCharacterFromIndex(int index);
    static void LogRewardVideoCallback();
    static void OpenTipsLayer();
    static void OpenGuidePanel();
    static void CloseGuidePanel();
    static void PrewarmGuidePanel();
    static void ShowSingleBtnPopup(const std::string& text);
    static bool IsReturnTool();
    static void ShowUnlockAllTool();
    // Hides the HUD's unlock-all button; nothing (and no line) without a HUD.
    static void HideUnlockAllTool();
    static void DiyHilightItem(int step);
    static int IconMatchLevel(const std::string& iconName);
    static void SaveTempScore(const std::string& iconName);
    static void RemoveTempScore();
    // Absent, the guard lets presses through (a build without the settings window).
    static bool MouseButtonOnUse();
    static bool IsPointerOverUIObject();
    static void VibrateOnce();
    static void VibrateAuto(float seconds);
    static void VibrateOnDrag();
    static void SetCanNextTool(bool on);
    static void SetStepIcon(const std::string& toolName, const std::string& iconName);
    static void SetGuidePicture(const std::string& name);
    static void SetMbFinishCallback(std::function<void()> callback);
    static void SetZsFinishCallback(std::function<void()> callback);
    static void OpenMainUIFlyIn();
    static void DiyTitleInitTile(int level);
    static void DiyResetItem(int step);
    static void DiyTitleSetPos();
    // Quiet when no window waits with a callback (the entry is the DIY window's own).
    static void RunDIYWindowCallback();
    // Quiet when absent (a stage without the HUD has no band): nothing.
    static std::optional<float> HudTopBandDepth();

    static const char* ToString(HudControl control);
};

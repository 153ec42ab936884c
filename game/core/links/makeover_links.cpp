/*
 * Carries the makeover controller's requests to entries that other modules install in one shared
 * Hooks table. Most wrappers hand a log label, the entry and the arguments to Call or CallVoid,
 * which test for an absent entry, run a present one and log what it throws. A query supplies its
 * own fallback for both cases, so its caller cannot tell an absent or failing entry from a real
 * answer of that value. Nothing is queued: a call made before its entry is installed is lost.
 */
#include "game/core/links/makeover_links.h"

#include <exception>
#include <set>

#include "engine/core/log.h"

namespace {

// Keyed by label, not by entry, so entries that share a label also share one log line.
std::set<std::string>& Reported() {
    static std::set<std::string> names;
    return names;
}

void NotAvailable(const char* name) {
    // insert().second is true only for a label not yet in the set. A missing entry called on each
    // frame for 5 s at 60 frames a second writes one line, not 300.
    if (Reported().insert(name).second)
        Engine::Log::Info("Makeover", Engine::Log::Cat(name, " is not available"));
}

// Calls an installed entry, catching what it throws; `fallback` when it is absent or throws.
template <class R, class... A>
R Call(const char* name, const std::function<R(A...)>& entry, R fallback, A... args) {
    if (!entry) {
        NotAvailable(name);
        return fallback;
    }
    try {
        if constexpr (std::is_void_v<R>)
            entry(args...);
        else
            return entry(args...);
    } catch (const std::exception& e) {
        // Exceptions are logged on every failing call, not once per label; control then goes on to
        // the fallback.
        Engine::Log::Error("Makeover", Engine::Log::Cat(name, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("Makeover", Engine::Log::Cat(name, " threw"));
    }
    if constexpr (!std::is_void_v<R>) return fallback;
}

// The counterpart of Call for entries without an answer. Callers name A explicitly where it is a
// reference: deduced from a string argument, A would be std::string and clash with the const
// std::string& in the entry's type, and the call would not compile.
template <class... A>
void CallVoid(const char* name, const std::function<void(A...)>& entry, A... args) {
    if (!entry) {
        NotAvailable(name);
        return;
    }
    try {
        entry(args...);
    } catch (const std::exception& e) {
        Engine::Log::Error("Makeover", Engine::Log::Cat(name, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("Makeover", Engine::Log::Cat(name, " threw"));
    }
}

}  // namespace

// Built on first use, so a module can install entries at any point of startup, static
// initialization included. An entry stays until it is replaced or reset, so whatever it captures
// by reference or pointer must live that long.
MakeoverLinks::Hooks& MakeoverLinks::hooks() {
    static Hooks h;
    return h;
}

void MakeoverLinks::ResetForTests() {
    // Both must be cleared: with the old labels kept, an absence logged in one test would stay
    // silent in the next.
    hooks() = Hooks{};
    Reported().clear();
}

// Takes a pointer to member, as in Has(&MakeoverLinks::Hooks::openMainUI), and neither calls the
// entry nor logs. Only entries without arguments and result fit the parameter.
bool MakeoverLinks::Has(std::function<void()> Hooks::*entry) {
    return static_cast<bool>(hooks().*entry);
}

const char* MakeoverLinks::ToString(HudControl control) {
    switch (control) {
        case HudControl::NextToolBtn:
            return "nextToolBtn";
        case HudControl::LastToolBtn:
            return "lastToolBtn";
        case HudControl::NextLevelBtn:
            return "nextLevelBtn";
        case HudControl::PhotoBtn:
            return "photoBtn";
        case HudControl::DiyTitleUi:
            return "diytitleUi";
        case HudControl::TitleUi:
            return "titleUI";
    }
    return "?";
}

void MakeoverLinks::OpenMainUI() {
    CallVoid("MainUI", hooks().openMainUI);
}
void MakeoverLinks::UpdateTitle() {
    CallVoid("MainUI.UpdateTitle", hooks().updateTitle);
}
void MakeoverLinks::TitleInitTile(int level) {
    CallVoid<int>("MainUI.titleUI.InitTile", hooks().titleInitTile, level);
}
void MakeoverLinks::TitleSetItemFinished(int tool) {
    CallVoid<int>("MainUI.titleUI.SetItemFinished", hooks().titleSetItemFinished, tool);
}
void MakeoverLinks::SetTitleStepText(const std::string& text) {
    CallVoid<const std::string&>("MainUI.titleUI.curTitleTxt", hooks().setTitleStepText, text);
}
void MakeoverLinks::OnClickNextLevelBtn() {
    CallVoid("MainUI.OnClickNextLevelBtn", hooks().onClickNextLevelBtn);
}
void MakeoverLinks::SetReturnTool(bool on) {
    CallVoid<bool>("MainUI.isReturnTool", hooks().setReturnTool, on);
}
void MakeoverLinks::SetHudControlShown(HudControl control, bool shown) {
    CallVoid<HudControl, bool>("MainUI controls", hooks().setHudControlShown, control, shown);
}
// Shares its label with SetHudControlShown: when both entries are absent, only the first call of
// either is logged.
bool MakeoverLinks::IsHudControlShown(HudControl control) {
    return Call<bool, HudControl>("MainUI controls", hooks().isHudControlShown, false, control);
}
void MakeoverLinks::DiySetItemFinished(int step) {
    CallVoid<int>("MainUI.diytitleUi.SetItemFinished", hooks().diySetItemFinished, step);
}
void MakeoverLinks::OpenHomePage() {
    CallVoid("HomePageUI", hooks().openHomePage);
}
void MakeoverLinks::OpenTaskChat() {
    CallVoid("TaskUI", hooks().openTaskChat);
}
// Takes the count, not an index: for 5 levels the argument is 5 and the level asked about is 4.
bool MakeoverLinks::LastLevelScored(int levelCount) {
    return Call<bool, int>("TaskDataModel", hooks().lastLevelScored, false, levelCount);
}
void MakeoverLinks::OpenBooth(int levelCount) {
    CallVoid<int>("CaptureUI", hooks().openBooth, levelCount);
}
void MakeoverLinks::SetToolSelectCanChangeIcon(bool on) {
    CallVoid<bool>("ToolSelectPanel.isCanChangeIcon", hooks().setToolSelectCanChangeIcon, on);
}
void MakeoverLinks::EyeFollowInit() {
    CallVoid("EyeFollow.Init", hooks().eyeFollowInit);
}
void MakeoverLinks::StopWink() {
    CallVoid("WinkMgr.StopWink", hooks().stopWink);
}
void MakeoverLinks::CancelBGImage() {
    CallVoid("RoleBGControl.CancelBGImage", hooks().cancelBGImage);
}
void MakeoverLinks::InitAds() {
    CallVoid("AdMgr.InitAds", hooks().initAds);
}
void MakeoverLinks::HideBanner() {
    CallVoid("AdMgr.HideBanner", hooks().hideBanner);
}
void MakeoverLinks::ShowBanner() {
    CallVoid("AdMgr.ShowBanner", hooks().showBanner);
}
void MakeoverLinks::LogCustomEvent(const std::string& name, const EventParams& params) {
    if (!hooks().logCustomEvent) {
        NotAvailable("DaDianEventMgr.LogCustomEvent");
        return;
    }
    CallVoid<const std::string&, const EventParams&>("DaDianEventMgr.LogCustomEvent", hooks().logCustomEvent,
                                                     name, params);
}
// Also false when the check is absent or throws, so a permission counts as not granted unless an
// entry says otherwise.
bool MakeoverLinks::CheckAndroidPermission(const std::string& permission) {
    return Call<bool, const std::string&>("CommonUtils.CheckAndroidPermission",
                                          hooks().checkAndroidPermission, false, permission);
}
void MakeoverLinks::LoadDIYCharacterFromIndex(int index) {
    CallVoid<int>("CanvasController.LoadDIYCharacterFromIndex", hooks().loadDIYCharacterFromIndex, index);
}
void MakeoverLinks::LogRewardVideoCallback() {
    CallVoid("DaDianEventMgr.LogRewardVideoCallback", hooks().logRewardVideoCallback);
}
void MakeoverLinks::OpenTipsLayer() {
    CallVoid("TipsMgrUI", hooks().openTipsLayer);
}
void MakeoverLinks::OpenGuidePanel() {
    CallVoid("GuidePanelUI", hooks().openGuidePanel);
}
void MakeoverLinks::CloseGuidePanel() {
    CallVoid("GuidePanelUI.OnClose", hooks().closeGuidePanel);
}
void MakeoverLinks::PrewarmGuidePanel() {
    CallVoid("GuidePanelUI.PrewarmPictures", hooks().prewarmGuidePanel);
}
void MakeoverLinks::ShowSingleBtnPopup(const std::string& text) {
    CallVoid<const std::string&>("SingleBtnPopupUI", hooks().showSingleBtnPopup, text);
}
// The flag is not stored here: after SetReturnTool(true) this still answers false unless the
// installed entry reports true.
bool MakeoverLinks::IsReturnTool() {
    return Call<bool>("MainUI.isReturnTool", hooks().isReturnTool, false);
}
void MakeoverLinks::ShowUnlockAllTool() {
    CallVoid("MainUI.ShowUnLockAllToolTool", hooks().showUnlockAllTool);
}
void MakeoverLinks::HideUnlockAllTool() {
    if (hooks().hideUnlockAllTool) hooks().hideUnlockAllTool();
}
void MakeoverLinks::DiyHilightItem(int step) {
    CallVoid<int>("MainUI.diytitleUi.HilightItem", hooks().diyHilightItem, step);
}
// Gives 0 for a missing or failing entry, the same answer as for a style that is not listed.
int MakeoverLinks::IconMatchLevel(const std::string& iconName) {
    return Call<int, const std::string&>("TaskDataModel.curTaskMatchItemData", hooks().iconMatchLevel, 0,
                                         iconName);
}
void MakeoverLinks::SaveTempScore(const std::string& iconName) {
    CallVoid<const std::string&>("TaskDataModel.SaveTempScore", hooks().saveTempScore, iconName);
}
void MakeoverLinks::RemoveTempScore() {
    CallVoid("TaskDataModel.RemoveTempScore", hooks().removeTempScore);
}
// The fallback is true, so an entry that throws also counts as the guard being on.
bool MakeoverLinks::MouseButtonOnUse() {
    return Call<bool>("SettingUI.GetMouseButtonOnUse", hooks().mouseButtonOnUse, true);
}
bool MakeoverLinks::IsPointerOverUIObject() {
    return Call<bool>("SettingUI.IsPointerOverUIObject", hooks().isPointerOverUIObject, true);
}
void MakeoverLinks::VibrateOnce() {
    CallVoid("VibrateTest.VibrateOnce", hooks().vibrateOnce);
}
void MakeoverLinks::VibrateAuto(float seconds) {
    CallVoid<float>("VibrateTest.VibrateAuto", hooks().vibrateAuto, seconds);
}
void MakeoverLinks::VibrateOnDrag() {
    CallVoid("VibrateTest.VibrateOnDrag", hooks().vibrateOnDrag);
}
void MakeoverLinks::SetCanNextTool(bool on) {
    CallVoid<bool>("MainUI.isCanNextTool", hooks().setCanNextTool, on);
}
// Both arguments are strings, so swapping them still compiles: the step comes first, then the
// icon.
void MakeoverLinks::SetStepIcon(const std::string& toolName, const std::string& iconName) {
    CallVoid<const std::string&, const std::string&>("MainUI.titleUI step icon", hooks().setStepIcon,
                                                     toolName, iconName);
}
void MakeoverLinks::SetGuidePicture(const std::string& name) {
    CallVoid<const std::string&>("GuidePanelUI.guideImage", hooks().setGuidePicture, name);
}

// The callback is handed over, not run, and is dropped when no entry is installed. CallVoid passes
// its own parameter as an lvalue, so the entry receives a copy, along with a copy of any state
// captured by value.
void MakeoverLinks::SetMbFinishCallback(std::function<void()> callback) {
    CallVoid<std::function<void()>>("MainUI.mbFinishCallbcak", hooks().setMbFinishCallback,
                                    std::move(callback));
}

void MakeoverLinks::SetZsFinishCallback(std::function<void()> callback) {
    CallVoid<std::function<void()>>("MainUI.zsFinishCallbcak", hooks().setZsFinishCallback,
                                    std::move(callback));
}
void MakeoverLinks::OpenMainUIFlyIn() {
    CallVoid("MainUI (fly in)", hooks().openMainUIFlyIn);
}
void MakeoverLinks::DiyTitleInitTile(int level) {
    CallVoid<int>("MainUI.diytitleUi.InitTile", hooks().diyTitleInitTile, level);
}
void MakeoverLinks::DiyResetItem(int step) {
    CallVoid<int>("MainUI.diytitleUi.ResetItem", hooks().diyResetItem, step);
}
void MakeoverLinks::DiyTitleSetPos() {
    CallVoid("MainUI.diytitleUi.SetPos", hooks().diyTitleSetPos);
}
void MakeoverLinks::RunDIYWindowCallback() {
    // Tested first because CallVoid would log an absent entry. The call still goes through
    // CallVoid so that an exception from the callback is caught.
    if (hooks().runDIYWindowCallback) CallVoid("DIYWindowUI.callback", hooks().runDIYWindowCallback);
}
std::optional<float> MakeoverLinks::HudTopBandDepth() {
    const auto& entry = hooks().hudTopBandDepth;
    // Returns before Call, which would log the absence. An empty result, here or after a throw,
    // means that no band is known, which differs from a depth of 0.
    if (!entry) return std::nullopt;
    return Call<std::optional<float>>("MainUI.topViewTrans", entry, std::nullopt);
}

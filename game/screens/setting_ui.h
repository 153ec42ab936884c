#pragma once
// SettingUI: the settings window (sound, music and vibration switches stored in the preference
// store; privacy-policy, terms-of-use and contact buttons), and the input guard that every
// makeup tool checks before it takes a press.
//
// Input guard (statics):
//   GetMouseButtonOnUse      true while no modal window is open. A plain switch, last writer
//                            wins: the settings window, the host's settings panel messages, the
//                            HUD's quit confirmation, the replay picker and the DIY window turn
//                            it off on open and on again on close.
//   IsPointerOverUIObject()  true when the pointer (mouse or first finger) is over none of the
//                            HUD's blocking controls, i.e. a tool may take the press: a UI hit
//                            blocks when its object's name is exactly "BottomBar",
//                            "ToolSelectPanel", "HomeBtn", "BtnSetting" or "BottomView", or
//                            contains "QuitGameUI", "SettingUI_window" or "Viewport", or its
//                            parent's name contains "Viewport", or its name contains
//                            "Background". No UI hit at all: true.
//
// Preference keys (int 1 on / 0 off; a missing key reads 1): "SoundOn", "MusicOn", "VibrateOn".
//
// The window: open = guard off, body pops in (scale 0 -> 1 in 0.3 s), the host is asked to show
// its native panel at the window's screen point ("showSettingNative", one list of two doubles:
// x, screen height - y + 50); close = "hideSettingNative" (one empty string list), guard on,
// base close. The host reports its panel by the messages SettingUIOnShow / SettingUIOnHide to
// this screen's object ("SettingUI"), which turn the guard off / on.
//
// Switches are read when the screen is made (OnInit) and after every change; the toggles'
// value-changed events call ChangeSounds / ChangeVibration (bound in the template). Refreshing
// sets the toggles without raising their events, so a refresh never writes the store.
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class RectTransform;
class Toggle;
template <class C>
class TypeBuilder;
}  // namespace Engine

class SettingUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::SettingUI;
    static constexpr const char* kSoundOnKey = "SoundOn";
    static constexpr const char* kMusicOnKey = "MusicOn";
    static constexpr const char* kVibrateOnKey = "VibrateOn";

    static inline bool GetMouseButtonOnUse = true;
    static bool IsPointerOverUIObject();
    // Fills the makeover table's input-guard entries (done at load; tests call it again).
    static void InstallLinks();
    // The name test of one hit (exposed for the guard's table of cases).
    static bool IsBlockingName(const std::string& name, const std::string& parentName);

    Engine::Ref<Engine::Toggle> toggleMusic, toggleSound, toggleVibrate;
    Engine::Ref<Engine::RectTransform> panel;
    Engine::Ref<Engine::Button> btnClose;  // closes the window (template)

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    void ChangeSounds();
    void ChangeVibration();
    void RefreshSounds();
    void RefreshVibration();
    void SettingUIOnShow();
    void SettingUIOnHide();
    void OnClickPrivacyBtn();
    void OnClickServiceBtn();
    void OnClickContactWeBtn();
    void OnClickCloseBtn();

    static void Describe(Engine::TypeBuilder<SettingUI>& t);
};

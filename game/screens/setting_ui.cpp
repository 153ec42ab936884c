/*
 * Runs the settings window and holds the input guard that the makeup tools ask before a press. At
 * load it registers its handlers by name and puts the two guard queries into the makeover hook
 * table. A toggle change runs a Change method, which writes the preference store and then calls
 * the matching Refresh method. Refresh reads the store back and passes the values to the toggles
 * and to the audio manager or the vibration link, so the store decides what is shown and applied.
 * Opening and closing switch the shared guard flag and ask the host to show or hide its native
 * panel.
 */
#include "game/screens/setting_ui.h"

#include <vector>

#include "game/core/audio_manager.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/host/host_bridge.h"
#include "engine/input/input.h"
#include "engine/io/prefs.h"
#include "engine/render/camera.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/screens/contact_we_ui.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"

ENGINE_COMPONENT(SettingUI, "SettingUI")

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("ChangeSounds", &SettingUI::ChangeSounds);
    Engine::MessageTable::Register("ChangeVibration", &SettingUI::ChangeVibration);
    Engine::MessageTable::Register("SettingUIOnShow", &SettingUI::SettingUIOnShow);
    Engine::MessageTable::Register("SettingUIOnHide", &SettingUI::SettingUIOnHide);
    Engine::MessageTable::Register("OnClickPrivacyBtn", &SettingUI::OnClickPrivacyBtn);
    Engine::MessageTable::Register("OnClickServiceBtn", &SettingUI::OnClickServiceBtn);
    Engine::MessageTable::Register("OnClickContactWeBtn", &SettingUI::OnClickContactWeBtn);
    Engine::MessageTable::Register("OnClickCloseBtn", &SettingUI::OnClickCloseBtn);
    SettingUI::InstallLinks();
}

void SettingUI::InstallLinks() {
    // The lambda reads the flag at each call, so a later write by any window is seen; storing the
    // value here would freeze it as it was at load.
    MakeoverLinks::hooks().mouseButtonOnUse = [] { return GetMouseButtonOnUse; };
    MakeoverLinks::hooks().isPointerOverUIObject = [] { return IsPointerOverUIObject(); };
}

namespace {

bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// A stored value other than 1 counts as off, so 0 and 2 read the same.
bool ReadSwitch(const char* key) {
    return Engine::Prefs::GetInt(key, 1) == 1;
}

// The toggle's target graphic is the "off" look: shown only while the option is off.
void ShowOffLook(Engine::Toggle* toggle, bool optionOn) {
    if (!toggle) return;
    Engine::Graphic* look = toggle->targetGraphic();
    if (!look) return;
    if (look->sceneObject() == toggle->sceneObject())
        look->SetEnabled(!optionOn);  // keep the toggle itself alive
    else
        look->sceneObject()->SetActive(!optionOn);
}

// If the change event were raised, setting the sound toggle in RefreshSounds would run
// ChangeSounds while the music toggle still had its old state, and that old state would be saved
// over the stored one.
void SetToggle(Engine::Toggle* toggle, bool on) {
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}

}  // namespace

void SettingUI::Describe(Engine::TypeBuilder<SettingUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("toggleMusic", &SettingUI::toggleMusic)
        .Field("toggleSound", &SettingUI::toggleSound)
        .Field("toggleVibrate", &SettingUI::toggleVibrate)
        .Field("panel", &SettingUI::panel)
        .Field("btnClose", &SettingUI::btnClose);
}

// The first five names must match whole, so "HomeBtn2" passes, while the other tests accept the
// word anywhere, so "Background_01" blocks. Case matters. The parent test reaches only direct
// children of a "Viewport" object; deeper descendants block only through their own name or that of
// their own parent.
bool SettingUI::IsBlockingName(const std::string& name, const std::string& parentName) {
    if (name == "BottomBar" || name == "ToolSelectPanel" || name == "HomeBtn" || name == "BtnSetting" ||
        name == "BottomView")
        return true;
    if (Contains(name, "QuitGameUI") || Contains(name, "SettingUI_window") || Contains(name, "Viewport"))
        return true;
    if (Contains(parentName, "Viewport")) return true;
    return Contains(name, "Background");
}

bool SettingUI::IsPointerOverUIObject() {
    Engine::Vector3 pointer = Engine::Input::mousePosition();
    std::vector<Engine::RaycastResult> hits =
        Engine::EventSystem::current().RaycastAll({pointer.x, pointer.y});
    // All hits are examined, not just the topmost, so a blocking control lying under a harmless
    // graphic still stops the tool.
    for (const Engine::RaycastResult& hit : hits) {
        if (!hit.isUI) continue;  // the guard is about interface elements only
        Engine::SceneObject* o = hit.gameObject.Get();
        if (!o) continue;
        // The conditional yields a temporary string whose life the const reference extends to the
        // end of this pass. An object without a parent gets an empty parent name, which cannot
        // match.
        const std::string& parentName = o->parent() ? o->parent()->name() : std::string();
        if (IsBlockingName(o->name(), parentName)) return false;
    }
    return true;
}

void SettingUI::OnInit() {
    BaseUI::OnInit();
    if (btnClose) ObjectExtension::BindEvent(btnClose.Get(), [this] { OnClickCloseBtn(); });
    // The host answers its settings panel by message to this object.
    Engine::Host().AllowMessage(objectName(), "SettingUIOnShow");
    Engine::Host().AllowMessage(objectName(), "SettingUIOnHide");
    RefreshSounds();
    RefreshVibration();
}

void SettingUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    GetMouseButtonOnUse = false;
    if (panel) {
        // The previous opening left the body at full size, so it is set back to zero each time;
        // otherwise the tween would have nothing to grow.
        panel->SetLocalScale({0, 0, 0});
        Engine::Tweens::Scale(panel.Get(), Engine::Vector3{1, 1, 1}, 0.3f);
    }

    // Where the host places its native panel: this screen's point, from the top of the screen.
    Engine::Vector3 screen;
    Engine::SceneObject* uiCameraObject = Engine::SceneObject::Find("UI Camera");
    Engine::Camera* uiCamera = uiCameraObject ? uiCameraObject->Get<Engine::Camera>() : nullptr;
    // If neither the camera nor a parent canvas is found, the point keeps its default-constructed
    // value and the host is still asked to show its panel.
    if (uiCamera) {
        screen = uiCamera->WorldToScreenPoint(transform()->position());
    } else if (auto* canvas = sceneObject()->GetInParent<Engine::Canvas>()) {
        // An overlay canvas has no camera: its own conversion gives the same point.
        Engine::Vector2 p = canvas->rootCanvas()->WorldToScreenPoint(transform()->position());
        screen = {p.x, p.y, 0};
    }
    const float screenHeight = Engine::UISystem::Current().screenSize().y;
    Engine::Log::Error("SettingUI",
                       Engine::Log::Format("{0} {1} {2}", screen.x, screenHeight - screen.y, screen.z));
    // Screen points count y upwards from the bottom, while the host wants the distance from the
    // top. With a height of 1920 and a y of 1200, this gives 1920 - 1200 + 50 = 770.
    const float top = screenHeight - screen.y + 50.0f;
    ScreenLinks::InvokeAndroidMethod(
        "showSettingNative", {std::vector<double>{static_cast<double>(screen.x), static_cast<double>(top)}});
}

void SettingUI::OnClose() {
    ScreenLinks::InvokeAndroidMethod("hideSettingNative", {std::vector<std::string>{}});
    GetMouseButtonOnUse = true;
    BaseUI::OnClose();
}

void SettingUI::RefreshSounds() {
    const bool soundOn = ReadSwitch(kSoundOnKey);
    const bool musicOn = ReadSwitch(kMusicOnKey);
    SetToggle(toggleSound.Get(), soundOn);
    SetToggle(toggleMusic.Get(), musicOn);
    // A missing audio manager only leaves the sound unchanged; the toggles and their off looks
    // still follow the store.
    if (auto* audio = AudioManager::Ins())
        audio->SetSoundsOnOff(soundOn, musicOn);
    else
        Engine::Log::Warning("SettingUI", "no AudioManager to apply the sound switches to");
    ShowOffLook(toggleSound.Get(), soundOn);
    ShowOffLook(toggleMusic.Get(), musicOn);
}

void SettingUI::RefreshVibration() {
    const bool vibrateOn = ReadSwitch(kVibrateOnKey);
    SetToggle(toggleVibrate.Get(), vibrateOn);
    ScreenLinks::SetVibrateOn(vibrateOn);
    ShowOffLook(toggleVibrate.Get(), vibrateOn);
}

void SettingUI::ChangeSounds() {
    // Both switches are written on either toggle's change; a toggle missing from the template
    // leaves its stored value as it was.
    const int sound = toggleSound ? (toggleSound->isOn() ? 1 : 0) : Engine::Prefs::GetInt(kSoundOnKey, 1);
    const int music = toggleMusic ? (toggleMusic->isOn() ? 1 : 0) : Engine::Prefs::GetInt(kMusicOnKey, 1);
    // The values must be stored before RefreshSounds runs, because it reads the store and not the
    // toggles; refreshing first would flip the changed toggle back to its old state.
    Engine::Prefs::SetInt(kSoundOnKey, sound);
    Engine::Prefs::SetInt(kMusicOnKey, music);
    Engine::Prefs::Save();
    RefreshSounds();
}

// Keeps the same order as ChangeSounds: write, save, then refresh from the store. Without a toggle
// the stored value is written back, and a missing key becomes a stored 1.
void SettingUI::ChangeVibration() {
    const int vibrate =
        toggleVibrate ? (toggleVibrate->isOn() ? 1 : 0) : Engine::Prefs::GetInt(kVibrateOnKey, 1);
    Engine::Prefs::SetInt(kVibrateOnKey, vibrate);
    Engine::Prefs::Save();
    RefreshVibration();
}

void SettingUI::SettingUIOnShow() {
    GetMouseButtonOnUse = false;
}
void SettingUI::SettingUIOnHide() {
    GetMouseButtonOnUse = true;
}

void SettingUI::OnClickPrivacyBtn() {
    ScreenLinks::OpenPrivacyPolicy();
}
void SettingUI::OnClickServiceBtn() {
    ScreenLinks::OpenServiceAgreement();
}

void SettingUI::OnClickContactWeBtn() {
    // This neither closes the settings window nor touches the guard flag.
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<ContactWeUI>();
}

void SettingUI::OnClickCloseBtn() {
    // CloseSelf is the fallback that lets the button work in a scene without a screen manager.
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnClose<SettingUI>();
    else
        CloseSelf();
}

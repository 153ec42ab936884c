/*
 * Runs the DIY resume-or-restart question and the leaving of a DIY makeover from one window, with
 * the mode text kept in isEnter choosing the branch in OnOpen and in both button handlers. Taps
 * arrive from the window's own buttons or, by message name, from the host's dialog. A restart
 * leaves its follow-up work in callback, which the load hook registered here takes and runs later.
 * Leaving goes through leave_, which OnOpen and OnClose both stop.
 */
#include "game/screens/diy_window_ui.h"

#include "game/core/audio_manager.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/messages.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/host/host_bridge.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/io/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"
#include "game/makeover/canvas_controller.h"
#include "game/screens/leave_for_home.h"
#include "game/screens/setting_ui.h"

ENGINE_COMPONENT(DIYWindowUI, "DIYWindowUI")

ENGINE_ON_LOAD {
    // The host's own dialog answers the hidden "Quit" window by these messages.
    Engine::MessageTable::Register("OnClickBtnConfirm", &DIYWindowUI::OnClickBtnConfirm);
    Engine::MessageTable::Register("OnClickCancelBtn", &DIYWindowUI::OnClickCancelBtn);
    // A DIY character starting to load runs the restart's callback, once.
    MakeoverLinks::hooks().runDIYWindowCallback = [] {
        auto* mgr = Core::Mgrs::UIMgr::Ins();
        DIYWindowUI* window = mgr ? mgr->GetUI<DIYWindowUI>() : nullptr;
        if (!window || !window->callback) return;
        // The callback is moved out and the member cleared before the call, so a load started from
        // inside it finds nothing to run a second time.
        std::function<void()> pending = std::move(window->callback);
        window->callback = nullptr;
        pending();
    };
}

namespace {

void SetLabel(Engine::Text* label, const std::string& text) {
    if (!label) return;
    if (auto* lang = GPLocalizeMgr::Ins()) label->SetFont(lang->CurFont());
    label->SetText(text);
}

void CloseHomeScreen() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose(Core::ScreenType::HomePageUI);
}

}  // namespace

void DIYWindowUI::Describe(Engine::TypeBuilder<DIYWindowUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("panel", &DIYWindowUI::panel)
        .Field("btnConfirm", &DIYWindowUI::btnConfirm)
        .Field("btnCancel", &DIYWindowUI::btnCancel)
        .Field("title", &DIYWindowUI::title)
        .Field("quit", &DIYWindowUI::quit)
        .Field("stay", &DIYWindowUI::stay)
        .Field("openSound", &DIYWindowUI::openSound);
}

void DIYWindowUI::OnInit() {
    BaseUI::OnInit();
    transform()->SetLocalPosition({0, 0, 0});
    if (btnConfirm) ObjectExtension::BindEvent(btnConfirm.Get(), [this] { OnClickBtnConfirm(); });
    if (btnCancel) ObjectExtension::BindEvent(btnCancel.Get(), [this] { OnClickCancelBtn(); });
    // In "Quit" mode the host's own dialog answers through these.
    Engine::Host().AllowMessage(objectName(), "OnClickBtnConfirm");
    Engine::Host().AllowMessage(objectName(), "OnClickCancelBtn");
}

void DIYWindowUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    SetLabel(title.Get(), args.GetString(0));
    SetLabel(quit.Get(), args.GetString(1));
    SetLabel(stay.Get(), args.GetString(2));
    // The fourth argument is the mode: exactly "Enter" shows this window, and anything else, an
    // empty text included, takes the leaving branch.
    isEnter = args.GetString(3);
    SettingUI::GetMouseButtonOnUse = false;
    if (panel) {
        panel->SetLocalScale({0, 0, 0});
        Engine::Tweens::Scale(panel.Get(), Engine::Vector3{1, 1, 1}, 0.3f);
    }
    // Leftovers of an earlier opening are dropped here: OnClose does not clear callback, so
    // without this line an old restart could still run after the window is opened again.
    callback = nullptr;
    leave_.Stop(*this);
    if (isEnter == kEnterMode) {
        ObjectExtension::SetShow(sceneObject());
        if (auto* audio = AudioManager::Ins()) audio->PlaySoundOnce(openSound);
    } else {
        // The host shows its own dialog; nothing of this window may show or take taps.
        ObjectExtension::SetHide(sceneObject());
    }
}

void DIYWindowUI::OnClickBtnConfirm() {
    if (isEnter == kEnterMode) {
        ScreenLinks::LoadDIYProgress();
        ScreenLinks::SetIsDIY(true);
        CloseHomeScreen();
        CloseSelf();
        return;
    }
    // The window closes inside the completion function and not right after Start, because OnClose
    // stops leave_ and an early close would cut the leaving short.
    leave_.Start(*this, panel.Get(), [this] {
        ScreenLinks::OnBackToMain();
        CloseSelf();
    });
}

void DIYWindowUI::OnClickCancelBtn() {
    if (isEnter == kEnterMode) {
        ScreenLinks::SetCurDIYToolIndex(0);
        Engine::Prefs::SetString(kProgressKey, "");
        // Set before the load call below, so that the hook finds it even if the load begins at
        // once. The Ref is tested when it runs: with the window gone, the finish flags are still
        // reset directly through ScreenLinks.
        callback = [self = Engine::Ref<DIYWindowUI>(this)] {
            if (self)
                self->RestFinish();
            else
                ScreenLinks::ResetToolFinish();
        };
        ScreenLinks::LoadDIYCharacterFromIndex(0);
        CloseHomeScreen();
    }
    CloseSelf();
}

void DIYWindowUI::RestFinish() {
    ScreenLinks::ResetToolFinish();
}

void DIYWindowUI::OnClose() {
    // A leave still in progress is stopped before the base class closes the window, as its
    // completion function uses this object.
    leave_.Stop(*this);
    BaseUI::OnClose();
    SettingUI::GetMouseButtonOnUse = true;
}

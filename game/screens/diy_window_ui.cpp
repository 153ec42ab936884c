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
#include "game/screens/guide_panel_ui.h"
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
    isEnter = args.GetString(3);
    SettingUI::GetMouseButtonOnUse = false;
    if (panel) {
        panel->SetLocalScale({0, 0, 0});
        Engine::Tweens::Scale(panel.Get(), Engine::Vector3{1, 1, 1}, 0.3f);
    }
    callback = nullptr;
    leaving_ = false;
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
    if (leaving_) return;
    leaving_ = true;
    StartRoutine(LeaveForHome());
}

// The home's art (and the story's on it) is decoded in the background before the home opens, not
// in its first frame; and only once the character has gone, so the two are never held together.
// Meanwhile a still of the screen stands in for the game: the window stays open under it (the
// game takes no taps), kHomeWaitSeconds at most after she has gone.
Engine::Routine DIYWindowUI::LeaveForHome() {
    GuidePanelUI::LetGoOfPictures();  // read ahead for her next step; the shown one stays
    Engine::Resources::UnloadUnusedAssets();
    co_await Engine::Wait::Frame();  // the driver frees them at the end of a frame
    if (!leaving_) co_return;
    if (ShowStill()) {
        co_await Engine::Wait::Frame();  // she goes a frame after the still first shows
        if (!leaving_) co_return;
        if (CanvasController* c = CanvasController::Ins()) {
            // Her step goes first, as leaving ends it anyway: nothing works on her once she has gone.
            c->KillStepTweens();
            c->DestoryTool();
            c->LetGoOfCharacter();
        }
        co_await Engine::Wait::Frame();
        if (!leaving_) co_return;
    }
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->Prewarm(Core::ScreenType::HomePageUI);
    const double until = Engine::Time::realtimeSinceStartup() + kHomeWaitSeconds;
    for (;;) {
        auto* mgr = Core::Mgrs::UIMgr::Ins();
        if (!mgr || mgr->PrewarmArrived(Core::ScreenType::HomePageUI) ||
            Engine::Time::realtimeSinceStartup() >= until)
            break;
        co_await Engine::Wait::Frame();
        if (!leaving_) co_return;
    }
    leaving_ = false;
    ScreenLinks::OnBackToMain();
    CloseSelf();
}

bool DIYWindowUI::ShowStill() {
    Engine::Transform* dimAt = transform()->Find("Dim");
    Engine::Image* dim = dimAt ? dimAt->sceneObject()->Get<Engine::Image>() : nullptr;
    if (!dim || !panel) return false;
    // The window grows to the screen with its dim made clear and its body flat: the still is the
    // game as it shows now, and lies over all of it.
    dimColour_ = dim->color();
    Engine::Color clear = dimColour_;
    clear.a = 0;
    dim->SetColor(clear);
    Engine::Tweens::KillTarget(panel.Get());  // its pop-in would grow it back
    panel->SetLocalScale({0, 0, 0});
    ObjectExtension::SetShow(sceneObject());
    if (still_.Show(*dim, "LeaveStill")) return true;
    HideStill();
    return false;
}

void DIYWindowUI::HideStill() {
    still_.Drop();
    ObjectExtension::SetHide(sceneObject());
    if (Engine::Transform* dimAt = transform()->Find("Dim"))
        if (Engine::Image* dim = dimAt->sceneObject()->Get<Engine::Image>(); dim && dimColour_.a > 0)
            dim->SetColor(dimColour_);
}

void DIYWindowUI::OnClickCancelBtn() {
    if (isEnter == kEnterMode) {
        ScreenLinks::SetCurDIYToolIndex(0);
        Engine::Prefs::SetString(kProgressKey, "");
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
    leaving_ = false;
    if (still_.shown()) HideStill();
    BaseUI::OnClose();
    SettingUI::GetMouseButtonOnUse = true;
}

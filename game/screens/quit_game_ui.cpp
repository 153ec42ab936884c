/*
 * Asks whether to leave the makeover and carries out the answer. OnOpen locks the tools and shows
 * this screen's own dialog only when there is no host activity. Button presses and host messages
 * end in the same two handlers, which drop answers that come while the screen is closed or already
 * leaving. Confirming hands the way home to leave_, whose callback closes the screen; cancelling
 * closes it directly. OnClose unlocks the tools on both paths.
 */
#include "game/screens/quit_game_ui.h"

#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/host/host_bridge.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/screens/setting_ui.h"

ENGINE_COMPONENT(QuitGameUI, "QuitGameUI")

ENGINE_ON_LOAD {
    // These names must match the strings passed to AllowMessage in OnInit, or the host's answer
    // does not reach its handler.
    Engine::MessageTable::Register("OnClickBtnConfirm", &QuitGameUI::OnClickBtnConfirm);
    Engine::MessageTable::Register("OnClickCancelBtn", &QuitGameUI::OnClickCancelBtn);
}

namespace {
constexpr const char* kModule = "QuitGameUI";
}

void QuitGameUI::Describe(Engine::TypeBuilder<QuitGameUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("panel", &QuitGameUI::panel)
        .Field("btnConfirm", &QuitGameUI::btnConfirm)
        .Field("btnCancel", &QuitGameUI::btnCancel);
}

void QuitGameUI::OnInit() {
    BaseUI::OnInit();
    transform()->SetLocalPosition({0, 0, 0});
    if (btnConfirm) ObjectExtension::BindEvent(btnConfirm.Get(), [this] { OnClickBtnConfirm(); });
    if (btnCancel) ObjectExtension::BindEvent(btnCancel.Get(), [this] { OnClickCancelBtn(); });
    ObjectExtension::SetHide(sceneObject());
    // The host's own dialog answers by message to this object.
    Engine::Host().AllowMessage(objectName(), "OnClickBtnConfirm");
    Engine::Host().AllowMessage(objectName(), "OnClickCancelBtn");
}

void QuitGameUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    // OnClose sets this back to true, so each way out of the question has to go through a close or
    // the tools stay locked.
    SettingUI::GetMouseButtonOnUse = false;
    // The host shows the dialog the player answers; a build without a host activity would
    // leave the player facing an invisible question with the tools locked, so this screen's
    // own dialog stands in there.
    const bool hostDialog = Engine::Host().HasTarget(Engine::HostTarget::Activity);
    // Hidden still counts as open here: the answer handlers test activeSelf(), not whether the
    // dialog can be seen.
    if (hostDialog)
        ObjectExtension::SetHide(sceneObject());
    else
        ObjectExtension::SetShow(sceneObject());
    if (panel) {
        panel->SetLocalScale({0, 0, 0});
        Engine::Tweens::Scale(panel.Get(), Engine::Vector3{1, 1, 1}, 0.3f);
    }
    // A leave from an earlier opening must not carry over, since both handlers ignore answers
    // while leaving() is true.
    leave_.Stop(*this);
}

void QuitGameUI::OnClose() {
    leave_.Stop(*this);
    SettingUI::GetMouseButtonOnUse = true;
    BaseUI::OnClose();
}

void QuitGameUI::OnClickBtnConfirm() {
    if (!activeSelf()) {
        Engine::Log::Warning(kModule, "a quit answer came while no quit question was open: ignored");
        return;
    }
    // A second press would otherwise log "back1" again and start the leave twice.
    if (leave_.leaving()) return;
    if (CanvasController* c = CanvasController::Ins()) {
        // Levels count from 0 and the logged step from 1. With 3 levels, index 0 logs step 1 and
        // the current tool's name; index 3 is past the last level, so it logs step 4 and "Capture"
        // without asking for a tool name.
        const int L = c->curLevelIndex;
        const int LC = c->charDescModel->GetLevelCount();
        MakeoverLinks::LogCustomEvent("back1",
                                      {{"role", c->curCharacterName},
                                       {"num", c->curCharacterIndex},
                                       {"step", L + 1},
                                       {"name", L < LC ? c->CurToolName() : std::string("Capture")}});
    }
    // The controller and the UI manager are looked up again inside the callback, so no pointer
    // from the moment of the press is kept.
    leave_.Start(*this, panel.Get(), [this] {
        if (CanvasController* c = CanvasController::Ins())
            c->OnBackToMain();
        else
            Engine::Log::Error(kModule, "no makeover controller to leave");
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) {
            mgr->OnClose(Core::ScreenType::LevelFinishUI);
            mgr->OnClose(Core::ScreenType::CaptureUI);
        }
        // Runs even when no controller was found, so the question still closes and OnClose gives
        // the input back.
        CloseSelf();
    });
}

void QuitGameUI::OnClickCancelBtn() {
    if (!activeSelf()) {
        Engine::Log::Warning(kModule, "a stay answer came while no quit question was open: ignored");
        return;
    }
    if (leave_.leaving()) return;  // "Leave" was the answer: the way home is under way
    CloseSelf();
}

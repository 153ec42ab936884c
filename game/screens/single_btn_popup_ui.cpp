/*
 * Shows a message box with a single confirm button. Callers reach it through the popup hook filled
 * at load, which wraps the text as the only open argument; OnOpen reads it back from position 0,
 * and confirming closes the screen.
 */
#include "game/screens/single_btn_popup_ui.h"

#include "game/core/links/makeover_links.h"
#include "game/core/ui_mgr.h"

#include "game/core/audio_manager.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/transform_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/messages.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

ENGINE_COMPONENT(SingleBtnPopupUI, "SingleBtnPopupUI")

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("OnBtnConfirmClick", &SingleBtnPopupUI::OnBtnConfirmClick);
    SingleBtnPopupUI::InstallLinks();
}

void SingleBtnPopupUI::InstallLinks() {
    // Without a screen manager the request is dropped and the caller is not told.
    MakeoverLinks::hooks().showSingleBtnPopup = [](const std::string& text) {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins())
            mgr->OnOpen<SingleBtnPopupUI>(Core::Base::UI::UIArgs::Of(text));
    };
}

void SingleBtnPopupUI::Describe(Engine::TypeBuilder<SingleBtnPopupUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("txt", &SingleBtnPopupUI::txt)
        .Field("btnConfirm", &SingleBtnPopupUI::btnConfirm)
        .Field("bodyTrans", &SingleBtnPopupUI::bodyTrans)
        .Field("openSound", &SingleBtnPopupUI::openSound);
}

void SingleBtnPopupUI::OnInit() {
    BaseUI::OnInit();
    if (btnConfirm) ObjectExtension::BindEvent(btnConfirm.Get(), [this] { OnBtnConfirmClick(); });
    transform()->SetLocalPosition({0, 0, 0});
}

void SingleBtnPopupUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    if (txt) {
        // The font is set at each opening, so a change since the last one is picked up; without
        // the localisation manager the text keeps the font it has.
        if (auto* lang = GPLocalizeMgr::Ins()) txt->SetFont(lang->CurFont());
        txt->SetText(args.GetString(0));
    }
    if (bodyTrans) {
        // Set back to zero because the previous opening left the body at full size.
        bodyTrans->SetLocalScale({0, 0, 0});
        Engine::Tweens::Scale(bodyTrans.Get(), Engine::Vector3{1, 1, 1}, 0.3f);
    }
    if (auto* audio = AudioManager::Ins()) audio->PlaySoundOnce(openSound);
}

// Runs from the button binding made in OnInit and also by name through the message table.
void SingleBtnPopupUI::OnBtnConfirmClick() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnClose<SingleBtnPopupUI>();
    else
        CloseSelf();
}

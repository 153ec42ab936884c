/*
 * Binds the close button and fills the contact text while the window initialises. The binding
 * comes first because the text part returns early, either without a label or after the fallback
 * line is set for an empty host answer.
 */
#include "game/screens/contact_we_ui.h"

#include <string>

#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "engine/host/host_bridge.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

ENGINE_COMPONENT(ContactWeUI, "ContactWeUI")

void ContactWeUI::Describe(Engine::TypeBuilder<ContactWeUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("txtContent", &ContactWeUI::txtContent)
        .Field("btnClose", &ContactWeUI::btnClose);
}

void ContactWeUI::OnInit() {
    BaseUI::OnInit();
    if (btnClose)
        ObjectExtension::BindEvent(btnClose.Get(), [this] {
            // Without a UI manager the window closes itself, so the button still works.
            if (auto* mgr = Core::Mgrs::UIMgr::Ins())
                mgr->OnClose<ContactWeUI>();
            else
                CloseSelf();
        });
    if (!txtContent) return;
    std::string content = Engine::Host().QueryString(
        Engine::HostCall{Engine::HostTarget::Activity, "retrieveFeedbackContent", {}});
    if (content.empty()) {
        GPLocalizeMgr::SetLocalizedText(txtContent.Get(), kFallbackKey);
        return;
    }
    if (auto* lang = GPLocalizeMgr::Ins()) txtContent->SetFont(lang->CurFont());
    txtContent->SetText(std::move(content));
}

/*
 * Shows the consent dialog and hands the player's choice to the ad bridge. Awake ties both buttons
 * to OnClickGDPRBtn, which forwards the choice and hides the dialog, and ShowDialog fills in the
 * texts before it shows anything.
 */
#include "game/services/gdpr_mgr.h"

#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "engine/core/log.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/ads_manager.h"

ENGINE_COMPONENT(GDPRmgr, "GDPRmgr")

GDPRmgr* GDPRmgr::instance = nullptr;

void GDPRmgr::Describe(Engine::TypeBuilder<GDPRmgr>& t) {
    t.Base<Engine::Behaviour>()
        .Field("GDPRDialog", &GDPRmgr::GDPRDialog)
        .Field("topText", &GDPRmgr::topText)
        .Field("middleText", &GDPRmgr::middleText)
        .Field("downText", &GDPRmgr::downText)
        .Field("btnText", &GDPRmgr::btnText)
        .Field("btnAgree", &GDPRmgr::btnAgree)
        .Field("btnDecline", &GDPRmgr::btnDecline);
}

void GDPRmgr::Awake() {
    if (!instance) instance = this;
    // Either button may be missing from the template. The handlers capture `this`, so the
    // component must still exist when a button is clicked.
    if (btnAgree) ObjectExtension::BindEvent(btnAgree.Get(), [this] { OnClickGDPRBtn(true); });
    if (btnDecline) ObjectExtension::BindEvent(btnDecline.Get(), [this] { OnClickGDPRBtn(false); });
}

void GDPRmgr::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GDPRmgr::OnClickGDPRBtn(bool status) {
    // The choice is not stored here: without a bridge it is only logged, and the dialog closes
    // either way.
    if (auto* ads = ZorbSDK::AdsManager::instance())
        ads->AgreeGDPR(status);
    else
        Engine::Log::Warning("GDPRmgr", "no ad bridge: the GDPR choice reaches no SDK");
    ObjectExtension::SetHide(GDPRDialog.Get());
}

void GDPRmgr::InitText() {
    GPLocalizeMgr::SetLocalizedText(topText.Get(), "ID_102");
    GPLocalizeMgr::SetLocalizedText(middleText.Get(), "ID_103");
    GPLocalizeMgr::SetLocalizedText(downText.Get(), "ID_104");
    GPLocalizeMgr::SetLocalizedText(btnText.Get(), "ID_101");
}

void GDPRmgr::ShowDialog() {
    // Filled at each showing, so a language changed since the last one is picked up.
    InitText();
    ObjectExtension::SetShow(GDPRDialog.Get());
}

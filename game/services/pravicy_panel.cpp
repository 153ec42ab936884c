/*
 * Takes the agreement panel from waking to the player's answer. Awake binds the buttons, Start
 * hides the panel while it has nothing to ask or no texts to ask with, and Update polls for the
 * language table, fills the labels and then brings the panel up. The stored preference and the
 * localised_ flag decide between them what is seen. Either answer ends in ConsentGate, and the two
 * link handlers use no panel state.
 */
#include "game/services/pravicy_panel.h"

#include <string>

#include "game/core/common_utils.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/gp_localized_components.h"
#include "game/core/object_extension.h"
#include "game/core/url_opener.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/host/host_bridge.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/consent_gate.h"

ENGINE_COMPONENT(PravicyPanel, "PravicyPanel")

namespace {
constexpr const char* kModule = "PravicyPanel";

void OpenHostPage(const char* method) {
    const std::string url =
        Engine::Host().QueryString(Engine::HostCall{Engine::HostTarget::Activity, method, {}});
    if (url.empty()) {
        Engine::Log::Warning(kModule, Engine::Log::Cat("the host gave no address for ", method));
        return;
    }
    Core::UrlOpener::OpenWebPage(url);
}
}  // namespace

void PravicyPanel::Describe(Engine::TypeBuilder<PravicyPanel>& t) {
    t.Base<Engine::Behaviour>()
        .Field("btnAgree", &PravicyPanel::btnAgree)
        .Field("btnRefuse", &PravicyPanel::btnRefuse)
        .Field("btnPrivacyPolicy", &PravicyPanel::btnPrivacyPolicy)
        .Field("btnServiceAgreement", &PravicyPanel::btnServiceAgreement);
}

void PravicyPanel::Awake() {
    // A button the template left unset is skipped. The two link handlers below are static, so they
    // bind as plain functions without the panel.
    if (btnAgree) ObjectExtension::BindEvent(btnAgree.Get(), [this] { OnClickAgree(); });
    if (btnRefuse) ObjectExtension::BindEvent(btnRefuse.Get(), [this] { OnClickRefuse(); });
    if (btnPrivacyPolicy) ObjectExtension::BindEvent(btnPrivacyPolicy.Get(), &OnClickPrivacyPolicyButton);
    if (btnServiceAgreement)
        ObjectExtension::BindEvent(btnServiceAgreement.Get(), &OnClickServiceAgreementButton);
}

void PravicyPanel::Start() {
    // Until the language table is in (a download from the asset server can take a while) the
    // panel waits unseen: shown earlier it would speak its template's words in its template's
    // font and then change under the player's eyes.
    if (Engine::Prefs::GetInt(kAgreeKey, 0) == 1 || !LanguageReady()) ObjectExtension::SetHide(sceneObject());
}

bool PravicyPanel::LanguageReady() {
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    return lang && lang->isReady;
}

void PravicyPanel::Update() {
    // Hiding works by scale and leaves the object active, so this keeps running while the panel is
    // unseen. The flag lets the part below run once.
    if (localised_ || !LanguageReady()) return;
    localised_ = true;
    for (GPLocalizedText* label : sceneObject()->GetAllInChildren<GPLocalizedText>(true))
        GPLocalizeMgr::SetLocalizedText(label->sceneObject()->Get<Engine::Text>(), label->key);
    // The preference is read again here because a panel that has already been agreed to also gets
    // its labels filled, but must stay hidden.
    if (Engine::Prefs::GetInt(kAgreeKey, 0) != 1) ObjectExtension::SetShow(sceneObject());
}

bool PravicyPanel::IsShown() const {
    const Engine::SceneObject* o = sceneObject();
    // A panel hidden by scale is still active in the hierarchy, so both tests are needed.
    return o->activeInHierarchy() && o->transform()->localScale().x != 0;
}

void PravicyPanel::OnClickAgree() {
    RequestPermission();
    // Runs before the preference is written, so a callback that reads kAgreeKey still finds the
    // old value.
    if (callback) callback();
    ObjectExtension::SetHide(sceneObject());
    Engine::Prefs::SetInt(kAgreeKey, 1);
    Engine::Prefs::Save();
    Engine::Log::Info(kModule, "the player agreed to the privacy agreement");
    // Comes after the save, so the answer is already stored when the held-back services are let
    // go.
    ConsentGate::Agreed();
}

void PravicyPanel::OnClickRefuse() {
    Engine::Log::Info(kModule, "the player declined the privacy agreement: the game closes");
    ConsentGate::Declined();
    Engine::Application::Quit(0);
}

void PravicyPanel::RequestPermission() {
    for (;;) {
        // Starting from -1, the first call looks at index 0. With the default single entry not yet
        // granted, that call requests it, and the next one moves to 1 and returns. A permission
        // once asked for is not asked for again by this panel, whatever the answer was.
        ++currentRequestPermissionStep;
        if (currentRequestPermissionStep >= static_cast<int>(allPermissionArray.size())) return;
        const std::string& permission = allPermissionArray[static_cast<size_t>(currentRequestPermissionStep)];
        if (ZorbSDK::CommonUtils::CheckAndroidPermission(permission)) continue;
        ZorbSDK::CommonUtils::RequestAndroidPermission(permission);
        return;
    }
}

void PravicyPanel::OnClickPrivacyPolicyButton() {
    OpenHostPage("retrieveUrlForPrivacyPolicy");
}

void PravicyPanel::OnClickServiceAgreementButton() {
    OpenHostPage("retrieveUrlForTermOfUse");
}

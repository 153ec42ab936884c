#include "game/services/pravicy_panel.h"

#include <string>

#include "game/core/url_opener.h"
#include "engine/core/log.h"
#include "engine/host/host_bridge.h"

namespace {
void OpenHostPage(const char* method) {
    const std::string url =
        Engine::Host().QueryString(Engine::HostCall{Engine::HostTarget::Activity, method, {}});
    if (url.empty()) {
        Engine::Log::Warning("PravicyPanel", Engine::Log::Cat("the host gave no address for ", method));
        return;
    }
    Core::UrlOpener::OpenWebPage(url);
}
}  // namespace

void PravicyPanel::OnClickPrivacyPolicyButton() {
    OpenHostPage("retrieveUrlForPrivacyPolicy");
}

void PravicyPanel::OnClickServiceAgreementButton() {
    OpenHostPage("retrieveUrlForTermOfUse");
}

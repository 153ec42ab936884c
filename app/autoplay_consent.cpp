/*
 * Queues two script steps: the first records whether the agreement is up, the second taps its
 * button until the panel is gone, or passes at once if it was not.
 */
#include "app/autoplay_consent.h"

#include <memory>

#include "app/autoplay_common.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_script.h"
#include "engine/platform/app.h"
#include "game/services/pravicy_panel.h"

namespace AutoplayConsent {
namespace {

PravicyPanel* Panel() {
    Engine::SceneObject* o = Engine::SceneObject::Find("PravicyPanelCanvas/PravicyPanel");
    return o ? o->Get<PravicyPanel>() : nullptr;
}

// A panel that does not exist counts as not shown, which also ends the tapping.
bool PanelShown() {
    PravicyPanel* p = Panel();
    return p && p->IsShown();
}

}  // namespace

void AppendAgree(Engine::InputScript& script, Engine::App& app) {
    // Shared because both steps run after this function has returned.
    auto shown = std::make_shared<bool>(false);
    script.Do("is the privacy agreement up", [shown, &app] {
        *shown = PanelShown();
        if (*shown) {
            Engine::Log::Info("Autoplay", "the privacy agreement is up: agreeing");
            app.Screenshot("autoplay_00_privacy");
        }
    });
    AutoplayCommon::TapUntil(
        script, "agree to the privacy agreement", kAgreeButton, [] { return !PanelShown(); },
        AutoplayCommon::kScreenFrames, [shown] { return *shown; });
}

}  // namespace AutoplayConsent

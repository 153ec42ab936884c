/*
 * Decides at start-up whether the player must pass the identity check, and keeps the results of
 * that check in the preference store. The registered start-up step finds the scene's manager and
 * calls CheckCertification, which makes the panel under the manager's own transform, initialises
 * it and slides it in. The panel then reads and writes the try count, the date and the adult state
 * through addictionData, so those values outlast both the panel and the session.
 */
#include "game/services/anti_addiction_mgr.h"

#include <string>

#include "game/core/config_mgr.h"
#include "game/core/startup_steps.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/game_clock.h"
#include "game/services/certifiction_panel.h"

ENGINE_COMPONENT(AntiAddictionMgr, "AntiAddictionMgr")

ENGINE_ON_LOAD {
    // The step looks the manager up when it runs, not when it is registered, since no scene object
    // exists at load time. A missing manager is an error only if the channel asks for the check;
    // otherwise the step does nothing.
    Core::StartupSteps::Register(Core::StartupStep::AntiAddictionCheck, [] {
        if (AntiAddictionMgr* mgr = AntiAddictionMgr::Ins())
            mgr->CheckCertification();
        else if (AntiAddictionMgr::IsShowAntiAddiction())
            Engine::Log::Error("AntiAddictionMgr",
                               "the channel asks for the identity check, but the scene has no "
                               "AntiAddictionMgr");
    });
}

namespace {
constexpr const char* kModule = "AntiAddictionMgr";
// These keys name data already stored on players' devices; changing one would make the old value
// unreadable and bring back the default.
constexpr const char* kVerifyTime = "verifyTime";
constexpr const char* kVerifyDate = "verifyDate";
constexpr const char* kAdult = "Adult";
constexpr const char* kPass = "PassAntiAddiction";
}  // namespace

// ---- addictionData ----------------------------------------------------------------------------

int addictionData::VerifyTime() {
    return Engine::Prefs::GetInt(kVerifyTime, 0);
}

void addictionData::SetVerifyTime(int tries) {
    Engine::Prefs::SetInt(kVerifyTime, tries);
}

std::optional<Core::DateTime> addictionData::VerifyDate() {
    // A missing date reads as the current time, and only text that does not parse gives nullopt.
    // CertifictionPanel::Init depends on the difference: now is not an earlier day, so the count
    // stays as stored, while nullopt resets it to 0.
    if (!Engine::Prefs::HasKey(kVerifyDate)) return Core::GameClock::Now();
    return Core::EnUsCulture::ParseGeneral(Engine::Prefs::GetString(kVerifyDate));
}

void addictionData::SetVerifyDate(const Core::DateTime& when) {
    // The format has to remain readable by ParseGeneral in VerifyDate; text it cannot parse would
    // count as an earlier day and give the player new tries.
    Engine::Prefs::SetString(kVerifyDate, Core::EnUsCulture::FormatGeneral(when));
}

int addictionData::Adult() {
    const int adult = Engine::Prefs::GetInt(kAdult, -1);
    // Limits the result to -1, 0 or 1, which lets callers treat their default case as the one
    // remaining value. A stored 5 reads as -1, but the stored number is not rewritten, so the
    // warning returns on each read.
    if (adult < -1 || adult > 1) {
        Engine::Log::Warning(kModule,
                             Engine::Log::Cat("a stored \"Adult\" of ", adult, " reads as not verified"));
        return -1;
    }
    return adult;
}

void addictionData::SetAdult(int adult) {
    Engine::Prefs::SetInt(kAdult, adult);
}

void addictionData::SetPassAntiAddiction() {
    Engine::Prefs::SetInt(kPass, 1);
}

// ---- AntiAddictionMgr -------------------------------------------------------------------------

AntiAddictionMgr* AntiAddictionMgr::ins_ = nullptr;

void AntiAddictionMgr::Describe(Engine::TypeBuilder<AntiAddictionMgr>& t) {
    // The two templates are set by the code that builds the scene.
    t.Base<Engine::Behaviour>();
}

void AntiAddictionMgr::Awake() {
    // The first manager to wake keeps the role; a later one leaves ins_ alone and is not marked to
    // survive scene changes.
    if (ins_) return;
    ins_ = this;
    // Only a root object is marked to persist; a manager placed under a parent shares its parent's
    // lifetime.
    if (!transform()->parent()) Engine::Runtime::Current().scenes().DontDestroyOnLoad(sceneObject());
}

void AntiAddictionMgr::OnDestroy() {
    // The test keeps a duplicate's destruction from clearing the pointer to the manager still in
    // use.
    if (ins_ == this) ins_ = nullptr;
}

void AntiAddictionMgr::SetSystemSwitch(int value) {
    _systemSwitch = value;
    Engine::Log::Info(kModule, Engine::Log::Cat("_systemSwitch: ", value));
}

bool AntiAddictionMgr::IsShowAntiAddiction() {
    // Only the exact value 1 turns the check on; 0, 2 or a negative number leaves it off.
    return Core::Mgrs::ConfigMgr::Ins().channelConfig.showAntiAddiction == 1;
}

void AntiAddictionMgr::CheckCertification() {
    if (!IsShowAntiAddiction()) return;
    if (!cetifictionPrefeb) {
        Engine::Log::Error(kModule, "no identity panel template: the identity check cannot be shown");
        return;
    }
    Engine::SceneObject* panel = Engine::Instantiate(*cetifictionPrefeb, transform());
    certifiction = panel;
    // Init comes first because it resets the daily tries and picks the visible windows; ShowPanel
    // only moves the result into view.
    if (auto* c = panel->Get<CertifictionPanel>()) {
        c->Init();
        c->ShowPanel();
    }
}

// Does not consult IsShowAntiAddiction, so that decision is left to the caller. Each call makes
// another panel, and warning refers to the latest one.
void AntiAddictionMgr::ShowWarning() {
    if (!warningPrefeb) {
        Engine::Log::Error(kModule, "no age-reminder template: the age reminder cannot be shown");
        return;
    }
    warning = Engine::Instantiate(*warningPrefeb, transform());
}

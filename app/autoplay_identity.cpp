/*
 * Queues the script steps that fill in the identity form, send it and act on the answer. The first
 * step looks once whether the form is up and keeps that in a shared flag; the later ones do their
 * work only when it is set. The helpers look the panel up afresh at each call, so no pointer to it
 * is kept between steps. A pass ends with the panel gone, a minor ends at the quit button, and a
 * refusal throws.
 */
#include "app/autoplay_identity.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "app/autoplay_common.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_script.h"
#include "engine/platform/app.h"
#include "engine/ui/input_field.h"
#include "game/services/anti_addiction_mgr.h"
#include "game/services/certifiction_panel.h"
#include "game/services/service_settings.h"

namespace AutoplayIdentity {
namespace {

constexpr const char* kModule = "Autoplay";
// The service answers within its own 20 s time-out; the wait allows for a slow machine.
constexpr int kReplyFrames = 60 * 40;
constexpr const char* kSubmitButton =
    "AntiAddictionMgr/CertifictionPanel/AllWin/CertifictionWindow/BtnSubmit";
constexpr const char* kQuitButton = "AntiAddictionMgr/CertifictionPanel/AllWin/NonAdultTip/Box/BtnQuit";

// Null when the panel is missing or inactive, so the last wait can read a null as the check having
// gone.
CertifictionPanel* Panel() {
    AntiAddictionMgr* mgr = AntiAddictionMgr::Ins();
    Engine::SceneObject* o = mgr ? mgr->certifiction.Get() : nullptr;
    return o && o->activeInHierarchy() ? o->Get<CertifictionPanel>() : nullptr;
}

// An active object scaled to zero width counts as hidden.
bool Shown(const Engine::Ref<Engine::SceneObject>& o) {
    return o && o->activeInHierarchy() && o->transform()->localScale().x != 0;
}

// The form waits for the player: the panel is up and no notice covers it.
bool FormUp() {
    CertifictionPanel* p = Panel();
    return p && Shown(p->CertifictionWindow) && !Shown(p->NonAdultTip);
}

// The check has its answer, or is waiting for it. A loopback service may answer before the
// next poll, so the answer's marks count as well as the request in flight.
bool SentOrAnswered() {
    CertifictionPanel* p = Panel();
    if (!p) return true;
    // Any value of Adult() other than -1 is taken as an answer.
    return p->isChecking() || addictionData::Adult() != -1 || Shown(p->NonAdultTip) || Shown(p->firstTip) ||
           Shown(p->SecondTip);
}

}  // namespace

void AppendPass(Engine::InputScript& script, Engine::App& app) {
    // Kept from the first step because FormUp() turns false once a notice covers the form or the
    // panel goes, while the later steps still have work to do.
    auto up = std::make_shared<bool>(false);
    auto when = [up] { return *up; };
    script.Do("is the identity check up", [up, &app] {
        *up = FormUp();
        if (!*up) return;
        // Checked before anything is typed, so a missing service stops the run with the settings
        // path in the message.
        if (!ServiceSettings::ReadIdentity().usable())
            throw std::runtime_error(
                "the identity check is up but services.json names no identity service (" +
                ServiceSettings::Path() + ")");
        Engine::Log::Info(kModule, "the identity check is up: verifying");
        app.Screenshot("autoplay_00_identity");
    });
    script.Do("type a name and an ID number", [when] {
        if (!when()) return;
        CertifictionPanel* p = Panel();
        if (p && p->nameInput) p->nameInput->SetText(kName);
        if (p && p->idInput) p->idInput->SetText(kCardNo);
    });
    AutoplayCommon::TapUntil(script, "tap Verify", kSubmitButton, &SentOrAnswered,
                             AutoplayCommon::kScreenFrames / 10, when);
    script.WaitUntil(
        "the identity service's answer",
        [when] {
            if (!when()) return true;
            CertifictionPanel* p = Panel();
            // A panel that has gone ends the wait too; the next step tells the outcomes apart.
            return !p || !p->isChecking();
        },
        kReplyFrames);
    auto minor = std::make_shared<bool>(false);
    script.Do("the identity check's outcome", [when, minor, &app] {
        if (!when()) return;
        CertifictionPanel* p = Panel();
        if (p && Shown(p->NonAdultTip)) {
            *minor = true;
            Engine::Log::Info(kModule, "the identity service answered: a minor");
            app.Screenshot("autoplay_00_identity_minor");
            return;
        }
        if (p && (Shown(p->firstTip) || Shown(p->SecondTip)))
            throw std::runtime_error("the identity service did not pass the ID number");
    });
    // For a minor the done test never holds, so the script does not go on to the steps after this
    // one: the tap is meant to end the game.
    AutoplayCommon::TapUntil(
        script, "quit as a minor", kQuitButton, [] { return false; }, AutoplayCommon::kScreenFrames,
        [minor] { return *minor; });
    script.WaitUntil(
        "the identity check has gone",
        [when] {
            if (!when()) return true;
            return Panel() == nullptr;
        },
        AutoplayCommon::kScreenFrames);
}

}  // namespace AutoplayIdentity

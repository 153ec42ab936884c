/*
 * Keeps one in-order queue of host calls and actions until the player answers, then replays or
 * drops it. Send and AfterConsent share Hold and its limit, while Given reads the preference
 * afresh, so the queue never records the answer itself. Agreed does not write that preference: it
 * has to be stored first, or a replayed action that calls Send would only be queued again.
 */
#include "game/services/consent_gate.h"

#include <deque>
#include <utility>
#include <variant>

#include "engine/core/log.h"
#include "engine/io/prefs.h"

namespace ConsentGate {
namespace {

constexpr const char* kModule = "ConsentGate";

using Held = std::variant<Engine::HostCall, std::function<void()>>;

struct State {
    std::deque<Held> held;
    bool overflowLogged = false;
};

State& S() {
    static State state;
    return state;
}

void Hold(Held entry) {
    State& s = S();
    if (s.held.size() >= kMaxHeld) {
        if (!s.overflowLogged)
            Engine::Log::Warning(kModule,
                                 "too much is waiting for the player's consent: later calls are dropped");
        // Stays set until Agreed, Declined or a test reset replaces the state, so one waiting
        // period logs one warning.
        s.overflowLogged = true;
        return;
    }
    s.held.push_back(std::move(entry));
}

}  // namespace

bool Given() {
    return Engine::Prefs::GetInt(kAgreeKey, 0) == 1;
}

void Send(Engine::HostCall call) {
    if (Given()) {
        Engine::Host().Call(call);
        return;
    }
    Hold(std::move(call));
}

void AfterConsent(std::function<void()> action) {
    if (!action) return;
    if (Given()) {
        action();
        return;
    }
    Hold(std::move(action));
}

void Agreed() {
    // The queue is taken out and the state reset before anything runs, so an action that holds
    // something new does not change the deque being walked.
    std::deque<Held> held = std::move(S().held);
    S() = State{};
    if (!held.empty())
        Engine::Log::Info(kModule,
                          Engine::Log::Cat("the player agreed: ", held.size(), " held calls go out"));
    for (Held& entry : held) {
        if (auto* call = std::get_if<Engine::HostCall>(&entry))
            Engine::Host().Call(*call);
        else
            std::get<std::function<void()>>(entry)();
    }
}

void Declined() {
    const size_t dropped = S().held.size();
    S() = State{};
    Engine::Log::Info(kModule, Engine::Log::Cat("the player declined: ", dropped, " held calls are dropped"));
}

size_t heldCount() {
    return S().held.size();
}

void ResetForTests() {
    S() = State{};
}

}  // namespace ConsentGate

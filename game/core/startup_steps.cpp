/*
 * Keeps the start-up work in one process-wide table: an awaitable configuration routine and an
 * action slot per step. Modules fill it through the two register calls; the start-up routine then
 * fetches the configuration routine with configInit and starts the other steps with Run. The
 * configuration step has its own path because its routine must be awaited, so Register and Run
 * refuse it.
 */
#include "game/core/startup_steps.h"

#include <array>
#include <exception>

#include "engine/core/log.h"

namespace Core {
namespace {
struct Table {
    StartupSteps::ConfigRoutine config;
    // Slot 0, ConfigInit, stays empty because Register refuses that step. Keeping it lets the enum
    // value serve as the index, so UIMgrInit uses slot 1.
    std::array<StartupSteps::Action, static_cast<size_t>(StartupStep::Count)> actions;
};
// Function-local: modules register from static initialisers in any file order.
Table& T() {
    static Table table;
    return table;
}
size_t Index(StartupStep step) {
    return static_cast<size_t>(step);
}
}  // namespace

void StartupSteps::RegisterConfigInit(ConfigRoutine routine) {
    T().config = std::move(routine);
}

void StartupSteps::Register(StartupStep step, Action action) {
    // Count is refused as well: its value, 6, is one past the last slot.
    if (step == StartupStep::ConfigInit || step == StartupStep::Count) {
        Engine::Log::Error("GameRoot",
                           "the configuration step is a routine: register it with RegisterConfigInit");
        return;
    }
    T().actions[Index(step)] = std::move(action);
}

void StartupSteps::Unregister(StartupStep step) {
    if (step == StartupStep::ConfigInit)
        T().config = nullptr;
    else if (step != StartupStep::Count)
        T().actions[Index(step)] = nullptr;
}

bool StartupSteps::IsRegistered(StartupStep step) {
    // An empty function counts as not registered, so registering one has the same effect as
    // Unregister.
    if (step == StartupStep::ConfigInit) return static_cast<bool>(T().config);
    if (step == StartupStep::Count) return false;
    return static_cast<bool>(T().actions[Index(step)]);
}

std::string_view StartupSteps::Name(StartupStep step) {
    switch (step) {
        case StartupStep::ConfigInit:
            return "ConfigMgr.OnInit";
        case StartupStep::UIMgrInit:
            return "UIMgr.OnInit";
        case StartupStep::CanvasControllerInit:
            return "CanvasController.InitController";
        case StartupStep::AntiAddictionCheck:
            return "AntiAddictionMgr.CheckCertification";
        case StartupStep::RoleBGInit:
            return "RoleBGControl.OnInit";
        case StartupStep::VibrateInit:
            return "VibrateTest.OnInit";
        case StartupStep::Count:
            break;
    }
    return "?";
}

void StartupSteps::LogNotAvailable(StartupStep step) {
    Engine::Log::Info("GameRoot", Engine::Log::Cat(Name(step), " not available yet"));
}

bool StartupSteps::Run(StartupStep step) {
    if (step == StartupStep::ConfigInit || step == StartupStep::Count) {
        Engine::Log::Error("GameRoot", "the configuration step is awaited through configInit(), not Run");
        return false;
    }
    if (!IsRegistered(step)) {
        LogNotAvailable(step);
        return false;
    }
    // A copy: the step may re-register itself.
    Action action = T().actions[Index(step)];
    try {
        action();
    } catch (const std::exception& e) {
        Engine::Log::Error("GameRoot", Engine::Log::Cat(Name(step), " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("GameRoot", Engine::Log::Cat(Name(step), " threw"));
    }
    // True even when the action threw: the result tells that the step was registered and started,
    // not that it succeeded.
    return true;
}

// The pointer leads into the table itself, so a later registration changes the routine it points
// to, and Unregister leaves it pointing to an empty function.
const StartupSteps::ConfigRoutine* StartupSteps::configInit() {
    return T().config ? &T().config : nullptr;
}

void StartupSteps::ClearForTests() {
    T() = Table{};
}

}  // namespace Core

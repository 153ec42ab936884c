#pragma once
// Core::StartupSteps: the steps the start-up routine (GameRoot) runs after the device
// adaptation, in this fixed order:
//
//   ConfigInit            "ConfigMgr.OnInit"                     a routine, awaited until it ends
//   UIMgrInit             "UIMgr.OnInit"                         then these five back to back,
//   CanvasControllerInit  "CanvasController.InitController"      in one frame
//   AntiAddictionCheck    "AntiAddictionMgr.CheckCertification"
//   RoleBGInit            "RoleBGControl.OnInit"
//   VibrateInit           "VibrateTest.OnInit"
//
// The modules that own these steps register them (typically from ENGINE_ON_LOAD). A step that
// nobody registered is skipped with the log line "GameRoot: <name> not available yet" and the
// start-up goes on. Registering a step again replaces it. Main thread only.
#include <functional>
#include <string_view>

#include "engine/core/routine.h"

namespace Core {

enum class StartupStep {
    ConfigInit,
    UIMgrInit,
    CanvasControllerInit,
    AntiAddictionCheck,
    RoleBGInit,
    VibrateInit,
    Count
};

class StartupSteps {
  public:
    // The configuration load: receives GameRoot's loadLocal and returns the routine to await.
    using ConfigRoutine = std::function<Engine::Routine(bool loadLocal)>;
    using Action = std::function<void()>;

    static void RegisterConfigInit(ConfigRoutine routine);
    // For every step but ConfigInit.
    static void Register(StartupStep step, Action action);
    static void Unregister(StartupStep step);
    static bool IsRegistered(StartupStep step);
    static std::string_view Name(StartupStep step);

    // Used by GameRoot's start-up routine. Each returns false (after the log line) when the
    // step is not registered. Run catches and logs an exception so the steps after it still run.
    static bool Run(StartupStep step);
    static const ConfigRoutine* configInit();
    static void LogNotAvailable(StartupStep step);

    // Tests: forget every registration.
    static void ClearForTests();
};

}  // namespace Core

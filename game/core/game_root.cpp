/*
 * Starts the game in a fixed order and prepares the device settings and storage folders it needs.
 * Start launches a routine that sets frame rate and quality, waits for the configuration, then
 * runs the remaining steps without another wait. The folder helper is static and works apart from
 * that sequence.
 */
#include "game/core/game_root.h"

#include <exception>

#include "game/core/startup_steps.h"
#include "game/core/tween_settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/io/paths.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(GameRoot, "GameRoot")

void GameRoot::Describe(Engine::TypeBuilder<GameRoot>& t) {
    t.Base<Engine::Behaviour>()
        .Field("testCharIndex", &GameRoot::testCharIndex)
        .Field("testLevelIndex", &GameRoot::testLevelIndex)
        .Field("DebugModel", &GameRoot::DebugModel)
        .Field("environment", &GameRoot::environment)
        .Enum<Environment>({{"Dev", Environment::Dev}, {"Production", Environment::Production}})
        .Field("OpenDIY", &GameRoot::OpenDIY)
        .Field("loadLocal", &GameRoot::loadLocal);
}

void GameRoot::Start() {
    StartRoutine(StartUp());
}

Engine::Routine GameRoot::StartUp() {
    using Core::StartupStep;
    using Core::StartupSteps;
    // Comes before the first wait, so the frame rate already applies while the configuration
    // loads.
    QualityAdapt();

    if (const StartupSteps::ConfigRoutine* config = StartupSteps::configInit()) {
        // A copy of the callable: registrations may change while we wait.
        StartupSteps::ConfigRoutine load = *config;
        co_await load(loadLocal);
    } else {
        // A missing configuration step doesn't stop the start-up: the steps below still run,
        // without any wait.
        StartupSteps::LogNotAvailable(StartupStep::ConfigInit);
    }

    // Screens must be registered before the controller opens any of them.
    StartupSteps::Run(StartupStep::UIMgrInit);
    StartupSteps::Run(StartupStep::CanvasControllerInit);
    StartupSteps::Run(StartupStep::AntiAddictionCheck);
    StartupSteps::Run(StartupStep::RoleBGInit);
    StartupSteps::Run(StartupStep::VibrateInit);
    startupFinished_ = true;
}

void GameRoot::QualityAdapt() {
    namespace App = Engine::Application;
    Engine::Log::Info("GameRoot", Engine::Log::Format("Graphics API:{0}", App::graphicsDeviceType()));
    const int memory = App::systemMemorySize();
    // The limit is exclusive and matters only on Android: 2100 there takes the reduced path, 2101
    // the full one, and other platforms take the full one whatever their memory.
    if (memory > 2100 || App::platform() != App::Platform::Android) {
        App::SetTargetFrameRate(60);
        Core::TweenSettings::SetSafeMode(true);
        return;
    }
    Engine::Log::Info("GameRoot", Engine::Log::Format("系统内存：{0}M，自动降低质量", memory));
    App::SetTargetFrameRate(30);
    App::SetQualityLevel(0, true);
    Core::TweenSettings::SetSafeMode(false);
}

std::optional<std::string> GameRoot::GetFolderInPersist(const std::string& folderName) {
    // The name is checked before it is joined to the root, so the result stays a direct child of
    // the persistent folder.
    if (!Engine::Paths::IsPlainFileName(folderName)) {
        Engine::Log::Error("GameRoot",
                           Engine::Log::Cat("refusing folder name '", folderName, "': not a plain name"));
        return std::nullopt;
    }
    const std::string& root = Engine::Paths::persistent();
    if (root.empty()) {
        Engine::Log::Error("GameRoot", "no persistent data folder is set");
        return std::nullopt;
    }
    std::string path = Engine::Paths::Join(root, folderName);
    // Failure can come back as false or as an exception; both become nullopt, so callers have one
    // case to handle.
    try {
        if (!Engine::Paths::EnsureDirectory(path)) return std::nullopt;  // logged by Paths
    } catch (const std::exception& e) {
        Engine::Log::Error("GameRoot", Engine::Log::Cat("cannot create '", path, "': ", e.what()));
        return std::nullopt;
    }
    return path;
}

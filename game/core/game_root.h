#pragma once
// GameRoot: the application root, the one object of the game scene that starts the game, and
// the host on which the process singletons (timers, pool, configuration, web requests) run
// their routines. It lives as long as the game scene.
//
// Start-up routine, run once when the object starts (after every scene singleton woke):
//   1. QualityAdapt.
//   2. The configuration step (StartupSteps ConfigInit, given loadLocal), awaited as a nested
//      routine: nothing below runs before it ends.
//   3. In the same frame, back to back: UIMgr, CanvasController, the identity check, the stage
//      background, haptics (core/startup_steps.h).
// Unregistered steps are logged and skipped (core/startup_steps.h).
#include <optional>
#include <string>

#include "game/core/zu_single_mono.h"
#include "engine/core/routine.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class GameRoot : public ZuSingleMono<GameRoot> {
  public:
    enum class Environment { Dev = 0, Production = 1 };

    // Scene values.
    int testCharIndex = 0;    // character used while DebugModel is on
    int testLevelIndex = 0;   // level used while DebugModel is on
    bool DebugModel = false;  // start the makeover at testCharIndex / testLevelIndex, not the stored progress
    // Gates all development output. Overwritten at start-up from the host's app parameters:
    // Dev exactly when their second field is "Dev".
    Environment environment = Environment::Production;
    bool OpenDIY = false;    // read by the home screen's DIY button
    bool loadLocal = false;  // read the server-side configuration files from the packaged copies

    // The folder `folderName` (a plain name, e.g. "gallery") under the persistent data folder,
    // created when missing. std::nullopt when it cannot be had (bad name, no persistent folder,
    // I/O error: each logged) — never a path that does not exist.
    static std::optional<std::string> GetFolderInPersist(const std::string& folderName);

    // Frame rate and quality by device: more than 2100 MB of memory, or not Android: 60 fps and
    // tween safe mode; otherwise 30 fps, quality level 0, safe mode off.
    static void QualityAdapt();

    // True once the start-up routine has run all of its steps.
    bool startupFinished() const { return startupFinished_; }

    void Start() override;
    static void Describe(Engine::TypeBuilder<GameRoot>& t);

  private:
    Engine::Routine StartUp();
    bool startupFinished_ = false;
};

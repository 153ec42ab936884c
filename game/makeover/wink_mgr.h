#pragma once
// WinkMgr: the character blinks at random while she stands idle (decoration level, level-finish
// screen, photo booth). A process singleton; the blink routine runs on GameRoot's object, so it
// outlives screens opening and closing, and stops with the game scene.
//
//   StartWink()   nothing when the character has no closed-eye upper lash (sbijmRight unbound),
//                 when GameRoot is absent, or when a blink routine runs already; else starts
//                 KeepWink on GameRoot
//   StopWink()    when a routine runs: stops it, forgets it, opens the eyes (OpenUpEye) — once;
//                 otherwise nothing
//   KeepWink()    endless: close (CloseEye), 0.1 s, open (OpenUpEye); then with 4 chances in 5
//                 wait 2..3.5 s; otherwise blink again after 0.2 s (close, 0.1 s, open) and wait
//                 2..3.5 s; repeat
//
// The eye states act on the shared binding (the controller's globalLayer), whatever object
// ToolBase::Ins() is at the time. curRoleLayer is taken again at every StartWink, so a game
// scene made after the singleton (a new run, a test) blinks its own character. Main thread only.
#include <functional>
#include <memory>

#include "game/core/singleton.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class GameRoot;
class TargetLayer;

namespace VivoZa::Scripts {

class WinkMgr : public QN::Singleton<WinkMgr> {
    friend class QN::Singleton<WinkMgr>;

  public:
    std::shared_ptr<TargetLayer> curRoleLayer;
    Engine::RoutineHandle winkRoutine;

    void StartWink();
    void StopWink();
    bool IsWinking() const;
    Engine::Routine KeepWink();

    // Random sources (tests fix them): the 0..4 draw (0 = a double blink) and the pause in s.
    // Defaults: Engine::Random, uniform.
    std::function<int()> drawDouble;
    std::function<float()> drawPause;

    // Installs MakeoverLinks' stopWink (done when the program loads; tests that reset the
    // links call it again).
    static void InstallLinks();

  private:
    WinkMgr();
    Engine::Ref<GameRoot> host_;  // whose routine winkRoutine is
};

}  // namespace VivoZa::Scripts

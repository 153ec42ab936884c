#pragma once
// TimerSchedule: one delayed call run by a scene behaviour.
//
//   TimerSchedule::Schedule(behaviour, delay, task)
// stores `behaviour` (TimerSchedule::behaviour()), then starts a routine on it that waits
// `delay` seconds of game time and runs `task` once. The routine dies with the behaviour's
// object: a task whose owner went away never runs. Main thread only.
#include <functional>

#include "engine/core/object.h"

namespace Engine {
class Behaviour;
}

class TimerSchedule {
  public:
    using Task = std::function<void()>;
    static void Schedule(Engine::Behaviour* behaviour, float delay, Task task);
    static Engine::Behaviour* behaviour();
};

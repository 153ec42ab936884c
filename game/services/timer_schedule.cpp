/*
 * Hands a callback to a coroutine on a given behaviour and keeps one shared slot for the behaviour
 * of the latest call.
 */
#include "game/services/timer_schedule.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace {

Engine::Ref<Engine::Behaviour>& Last() {
    static Engine::Ref<Engine::Behaviour> last;
    return last;
}

Engine::Routine RunLater(float delay, TimerSchedule::Task task) {
    co_await Engine::Wait::Seconds(delay);
    if (task) task();
}

}  // namespace

void TimerSchedule::Schedule(Engine::Behaviour* behaviour, float delay, Task task) {
    // The slot is written before the null test, so a failed call also replaces the earlier
    // behaviour.
    Last() = Engine::Ref<Engine::Behaviour>(behaviour);
    if (!behaviour) {
        Engine::Log::Error("TimerSchedule", "no behaviour to run the delayed call on");
        return;
    }
    behaviour->StartRoutine(RunLater(delay, std::move(task)));
}

Engine::Behaviour* TimerSchedule::behaviour() {
    return Last().Get();
}

#pragma once
// Core::Mgrs::TimerMgr: timers stepped once a frame in the routine pass, hosted on
// GameRoot::Ins(), so all timers stop with the game scene's root object (their ids then stay
// in the map until EndTimer removes them).
//
// StartTimer(callBack, delay, doTimes, repeatInterval, bindObj) -> id
// - Ids are 1, 2, 3, ... in call order and never reused.
// - After `delay` seconds of scaled game time the first call comes at once; each later call
//   comes on the first frame at which the frame times added since the previous call (that
//   call's own frame included) reach `repeatInterval`. Times are seconds of scaled game time;
//   a zero delay ends on the next frame, never inside StartTimer.
// - doTimes -1: endless. doTimes n > 0: n calls, and the timer is dropped from the map one frame
//   after its last call. doTimes 0, or below -1: the timer ends right after the delay with no call.
// - callBack may be empty (calls are still counted).
// - bindObj: when its object is disabled (or destroyed), this timer ends.
// - A callback that throws ends its timer (the exception is logged).
// EndTimer(id): stops and forgets the timer; an id never issued or already ended is ignored.
//
// Cost: all timers started on one GameRoot share one routine that steps each of them once a
// frame, in start order, exactly as a routine per timer would; a timer started during a step
// is first stepped on the next frame. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/core/singleton.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class Behaviour;
class Component;
}  // namespace Engine

namespace Core::Mgrs {

class TimerMgr : public QN::Singleton<TimerMgr> {
  public:
    using Callback = std::function<void()>;

    int StartTimer(Callback callBack, float delay, int doTimes, float repeatInterval,
                   Engine::Component* bindObj = nullptr);
    void EndTimer(int timerId);

    bool IsRunning(int timerId) const { return timerRoutines_.count(timerId) != 0; }
    size_t RunningCount() const { return timerRoutines_.size(); }
    int lastTimerId() const { return timerId_; }

  private:
    friend class QN::Singleton<TimerMgr>;
    TimerMgr() = default;

    struct Timer;
    struct Batch;
    static Engine::Routine Drive(std::shared_ptr<Batch> batch);
    void Step(Batch& batch);
    void StepTimer(Timer& timer);

    int timerId_ = 0;
    std::map<int, std::shared_ptr<Timer>> timerRoutines_;
    std::shared_ptr<Batch> batch_;  // the timers of the current GameRoot
};

}  // namespace Core::Mgrs

#include "game/core/timer_mgr.h"

#include <exception>

#include "game/core/game_root.h"
#include "game/core/observable_life.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Core::Mgrs {

struct TimerMgr::Timer {
    int id = 0;
    Callback callBack;
    int doTimes = 0;
    float repeatInterval = 0;
    // The delay, as a wait of that many seconds begun when the timer started would see it.
    int64_t startFrame = 0;
    double delayEnds = 0;
    bool delayDone = false;
    float tick = 0;
    int calls = 0;
    bool ended = false;
};

// The timers one driving routine steps; it dies with that routine (its host was deactivated or
// destroyed), and its timers with it.
struct TimerMgr::Batch {
    Engine::Ref<GameRoot> host;
    std::vector<std::shared_ptr<Timer>> timers;  // start order
    bool alive = true;
};

int TimerMgr::StartTimer(Callback callBack, float delay, int doTimes, float repeatInterval,
                         Engine::Component* bindObj) {
    const int id = ++timerId_;
    GameRoot* root = GameRoot::Ins();
    if (!root) {
        Engine::Log::Error("TimerMgr", Engine::Log::Cat("no GameRoot to run timer ", id, " on"));
        return id;
    }
    if (!batch_ || !batch_->alive || batch_->host.Get() != root) {
        auto batch = std::make_shared<Batch>();
        batch->host = root;
        if (!root->StartRoutine(Drive(batch))) return id;  // an inactive root: logged by the engine
        batch_ = std::move(batch);
    }
    auto timer = std::make_shared<Timer>();
    timer->id = id;
    timer->callBack = std::move(callBack);
    timer->doTimes = doTimes;
    timer->repeatInterval = repeatInterval;
    timer->startFrame = Engine::Time::frameCount();
    timer->delayEnds = Engine::Time::time() + delay;
    batch_->timers.push_back(timer);
    timerRoutines_[id] = std::move(timer);

    if (bindObj) {
        if (QN::ObservableLife* life = QN::ObservableLife::On(*bindObj))
            life->onDisable.Add([id] { TimerMgr::Ins().EndTimer(id); });
    }
    return id;
}

void TimerMgr::EndTimer(int timerId) {
    auto it = timerRoutines_.find(timerId);
    if (it == timerRoutines_.end()) return;
    it->second->ended = true;  // its batch drops it after the current step
    timerRoutines_.erase(it);
}

Engine::Routine TimerMgr::Drive(std::shared_ptr<Batch> batch) {
    // Runs when the routine's frame is destroyed: the host stopped, so its timers never step again.
    struct Guard {
        std::shared_ptr<Batch> batch;
        ~Guard() { batch->alive = false; }
    } guard{batch};
    for (;;) {
        co_await Engine::Wait::Frame();
        TimerMgr::Ins().Step(*batch);
    }
}

void TimerMgr::Step(Batch& batch) {
    // Timers started during this pass are stepped from the next frame, as new routines would be.
    const size_t count = batch.timers.size();
    const int64_t frame = Engine::Time::frameCount();
    const double now = Engine::Time::time();
    auto hostActive = [&batch] {
        GameRoot* host = batch.host.Get();
        return batch.alive && host && host->sceneObject()->activeInHierarchy();
    };
    // A callback may deactivate the host: the timers after it then stop at once, as their own
    // routines would have.
    for (size_t i = 0; i < count && hostActive(); ++i) {
        std::shared_ptr<Timer> timer = batch.timers[i];  // a copy: a callback may start timers
        if (timer->ended) continue;
        if (!timer->delayDone) {
            // The same test a scaled-time wait makes.
            if (frame <= timer->startFrame || now + 1e-9 < timer->delayEnds) continue;
            timer->delayDone = true;
            timer->tick = timer->repeatInterval;  // so the first call comes right after the delay
        }
        StepTimer(*timer);
    }
    std::erase_if(batch.timers, [](const std::shared_ptr<Timer>& t) { return t->ended; });
}

// One frame of one timer.
void TimerMgr::StepTimer(Timer& t) {
    const bool endless = t.doTimes == -1;
    if (!endless && t.calls >= t.doTimes) {
        EndTimer(t.id);
        return;
    }
    if (t.tick >= t.repeatInterval) {
        if (t.callBack) {
            try {
                t.callBack();
            } catch (const std::exception& e) {
                Engine::Log::Error(
                    "TimerMgr", Engine::Log::Cat("timer ", t.id, " callback threw, timer ended: ", e.what()));
                EndTimer(t.id);
                return;
            } catch (...) {
                Engine::Log::Error("TimerMgr",
                                   Engine::Log::Cat("timer ", t.id, " callback threw, timer ended"));
                EndTimer(t.id);
                return;
            }
        }
        t.tick = 0;
        if (!endless) ++t.calls;
    }
    t.tick += Engine::Time::deltaTime();
}

}  // namespace Core::Mgrs

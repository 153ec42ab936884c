/*
 * Counts firings, time or movement for a puzzle step and answers through that step once a limit is
 * met. Each firing arrives at ActiveStuff: the counting classes change their total there and may
 * answer at once, while the distance, movement and wait classes start a routine that answers
 * later. Answers go to the step returned by ownStep, as OnWrong, OnRight, OnCall or JQV_End, and
 * without such a step nothing is answered. Totals live in fields and carry over from one firing to
 * the next.
 */
#include "game/story/judge_counters.h"

#include <algorithm>
#include <cmath>

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

ENGINE_COMPONENT(JQV__Component_ClickCount, "JQV__Component_ClickCount")
ENGINE_COMPONENT(JQV__Componnet_ActCountDynamic, "JQV__Componnet_ActCountDynamic")
ENGINE_COMPONENT(JQV__Componnet_ActCountEnd, "JQV__Componnet_ActCountEnd")
ENGINE_COMPONENT(JQV__Componnet_CountEnd, "JQV__Componnet_CountEnd")
ENGINE_COMPONENT(JQV__Componnet_DisCount, "JQV__Componnet_DisCount")
ENGINE_COMPONENT(JQV__Componnet_DisJudge, "JQV__Componnet_DisJudge")
ENGINE_COMPONENT(JQV__Componnet_TimeCount, "JQV__Componnet_TimeCount")
ENGINE_COMPONENT(JQV__Componnet_TriggerStayTime, "JQV__Componnet_TriggerStayTime")

// The counters' resets are bound to buttons and steps of the scenes by name.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("ResetJqv", &JQV__Componnet_ActCountDynamic::ResetJqv);
    Engine::MessageTable::Register("ResetJqv", &JQV__Componnet_ActCountEnd::ResetJqv);
    Engine::MessageTable::Register("ResetJqvWithValue", &JQV__Componnet_ActCountEnd::ResetJqvWithValue);
    Engine::MessageTable::Register("ResetCountSum", &JQV__Componnet_CountEnd::ResetCountSum);
}

void JQV__Component_ClickCount::Describe(Engine::TypeBuilder<JQV__Component_ClickCount>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetCount", &JQV__Component_ClickCount::targetCount)
        .Field("curCount", &JQV__Component_ClickCount::curCount);
}
void JQV__Componnet_ActCountDynamic::Describe(Engine::TypeBuilder<JQV__Componnet_ActCountDynamic>& t) {
    t.Base<JQV__Componnet>()
        .Field("actCount", &JQV__Componnet_ActCountDynamic::actCount)
        .Field("curCount", &JQV__Componnet_ActCountDynamic::curCount)
        .Field("autoEnd", &JQV__Componnet_ActCountDynamic::autoEnd);
}
void JQV__Componnet_ActCountEnd::Describe(Engine::TypeBuilder<JQV__Componnet_ActCountEnd>& t) {
    t.Base<JQV__Componnet>()
        .Field("actCount", &JQV__Componnet_ActCountEnd::actCount)
        .Field("curCount", &JQV__Componnet_ActCountEnd::curCount);
}
void JQV__Componnet_CountEnd::Describe(Engine::TypeBuilder<JQV__Componnet_CountEnd>& t) {
    t.Base<JQV__Componnet>()
        .Field("countTime", &JQV__Componnet_CountEnd::countTime)
        .Field("countSum", &JQV__Componnet_CountEnd::countSum)
        .Field("autoEnd", &JQV__Componnet_CountEnd::autoEnd);
}
void JQV__Componnet_DisCount::Describe(Engine::TypeBuilder<JQV__Componnet_DisCount>& t) {
    t.Base<JQV__Componnet>()
        .Field("target", &JQV__Componnet_DisCount::target)
        .Field("countingDis", &JQV__Componnet_DisCount::countingDis);
}
void JQV__Componnet_DisJudge::Describe(Engine::TypeBuilder<JQV__Componnet_DisJudge>& t) {
    t.Base<JQV__Componnet>().Field("targetArr", &JQV__Componnet_DisJudge::targetArr);
}
void JQV__Componnet_TimeCount::Describe(Engine::TypeBuilder<JQV__Componnet_TimeCount>& t) {
    t.Base<JQV__Componnet>().Field("counting", &JQV__Componnet_TimeCount::counting);
}
void JQV__Componnet_TriggerStayTime::Describe(Engine::TypeBuilder<JQV__Componnet_TriggerStayTime>& t) {
    t.Base<JQV__Componnet>()
        .Field("stayTime", &JQV__Componnet_TriggerStayTime::stayTime)
        .Field("time", &JQV__Componnet_TriggerStayTime::time)
        .Field("isTimeOvered", &JQV__Componnet_TriggerStayTime::isTimeOvered);
}

// ---- ClickCount ----

void JQV__Component_ClickCount::ActiveStuff(Engine::SceneObject*) {
    curCount += 1;
    // With targetCount 3, firings 1 and 2 return here, and the third and each later one call
    // OnWrong, since the count is not reset in this method.
    if (curCount < targetCount) return;
    Engine::Log::Info("Story", "到达次数");
    if (JQV_Base* step = ownStep()) step->OnWrong();
}

// ---- ActCountDynamic ----

void JQV__Componnet_ActCountDynamic::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    JQV_Base* source = obj ? obj->Get<JQV_Base>() : nullptr;
    // The firing's source is obj; without a step on it, or with no state recorded, nothing is
    // counted or answered.
    if (!source || !source->lastActiveState) return;
    if (*source->lastActiveState == GameState::MultiTap) {
        curCount += 1;
        Fun::Log(Engine::Log::Cat("count++: ", curCount));
    } else if (*source->lastActiveState == GameState::TapThenRelease) {
        curCount -= 1;
        Fun::Log(Engine::Log::Cat("count--: ", curCount));
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With actCount 3 a fourth rise stays at 3, so a single fall brings it to 2 and OnWrong. Other
    // states leave the count alone but still reach the answer below.
    curCount = std::clamp(curCount, 0, std::max(actCount, 0));
    JQV_Base* step = ownStep();
    if (!step) return;
    if (curCount < actCount) {
        step->OnWrong();
        return;
    }
    step->OnRight();
    // The object is destroyed at once after the end, this component with it, so nothing may touch
    // a member after this block.
    if (autoEnd) {
        step->JQV_End();
        // The object (and its step's other components) goes with the answer.
        Engine::SceneObject::DestroyImmediate(sceneObject());
    }
}

// ---- ActCountEnd ----

void JQV__Componnet_ActCountEnd::StoreCount() {
    if (JQV_Base* step = ownStep()) step->var = curCount;
}

void JQV__Componnet_ActCountEnd::Awake() {
    StoreCount();
    JQV__Componnet::Awake();
    // A bare object got its step in the base wake: it holds the count from the start too.
    StoreCount();
}

void JQV__Componnet_ActCountEnd::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    curCount += 1;
    // Stored before JQV_End, so what the end fires can read the final count from var. With
    // actCount 2 the second firing ends the step, and each later one calls JQV_End again.
    StoreCount();
    if (curCount >= actCount)
        if (JQV_Base* step = ownStep()) step->JQV_End();
}

void JQV__Componnet_ActCountEnd::ResetJqvWithValue(int value) {
    // Nothing ends here even when value is at or above actCount; the comparison waits for the next
    // firing, which adds one first.
    curCount = value;
    StoreCount();
}

// ---- CountEnd ----

void JQV__Componnet_CountEnd::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // Adds one frame's time per firing, so the sum follows real time only for a source that fires
    // once a frame; two firings in one frame count that frame twice.
    countSum += Engine::Time::deltaTime();
    Fun::Log(countSum);
    if (countSum < countTime) return;
    JQV_Base* step = ownStep();
    if (!step) return;
    if (autoEnd)
        step->JQV_End();
    else
        step->OnCall(obj);
}

// ---- DisCount ----

namespace {

// Where `t` shows on the screen, in pixels: through its canvas for a UI object, else through
// the main camera (a world object with no camera reads as its own position).
Engine::Vector2 ScreenPosition(const Engine::Transform& t) {
    const Engine::Vector3 world = t.position();
    if (auto* canvas = t.sceneObject()->GetInParent<Engine::Canvas>())
        return canvas->WorldToScreenPoint(world);
    if (Engine::Camera* camera = Engine::Camera::main()) return camera->WorldToScreenPoint(world).xy();
    return world.xy();
}

}  // namespace

void JQV__Componnet_DisCount::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!sceneObject()->activeInHierarchy()) return;
    // One measurement at a time: a second firing starts the travel count over from here.
    StopRoutine(routine_);
    routine_ = StartRoutine(Count());
}

Engine::Routine JQV__Componnet_DisCount::Count() {
    if (!target) target = transform();
    // Only the last position is forgotten. The field countingDis keeps what earlier runs left, so
    // 0.5 with 0.2 travelled goes on from 0.3.
    lastPos.reset();
    for (;;) {
        Engine::Transform* t = target.Get();
        if (!t) co_return;
        const float width = Engine::UISystem::Current().screenSize().x;
        Engine::Vector2 now = ScreenPosition(*t);
        // Distances are in screen widths on both axes: on a screen 1920 pixels wide, a move of 192
        // pixels takes 0.1 off countingDis. A width of 0 leaves them in pixels.
        if (width > 0) now = now / width;
        if (lastPos) {
            // Sums the path frame by frame, so moving back and forth counts in full; the first
            // pass only records a position.
            countingDis -= Engine::Vector2::Distance(*lastPos, now);
            if (countingDis <= 0) {
                lastPos = now;
                if (JQV_Base* step = ownStep()) step->JQV_End();
                co_return;
            }
        }
        lastPos = now;
        co_await Engine::Wait::Frame();
    }
}

// ---- DisJudge ----

void JQV__Componnet_DisJudge::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!sceneObject()->activeInHierarchy()) return;
    StopRoutine(routine_);
    routine_ = StartRoutine(Watch());
}

Engine::Routine JQV__Componnet_DisJudge::Watch() {
    // Empty entries are left out, and later changes to targetArr do not reach this run.
    std::vector<std::pair<Engine::Ref<Engine::Transform>, Engine::Vector3>> start;
    for (auto& t : targetArr)
        if (t) start.emplace_back(t, t->position());
    for (;;) {
        co_await Engine::Wait::Frame();
        bool allMoved = true;
        // All must be off their start in the same frame: one that has returned holds the end back,
        // while one destroyed meanwhile does not. With no entries the step ends after one frame.
        for (auto& [t, at] : start)
            if (t && t->position() == at) allMoved = false;
        if (allMoved) break;
    }
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

// ---- TimeCount ----

void JQV__Componnet_TimeCount::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // An earlier wait is not stopped, so two firings run two waits, each calling JQV_End when its
    // own time is up.
    if (sceneObject()->activeInHierarchy()) StartRoutine(Wait());
}

Engine::Routine JQV__Componnet_TimeCount::Wait() {
    co_await Engine::Wait::Seconds(counting);
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

// ---- TriggerStayTime ----

void JQV__Componnet_TriggerStayTime::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    time += Engine::Time::deltaTime();
    // Needs strictly more than stayTime. With stayTime 1 and 0.5 added per firing, the sums 0.5
    // and 1.0 return, 1.5 calls OnWrong, and 2.0 calls JQV_End.
    if (time <= stayTime) return;
    JQV_Base* step = ownStep();
    if (!isTimeOvered) {
        isTimeOvered = true;
        if (step) step->OnWrong();
    } else if (step) {
        step->JQV_End();
    }
}

/*
 * Runs one puzzle step: it holds an array of the step components on its object and calls those
 * whose activeState matches an event or the step's own state. Events pass an isRunning check and
 * end in Fire; state changes go through ActJqvCmp. The array is replaced as a whole, so a walk
 * under way keeps the one it began with. Until Awake or JQV_Start has read the components there is
 * no array, and both walks return at once.
 */
#include "game/core/jqv_base.h"

#include <exception>

#include "game/core/jqv_componnet.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(JQV_Base, "JQV_Base")

void JQV_Base::Describe(Engine::TypeBuilder<JQV_Base>& t) {
    t.Base<Engine::Behaviour>()
        .Field("autoStart", &JQV_Base::autoStart)
        .Field("storeObjs", &JQV_Base::storeObjs)
        .Field("gameState", &JQV_Base::gameState)
        .Enum<GameState>({{"Wait", GameState::Wait},
                          {"Start", GameState::Start},
                          {"End", GameState::End},
                          {"Tap", GameState::Tap},
                          {"TriggerStay", GameState::TriggerStay},
                          {"TapThenRelease", GameState::TapThenRelease},
                          {"Tap2", GameState::Tap2},
                          {"TriggerEnter", GameState::TriggerEnter},
                          {"TriggerExit", GameState::TriggerExit},
                          {"OnCall", GameState::OnCall},
                          {"OnRight", GameState::OnRight},
                          {"OnWrong", GameState::OnWrong},
                          {"Click", GameState::Click},
                          {"MultiTap", GameState::MultiTap}});
}

namespace {

// One component's ActiveStuff; a fault in it must not cut the walk short for the others.
void RunComponent(JQV__Componnet& component, Engine::SceneObject* arg) {
    try {
        component.ActiveStuff(arg);
    } catch (const std::exception& e) {
        Engine::Log::Error(
            "JQV", Engine::Log::Cat("component on '", component.objectName(), "' failed: ", e.what()));
    } catch (...) {
        Engine::Log::Error("JQV", Engine::Log::Cat("component on '", component.objectName(), "' failed"));
    }
}

Engine::SceneObject* ObjectOf(Engine::Collider2D* collider) {
    return collider ? collider->sceneObject() : nullptr;
}

}  // namespace

// Without a scene object the result is an empty array, not null, so callers that test for a read
// array still go on.
void JQV_Base::ReadComponents() {
    auto list = std::make_shared<ComponentArray>();
    if (Engine::SceneObject* o = sceneObject())
        for (JQV__Componnet* c : o->GetAll<JQV__Componnet>()) list->emplace_back(c);
    jqv__Componnets = std::move(list);
}

void JQV_Base::Fire(GameState state, Engine::SceneObject* arg) {
    // The walk holds on to the array it began with; a re-read meanwhile makes a new one.
    std::shared_ptr<const ComponentArray> walk = jqv__Componnets;
    if (!walk) return;
    // A component fired earlier in the walk may destroy the argument's object; the Ref then gives
    // null to the later ones instead of a dangling pointer.
    Engine::Ref<Engine::SceneObject> argRef(arg);
    for (size_t i = 0; i < walk->size(); ++i) {
        JQV__Componnet* c = (*walk)[i].Get();
        if (c && c->activeState == state) RunComponent(*c, argRef.Get());
    }
}

void JQV_Base::ActJqvCmp() {
    std::shared_ptr<const ComponentArray> walk = jqv__Componnets;
    if (!walk) return;
    // Example with A (Start), B (End), C (Start) on a step that has just started: A calls JQV_End,
    // whose own walk fires B. Back here gameState is End, so B fires a second time and C is passed
    // over.
    for (size_t i = 0; i < walk->size(); ++i) {
        JQV__Componnet* c = (*walk)[i].Get();
        // The state is read anew for every component: one may have moved the step on.
        if (c && c->activeState == gameState) RunComponent(*c, nullptr);
    }
}

void JQV_Base::Awake() {
    ReadComponents();
    // The scene may store another gameState, and then that state's components fire here. A step
    // stored as Start is already running, so a later JQV_Start only re-reads its components.
    ActJqvCmp();
}

void JQV_Base::Start() {
    if (autoStart) JQV_Start();
}

void JQV_Base::JQV_Start() {
    Engine::SceneObject* o = sceneObject();
    if (!o || !o->activeInHierarchy()) return;
    // Done in every state, so that components added since waking take part even when the step is
    // already running.
    ReadComponents();
    if (gameState == GameState::Wait || gameState == GameState::End) {
        // Set before the walk: ActJqvCmp compares against gameState, and an event raised by a
        // Start component needs a running step to have any effect.
        gameState = GameState::Start;
        ActJqvCmp();
    }
}

void JQV_Base::JQV_End() {
    // Also stops the recursion when an End component calls JQV_End itself. A step still in Wait
    // can be ended without ever having started.
    if (gameState == GameState::End) return;
    gameState = GameState::End;
    ActJqvCmp();
}

Engine::Routine JQV_Base::RefreshNextFrame() {
    // The wait lets components added later in the calling frame be picked up too; events before
    // then still walk the old array.
    co_await Engine::Wait::Frame();
    ReadComponents();
}

void JQV_Base::RefreshComponent() {
    StartRoutine(RefreshNextFrame());
}

void JQV_Base::OnPointerDown(Engine::PointerEventData&) {
    // Set even when the step is not running, so a press made before the start still allows a later
    // release to fire TapThenRelease.
    isTaping = true;
    if (Engine::Input::GetMouseButtonDown(1))
        OnTap2CallBack(nullptr);
    else
        OnTapCallBack(nullptr);
    // If a Tap component has just ended the step, this finds it no longer running and fires
    // nothing.
    OnMultiTapCallBack(nullptr);
}

void JQV_Base::OnPointerUp(Engine::PointerEventData&) {
    OnTapThenReleaseCallBack(nullptr);
}

void JQV_Base::OnPointerClick(Engine::PointerEventData&) {
    if (isRunning()) Fire(GameState::Click, nullptr);
}

// The tapped object is not handed on: Tap components get no argument.
void JQV_Base::OnTapCallBack(Engine::SceneObject*) {
    // Fire would ignore a missing array by itself; testing it here keeps lastActiveState from
    // naming an event that was never dispatched.
    if (!isRunning() || !jqv__Componnets) return;
    lastActiveState = GameState::Tap;
    Fire(GameState::Tap, nullptr);
}

void JQV_Base::OnTap2CallBack(Engine::SceneObject*) {
    // Leaves lastActiveState alone, so Tap2 components see the value of an earlier event, not
    // Tap2.
    if (isRunning()) Fire(GameState::Tap2, nullptr);
}

void JQV_Base::OnMultiTapCallBack(Engine::SceneObject*) {
    if (!isRunning() || !jqv__Componnets) return;
    lastActiveState = GameState::MultiTap;
    Fire(GameState::MultiTap, nullptr);
}

void JQV_Base::OnTapThenReleaseCallBack(Engine::SceneObject*) {
    if (!isRunning() || !jqv__Componnets || !isTaping) return;
    lastActiveState = GameState::TapThenRelease;
    Fire(GameState::TapThenRelease, nullptr);
}

void JQV_Base::OnCall(Engine::SceneObject* obj) {
    if (isRunning()) Fire(GameState::OnCall, obj);
}

void JQV_Base::OnRight() {
    if (!isRunning() || !jqv__Componnets) return;
    lastActiveState = GameState::OnRight;
    Fire(GameState::OnRight, nullptr);
}

void JQV_Base::OnWrong() {
    if (!isRunning() || !jqv__Componnets) return;
    lastActiveState = GameState::OnWrong;
    Fire(GameState::OnWrong, nullptr);
}

void JQV_Base::TriggerEnter(Engine::SceneObject* obj) {
    if (isRunning()) Fire(GameState::TriggerEnter, obj);
}

void JQV_Base::TriggerExit(Engine::SceneObject* obj) {
    if (isRunning()) Fire(GameState::TriggerExit, obj);
}

void JQV_Base::OnTriggerEnter2D(Engine::Collider2D* other) {
    TriggerEnter(ObjectOf(other));
}

void JQV_Base::OnTriggerStay2D(Engine::Collider2D* other) {
    if (isRunning()) Fire(GameState::TriggerStay, ObjectOf(other));
}

void JQV_Base::OnTriggerExit2D(Engine::Collider2D* other) {
    TriggerExit(ObjectOf(other));
}

void JQV_Base::OnCollisionEnter2D(const Engine::Collision2D& collision) {
    // Solid collisions share the trigger path, so a TriggerEnter component gets the same call for
    // both kinds of contact.
    TriggerEnter(collision.sceneObject());
}

void JQV_Base::OnCollisionExit2D(const Engine::Collision2D& collision) {
    TriggerExit(collision.sceneObject());
}

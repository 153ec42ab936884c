#include "game/core/observable_life.h"

#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(QN::ObservableLife, "ObservableLife")

namespace QN {

void ObservableLife::Describe(Engine::TypeBuilder<ObservableLife>& t) {
    t.Base<Engine::Behaviour>();
}

ObservableLife* ObservableLife::On(Engine::Component& owner) {
    Engine::SceneObject* object = owner.sceneObject();
    if (!object) return nullptr;
    if (auto* existing = object->Get<ObservableLife>()) return existing;
    return object->Add<ObservableLife>();
}

// A callback that throws is logged by the list and the others still run.
void ObservableLife::OnDisable() {
    onDisable.Invoke();
}

void ObservableLife::OnDestroy() {
    onDestroy.Invoke();
}

}  // namespace QN

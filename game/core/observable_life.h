#pragma once
// QN::ObservableLife: raises its object's disable and destroy as callbacks, so a process
// singleton can tie a binding to a scene object's life without owning it. TimerMgr appends to
// onDisable (a bound timer ends when its object is disabled); EventMgr appends to onDestroy (a
// bound handler is removed when its object is destroyed). Callbacks are appended, never removed.
//
// Disabling includes the disable that comes just before an active object is destroyed.
#include "engine/core/component.h"
#include "engine/core/delegate.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

namespace QN {

class ObservableLife : public Engine::Behaviour {
  public:
    Engine::MulticastDelegate<void()> onDisable;
    Engine::MulticastDelegate<void()> onDestroy;

    // The observer on `owner`'s object, added the first time it is asked for.
    static ObservableLife* On(Engine::Component& owner);

    void OnDisable() override;
    void OnDestroy() override;
    // No fields: a copied object gets an observer of its own, with no callbacks.
    static void Describe(Engine::TypeBuilder<ObservableLife>& t);
};

}  // namespace QN

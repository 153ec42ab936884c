#pragma once
// BtnDeleteAllPrefs (development builds only): bound to a button in the scene. Active()
// deletes every key of the preference store and reloads the scene loaded at that moment, so
// the game starts anew with no stored state.
#ifdef GD_DEV_TOOLS
#include "engine/core/component.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class BtnDeleteAllPrefs : public Engine::Behaviour {
  public:
    // Registered as the message "Active", for the button's click in the scene.
    void Active();
    static void Describe(Engine::TypeBuilder<BtnDeleteAllPrefs>& t);
};
#endif

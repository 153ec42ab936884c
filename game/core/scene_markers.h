#pragma once
// Components without behaviour of their own that the game scene carries: LoadRoot (a scene
// singleton marking the loading root), EditorExpan and Freez.
#include "game/core/zu_single_mono.h"
#include "engine/core/component.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class LoadRoot : public ZuSingleMono<LoadRoot> {
  public:
    static void Describe(Engine::TypeBuilder<LoadRoot>& t);
};

class EditorExpan : public Engine::Behaviour {
  public:
    static void Describe(Engine::TypeBuilder<EditorExpan>& t);
};

class Freez : public Engine::Behaviour {
  public:
    static void Describe(Engine::TypeBuilder<Freez>& t);
};

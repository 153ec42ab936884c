#pragma once
// Step components that show and hide parts of a story scene:
//   JQV__Component_Show             activates every object of hideGameobjs
//   JQV__Component_Hide             active = true; withParam: deactivates the event's object;
//                                   then deactivates every object of hideGameobjs (empty: its
//                                   own object, kept), at once when delay <= 0, else after
//                                   `delay` s (only when its own object is active)
//   JQV__Component_ShowCanvasGroup  at once or after `delay` s, per group: "storyshow" when
//                                   its object's name holds "MenuStory" and its alpha is exactly
//                                   0; interactable; blocking with blockRaycast; fades to 1 in
//                                   `duration` s
//   JQV__Component_HideCanvasGroup  at once or after `delay` s, per group (empty: its own):
//                                   its tweens killed, not interactable, not blocking with
//                                   blockRaycast, fades to 0 in `duration` s
// Empty entries are skipped.
#include <vector>

#include "game/core/jqv_componnet.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class CanvasGroup;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV__Component_Show : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::SceneObject>> hideGameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Show>& t);
};

class JQV__Component_Hide : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::SceneObject>> hideGameobjs;
    float delay = 0;
    bool withParam = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Hide>& t);

  private:
    void HideAll();
    Engine::Routine Later();
};

class JQV__Component_ShowCanvasGroup : public JQV__Componnet {
  public:
    bool blockRaycast = false;
    float delay = 0;
    float duration = 0;
    std::vector<Engine::Ref<Engine::CanvasGroup>> gameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ShowCanvasGroup>& t);

  private:
    void ShowAll();
    Engine::Routine Later();
};

class JQV__Component_HideCanvasGroup : public JQV__Componnet {
  public:
    bool blockRaycast = false;
    float delay = 0;
    float duration = 0;
    std::vector<Engine::Ref<Engine::CanvasGroup>> gameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_HideCanvasGroup>& t);

  private:
    void HideAll();
    Engine::Routine Later();
};

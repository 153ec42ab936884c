#pragma once
// The step components that turn scene objects into found items and mark use targets:
//   JQV__Component_StoryItem      when fired: waits (from this frame on) until no item flies
//                                 (GammingUI::doing false), plays Right1, waits a frame, sends
//                                 its own object into the bar with itemIcon / canUseOnDrag,
//                                 destroys every step component of its object (itself too; at
//                                 the end of the frame), ends its own step (its End components
//                                 still fire) and has the step re-read its components a frame
//                                 later. With a full bar the object stays put, stripped and ended.
//                                 Deactivated while it waits (its level left), the wait is
//                                 dropped and the item answers its next firing.
//   JQV__Componnet_Find           when fired: active = true; tapFind's object flies into the bar
//                                 at once, even during another flight; tapFind is not ended.
//   JQV__Component_StoryItemUser  a use target's marker: the bar item whose sprite is itemIcon
//                                 is used on it (item_container.h); firing it does nothing.
#include <memory>

#include "game/core/jqv_componnet.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class Sprite;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV_TapFind;

class JQV__Component_StoryItem : public JQV__Componnet {
  public:
    std::shared_ptr<Engine::Sprite> itemIcon;
    bool canUseOnDrag = false;

    void ActiveStuff(Engine::SceneObject* obj) override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryItem>& t);

  private:
    Engine::Routine Collect();
    bool collecting_ = false;
};

class JQV__Componnet_Find : public JQV__Componnet {
  public:
    Engine::Ref<JQV_TapFind> tapFind;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_Find>& t);
};

class JQV__Component_StoryItemUser : public JQV__Componnet {
  public:
    std::shared_ptr<Engine::Sprite> itemIcon;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryItemUser>& t);
};

#pragma once
// ObjectPool: named pools of scene objects. A member that is inactive is free; an active one is
// in use. Lists keep creation order.
//
// - CreateObject reuses the first free member of `key` (placing it under `parent` at
//   `localPosition`), else copies `prefab` (Engine::Instantiate) there; the object is named `key`, activated
//   and returned. nullptr only when there is nothing to make it from.
// - CollectObject deactivates (the member stays in its list, free for reuse); with a delay, a
//   routine on GameRoot::Ins() collects it after that many seconds of scaled game time, if the
//   object still exists then.
// - Clear(key) destroys every member of the key (deferred, as every destroy) and forgets the
//   key; ClearAll does that for every key.
// - A member destroyed by someone else is dropped from its list the next time the list is
//   used; it is never handed out again.
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "game/core/singleton.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class SceneObject;
class Transform;
}  // namespace Engine

class ObjectPool : public QN::Singleton<ObjectPool> {
  public:
    Engine::SceneObject* CreateObject(const std::string& key, const Engine::SceneObject* prefab,
                                      Engine::Transform* parent, Engine::Vector3 localPosition);
    void CollectObject(Engine::SceneObject* obj);
    void CollectObject(Engine::SceneObject* obj, float delay);
    void Clear(const std::string& key);
    void ClearAll();

    // Live members of `key`, in creation order.
    std::vector<Engine::SceneObject*> Members(const std::string& key);

  private:
    friend class QN::Singleton<ObjectPool>;
    ObjectPool() = default;
    static Engine::Routine CollectLater(Engine::Ref<Engine::SceneObject> obj, float delay);
    void Prune(std::vector<Engine::Ref<Engine::SceneObject>>& list);

    std::map<std::string, std::vector<Engine::Ref<Engine::SceneObject>>> cache_;
};

/*
 * Keeps lists of scene objects by key and reuses inactive ones before copying a template. An
 * object's own active flag is the whole record of whether it is free: CreateObject sets it and
 * CollectObject clears it, while the list itself is unchanged. The lists hold references that can
 * outlive their objects, so CreateObject and Members prune them before reading.
 */
#include "game/core/object_pool.h"

#include <algorithm>
#include <exception>

#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/instantiate.h"

// Destruction is deferred, so an object already marked for it still exists; it is dropped here
// too, or it could be handed out just before it vanishes.
void ObjectPool::Prune(std::vector<Engine::Ref<Engine::SceneObject>>& list) {
    std::erase_if(list,
                  [](const Engine::Ref<Engine::SceneObject>& r) { return !r || r->destroyRequested(); });
}

Engine::SceneObject* ObjectPool::CreateObject(const std::string& key, const Engine::SceneObject* prefab,
                                              Engine::Transform* parent, Engine::Vector3 localPosition) {
    auto& list = cache_[key];
    Prune(list);
    for (auto& member : list) {
        Engine::SceneObject* obj = member.Get();
        // With members A (active) and B (inactive), A is skipped and B is returned.
        if (obj->activeSelf()) continue;
        obj->transform()->SetParent(parent, false);
        obj->transform()->SetLocalPosition(localPosition);
        obj->SetName(key);
        // Activated last, once parent, position and name are set, so code that runs on activation
        // sees the final placement.
        obj->SetActive(true);
        return obj;
    }
    if (!prefab) {
        Engine::Log::Error("ObjectPool", Engine::Log::Cat("no template to create '", key, "' from"));
        return nullptr;
    }
    Engine::SceneObject* obj = nullptr;
    try {
        obj = Engine::Instantiate(prefab, parent);
    } catch (const std::exception& e) {
        Engine::Log::Error("ObjectPool", Engine::Log::Cat("instantiating '", key, "' threw: ", e.what()));
    }
    if (!obj) return nullptr;
    obj->transform()->SetLocalPosition(localPosition);
    obj->SetName(key);
    cache_[key].push_back(obj);  // looked up again: the copy's Awake may have used the pool
    obj->SetActive(true);
    return obj;
}

void ObjectPool::CollectObject(Engine::SceneObject* obj) {
    if (obj) obj->SetActive(false);
}

void ObjectPool::CollectObject(Engine::SceneObject* obj, float delay) {
    GameRoot* root = GameRoot::Ins();
    if (!root) {
        Engine::Log::Error("ObjectPool", "no GameRoot to run a delayed collect on");
        return;
    }
    root->StartRoutine(CollectLater(obj, delay));
}

// The reference is held by value in the routine, so it can be tested after the wait.
Engine::Routine ObjectPool::CollectLater(Engine::Ref<Engine::SceneObject> obj, float delay) {
    co_await Engine::Wait::Seconds(delay);
    // The object may have been destroyed while we waited.
    if (obj) ObjectPool::Ins().CollectObject(obj.Get());
}

void ObjectPool::Clear(const std::string& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return;
    // The list is taken out and its key erased before anything is destroyed, so the loop does not
    // depend on the map.
    std::vector<Engine::Ref<Engine::SceneObject>> members = std::move(it->second);
    cache_.erase(it);
    for (auto& member : members)
        if (member) Engine::SceneObject::Destroy(member.Get());
}

void ObjectPool::ClearAll() {
    // Clear erases from the map, which would invalidate a loop running over it, so the keys are
    // copied first.
    std::vector<std::string> keys;
    for (auto& [key, list] : cache_) keys.push_back(key);
    for (auto& key : keys) Clear(key);
}

std::vector<Engine::SceneObject*> ObjectPool::Members(const std::string& key) {
    std::vector<Engine::SceneObject*> out;
    // Looked up with find, so asking about an unknown key does not create an empty list.
    auto it = cache_.find(key);
    if (it == cache_.end()) return out;
    Prune(it->second);
    for (auto& member : it->second) out.push_back(member.Get());
    return out;
}

#pragma once
// SceneObject: a named node of a scene with an own active flag, a layer, an ordered child
// list, one Transform (a RectTransform under a canvas) and an ordered component list.
//
// Ownership: roots belong to their Scene, children to their parent, components to their
// object. Everyone else holds Ref<T>. Destroy is deferred to the end of the frame (the object
// stays whole and keeps its hooks until then); DestroyImmediate tears down now, except from
// code running inside that object or below it, where it is deferred with a warning.
// Teardown: OnDisable for the whole subtree (children first), then OnDestroy (children
// first), then every handle into the subtree reads absent. While that runs the subtree cannot
// be switched on again or reparented.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/messages.h"
#include "engine/core/object.h"

namespace Engine {

class Component;
class Transform;
class Scene;

class SceneObject final : public Object {
  public:
    // A new active object: under `parent` when given, else a root of the active scene.
    static SceneObject* Create(std::string name, Transform* parent = nullptr);
    // Same, with a transform of type T (a RectTransform for UI objects).
    template <class T>
    static SceneObject* CreateWith(std::string name, Transform* parent = nullptr);
    // An object outside every scene; nothing wakes until it is attached (prefab building).
    static std::unique_ptr<SceneObject> NewDetached(std::string name);
    static std::unique_ptr<SceneObject> NewDetached(std::string name, std::unique_ptr<Transform> transform);
    // Attach a detached tree as the last child of `parent` (or a root of `scene`/the active
    // scene) and wake it when it lands active.
    static SceneObject* Attach(std::unique_ptr<SceneObject> object, Transform* parent,
                               Scene* scene = nullptr);

    ~SceneObject() override;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    Transform* transform() const { return transform_; }
    SceneObject* parent() const { return parent_; }
    Scene* scene() const;
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    bool IsDetached() const;

    // First component of T or a subclass, in component order (nullptr when none).
    template <class T>
    T* Get() const;
    template <class T>
    std::vector<T*> GetAll() const;
    // This object, then its descendants pre-order; inactive ones only when asked.
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetAllInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetInParent() const;
    template <class T, class... Args>
    T* Add(Args&&... args);
    // Adds a built component; a Transform subclass replaces the current transform instead.
    Component* AddComponent(std::unique_ptr<Component> component);

    // Messages by name to the components of this object (SendMessage), of it and every
    // ancestor (Upwards) or of it and every descendant (Broadcast), in component order,
    // disabled behaviours included. Inactive objects are skipped without a word; a name that
    // no component reached has registered is logged once per call. A receiver that throws is
    // logged and the others still get the message.
    void SendMessage(const std::string& method, const MessageArg& arg = {}) const;
    void SendMessageUpwards(const std::string& method, const MessageArg& arg = {}) const;
    void BroadcastMessage(const std::string& method, const MessageArg& arg = {}) const;
    // Calls without logging; returns whether any component took it.
    bool TrySendMessage(const std::string& method, const MessageArg& arg = {}) const;

    // The active object with this name anywhere in the loaded scenes, pre-order, scenes in
    // load order. "A/B" (or "/A/B") walks a path of exact names from a root named A.
    static SceneObject* Find(std::string_view nameOrPath);

    // Deferred destroy of an object (with its subtree) or of one component.
    static void Destroy(SceneObject* object);
    static void Destroy(Component* component);
    static void DestroyImmediate(SceneObject* object);
    static void DestroyImmediate(Component* component);
    bool destroyRequested() const { return destroyRequested_; }

  private:
    explicit SceneObject(std::string name);
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Lifecycle;
    Component* AddInternal(std::unique_ptr<Component> component);

    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    bool tearingDown_ = false;  // DestroyNow is running its hooks: no reactivation, no second destroy
    int layer_ = 0;
    Transform* transform_ = nullptr;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots; children ask their root
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::Get() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = Get<T>()) return t;
    for (auto& child : children_)
        if (T* t = child->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetAll<T>()) out.push_back(t);
    for (auto& child : children_)
        for (T* t : child->GetAllInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->Get<T>()) return t;
    return nullptr;
}

template <class T, class... Args>
T* SceneObject::Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "Add<T>: T must be a component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
}

template <class T>
SceneObject* SceneObject::CreateWith(std::string name, Transform* parent) {
    auto obj = NewDetached(std::move(name), std::make_unique<T>());
    return Attach(std::move(obj), parent);
}

}  // namespace Engine

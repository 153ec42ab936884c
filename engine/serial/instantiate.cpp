/*
 * Deep-copies an object tree and attaches the copy under a parent. The entry points reject
 * unusable sources; CopyAndAttach then creates the objects, fills in their fields and attaches the
 * result, in that order.
 */
#include "engine/serial/instantiate.h"

#include "engine/core/log.h"
#include "engine/serial/tree_io.h"

namespace Engine {
namespace {

SceneObject* CopyAndAttach(const SceneObject& original, Transform* parent, const Component* want,
                           Component** found) {
    detail::TreeCopy copy;
    // CopyObject records which copy belongs to which original. CopyFields needs that map complete,
    // since a field may refer to an object later in the tree.
    auto root = detail::CopyObject(original, copy);
    detail::CopyFields(copy);
    // Null when `want` is null or has no counterpart in the copy; the tree is attached either way.
    if (found) *found = static_cast<Component*>(copy.remap.Map(want));
    // Attach wakes the copy (when it lands active) now that every object and field exists.
    return SceneObject::Attach(std::move(root), parent);
}

}  // namespace

SceneObject* Instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab.isValid()) {
        Log::Error("Serial", Log::Cat("Instantiate: the prefab '", prefab.sourceName(), "' did not load"));
        return nullptr;
    }
    return CopyAndAttach(prefab.root(), parent, nullptr, nullptr);
}

SceneObject* Instantiate(const SceneObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Serial", "Instantiate: the object to copy is null");
        return nullptr;
    }
    return CopyAndAttach(*original, parent, nullptr, nullptr);
}

namespace detail {
Component* InstantiateComponent(const Component* component, Transform* parent) {
    if (!component || !component->sceneObject()) {
        Log::Error("Serial", "Instantiate: the component to copy is null or has no object");
        return nullptr;
    }
    Component* found = nullptr;
    CopyAndAttach(*component->sceneObject(), parent, component, &found);
    return found;
}
}  // namespace detail

}  // namespace Engine

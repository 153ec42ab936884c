#pragma once
// Instantiate: a deep copy of a prefab's template or of a live object, appended as the LAST
// child of `parent` (nullptr: a root of the active scene).
//
// The copy keeps names, active flags, layers, tags, the transform's class (a RectTransform
// stays one), every component in order and every described field. References that point into
// the copied tree are remapped to the copy's counterparts; references to outside objects and
// assets stay as they are. Undescribed state is not copied: a component class that was never
// registered is left out of the copy with a "Serial: " warning.
//
// Lifecycle: the whole copy is built detached; when it lands active, Awake (and OnEnable)
// runs for it inside this call, after every copied object and field exists — objects pre-order,
// components in order. A copy of an inactive template stays asleep until it is activated.
// Returns the copy's root (nullptr, and a log line, when `original` is null).
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/prefab.h"

namespace Engine {

SceneObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr);

// Copies the component's object and returns the copy's counterpart of `component`.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* component, Transform* parent = nullptr);

namespace detail {
Component* InstantiateComponent(const Component* component, Transform* parent);
}

template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* component, Transform* parent) {
    return static_cast<T*>(detail::InstantiateComponent(component, parent));
}

}  // namespace Engine

#pragma once
// ObjectExtension: button binding, show and hide by scale, and typed component lookup by
// child path.
//
// BindEvent adds a click listener that calls `action` (when set). The object form first makes
// the object a button: when it has no Button it gets one, and, when it has neither an Image nor
// an EmptyRaycast, an EmptyRaycast too, so its whole rect takes clicks while drawing nothing.
// `normalEffectAudio` has no effect (kept for callers that pass it). A null button or object is
// a programmer error: the error line "BindEvent button is null" and false.
//
// Show/hide by scale (1 or 0) rather than by deactivation keeps an object's scripts and
// routines running while it is invisible (an object at scale 0 neither draws nor takes hits);
// screens use it for panels that animate in and out. Absent objects are ignored.
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Engine {
class Button;
}

class ObjectExtension {
  public:
    using Action = std::function<void()>;
    static bool BindEvent(Engine::Button* button, Action action, bool normalEffectAudio = true);
    static bool BindEvent(Engine::SceneObject* object, Action action, bool normalEffectAudio = true);
    static bool BindEvent(Engine::Transform* transform, Action action, bool normalEffectAudio = true);

    static void SetShow(Engine::Transform* transform);
    static void SetShow(Engine::SceneObject* object);
    static void SetHide(Engine::Transform* transform);
    static void SetHide(Engine::SceneObject* object);

    // With an empty path: the object's own T (or nullptr). With a path: the T of the child at
    // that path, logging "<object name> not <type name> component!" when it has none (and a
    // line of its own when there is no such child).
    template <class T>
    static T* GetCom(Engine::SceneObject* object, const std::string& fullPath = "") {
        if (!object) return nullptr;
        if (fullPath.empty()) return object->Get<T>();
        Engine::Transform* child = object->transform()->Find(fullPath);
        if (!child) {
            Engine::Log::Error("ObjectExtension",
                               Engine::Log::Cat(object->name(), " has no child '", fullPath, "'"));
            return nullptr;
        }
        T* found = child->sceneObject()->Get<T>();
        if (!found)
            Engine::Log::Error(
                "ObjectExtension",
                Engine::Log::Cat(object->name(), " not ", ShortTypeName(typeid(T).name()), " component!"));
        return found;
    }

    // The unqualified class name of a mangled type name ("N6Engine5ImageE" -> "Image").
    static std::string ShortTypeName(const char* mangled);
};

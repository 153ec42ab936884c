/*
 * Implements click binding, showing and hiding by scale, and the readable type names used in
 * lookup errors. The three BindEvent forms form a chain: the transform form finds the object, the
 * object form makes sure it has a button, and the button form adds the listener.
 */
#include "game/core/object_extension.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "game/core/empty_raycast.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

bool ObjectExtension::BindEvent(Engine::Button* button, Action action, bool) {
    if (!button) {
        Engine::Log::Error("ObjectExtension", "BindEvent button is null");
        return false;
    }
    // The listener owns the action. Binding again adds another listener and removes none.
    button->onClick.AddListener([action = std::move(action)] {
        if (action) action();
    });
    return true;
}

bool ObjectExtension::BindEvent(Engine::SceneObject* object, Action action, bool normalEffectAudio) {
    if (!object) {
        Engine::Log::Error("ObjectExtension", "BindEvent button is null");
        return false;
    }
    auto* button = GetCom<Engine::Button>(object);
    if (!button) {
        if (!GetCom<Engine::Image>(object) && !GetCom<EmptyRaycast>(object)) object->Add<EmptyRaycast>();
        button = object->Add<Engine::Button>();
    }
    return BindEvent(button, std::move(action), normalEffectAudio);
}

bool ObjectExtension::BindEvent(Engine::Transform* transform, Action action, bool normalEffectAudio) {
    // A null transform becomes a null object, so the object form logs it and returns false.
    return BindEvent(transform ? transform->sceneObject() : nullptr, std::move(action), normalEffectAudio);
}

void ObjectExtension::SetShow(Engine::Transform* transform) {
    // The scale is set to exactly 1; a different scale the object had before hiding is not
    // restored.
    if (transform) transform->SetLocalScale({1, 1, 1});
}
void ObjectExtension::SetShow(Engine::SceneObject* object) {
    if (object) SetShow(object->transform());
}
void ObjectExtension::SetHide(Engine::Transform* transform) {
    if (transform) transform->SetLocalScale({0, 0, 0});
}
void ObjectExtension::SetHide(Engine::SceneObject* object) {
    if (object) SetHide(object->transform());
}

// The demangler allocates its result with malloc, hence std::free. If demangling fails, the
// mangled name is used as it is.
std::string ObjectExtension::ShortTypeName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string full = status == 0 && demangled ? demangled.get() : mangled;
    size_t template_ = full.find('<');
    // Searching backwards from the first '<' skips any "::" inside template arguments:
    // "Engine::Ref<Engine::Image>" gives "Ref<Engine::Image>", not "Image>". Without '<' the whole
    // name is searched.
    size_t colons = full.rfind("::", template_);
    return colons == std::string::npos ? full : full.substr(colons + 2);
}

/*
 * Forwards component calls to the owning object and to the Runtime, which provides the lifecycle
 * and the routines. Without an owner the getters fall back to null, a placeholder name or false,
 * and SendMessage does nothing.
 */
#include "engine/core/component.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"

namespace Engine {

Component::~Component() {
    MarkDestroyed();
}

Transform* Component::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}

const std::string& Component::objectName() const {
    static const std::string none = "<no object>";
    return owner_ ? owner_->name() : none;
}

bool Component::isActiveAndEnabled() const {
    // A requested destroy already reads as inactive, so RunStarts skips a component awaiting
    // removal.
    return owner_ && owner_->activeInHierarchy() && enabledSelf() && !destroyRequested_;
}

void Component::SendMessage(const std::string& method, const MessageArg& arg) const {
    if (owner_) owner_->SendMessage(method, arg);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the notification, because BehaviourEnabledChanged reads enabledSelf() to
    // choose between Enable and Disable.
    enabled_ = enabled;
    if (Runtime* rt = Runtime::TryCurrent()) rt->lifecycle().BehaviourEnabledChanged(this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // Only the object's state counts: a disabled behaviour on an active object can still start
    // routines.
    if (!sceneObject() || !sceneObject()->activeInHierarchy()) {
        Log::Error("Routine", Log::Cat("cannot start a routine on inactive object '", objectName(), "'"));
        return {};
    }
    return Runtime::Current().routines().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (Runtime* rt = Runtime::TryCurrent()) rt->routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (Runtime* rt = Runtime::TryCurrent()) rt->routines().StopAllFor(this);
}

}  // namespace Engine

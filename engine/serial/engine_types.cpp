// The engine core's own types, described here because engine/core cannot see this module.
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"

namespace Engine {
namespace {

// Goes through SetEnabled, so loading and copying take the same path as a call from code.
void DescribeBehaviour(TypeBuilder<Behaviour>& t) {
    t.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
}

// Fields are applied in this order: position, then angles, then scale.
void DescribeTransform(TypeBuilder<Transform>& t) {
    t.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
}

}  // namespace

// Behaviour gets no factory, so Create returns nullptr for it, while a Transform can be made by
// name.
ENGINE_ON_LOAD {
    ComponentRegistry::RegisterAbstract<Behaviour>("Behaviour", &DescribeBehaviour);
    ComponentRegistry::Register<Transform>("Transform", &DescribeTransform);
}

}  // namespace Engine

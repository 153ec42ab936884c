/*
 * Gives each object the next instance id and a shared life token, which the destructor clears so
 * that surviving handles read absent.
 */
#include "engine/core/object.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object() : life_(std::make_shared<detail::LifeToken>()), instanceId_(nextInstanceId++) {
    life_->object = this;
}

Object::Object(std::string name) : Object() {
    name_ = std::move(name);
}

Object::~Object() {
    life_->object = nullptr;
}

}  // namespace Engine

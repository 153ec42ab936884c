/*
 * Registers a component without serialized fields of its own and logs an excerpt of the result
 * string it receives.
 */
#include "game/services/zu_native.h"

#include "engine/core/log.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(ZuNative, "ZuNative")

void ZuNative::Describe(Engine::TypeBuilder<ZuNative>& t) {
    t.Base<Engine::Behaviour>();
}

void ZuNative::IDFARequestCallBack(const std::string& result) {
    Engine::Log::Info("ZuNative", "IDFARequestCallBack: " + Engine::Log::Excerpt(result));
}

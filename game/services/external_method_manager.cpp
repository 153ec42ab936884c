#include "game/services/external_method_manager.h"

#include "engine/core/log.h"
#include "engine/host/host_bridge.h"

namespace {
void Invoke(const std::string& methodName, Engine::HostValue array) {
    Engine::Log::Error("ExternalMethodManager", Engine::Log::Cat("invokeAndroidMethod==", methodName));
    Engine::Host().Call(Engine::HostCall{Engine::HostTarget::Activity, methodName, {std::move(array)}});
}
}  // namespace

ExternalMethodManager& ExternalMethodManager::GetInstance() {
    static ExternalMethodManager instance;
    return instance;
}

void ExternalMethodManager::InvokeAndroidMethod(const std::string& methodName,
                                                const std::vector<std::string>& args) {
    Invoke(methodName, args);
}

void ExternalMethodManager::InvokeAndroidMethod(const std::string& methodName,
                                                const std::vector<double>& args) {
    Invoke(methodName, args);
}

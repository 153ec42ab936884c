/*
 * Turns a method name and its arguments into a one-argument call on the host activity, either
 * without a result or answered with a bool, an int64_t or a string. Each path builds its call with
 * ActivityCall; the void overloads then go through Invoke, which logs, while the template goes
 * straight to the host query that fits R. The only state is the activity handle, filled on first
 * request and kept by the singleton.
 */
#include "game/services/external_method_manager.h"

#include <limits>
#include <type_traits>

#include "game/core/android_manager.h"
#include "engine/core/log.h"
#include "engine/host/host_bridge.h"

namespace {

Engine::HostCall ActivityCall(const std::string& methodName, Engine::HostValue argument) {
    // The inner braces make a list of one value, so a vector stays a single array argument: {"a",
    // "b"} arrives as one array of two strings, not as two arguments.
    return Engine::HostCall{Engine::HostTarget::Activity, methodName, {std::move(argument)}};
}

void Invoke(const std::string& methodName, Engine::HostValue array) {
    // Logged before the call, so the log names the method even when the call does not come back.
    Engine::Log::Error("ExternalMethodManager", Engine::Log::Cat("invokeAndroidMethod==", methodName));
    Engine::Host().Call(ActivityCall(methodName, std::move(array)));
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

// R cannot be deduced from the arguments, so a caller has to name it; a call without it picks one
// of the void overloads. Any R other than bool and int64_t takes the string branch.
template <class R, class T>
R ExternalMethodManager::InvokeAndroidMethod(const std::string& methodName, const std::vector<T>& args) {
    const Engine::HostCall call = ActivityCall(methodName, args);
    if constexpr (std::is_same_v<R, bool>)
        return Engine::Host().QueryBool(call);
    else if constexpr (std::is_same_v<R, int64_t>)
        return Engine::Host().QueryInt(call);
    else
        return Engine::Host().QueryString(call);
}

// The template's body is in this .cpp, so other files can link only to the pairs instantiated
// here. A new R or T needs its own line.
template bool ExternalMethodManager::InvokeAndroidMethod<bool, std::string>(const std::string&,
                                                                            const std::vector<std::string>&);
template bool ExternalMethodManager::InvokeAndroidMethod<bool, double>(const std::string&,
                                                                       const std::vector<double>&);
template int64_t ExternalMethodManager::InvokeAndroidMethod<int64_t, std::string>(
    const std::string&, const std::vector<std::string>&);
template int64_t ExternalMethodManager::InvokeAndroidMethod<int64_t, double>(const std::string&,
                                                                             const std::vector<double>&);
template std::string ExternalMethodManager::InvokeAndroidMethod<std::string, std::string>(
    const std::string&, const std::vector<std::string>&);
template std::string ExternalMethodManager::InvokeAndroidMethod<std::string, double>(
    const std::string&, const std::vector<double>&);

void ExternalMethodManager::InvokeAndroidBtnClickMethod(const std::string& btnType) {
    Engine::Host().Call(ActivityCall("onAndroidBtnClick", btnType));
}

int ExternalMethodManager::InvokeAndroidCacheValue(const std::string& key) {
    const int64_t value = Engine::Host().QueryInt(ActivityCall("getAndroidCacheValue", key));
    // A value beyond an int's range is no value the cache could mean.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
    // The cast cannot change the value after the range check: 2147483647 passes, while 2147483648
    // has already returned 0.
    return static_cast<int>(value);
}

const Engine::HostHandle& ExternalMethodManager::currentActivity() {
    // The returned reference points into the singleton, and the handle is not fetched again once
    // it is set.
    if (!currentActivity_) currentActivity_ = ZorbSDK::AndroidManager::currentlyActivity();
    return *currentActivity_;
}

/*
 * Forwards utility requests to the host side by method name and returns its answers. Each
 * forwarded request first asks Present, then goes out as a call built by UtilsCall, with the
 * Android context or the current activity as its first argument.
 */
#include "game/core/common_utils.h"

#include "game/core/android_manager.h"
#include "engine/core/log.h"
#include "engine/host/host_bridge.h"

namespace ZorbSDK {
namespace {

// Asked again on every request, so no answer is remembered here.
bool Present() {
    return Engine::Host().HasTarget(Engine::HostTarget::Utilities);
}

Engine::HostCall UtilsCall(const char* method, std::vector<Engine::HostValue> args) {
    return Engine::HostCall{Engine::HostTarget::Utilities, method, std::move(args)};
}

}  // namespace

bool CommonUtils::CheckAndroidPermission(const std::string& permission) {
    if (!Present()) return false;
    // False can mean a permission not granted or, from the check above, no utility class to ask.
    return Engine::Host().QueryBool(UtilsCall("checkPermission", {AndroidManager::GetContext(), permission}));
}

void CommonUtils::RequestAndroidPermission(const std::string& permission) {
    if (!Present()) return;
    Engine::Host().Call(UtilsCall("requestPermission", {AndroidManager::currentlyActivity(), permission}));
}

void CommonUtils::ShowToast(const std::string& msg) {
    if (!Present()) return;
    Engine::Host().Call(UtilsCall("showToast", {AndroidManager::currentlyActivity(), msg}));
}

void CommonUtils::Vibrator(int64_t millisecond) {
    if (!Present()) return;
    Engine::Host().Call(UtilsCall("vibrator", {AndroidManager::GetContext(), millisecond}));
}

std::string CommonUtils::GetChannelName(const std::string& channelKey) {
    if (!Present()) return "";
    // ConfigMgr::ChooseChannel turns an empty answer into the channel name "default".
    return Engine::Host().QueryString(
        UtilsCall("getChannelName", {AndroidManager::currentlyActivity(), channelKey}));
}

std::string CommonUtils::GetVerName() {
    if (!Present()) return "";
    return Engine::Host().QueryString(UtilsCall("getVerName", {AndroidManager::GetContext()}));
}

void CommonUtils::ShowAppleSystemCommentDialog() {
    Engine::Log::Info("CommonUtils", "当前平台调用无效");
}

}  // namespace ZorbSDK

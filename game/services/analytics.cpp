/*
 * Turns the game's analytics calls into named method calls on the host's analytics object.
 * Commands end in Send, which drops the call when that object is absent and otherwise hands it to
 * ConsentGate; SendNamed and SendProperties sit before it and drop empty names or null property
 * sets. Queries go through Ask, which calls the host directly and returns its string in the same
 * call. Nothing is stored here, so the outcome depends on the arguments, the presence of the host
 * object and the gate.
 */
#include "game/services/analytics.h"

#include "game/core/android_manager.h"
#include "engine/core/log.h"
#include "engine/host/host_bridge.h"
#include "game/services/consent_gate.h"

namespace ZorbSDK {
namespace {

// Asked anew on each call rather than remembered, so the answer follows the host's current state.
bool Present() {
    return Engine::Host().HasTarget(Engine::HostTarget::Analytics);
}

// The caller builds the argument list before the presence test, so arguments such as
// AndroidManager::GetContext() are evaluated even when the call is then dropped.
void Send(const char* method, std::vector<Engine::HostValue> args) {
    if (Present())
        ConsentGate::Send(Engine::HostCall{Engine::HostTarget::Analytics, method, std::move(args)});
}

// A call whose one text must not be empty.
void SendNamed(const char* method, const std::string& name) {
    if (!name.empty()) Send(method, {name});
}

// A null set sends nothing at all, unlike SetThinkTrackEvent, where the event still goes out
// without properties.
void SendProperties(const char* method, const EventProperties* properties) {
    if (properties) Send(method, {properties->ToJson()});
}

// An empty result can mean that the host object is absent or that the host answered with an empty
// string; callers cannot tell the two apart.
std::string Ask(const char* method, std::vector<Engine::HostValue> args) {
    if (!Present()) return "";
    return Engine::Host().QueryString(
        Engine::HostCall{Engine::HostTarget::Analytics, method, std::move(args)});
}

}  // namespace

// Only the name decides whether the event is sent. The static ToJson accepts a null set, so a call
// with ("start", nullptr) still sends "start" with the JSON text null.
void Analytics::SetThinkTrackEvent(const std::string& eventName, const EventProperties* properties) {
    if (eventName.empty()) return;
    Send("logThinkingDataEvent", {eventName, EventProperties::ToJson(properties)});
}
void Analytics::SetThinkUser(const EventProperties* properties) {
    SendProperties("setThinkingDataUserProperty", properties);
}
void Analytics::SetThinkUserOnce(const EventProperties* properties) {
    SendProperties("setThinkingDataUserOnce", properties);
}
void Analytics::SetThinkUserAdd(const EventProperties* properties) {
    SendProperties("setThinkingDataUserAdd", properties);
}
std::string Analytics::getThinkDataDistinctId() {
    return Ask("getThinkingDataDistinctId", {});
}
// The method strings are the contract with the host and do not always resemble the operation: this
// one is "setTrackingEvent", while LogReYunEventLTV uses "setReYunEvent". Spellings such as
// "getRenYunId" have to stay as they are for the host to find the method.
void Analytics::LogReYunEvent(const std::string& eventToken) {
    SendNamed("setTrackingEvent", eventToken);
}
void Analytics::LogAppsFlyerEvent(const std::string& eventName) {
    SendNamed("logAppFlyerEvent", eventName);
}
void Analytics::LogAdjustEvent(const std::string& eventToken) {
    SendNamed("logAdjustEvent", eventToken);
}
void Analytics::SetThinkSuperProperties(const EventProperties* properties) {
    SendProperties("setThinkingDataUserSuperProperty", properties);
}
void Analytics::UnsetThinkProperties(const std::string& name) {
    SendNamed("unSetThinkingDataUserSuperProperty", name);
}
void Analytics::SetThinkTimeTrackEvent(const std::string& name) {
    SendNamed("logThinkingDataTimeEvent", name);
}
void Analytics::SetThinkVistorID(const std::string& name) {
    SendNamed("setThinkingDataVisitorID", name);
}
void Analytics::SetThinkLoginID(const std::string& id) {
    SendNamed("setThinkingDataUserID", id);
}
void Analytics::SetThinkLogout() {
    Send("setThinkingDataLogout", {});
}
void Analytics::DeleteThinkUser() {
    Send("deleteThinkingDataUser", {});
}
void Analytics::InitShuShuSDK(const std::string& appId) {
    Send("initThinkingData", {AndroidManager::GetContext(), appId});
}
// This service is given the current activity, while the other two Init calls pass the context.
void Analytics::InitReYunSDK(const std::string& appKey, const std::string& channelId) {
    Send("initReyun", {AndroidManager::currentlyActivity(), appKey, channelId});
}
void Analytics::InitAppsFlyerSDK(const std::string& afKey) {
    Send("initAppsFlyer", {AndroidManager::GetContext(), afKey});
}
std::string Analytics::GetReyunID() {
    return Ask("getRenYunId", {});
}
void Analytics::LogReYunEventLTV(const std::string& eventName, const std::string& revenue) {
    if (!eventName.empty()) Send("setReYunEvent", {eventName, revenue});
}
void Analytics::LogReYunRevenueEvent(const std::string& transitionID, double prices,
                                     const std::string& currency, const std::string& payType) {
    // The host takes these in a different order from the C++ parameters: (id, 6.0, "USD", "card")
    // goes out as id, "card", "USD", 6.0. Three of the four are strings, so the compiler would not
    // notice a swap.
    Send("logReYunRevenue", {transitionID, payType, currency, prices});
}
void Analytics::LogReYunRegisterEvent(const std::string& account) {
    Send("logReYunRegister", {account});
}
void Analytics::LogAdjustRevenueEvent(const std::string& eventToken, double prices,
                                      const std::string& currency) {
    // Here the price stays second and the currency last, unlike the argument order of
    // LogReYunRevenueEvent.
    if (!eventToken.empty()) Send("logAdjustRevenueEvent", {eventToken, prices, currency});
}
void Analytics::UploadAdjustUserDataToServer(const std::string& objectName, const std::string& methodName) {
    // Logged before Send tests for the host object, so this line shows that an upload was asked
    // for, not that it was handed over.
    Engine::Log::Info("Analytics",
                      Engine::Log::Cat("上传Adjust用户信息到服务端:", objectName, ".", methodName));
    Send("uploadAdjustUserDataToServer", {objectName, methodName});
}
void Analytics::LogToMVKeyAction(const std::string& eventName) {
    Send("logMVAction", {eventName});
}
std::string Analytics::GetAndroidOAID() {
    return Ask("getAndroidOAID", {AndroidManager::GetContext()});
}
std::string Analytics::GetAndroidIMEI() {
    return Ask("getAndroidIMEI", {AndroidManager::GetContext()});
}
std::string Analytics::GetAndroidId() {
    return Ask("getAndroidId", {AndroidManager::GetContext()});
}

}  // namespace ZorbSDK

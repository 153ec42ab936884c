/*
 * Turns analytics calls into calls of named methods on the host's analytics client. The reporting
 * methods pack their arguments in the order the host method takes them and hand them to Send,
 * which drops them when the host has no such client and otherwise passes them to ConsentGate.
 * Lists are first flattened into one string by ListJson. GetDeviceId needs an answer, so it
 * queries the host itself. Nothing is stored between calls.
 */
#include "game/services/mv_analytics.h"

#include <utility>

#include "game/core/android_manager.h"
#include "engine/host/host_bridge.h"
#include "engine/io/json.h"
#include "game/services/consent_gate.h"

namespace Morvane {
namespace {

constexpr Engine::HostTarget kClient = Engine::HostTarget::AnalyticsClient;

// Callers build the arguments before this check runs, so list JSON and the context are produced
// even when the call is then dropped.
void Send(const char* method, std::vector<Engine::HostValue> args) {
    if (!Engine::Host().HasTarget(kClient)) return;
    ConsentGate::Send(Engine::HostCall{kClient, method, std::move(args)});
}

}  // namespace

// {"a", "b"} becomes ["a","b"] in a single string, while an empty list gives an empty string and
// not []. Non-ASCII text stays unescaped, and bytes that are not UTF-8 are replaced, since the
// default handler would throw.
std::string MVAnalytics::ListJson(const List& list) {
    if (list.empty()) return "";
    return Engine::Json::Value(list).dump(-1, ' ', false, Engine::Json::Value::error_handler_t::replace);
}

void MVAnalytics::InitMVAnalytics(const std::string& appName, const std::string& appId,
                                  const std::string& url) {
    // The context handle goes first, ahead of the three strings.
    Send("initThinkingData", {ZorbSDK::AndroidManager::GetContext(), appName, appId, url});
}
void MVAnalytics::LogLaunchWithType(const std::string& type, const std::string& reason, const List& list) {
    Send("logLaunchEventWithType", {type, reason, ListJson(list)});
}
void MVAnalytics::LogPageViewBeginEventWithPage(const std::string& page, const List& list) {
    Send("logPageViewBeginEventWithPage", {page, ListJson(list)});
}
void MVAnalytics::LogPageViewEndEventWithPage(const std::string& page, const List& list) {
    Send("logPageViewEndEventWithPage", {page, ListJson(list)});
}
void MVAnalytics::LogClickEventWithPage(const std::string& page, const std::string& container,
                                        const std::string& action, const List& list) {
    Send("logClickEventWithPage", {page, container, action, ListJson(list)});
}
void MVAnalytics::LogShowEventWithPage(const std::string& page, const std::string& container,
                                       const std::string& action, const List& list) {
    Send("logShowEventWithPage", {page, container, action, ListJson(list)});
}
void MVAnalytics::LogTaskEventWithPageNew(const std::string& page, const std::string& container,
                                          const std::string& action, bool status, const List& list) {
    // The names cross over here: this "New" method calls the host's plain "logTaskEventWithPage",
    // while LogTaskEventWithPage below calls the "Ads" one. Pairing them by name would send the
    // wrong last argument.
    Send("logTaskEventWithPage", {page, container, action, status, ListJson(list)});
}
void MVAnalytics::LogTaskEventWithPage(const std::string& page, const std::string& container,
                                       const std::string& action, bool status, const std::string& text) {
    // The last argument is the caller's text as given, not list JSON.
    Send("logTaskEventWithPageAds", {page, container, action, status, text});
}
void MVAnalytics::SetUserProperty(const std::string& name, bool once) {
    Send("setUserProperty", {name, once});
}
void MVAnalytics::AddUserProperty(const std::string& name) {
    Send("addUserProperty", {name});
}
void MVAnalytics::UpdateUserProperty() {
    Send("updateUserProperty", {});
}
void MVAnalytics::ResetSession() {
    Send("resetSession", {});
}
void MVAnalytics::IncreaseRewardShowCount() {
    // The counter names differ in their first letter: this one starts with a capital, the
    // interstitial one with a small letter. The host is called by exact name, so keep each
    // spelling.
    Send("IncreaseRewardShowCount", {});
}
void MVAnalytics::IncreaseInterstitialShowCount() {
    Send("increaseInterstitialShowCount", {});
}
void MVAnalytics::IncreaseNativeShowCount() {
    Send("IncreaseNativeShowCount", {});
}
void MVAnalytics::IncreaseBannerShowCount() {
    Send("IncreaseBannerShowCount", {});
}
void MVAnalytics::IncreaseSplashShowCount() {
    Send("IncreaseSplashShowCount", {});
}
void MVAnalytics::UpdateTrackerNetwork(const std::string& network, const std::string& campaign,
                                       const std::string& adGroup, const std::string& creative) {
    // All four are strings, so two swapped arguments would still compile; the order here is the
    // one the host receives.
    Send("updateTrackerNetwork", {network, campaign, adGroup, creative});
}
std::string MVAnalytics::GetDeviceId() {
    if (!Engine::Host().HasTarget(kClient)) return "";
    // Send returns nothing, so the query goes to the host directly, after the same check for a
    // client.
    return Engine::Host().QueryString(Engine::HostCall{kClient, "getDistinctId", {}});
}

}  // namespace Morvane

/*
 * Exercises the analytics bridge from a sample scene: the scene's buttons reach these methods
 * through the names registered at load, and each method builds fixed test data or reads a
 * credential and passes it on. Methods that need a credential read the settings when called and go
 * through Credential, which logs a missing value so that the caller can skip the call. InitThird
 * starts the clients that the other buttons then report to, so it is the button to press first.
 */
#include "game/services/analytics_sample.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/serial/component_registry.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics.h"
#include "game/services/event_properties.h"
#include "game/services/mv_analytics.h"
#include "game/services/service_settings.h"
#include "game/services/timer_schedule.h"

// Registers the class as a component under this name; the button methods are registered separately
// in the load block below, so a new button needs an entry there as well.
ENGINE_COMPONENT(AnalyticsSample, "AnalyticsSample")

ENGINE_ON_LOAD {
    using S = AnalyticsSample;
    // The sample scene's buttons call these by name.
    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (S::*)()>>{
             {"InitThird", &S::InitThird},
             {"SetThinkTrackEvent", &S::SetThinkTrackEvent},
             {"SetThinkTimeTrackEvent", &S::SetThinkTimeTrackEvent},
             {"SetThinkLoginID", &S::SetThinkLoginID},
             {"SetThinkVistorID", &S::SetThinkVistorID},
             {"SetThinkLogout", &S::SetThinkLogout},
             {"DeleteThinkUser", &S::DeleteThinkUser},
             {"SetThinkSuperProperties", &S::SetThinkSuperProperties},
             {"UnsetThinkProperties", &S::UnsetThinkProperties},
             {"SetThinkUser", &S::SetThinkUser},
             {"SetThinkUserOnce", &S::SetThinkUserOnce},
             {"SetThinkUserAdd", &S::SetThinkUserAdd},
             {"LogAdjustEvent", &S::LogAdjustEvent},
             {"LogAdjustRevenueEvent", &S::LogAdjustRevenueEvent}})
        Engine::MessageTable::Register(name, method);
}

namespace {

constexpr const char* kModule = "AnalyticsSample";
using ZorbSDK::Analytics;
using ZorbSDK::EventProperties;

// The credential, or "" with a log line naming the missing setting (never a value).
std::string Credential(const std::string& value, const char* setting) {
    // The warning does not stop anything by itself: the empty value is returned unchanged, and the
    // caller has to test it before sending. Only the setting's name and the file path reach the
    // log.
    if (value.empty())
        Engine::Log::Warning(kModule, Engine::Log::Cat("analyticsSample.", setting, " is not set in ",
                                                       ServiceSettings::Path(), ": nothing is sent"));
    return value;
}

}  // namespace

// Only the base is described, because the component has no fields of its own to load from a scene.
void AnalyticsSample::Describe(Engine::TypeBuilder<AnalyticsSample>& t) {
    t.Base<Engine::Behaviour>();
}

// The three parts are independent. With no app id, both app id clients are skipped, yet the
// attribution client still starts if its key is set, and the ads manager is initialised whenever
// one exists.
void AnalyticsSample::InitThird() {
    const ServiceSettings::AnalyticsSample s = ServiceSettings::ReadAnalyticsSample();
    const std::string appId = Credential(s.appId, "appId");
    // One app id serves two clients: the maker's own client, which also gets the server address,
    // and the bridge's client, which gets the id alone.
    if (!appId.empty()) {
        Morvane::MVAnalytics::InitMVAnalytics(kAppName, appId, s.serverUrl);
        Analytics::InitShuShuSDK(appId);
    }
    if (const std::string key = Credential(s.attributionKey, "attributionKey"); !key.empty())
        Analytics::InitReYunSDK(key, kChannel);
    if (ZorbSDK::AdsManager* ads = ZorbSDK::AdsManager::instance()) ads->Init();
}

void AnalyticsSample::SetThinkTrackEvent() {
    // The value types are spelled out on purpose of overload choice: a bare string literal is a
    // pointer, and C++ prefers converting a pointer to bool over building a std::string from it.
    // The set can live on the stack because the bridge turns it into JSON before the call returns.
    const EventProperties p{{"param1", int32_t{1}}, {"param2", true}, {"param3", std::string("test")}};
    Analytics::SetThinkTrackEvent("test_key", &p);
}

void AnalyticsSample::SetThinkTimeTrackEvent() {
    // Both calls use the same event name, the first at once and the second from the timer, so a
    // rename has to change both. The null set still sends the event, since the bridge checks only
    // the name.
    Analytics::SetThinkTrackEvent("test_duration_times", nullptr);
    // The callback captures nothing, so its body does not touch this component when it runs 10
    // seconds later.
    TimerSchedule::Schedule(this, 10, [] { Analytics::SetThinkTimeTrackEvent("test_duration_times"); });
}

void AnalyticsSample::SetThinkLoginID() {
    Analytics::SetThinkLoginID("Test_user_id");
}

void AnalyticsSample::SetThinkVistorID() {
    Analytics::SetThinkVistorID("Test_vistor_id");
}

void AnalyticsSample::SetThinkLogout() {
    Analytics::SetThinkLogout();
}

void AnalyticsSample::DeleteThinkUser() {
    Analytics::DeleteThinkUser();
}

void AnalyticsSample::SetThinkSuperProperties() {
    const EventProperties p{
        {"superPropertie1", int32_t{2}}, {"superPropertie2", false}, {"superPropertie3", std::string("s3")}};
    Analytics::SetThinkSuperProperties(&p);
}

void AnalyticsSample::UnsetThinkProperties() {
    // Removes one of the three properties that SetThinkSuperProperties sets; the name has to match
    // that key letter for letter, and the other two are left alone.
    Analytics::UnsetThinkProperties("superPropertie1");
}

void AnalyticsSample::SetThinkUser() {
    const EventProperties p{
        {"Propertie1", int32_t{2}}, {"Propertie2", true}, {"Propertie3", std::string("p3")}};
    Analytics::SetThinkUser(&p);
}

void AnalyticsSample::SetThinkUserOnce() {
    const EventProperties p{
        {"p1", int32_t{2}}, {"p2", true}, {"p3", std::string("p3")}, {"p4", std::string("p4")}};
    Analytics::SetThinkUserOnce(&p);
}

void AnalyticsSample::SetThinkUserAdd() {
    const EventProperties p{{"test_user_add", int32_t{2}}};
    Analytics::SetThinkUserAdd(&p);
}

void AnalyticsSample::LogAdjustEvent() {
    const ServiceSettings::AnalyticsSample s = ServiceSettings::ReadAnalyticsSample();
    // The token is tested here so that a missing one is reported; the bridge would also drop an
    // empty token, but without a log line.
    if (const std::string token = Credential(s.eventToken, "eventToken"); !token.empty())
        Analytics::LogAdjustEvent(token);
}

void AnalyticsSample::LogAdjustRevenueEvent() {
    const ServiceSettings::AnalyticsSample s = ServiceSettings::ReadAnalyticsSample();
    // The whole number 1 becomes the double 1.0 that the bridge hands to the host, with "USD" as
    // the currency.
    if (const std::string token = Credential(s.revenueToken, "revenueToken"); !token.empty())
        Analytics::LogAdjustRevenueEvent(token, 1, "USD");
}

#pragma once
// AnalyticsSample: the SDK's analytics sample scene, one button per SDK call. Everything goes
// through the analytics bridge (ZorbSDK::Analytics) or the maker's second client
// (Morvane::MVAnalytics). The SDK owner's test credentials — the analytics app id and server,
// the attribution key, the event and revenue tokens — come from the settings file
// (ServiceSettings::ReadAnalyticsSample), never from the code; a button whose credential is
// not set is logged and sends nothing.
//
//   InitThird()               MVAnalytics.InitMVAnalytics(kAppName, app id, server);
//                             InitReYunSDK(attribution key, kChannel); InitShuShuSDK(app id);
//                             AdsManager.Init()
//   SetThinkTrackEvent()      "test_key" {"param1": 1, "param2": true, "param3": "test"}
//   SetThinkTimeTrackEvent()  "test_duration_times" without properties now, and 10 s later the
//                             timed event "test_duration_times" (TimerSchedule)
//   SetThinkLoginID() / SetThinkVistorID()   "Test_user_id" / "Test_vistor_id"
//   SetThinkLogout(), DeleteThinkUser()      the bridge's operations
//   SetThinkSuperProperties() {"superPropertie1": 2, "superPropertie2": false, "superPropertie3": "s3"}
//   UnsetThinkProperties()    unset "superPropertie1"
//   SetThinkUser()            {"Propertie1": 2, "Propertie2": true, "Propertie3": "p3"}
//   SetThinkUserOnce()        {"p1": 2, "p2": true, "p3": "p3", "p4": "p4"}
//   SetThinkUserAdd()         {"test_user_add": 2}
//   LogAdjustEvent()          the attribution event with the event token
//   LogAdjustRevenueEvent()   the revenue event with the revenue token, 1, "USD"
// Main thread only.
#include "engine/core/component.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class AnalyticsSample : public Engine::Behaviour {
  public:
    static constexpr const char* kAppName = "glimmerdeck-sample";
    static constexpr const char* kChannel = "sample";

    void InitThird();
    void SetThinkTrackEvent();
    void SetThinkTimeTrackEvent();
    void SetThinkLoginID();
    void SetThinkVistorID();
    void SetThinkLogout();
    void DeleteThinkUser();
    void SetThinkSuperProperties();
    void UnsetThinkProperties();
    void SetThinkUser();
    void SetThinkUserOnce();
    void SetThinkUserAdd();
    void LogAdjustEvent();
    void LogAdjustRevenueEvent();

    static void Describe(Engine::TypeBuilder<AnalyticsSample>& t);
};

#pragma once
// ZorbSDK::Analytics: the bridge to the client SDK's analytics object on the host side
// (Engine::HostTarget::Analytics), which forwards to the analytics and attribution services
// behind it. Each operation calls the object's method of that name; without the object every
// operation is skipped and a query answers "". Properties travel as one JSON text
// (EventProperties; "null" when there is no set).
//
//   operation                        host method                          args                     skipped
//   when SetThinkTrackEvent(name, props)  "logThinkingDataEvent"               name, JSON               name
//   empty SetThinkUser(props)              "setThinkingDataUserProperty"        JSON props null
//   SetThinkUserOnce(props)          "setThinkingDataUserOnce"            JSON                     props null
//   SetThinkUserAdd(props)           "setThinkingDataUserAdd"             JSON                     props null
//   getThinkDataDistinctId()         "getThinkingDataDistinctId"          -> string
//   LogReYunEvent(token)             "setTrackingEvent"                   token                    token
//   empty LogAppsFlyerEvent(name)          "logAppFlyerEvent"                   name                     name
//   empty LogAdjustEvent(token)            "logAdjustEvent"                     token token empty
//   SetThinkSuperProperties(props)   "setThinkingDataUserSuperProperty"   JSON                     props null
//   UnsetThinkProperties(name)       "unSetThinkingDataUserSuperProperty" name                     name empty
//   SetThinkTimeTrackEvent(name)     "logThinkingDataTimeEvent"           name                     name empty
//   SetThinkVistorID(name)           "setThinkingDataVisitorID"           name                     name empty
//   SetThinkLoginID(id)              "setThinkingDataUserID"              id                       id empty
//   SetThinkLogout()                 "setThinkingDataLogout"
//   DeleteThinkUser()                "deleteThinkingDataUser"
//   InitShuShuSDK(appId)             "initThinkingData"                   context, appId
//   InitReYunSDK(key, channel)       "initReyun"                          activity, key, channel
//   InitAppsFlyerSDK(key)            "initAppsFlyer"                      context, key
//   GetReyunID()                     "getRenYunId"                        -> string
//   LogReYunEventLTV(name, revenue)  "setReYunEvent"                      name, revenue text       name empty
//   LogReYunRevenueEvent(id, prices, currency, payType)
//                                    "logReYunRevenue"                    id, payType, currency, prices
//                                    (double)
//   LogReYunRegisterEvent(account)   "logReYunRegister"                   account
//   LogAdjustRevenueEvent(token, prices, currency)
//                                    "logAdjustRevenueEvent"              token, prices (double), currency
//                                    token empty
//   UploadAdjustUserDataToServer(object, method)
//                                    "uploadAdjustUserDataToServer"       object, method (engine log line
//                                    first)
//   LogToMVKeyAction(name)           "logMVAction"                        name
//   GetAndroidOAID / GetAndroidIMEI / GetAndroidId
//                                    "getAndroidOAID" / "getAndroidIMEI" / "getAndroidId"  context -> string
//   LogFirebaseEvent(name, props), SaveAttribution(att): nothing.
// Main thread only; every call is a synchronous hand-over to the host.
#include <string>

#include "game/services/event_properties.h"

namespace ZorbSDK {

class Analytics {
  public:
    static void SetThinkTrackEvent(const std::string& eventName, const EventProperties* properties);
    static void SetThinkUser(const EventProperties* properties);
    static void SetThinkUserOnce(const EventProperties* properties);
    static void SetThinkUserAdd(const EventProperties* properties);
    static std::string getThinkDataDistinctId();
    static void LogReYunEvent(const std::string& eventToken);
    static void LogAppsFlyerEvent(const std::string& eventName);
    static void LogAdjustEvent(const std::string& eventToken);
    static void SetThinkSuperProperties(const EventProperties* properties);
    static void UnsetThinkProperties(const std::string& name);
    static void SetThinkTimeTrackEvent(const std::string& name);
    static void SetThinkVistorID(const std::string& name);
    static void SetThinkLoginID(const std::string& id);
    static void SetThinkLogout();
    static void DeleteThinkUser();
    static void InitShuShuSDK(const std::string& appId);
    static void InitReYunSDK(const std::string& appKey, const std::string& channelId);
    static void InitAppsFlyerSDK(const std::string& afKey);
    static std::string GetReyunID();
    static void LogReYunEventLTV(const std::string& eventName, const std::string& revenue);
    static void LogReYunRevenueEvent(const std::string& transitionID, double prices,
                                     const std::string& currency, const std::string& payType);
    static void LogReYunRegisterEvent(const std::string& account);
    static void LogAdjustRevenueEvent(const std::string& eventToken, double prices,
                                      const std::string& currency);
    static void UploadAdjustUserDataToServer(const std::string& objectName, const std::string& methodName);
    static void LogToMVKeyAction(const std::string& eventName);
    static std::string GetAndroidOAID();
    static std::string GetAndroidIMEI();
    static std::string GetAndroidId();
    static void LogFirebaseEvent(const std::string&, const EventProperties*) {}
    static void SaveAttribution(const std::string&) {}
};

}  // namespace ZorbSDK

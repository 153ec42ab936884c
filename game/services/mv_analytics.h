#pragma once
// Morvane::MVAnalytics: the SDK maker's second analytics client, used only by the SDK's
// analytics sample. Calls go to the host's analytics client (Engine::HostTarget::AnalyticsClient,
// the Android object of "com.skavelo.analytics.thinking.ThinkingManager"), by exact method name:
//
//   InitMVAnalytics(appName, appId, url)          "initThinkingData"       context, appName, appId, url
//   LogLaunchWithType(type, reason, list)         "logLaunchEventWithType" type, reason, list JSON
//   LogPageViewBeginEventWithPage(page, list)     "logPageViewBeginEventWithPage" page, list JSON
//   LogPageViewEndEventWithPage(page, list)       "logPageViewEndEventWithPage"   page, list JSON
//   LogClickEventWithPage(page, c, action, list)  "logClickEventWithPage"  page, c, action, list JSON
//   LogShowEventWithPage(page, c, action, list)   "logShowEventWithPage"   the same
//   LogTaskEventWithPageNew(page, c, a, st, list) "logTaskEventWithPage"   page, c, a, status, list JSON
//   LogTaskEventWithPage(page, c, a, st, text)    "logTaskEventWithPageAds" page, c, a, status, text
//   SetUserProperty(name, once), AddUserProperty(name), UpdateUserProperty(), ResetSession()
//                                                 "setUserProperty", "addUserProperty",
//                                                 "updateUserProperty", "resetSession"
//   Increase{Reward,Interstitial,Native,Banner,Splash}ShowCount()
//                                                 "IncreaseRewardShowCount", "increaseInterstitialShowCount",
//                                                 "IncreaseNativeShowCount", "IncreaseBannerShowCount",
//                                                 "IncreaseSplashShowCount"
//   InterspageShowCount()                         nothing
//   UpdateTrackerNetwork(network, campaign, adGroup, creative)  "updateTrackerNetwork"
//   GetDeviceId()                                 "getDistinctId" -> the id
// A list goes as a JSON array of its texts, "" when empty. Without the host's client every
// call is skipped and GetDeviceId answers "". Main thread only.
#include <string>
#include <vector>

namespace Morvane {

class MVAnalytics {
  public:
    using List = std::vector<std::string>;
    static void InitMVAnalytics(const std::string& appName, const std::string& appId, const std::string& url);
    static void LogLaunchWithType(const std::string& type, const std::string& reason, const List& list);
    static void LogPageViewBeginEventWithPage(const std::string& page, const List& list);
    static void LogPageViewEndEventWithPage(const std::string& page, const List& list);
    static void LogClickEventWithPage(const std::string& page, const std::string& container,
                                      const std::string& action, const List& list);
    static void LogShowEventWithPage(const std::string& page, const std::string& container,
                                     const std::string& action, const List& list);
    static void LogTaskEventWithPageNew(const std::string& page, const std::string& container,
                                        const std::string& action, bool status, const List& list);
    static void LogTaskEventWithPage(const std::string& page, const std::string& container,
                                     const std::string& action, bool status, const std::string& text);
    static void SetUserProperty(const std::string& name, bool once);
    static void AddUserProperty(const std::string& name);
    static void UpdateUserProperty();
    static void ResetSession();
    static void IncreaseRewardShowCount();
    static void IncreaseInterstitialShowCount();
    static void IncreaseNativeShowCount();
    static void IncreaseBannerShowCount();
    static void IncreaseSplashShowCount();
    static void InterspageShowCount() {}
    static void UpdateTrackerNetwork(const std::string& network, const std::string& campaign,
                                     const std::string& adGroup, const std::string& creative);
    static std::string GetDeviceId();

    static std::string ListJson(const List& list);
};

}  // namespace Morvane

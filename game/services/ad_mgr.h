#pragma once
// Core::Mgrs::AdMgr: the game-side ad rules.
//
//   InitAds()        the start-up wiring, called by the makeover controller's initialisation;
//                    it runs ONCE per process: a later call (a reload of the game scene) does
//                    nothing, so no handler is ever registered twice. In order:
//                    1. the ad callbacks on the ads bridge (table below);
//                    2. analytics "app_open" with "name" = "meizhuang";
//                    3. without the preference "FirstEnter": user property "in_date" = now,
//                       "yyyy-MM-dd HH:mm:ss"; then "FirstEnter" = "true" — once the property
//                       has gone out, so not before the player's consent (ConsentGate holds
//                       these events until the player agrees and drops them on a refusal);
//                    4. user property "app_version" = AppConst::CurVersion();
//                    5. user property "test_ab" = ConfigMgr's abTestType;
//                    6. LogRetainedDate(), then GradeDaDian();
//                    7. an endless TimerMgr timer: ArpDAUEvent() on the next frame, then every 5 s.
//   ShowBanner()     shows no banner (the game keeps its bottom edge free); called whenever a
//                    makeover starts.
//   HideBanner()     the bridge's HideBanenr ("hideBanner"), then IsShowBanner = false; called
//                    when the player goes home from a makeover and when the photo booth opens.
//   IsNeedShowReward false: these rules lock nothing behind a rewarded video themselves (the
//                    style strip keeps its own locks).
//   CheckShowInterConfig() false: the game asks for no interstitial by itself.
//
// Threshold conversion events (each at most once per installation; a mark is written once its
// event has gone out, after the player's consent):
//   LogRetainedDate()  writes the first launch date back (the very first start stores "now");
//                      a start exactly one calendar day after it sends "retention_1" on the
//                      AppsFlyer and Firebase routes, once ("SetFirstLaunchDate" = 1).
//   GradeDaDian()      event "level" {"lv": 1} once ("DaDianGrade1" = 1).
//   ArpDAUEvent()      channels "AndroidEcpm" and "GoogleAndroid" only, until "ArpDAUEventKey"
//                      exists: with a row of arpDauEventConfigDic for the spread name (on
//                      "GoogleAndroid" the statistics store's country), within the row's first
//                      `time` days (day 0 to time - 1, counted by Util::DaysFrom2000) and once
//                      TotalEcpm / 1000 >= arpDau (a total that is not finite never counts):
//                      "ArpDAUEventKey" = 1, event <eventToken> without properties, then its
//                      Firebase and ReYun routes.
//
// Callback wiring (each a keyed handler on the bridge's event; development log lines):
//   onBannerLoadedFailed      IsShowBanner = false; "Banner加载失败"
//   onBannerImpression        "banner展示成功"          onBannerClick        "Banner点击"
//   onInterstitialOpen        "Interstitial 打开"       onInterstitialLoaded "Interstitial载入成功"
//   onInterstitialClose       "onInterstitialClose!!!"
//   onRewardOpen "onRewardOpen", onRewardLoaded "onRewardLoaded", onRewardComplete "onRewardComplete!!!"
//   onInitAdsSucceed          nothing
//   onImpressionDataCallback  DaDianEventMgr::OnImpressionDataCallback (the eCPM event)
//   onReyunAttributionCallback DaDianEventMgr::OnReyunAttributionCallback (the spread name)
// Main thread only.
#include "game/core/singleton.h"

namespace Core::Mgrs {

class AdMgr : public QN::Singleton<AdMgr> {
  public:
    static constexpr const char* kFirstEnterKey = "FirstEnter";
    static constexpr const char* kProductName = "meizhuang";
    static constexpr const char* kRetentionKey = "SetFirstLaunchDate";
    static constexpr const char* kFirstLevelKey = "DaDianGrade1";
    static constexpr const char* kArpDauKey = "ArpDAUEventKey";
    static constexpr float kArpDauInterval = 5.0f;

    void InitAds();
    void ShowBanner() {}
    void HideBanner();
    bool IsShowBanner() const { return isShowBanner_; }
    bool IsNeedShowReward() const { return false; }
    bool CheckShowInterConfig() const { return false; }
    bool started() const { return started_; }

    void LogRetainedDate();
    void GradeDaDian();
    void ArpDAUEvent();
    int arpDauTimer() const { return arpDauTimer_; }

  private:
    friend class QN::Singleton<AdMgr>;
    AdMgr() = default;
    void InitAdsCallback();
    bool started_ = false;
    bool isShowBanner_ = false;
    int arpDauTimer_ = 0;
};

}  // namespace Core::Mgrs

#pragma once
// Core::Mgrs::AdMgr: the game-side ad rules.
//
//   InitAds()        the start-up wiring, called by the makeover controller's initialisation;
//                    it runs ONCE per process: a later call (a reload of the game scene) does
//                    nothing, so no handler is ever registered twice. In order:
//                    1. the ad callbacks on the ads bridge (table below);
//                    2. analytics "app_open" with "name" = "meizhuang";
//                    3. without the preference "FirstEnter": user property "in_date" = now,
//                       "yyyy-MM-dd HH:mm:ss"; then "FirstEnter" = "true";
//                    4. user property "app_version" = AppConst::CurVersion();
//                    5. user property "test_ab" = ConfigMgr's abTestType.
//   ShowBanner()     shows no banner (the game keeps its bottom edge free); called whenever a
//                    makeover starts.
//   HideBanner()     the bridge's HideBanenr ("hideBanner"), then IsShowBanner = false; called
//                    when the player goes home from a makeover and when the photo booth opens.
//   IsNeedShowReward false: these rules lock nothing behind a rewarded video themselves (the
//                    style strip keeps its own locks).
//   CheckShowInterConfig() false: the game asks for no interstitial by itself.
//
// Callback wiring (each a keyed handler on the bridge's event; development log lines):
//   onBannerLoadedFailed      IsShowBanner = false; "Banner加载失败"
//   onBannerImpression        "banner展示成功"          onBannerClick        "Banner点击"
//   onInterstitialOpen        "Interstitial 打开"       onInterstitialLoaded "Interstitial载入成功"
//   onInterstitialClose       "onInterstitialClose!!!"
//   onRewardOpen "onRewardOpen", onRewardLoaded "onRewardLoaded", onRewardComplete "onRewardComplete!!!"
//   onInitAdsSucceed          nothing
//   onReyunAttributionCallback DaDianEventMgr::OnReyunAttributionCallback (the spread name)
// Main thread only.
#include "game/core/singleton.h"

namespace Core::Mgrs {

class AdMgr : public QN::Singleton<AdMgr> {
  public:
    static constexpr const char* kFirstEnterKey = "FirstEnter";
    static constexpr const char* kProductName = "meizhuang";

    void InitAds();
    void ShowBanner() {}
    void HideBanner();
    bool IsShowBanner() const { return isShowBanner_; }
    bool IsNeedShowReward() const { return false; }
    bool CheckShowInterConfig() const { return false; }
    bool started() const { return started_; }

  private:
    friend class QN::Singleton<AdMgr>;
    AdMgr() = default;
    void InitAdsCallback();
    bool started_ = false;
    bool isShowBanner_ = false;
};

}  // namespace Core::Mgrs

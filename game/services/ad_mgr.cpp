#include "game/services/ad_mgr.h"

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/fun.h"
#include "game/core/game_clock.h"
#include "engine/core/log.h"
#include "engine/io/prefs.h"
#include "game/services/ads_manager.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/tga_event.h"

namespace Core::Mgrs {
namespace {

// One handler per event under a fixed key: adding it again finds it already there.
void AddLog(ZorbSDK::AdsManager::Event& event, const char* key, const char* line) {
    event.AddUnique(ZorbSDK::AdsManager::Event::Handler::Keyed(key, [line] { Fun::Log(line); }));
}

}  // namespace

void AdMgr::InitAds() {
    if (started_) {
        Engine::Log::Info("AdMgr", "the ad rules run already; not started twice");
        return;
    }
    started_ = true;
    InitAdsCallback();
    TGAEvent::TrackProductNameEvent(kProductName);
    if (!Engine::Prefs::HasKey(kFirstEnterKey)) {
        TGAEvent::TrackUserUpdateProperty("in_date", GameClock::Now().ToIsoString());
        Engine::Prefs::SetString(kFirstEnterKey, "true");
        Engine::Prefs::Save();
    }
    TGAEvent::TrackUserUpdateProperty("app_version", VivoZa::Scripts::AppConst::CurVersion());
    TGAEvent::TrackUserUpdateProperty("test_ab", ConfigMgr::Ins().abTestType);
}

void AdMgr::InitAdsCallback() {
    ZorbSDK::AdsManager& ads = ZorbSDK::AdsManager::Ensure();
    using Handler = ZorbSDK::AdsManager::Event::Handler;
    ads.onBannerLoadedFailed.AddUnique(Handler::Keyed("AdMgr.bannerFailed", [] {
        if (AdMgr::Exists()) AdMgr::Ins().isShowBanner_ = false;
        Fun::Log("Banner加载失败");
    }));
    AddLog(ads.onBannerImpression, "AdMgr.bannerImpression", "banner展示成功");
    AddLog(ads.onBannerClick, "AdMgr.bannerClick", "Banner点击");
    AddLog(ads.onInterstitialOpen, "AdMgr.interstitialOpen", "Interstitial 打开");
    AddLog(ads.onInterstitialLoaded, "AdMgr.interstitialLoaded", "Interstitial载入成功");
    AddLog(ads.onInterstitialClose, "AdMgr.interstitialClose", "onInterstitialClose!!!");
    AddLog(ads.onRewardOpen, "AdMgr.rewardOpen", "onRewardOpen");
    AddLog(ads.onRewardLoaded, "AdMgr.rewardLoaded", "onRewardLoaded");
    AddLog(ads.onRewardComplete, "AdMgr.rewardComplete", "onRewardComplete!!!");
    ads.onInitAdsSucceed.AddUnique(Handler::Keyed("AdMgr.initSucceed", [] {}));
    ads.onReyunAttributionCallback.AddUnique(ZorbSDK::AdsManager::TextEvent::Handler::Keyed(
        "AdMgr.attribution",
        [](const std::string& text) { DaDianEventMgr::OnReyunAttributionCallback(text); }));
}

void AdMgr::HideBanner() {
    ZorbSDK::AdsManager::Ensure().HideBanenr();
    isShowBanner_ = false;
}

}  // namespace Core::Mgrs

/*
 * Connects the game to the ads bridge and sends conversion events that must not repeat. InitAds
 * does the wiring and the start-up events once, then leaves a timer running that keeps trying
 * ArpDAUEvent until its conditions are met. What has been sent is remembered in the preferences,
 * and each sender looks there before it sends. Marks that depend on the player's consent are
 * handed to ConsentGate as callbacks and written later.
 */
#include "game/services/ad_mgr.h"

#include <cmath>

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/fun.h"
#include "game/core/game_clock.h"
#include "game/core/timer_mgr.h"
#include "game/core/user_data_model.h"
#include "game/core/util.h"
#include "engine/core/log.h"
#include "engine/io/prefs.h"
#include "game/services/ads_manager.h"
#include "game/services/consent_gate.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/tga_event.h"

namespace Core::Mgrs {

using VivoZa::Scripts::UserDataModel;

namespace {

// One handler per event under a fixed key: adding it again finds it already there.
void AddLog(ZorbSDK::AdsManager::Event& event, const char* key, const char* line) {
    // The handler keeps the bare pointer to the line, so the text must outlive it; the callers
    // here pass literals.
    event.AddUnique(ZorbSDK::AdsManager::Event::Handler::Keyed(key, [line] { Fun::Log(line); }));
}

// A "sent once" mark is written when what it marks has gone out: a start that never got the
// player's consent sends it again next time.
void MarkSent(const char* key) {
    // The callback may run much later and holds only the pointer, so the key must be a lasting
    // string such as the class constants.
    ConsentGate::AfterConsent([key] {
        Engine::Prefs::SetInt(key, 1);
        Engine::Prefs::Save();
    });
}

}  // namespace

void AdMgr::InitAds() {
    if (started_) {
        Engine::Log::Info("AdMgr", "the ad rules run already; not started twice");
        return;
    }
    // Raised before the steps below, so a call made from within one of them returns at once.
    started_ = true;
    InitAdsCallback();
    TGAEvent::TrackProductNameEvent(kProductName);
    // Only the key's existence counts, not its value. Until the mark is written, each new start
    // sends "in_date" again.
    if (!Engine::Prefs::HasKey(kFirstEnterKey)) {
        TGAEvent::TrackUserUpdateProperty("in_date", GameClock::Now().ToIsoString());
        ConsentGate::AfterConsent([] {
            Engine::Prefs::SetString(kFirstEnterKey, "true");
            Engine::Prefs::Save();
        });
    }
    TGAEvent::TrackUserUpdateProperty("app_version", VivoZa::Scripts::AppConst::CurVersion());
    TGAEvent::TrackUserUpdateProperty("test_ab", ConfigMgr::Ins().abTestType);
    LogRetainedDate();
    GradeDaDian();
    arpDauTimer_ = TimerMgr::Ins().StartTimer(
        [] {
            // The timer holds no pointer to the manager and asks whether it exists, so a tick
            // after it has gone does nothing.
            if (AdMgr::Exists()) AdMgr::Ins().ArpDAUEvent();
        },
        0.0f, -1, kArpDauInterval);
}

void AdMgr::LogRetainedDate() {
    UserDataModel& user = UserDataModel::Ins();
    // Copied into the callback by value, so what is stored is the date read at this point, not the
    // moment the player agrees.
    const Core::DateTime firstLaunch = user.FirstLaunchDateTime();
    // A start the player never agreed in is no launch of hers: its date is not kept.
    ConsentGate::AfterConsent([firstLaunch] { UserDataModel::Ins().SetFirstLaunchDateTime(firstLaunch); });
    // Counts calendar days, not 24-hour spans: a first launch at 23:50 and a start at 00:10 the
    // next day give 1. A player who first returns on day 2 sends nothing.
    const int days = Util::DaysFrom2000(GameClock::Now()) - Util::DaysFrom2000(firstLaunch);
    if (days != 1 || Engine::Prefs::HasKey(kRetentionKey)) return;
    DaDianEventMgr::LogAppsFlyerEvent("retention_1");
    DaDianEventMgr::LogFirebaseEvent("retention_1");
    MarkSent(kRetentionKey);
}

void AdMgr::GradeDaDian() {
    // A missing key reads as 0 and so counts as not sent yet.
    if (Engine::Prefs::GetInt(kFirstLevelKey, 0) != 0) return;
    DaDianEventMgr::LogCustomEvent("level", {{"lv", ZorbSDK::PropertyValue{1}}});
    MarkSent(kFirstLevelKey);
}

void AdMgr::ArpDAUEvent() {
    using VivoZa::Scripts::AppConst;
    if (!AppConst::IsAndroidEcpm() && !AppConst::IsGoogleAndroid()) return;
    // Once the mark exists, the endless timer's ticks end here, before the configuration is
    // searched.
    if (Engine::Prefs::HasKey(kArpDauKey)) return;
    const std::string spread =
        AppConst::IsGoogleAndroid() ? UserDataModel::Ins().GetCountry() : DaDianEventMgr::spreadName();
    const auto& rows = ConfigMgr::Ins().configModel.arpDauEventConfigDic;
    auto found = rows.find(spread);
    // A spread name without a row sends nothing and leaves no mark, so a name that becomes known
    // later can still match on another tick.
    if (found == rows.end()) return;
    const auto& row = found->second;
    const int days =
        Util::DaysFrom2000(GameClock::Now()) - Util::DaysFrom2000(UserDataModel::Ins().FirstLaunchDateTime());
    if (days >= row.time) return;
    const float total = UserDataModel::Ins().TotalEcpm();
    // The finite test has to be explicit: a NaN total compares false with any threshold and would
    // otherwise pass as reached. With arpDau 0.3, a total of 250 gives 0.25 and waits, while 400
    // gives 0.4 and goes on.
    if (!std::isfinite(total) || total / 1000.0f < row.arpDau) return;
    // Saved ahead of the events, so the next tick finds the mark and does not send them again.
    Engine::Prefs::SetInt(kArpDauKey, 1);
    Engine::Prefs::Save();
    DaDianEventMgr::LogCustomEvent(row.eventToken);
    DaDianEventMgr::LogFirebaseEvent(row.eventToken);
    DaDianEventMgr::LogReYunEvent(row.eventToken);
    Fun::Log(row.eventToken + "已打点");
}

void AdMgr::InitAdsCallback() {
    ZorbSDK::AdsManager& ads = ZorbSDK::AdsManager::Ensure();
    using Handler = ZorbSDK::AdsManager::Event::Handler;
    // The handler captures nothing and reaches the manager through Exists(), so it can stay on the
    // bridge after the manager has gone.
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
    ads.onImpressionDataCallback.AddUnique(ZorbSDK::AdsManager::TextEvent::Handler::Keyed(
        "AdMgr.impression", [](const std::string& data) { DaDianEventMgr::OnImpressionDataCallback(data); }));
    ads.onReyunAttributionCallback.AddUnique(ZorbSDK::AdsManager::TextEvent::Handler::Keyed(
        "AdMgr.attribution",
        [](const std::string& text) { DaDianEventMgr::OnReyunAttributionCallback(text); }));
}

void AdMgr::HideBanner() {
    // The bridge is asked each time, even when isShowBanner_ is already false.
    ZorbSDK::AdsManager::Ensure().HideBanenr();
    isShowBanner_ = false;
}

}  // namespace Core::Mgrs

/*
 * Routes events by channel to ZorbSDK::Analytics or the host activity, and keeps the attribution's
 * spread name in the preferences. The interstitial loggers build on LogCustomEvent, which copies
 * the usable pairs into one property set. Here only the Firebase route goes through ConsentGate;
 * the others hand over to Analytics. The AppsFlyer and ReYun routes test the same three channels
 * with opposite outcomes, so a token given to both takes exactly one of them.
 */
#include "game/services/da_dian_event_mgr.h"

#include "game/core/app_const.h"
#include "game/core/fun.h"
#include "game/core/links/model_links.h"
#include "engine/core/log.h"
#include "engine/host/host_bridge.h"
#include "engine/io/json.h"
#include "engine/io/prefs.h"
#include "game/services/analytics.h"
#include "game/services/consent_gate.h"

using VivoZa::Scripts::AppConst;

void DaDianEventMgr::LogCustomEvent(const std::string& eventName, const std::vector<Pair>& pairs) {
    constexpr size_t kMaxPairs = 5;
    if (pairs.size() > kMaxPairs)
        Engine::Log::Warning("DaDianEventMgr", Engine::Log::Cat("event '", eventName, "' has ", pairs.size(),
                                                                " properties; only the first 5 are sent"));
    ZorbSDK::EventProperties properties;
    // The limit counts positions, not accepted pairs: of six pairs whose second has no value, four
    // are sent and the sixth is still left out.
    for (size_t i = 0; i < pairs.size() && i < kMaxPairs; ++i)
        if (!pairs[i].key.empty() && pairs[i].value) properties.Add(pairs[i].key, *pairs[i].value);
    // The set is a local, so the pointer passed here is valid only for the duration of the call.
    ZorbSDK::Analytics::SetThinkTrackEvent(eventName, properties.empty() ? nullptr : &properties);
}

void DaDianEventMgr::LogFirebaseEvent(const std::string& eventName) {
    if (!AppConst::IsGoogleAndroid() || eventName.empty()) return;
    ConsentGate::Send(Engine::HostCall{Engine::HostTarget::Activity, "logFirebaseEvent", {eventName}});
}

void DaDianEventMgr::LogAppsFlyerEvent(const std::string& eventToken) {
    if (AppConst::IsGoogleAndroid() || AppConst::IsHaiWaiHuaWei() || AppConst::IsHaiWaiIOS())
        ZorbSDK::Analytics::LogAppsFlyerEvent(eventToken);
}

void DaDianEventMgr::LogReYunEvent(const std::string& eventToken) {
    if (AppConst::IsGoogleAndroid() || AppConst::IsHaiWaiHuaWei() || AppConst::IsHaiWaiIOS()) return;
    ZorbSDK::Analytics::LogReYunEvent(eventToken);
}

namespace {
// Level and role are read at the moment of the call, so the two interstitial events can differ if
// either changes in between.
void LogInterstitialEvent(const char* eventName) {
    DaDianEventMgr::LogCustomEvent(eventName,
                                   {{"step", ZorbSDK::PropertyValue{ModelLinks::CurLevelIndex()}},
                                    {"role", ZorbSDK::PropertyValue{ModelLinks::CurCharacterName()}}});
}
}  // namespace

void DaDianEventMgr::LogShouldShowInter() {
    LogInterstitialEvent("ad_triger");
}

void DaDianEventMgr::LogShowInterCallback() {
    LogInterstitialEvent("ad_show");
}

std::string DaDianEventMgr::spreadName() {
    return Engine::Prefs::GetString(kSpreadNameKey, "");
}

void DaDianEventMgr::SetSpreadName(const std::string& name) {
    Engine::Prefs::SetString(kSpreadNameKey, name);
}

void DaDianEventMgr::OnReyunAttributionCallback(const std::string& attribution) {
    Fun::Log(Engine::Log::Cat("attribution=", attribution));
    if (attribution.empty()) return;
    // Checked before parsing, so an oversized text costs no parse; exactly 16384 bytes still pass.
    if (attribution.size() > kMaxAttributionBytes) {
        Engine::Log::Warning("DaDianEventMgr",
                             Engine::Log::Cat("attribution data of ", attribution.size(),
                                              " bytes ignored (at most ", kMaxAttributionBytes, ")"));
        return;
    }
    Engine::Json::Value doc;
    if (!Engine::Json::ParseText(attribution, doc) || !doc.is_object()) {
        Engine::Log::Warning("DaDianEventMgr",
                             "attribution data is not a JSON object; spread name unchanged");
        return;
    }
    // Each step checks presence and type before going deeper. {"info":{"spreadname":"abc"}} stores
    // "abc"; {"info":{"spreadname":""}} reaches the last test and keeps the earlier name.
    auto info = doc.find("info");
    if (info == doc.end() || !info->is_object()) return;
    auto spread = info->find("spreadname");
    if (spread == info->end() || !spread->is_string()) return;
    const std::string name = spread->get<std::string>();
    if (!name.empty()) SetSpreadName(name);
}

#pragma once
// DaDianEventMgr: the analytics hub every analytics event of the game leaves through.
//
//   LogCustomEvent(name, pairs)  up to five (key, value) pairs; a pair is taken only when its key
//                                is non-empty and its value is set; the pairs taken keep their
//                                order. Then Analytics::SetThinkTrackEvent(name, the set, or no
//                                set when nothing was taken): sent on every channel; an empty
//                                name is dropped there.
//   LogFirebaseEvent(name)       channel "GoogleAndroid" only, name non-empty: the host
//                                activity's "logFirebaseEvent" with the name as its one string.
//   LogAppsFlyerEvent(token)     channels "GoogleAndroid", "HaiWaiHuaWei", "HaiWaiIOS" only:
//                                Analytics::LogAppsFlyerEvent.
//   LogReYunEvent(token)         every other channel: Analytics::LogReYunEvent.
//   spreadName                   the attribution channel name, preference "SpreadName" (default "").
//   OnReyunAttributionCallback(text)
//                                the SDK's attribution data: development log "attribution=" + the
//                                text; a JSON object whose member "info" is an object holding a
//                                non-empty string "spreadname" makes that the spread name.
//                                Anything else — not JSON, not an object, no "info", a
//                                "spreadname" that is empty or not a string, a text longer than
//                                kMaxAttributionBytes — changes nothing.
//   LogShouldShowRewardVideo()   records nothing (the style strip calls it before a video).
//   LogShouldShowInter()         event "ad_triger" {"step": the makeover's current level index
//                                (0-based), "role": the current character's name}: an
//                                interstitial would be due here
//   LogShowInterCallback()       event "ad_show" with the same two properties: one was shown
//
// Threshold conversion events (each fires at most once per installation, on finite input only):
//   OnImpressionDataCallback(data)  every ad impression the SDK reports. `data` is a JSON object;
//       "adtype" its text, "ecpm" a number or a text holding a decimal number with a point (read
//       the same on every machine, never by the device's locale), accepted only when finite and
//       >= 0. Data that is not such an object changes nothing (a log line says why).
//       1. event "ImpressionData" {"adtype", "ecpm"}; TotalEcpm += ecpm (a sum that would not be
//          finite leaves the total as it was);
//       2. stop on channel "HaiWaiIOS", for an adtype other than exactly "reward", or when
//          "event_1_State" is 1;
//       3. the spread name (on "GoogleAndroid" the statistics store's country) must be non-empty
//          and have a row in spreadEcpmConfigDic, whose rewardCount must be >= 1;
//       4. the impression joins "RewardHistory" (see RewardHistory); records older than the
//          row's timeLimit hours go;
//       5. when at least rewardCount records are left and the mean ecpm of the newest
//          rewardCount is above ecpmAvg: event <eventToken> {"duration": whole minutes since
//          the first launch}, then its Firebase, AppsFlyer and ReYun routes; "event_1_State" = 1
//          and the history is left as it was. Otherwise the history is stored.
//   LogRewardVideoCallback()  a completed rewarded video: TotalRewardNum += 1, user property
//       "user_rewardnum" = the new total; at totals 2, 4 and 6 the events "im_reward_2", "_4",
//       "_6" on the Firebase, AppsFlyer and custom routes.
// Channels are AppConst's, as the host's app parameters set them. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "game/services/event_properties.h"

class DaDianEventMgr {
  public:
    static constexpr size_t kMaxAttributionBytes = 16 * 1024;
    static constexpr const char* kSpreadNameKey = "SpreadName";
    static constexpr const char* kRewardHistoryKey = "RewardHistory";
    static constexpr const char* kEcpmEventStateKey = "event_1_State";

    struct Pair {
        std::string key;
        std::optional<ZorbSDK::PropertyValue> value;
    };

    // The first five pairs count (the SDK's events carry at most five properties).
    static void LogCustomEvent(const std::string& eventName, const std::vector<Pair>& pairs = {});
    static void LogFirebaseEvent(const std::string& eventName);
    static void LogAppsFlyerEvent(const std::string& eventToken);
    static void LogReYunEvent(const std::string& eventToken);

    static std::string spreadName();
    static void SetSpreadName(const std::string& name);
    static void OnReyunAttributionCallback(const std::string& attribution);

    static void LogShouldShowRewardVideo() {}
    static void LogShouldShowInter();
    static void LogShowInterCallback();

    static void OnImpressionDataCallback(const std::string& data);
    static void LogRewardVideoCallback();
    // "ecpm" as text: optional blanks around an optional sign, digits with at most one '.', an
    // optional exponent. nullopt for anything else (a comma, "NaN", "1e999", "0x10").
    static std::optional<double> ParseDecimal(const std::string& text);
};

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
// Channels are AppConst's, as the host's app parameters set them. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "game/services/event_properties.h"

class DaDianEventMgr {
  public:
    static constexpr size_t kMaxAttributionBytes = 16 * 1024;
    static constexpr const char* kSpreadNameKey = "SpreadName";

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
};

#pragma once
// The records of "MainConfig.json" and "AssetVersionConfig.json", read through Engine::Json.
// JSON keys are the member names exactly; a key missing from the text keeps the default
// written here; keys not listed are ignored. Once the start-up has loaded them, every reader
// treats them as read-only.
#include <map>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace VivoZa::Scripts::Model {

// One distribution channel's record (an element of ConfigModel::channelConfigs).
struct ChannelConfig {
    std::string latestVersion = "1.0.0";  // newest app version for the channel (update notice)
    std::string channelName = "default";  // the channel this record is for
    std::string storeUrl;                 // store page the update notice opens; "" = none
    int showAntiAddiction = 0;            // 1: the real-name identity check is on

    void Map(Engine::Json::Mapper& m) {
        m("latestVersion", latestVersion)("channelName", channelName)("storeUrl", storeUrl)(
            "showAntiAddiction", showAntiAddiction);
    }
};

// One A/B group: the ad-position file it loads and its share of players (0..1, counted in
// whole percent).
struct TestItem {
    std::string configName;
    float testRatio = 0;

    void Map(Engine::Json::Mapper& m) { m("configName", configName)("testRatio", testRatio); }
};

// eCPM threshold event row (keyed by attribution channel).
struct EcpmConfigData {
    int timeLimit = 1;  // hours
    int rewardCount = 10000;
    float ecpmAvg = 1.0f;
    std::string eventToken = "event_1";

    void Map(Engine::Json::Mapper& m) {
        m("timeLimit", timeLimit)("rewardCount", rewardCount)("ecpmAvg", ecpmAvg)("eventToken", eventToken);
    }
};

// ARPDAU threshold event row.
struct ArpDauEventConfigData {
    int time = 7;  // days
    float arpDau = 1.0f;
    std::string eventToken = "event_2";

    void Map(Engine::Json::Mapper& m) { m("time", time)("arpDau", arpDau)("eventToken", eventToken); }
};

// Character-completion event row.
struct RoleCompleteEventConfigData {
    int completeCount = 2;
    std::string eventToken = "event_5";

    void Map(Engine::Json::Mapper& m) { m("completeCount", completeCount)("eventToken", eventToken); }
};

// The root object of "MainConfig.json".
struct ConfigModel {
    int showInter = 1;    // interstitial switch
    int showBanner = 1;   // banner shown when > 0
    int showReward = 1;   // reward-locked items offered when 1
    int showHoliday = 0;  // 1: holiday content on; 0: holiday styles hidden; other: offered in order
    std::string bannerPos = "bottom";
    std::vector<ChannelConfig> channelConfigs;
    std::map<std::string, EcpmConfigData> spreadEcpmConfigDic;
    std::map<std::string, RoleCompleteEventConfigData> roleCompleteEventConfigDic;
    std::map<std::string, ArpDauEventConfigData> arpDauEventConfigDic;
    int TestNum = 0;               // number of the A/B test; part of the stored group's key
    std::vector<TestItem> ABTest;  // the A/B groups, in order

    void Map(Engine::Json::Mapper& m) {
        m("showInter", showInter)("showBanner", showBanner)("showReward", showReward)("showHoliday",
                                                                                      showHoliday);
        m("bannerPos", bannerPos)("channelConfigs", channelConfigs)("spreadEcpmConfigDic",
                                                                    spreadEcpmConfigDic);
        m("roleCompleteEventConfigDic", roleCompleteEventConfigDic)("arpDauEventConfigDic",
                                                                    arpDauEventConfigDic);
        m("TestNum", TestNum)("ABTest", ABTest);
    }
};

// One row of "AssetVersionConfig.json": the bundle "<ABName>_<ABHash>.ab" at version ABVersion.
struct AssetVersionConfigModel {
    int index = 0;       // not read
    std::string ABName;  // a character's JueseName, or "commonasset"
    std::string ABHash;  // joined to the bundle's file name
    int ABVersion = 0;   // version for the download cache
    // The bundle file's size in bytes, written by the build: a download of it may be no larger.
    // 0 (a list without it): the download is bounded by the largest bundle the engine opens.
    int64_t ABSize = 0;

    void Map(Engine::Json::Mapper& m) {
        m("index", index)("ABName", ABName)("ABHash", ABHash)("ABVersion", ABVersion)("ABSize", ABSize);
    }
};

}  // namespace VivoZa::Scripts::Model

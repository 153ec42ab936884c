#pragma once
// AdsMethod::AdsRoot: static wrappers over the ad bridge (AdsManager::instance(); without a
// bridge the queries answer false and the rest does nothing). Nothing in the game calls them.
//   InitAdsSDK()                         AdsManager.Init()
//   IsAvailableInterstitial(), IsAvailableReward()   the bridge's queries
//   ShowInterstitialAds(), ShowRewardAds()           show, tagged with the active scene's name
//   InterstitialCloseAddAction(cb) / ...RemoveAction(cb)   cb on onInterstitialClose
//   RewardCompleteAddAction(cb) / ...RemoveAction(cb)      cb on onRewardComplete
//   GetSceneName()                       the active scene's name ("" without one)
//
// AdsReflection: the same operations looked up at run time under the name "AdsMethod.AdsRoot"
// (AdsRoot registers itself when the program loads); with no such entry, or no such operation
// (GetAppVersion has none), each does nothing and answers false or "". IsAvailableInterstitial
// also writes "[isCanShow ----- ]" and the answer to the engine log.
// Main thread only.
#include <functional>
#include <string>

#include "engine/core/delegate.h"

namespace AdsMethod {

class AdsRoot {
  public:
    using Action = Engine::Delegate<void()>;
    static void InitAdsSDK();
    static bool IsAvailableInterstitial();
    static bool IsAvailableReward();
    static void ShowInterstitialAds();
    static void ShowRewardAds();
    static void InterstitialCloseAddAction(const Action& cb);
    static void InterstitialCloseRemoveAction(const Action& cb);
    static void RewardCompleteAddAction(const Action& cb);
    static void RewardCompleteRemoveAction(const Action& cb);
    static std::string GetSceneName();
};

}  // namespace AdsMethod

class AdsReflection {
  public:
    using Action = AdsMethod::AdsRoot::Action;
    // The operations of a class found by name.
    struct Operations {
        std::function<void()> initAds, showInter, showReward;
        std::function<bool()> isAvailableInterstitial, isAvailableReward;
        std::function<void(const Action&)> addInterstitialClose, removeInterstitialClose, addRewardComplete,
            removeRewardComplete;
        std::function<std::string()> getAppVersion;
    };
    static void Register(const std::string& className, Operations operations);
    static void Unregister(const std::string& className);

    static void InitAds();
    static bool IsAvailableInterstitial();
    static bool IsAvailableReward();
    static void ShowInter();
    static void ShowReward();
    static void AddInterstitialCloseAction(const Action& cb);
    static void RemoveInterstitialCloseAction(const Action& cb);
    static void AddRewardCompleteAction(const Action& cb);
    static void RemoveRewardCompleteAction(const Action& cb);
    static std::string GetAppVersion();
};

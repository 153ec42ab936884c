#pragma once
// ZorbSDK::FakeAds: an on-screen imitation of the ad SDK for trying scenes without the SDK.
// Nothing in the game calls it. It shows its placeholder objects (by activation) and raises the
// ad bridge's events (AdsManager::instance(); nothing is raised without a bridge):
//
//   Start()                   becomes `instance`, kept across scene changes, when none exists
//   ShowBanner(top)           TopBanner or BottomBanner; onBannerImpression
//   HideBanner()              both banners hide
//   ShowInterstitial()        Interstitial shows
//   OnCloseInterstitial()     it hides; onInterstitialClose; after a random 0 to 9 s
//                             onInterstitialLoaded
//   ShowRewardVideo()         RewardVideo shows; onRewardOpen; the countdown starts afresh (not
//                             watched, not paused)
//   countdown                 from rewardVideoTimeLength down: the number shows, 1 s, one less
//                             (standing still while isStop); at 0 the text clears and the video
//                             counts as fully watched
//   OnClickCloseRewardVideo() the countdown stops; RewardVideo hides; isStop = not fully watched;
//                             onRewardComplete when fully watched, else onRewardInterrupt; after
//                             a random 0 to 9 s onRewardLoaded
//   ShowNative(x, y)          nothing
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class SceneObject;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace ZorbSDK {

class FakeAds : public Engine::Behaviour {
  public:
    static FakeAds* instance;

    Engine::Ref<Engine::SceneObject> TopBanner, BottomBanner, Interstitial, RewardVideo;
    Engine::Ref<Engine::Text> rewardVideoCountTimeText;
    int rewardVideoTimeLength = 5;
    bool isCompleteWatchRewardVideo = false;
    bool isStop = false;

    void Start() override;
    void OnDestroy() override;
    void ShowBanner(bool top);
    void HideBanner();
    void ShowInterstitial();
    void OnCloseInterstitial();
    void ShowRewardVideo();
    void OnClickCloseRewardVideo();
    void ShowNative(float, float) {}

    static void Describe(Engine::TypeBuilder<FakeAds>& t);

  private:
    Engine::Routine Countdown();
    Engine::Routine RaiseLater(bool reward);
    Engine::RoutineHandle countdown_;
};

}  // namespace ZorbSDK

/*
 * Plays the part of an ad SDK by switching scene objects on and off and invoking AdsManager's
 * events. Showing a reward video starts Countdown, which sets isCompleteWatchRewardVideo when it
 * runs out; the close handler reads that flag to choose the event it raises. Both close handlers
 * end by starting RaiseLater, which announces the next ad as loaded after a wait.
 */
#include "game/services/fake_ads.h"

#include <string>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/text.h"
#include "game/services/ads_manager.h"

ENGINE_COMPONENT(ZorbSDK::FakeAds, "FakeAds")

namespace ZorbSDK {
namespace {

// A reference that resolves to no object is skipped, so a scene may leave some placeholders unset.
void SetActive(const Engine::Ref<Engine::SceneObject>& o, bool active) {
    if (Engine::SceneObject* s = o.Get()) s->SetActive(active);
}

// The bridge is looked up at the moment of raising, so a delayed event goes to whichever bridge
// exists by then.
template <class F>
void Raise(F event) {
    if (AdsManager* ads = AdsManager::instance()) event(*ads);
}

}  // namespace

FakeAds* FakeAds::instance = nullptr;

void FakeAds::Describe(Engine::TypeBuilder<FakeAds>& t) {
    t.Base<Engine::Behaviour>()
        .Field("TopBanner", &FakeAds::TopBanner)
        .Field("BottomBanner", &FakeAds::BottomBanner)
        .Field("Interstitial", &FakeAds::Interstitial)
        .Field("RewardVideo", &FakeAds::RewardVideo)
        .Field("rewardVideoCountTimeText", &FakeAds::rewardVideoCountTimeText)
        .Field("rewardVideoTimeLength", &FakeAds::rewardVideoTimeLength);
}

void FakeAds::Start() {
    // A later copy stops here but stays in its scene, without becoming `instance`.
    if (instance) return;
    instance = this;
    // Only an object without a parent is marked to survive scene loads.
    if (!transform()->parent()) Engine::Runtime::Current().scenes().DontDestroyOnLoad(sceneObject());
}

void FakeAds::OnDestroy() {
    // Destroying a later copy must not clear the pointer to the first.
    if (instance == this) instance = nullptr;
}

void FakeAds::ShowBanner(bool top) {
    SetActive(top ? TopBanner : BottomBanner, true);
    Raise([](AdsManager& a) { a.onBannerImpression.Invoke(); });
}

void FakeAds::HideBanner() {
    SetActive(TopBanner, false);
    SetActive(BottomBanner, false);
}

void FakeAds::ShowInterstitial() {
    SetActive(Interstitial, true);
}

void FakeAds::OnCloseInterstitial() {
    SetActive(Interstitial, false);
    Raise([](AdsManager& a) { a.onInterstitialClose.Invoke(); });
    StartRoutine(RaiseLater(false));
}

void FakeAds::ShowRewardVideo() {
    SetActive(RewardVideo, true);
    Raise([](AdsManager& a) { a.onRewardOpen.Invoke(); });
    // The old countdown has to end before the flags are reset, or two routines would write the
    // same text and flag.
    StopRoutine(countdown_);
    // A video closed early leaves isStop set; a new video plays from its start.
    isCompleteWatchRewardVideo = false;
    isStop = false;
    countdown_ = StartRoutine(Countdown());
}

void FakeAds::OnClickCloseRewardVideo() {
    // Stopped first, so the countdown cannot mark the video as watched after it was closed.
    StopRoutine(countdown_);
    SetActive(RewardVideo, false);
    isStop = !isCompleteWatchRewardVideo;
    if (isCompleteWatchRewardVideo)
        Raise([](AdsManager& a) { a.onRewardComplete.Invoke(); });
    else
        Raise([](AdsManager& a) { a.onRewardInterrupt.Invoke(); });
    StartRoutine(RaiseLater(true));
}

Engine::Routine FakeAds::Countdown() {
    // With a length of 5 the text shows 5, 4, 3, 2, 1 for a second each, then the video counts as
    // watched. A length of 0 or less skips the loop and completes without waiting. While isStop is
    // set the loop keeps turning but `left` stays the same.
    for (int left = rewardVideoTimeLength; left > 0;) {
        if (Engine::Text* t = rewardVideoCountTimeText.Get()) t->SetText(std::to_string(left));
        co_await Engine::Wait::Seconds(1);
        if (!isStop) --left;
    }
    if (Engine::Text* t = rewardVideoCountTimeText.Get()) t->SetText("");
    isCompleteWatchRewardVideo = true;
}

Engine::Routine FakeAds::RaiseLater(bool reward) {
    // The upper end is left out, so the wait is a whole number of seconds from 0 to 9.
    co_await Engine::Wait::Seconds(static_cast<float>(Engine::Random::Range(0, 10)));
    if (reward)
        Raise([](AdsManager& a) { a.onRewardLoaded.Invoke(); });
    else
        Raise([](AdsManager& a) { a.onInterstitialLoaded.Invoke(); });
}

}  // namespace ZorbSDK

// The desktop's ad placeholders: a rewarded video the player watches to its end or closes
// early, an interstitial closed by its button, a banner strip; each answers as the SDK would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/desktop_panels.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/input/input_feed.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_test.h"

using App::DesktopPanels;
using Engine::HostHandle;
using Engine::HostTarget;

namespace {

// Keeps the messages in the order they arrive. The tests compare the whole list, so a missing,
// extra or swapped message fails them.
struct SdkReceiver : Engine::Behaviour {
    std::vector<std::string> got;
    void Callback(const std::string& message) { got.push_back(message); }
};

// The handler is registered under the same name that Install allows on the host; the two must stay
// equal for a message to reach got.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("Callback", &SdkReceiver::Callback);
}

class DesktopAdPanelsTest : public TestSupport::EngineTest {
  protected:
    // Each test calls this first, as the reward mode differs between tests and so can't be fixed
    // in a constructor.
    void Install(
        Engine::DesktopHostSettings::RewardMode mode = Engine::DesktopHostSettings::RewardMode::Complete) {
        // A fixed screen size keeps the tap points that Tap computes the same on every machine.
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        DesktopPanels::Instance().Reset();
        Engine::DesktopHostSettings s;
        // The waits in the tests are chosen around these two seconds: 2.1 is past the end, 1 is
        // midway, and 0.9 then 1.2 lie on either side of half. Changing the value means changing
        // them too.
        s.rewardSeconds = 2;
        s.rewardMode = mode;
        Engine::InstallHost(std::make_unique<Engine::DesktopHost>(s));
        // The panels attach to the host current at this moment, so this has to follow InstallHost.
        ASSERT_TRUE(DesktopPanels::Install(Engine::Host()));
        sdk = Engine::SceneObject::Create("AdsManager")->Add<SdkReceiver>();
        // The object name and the method here must match the receiver created just above.
        Engine::Host().AllowMessage("AdsManager", "Callback");
    }
    ~DesktopAdPanelsTest() override {
        DesktopPanels::Instance().Reset();
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
    }
    static DesktopPanels& panels() { return DesktopPanels::Instance(); }
    void Ads(const char* method, std::vector<Engine::HostValue> args) {
        Engine::Host().Call({HostTarget::AdsManager, method, std::move(args)});
    }
    // A real tap on `path` under `panel`; false when it is not on screen.
    bool Tap(Engine::SceneObject* panel, const std::string& path) {
        Engine::Transform* t = panel ? panel->transform()->Find(path) : nullptr;
        auto* rt = dynamic_cast<Engine::RectTransform*>(t);
        // A missing object, one without a rect and an inactive one all give false, so a test can
        // use a failed tap to show that a button is not offered.
        if (!rt || !rt->sceneObject()->activeInHierarchy()) return false;
        // Brings the canvases up to date before the button's rect is read, as a panel may have
        // been opened or changed since the last frame.
        Engine::UISystem::Current().UpdateCanvases();
        Engine::Vector3 centre = rt->TransformPoint(Engine::Vector3(rt->rect().center()));
        Engine::Vector2 p = panels().root()->Get<Engine::Canvas>()->WorldToScreenPoint(centre);
        Engine::InputFeed::PointerDown(p.x, p.y);
        // Press and release fall in separate frames, as with a real finger.
        Frames(1);
        Engine::InputFeed::PointerUp(p.x, p.y);
        Frames(2);
        return true;
    }
    SdkReceiver* sdk = nullptr;
};

TEST_F(DesktopAdPanelsTest, AVideoWatchedToItsEndRewardsAndOneClosedEarlyDoesNot) {
    Install();
    Ads("showRewardVideo", {HostHandle{"activity"}, std::string("MainGame")});
    Frames(1);
    ASSERT_NE(panels().videoObject(), nullptr);
    EXPECT_FALSE(panels().videoWatched());
    EXPECT_FALSE(Tap(panels().videoObject(), "BtnClose")) << "no Close button during the countdown";
    FramesFor(2.1);
    EXPECT_TRUE(panels().videoWatched());
    EXPECT_FALSE(Tap(panels().videoObject(), "BtnSkip")) << "Skip goes once the video has run";
    ASSERT_TRUE(Tap(panels().videoObject(), "BtnClose"));
    EXPECT_EQ(panels().videoObject(), nullptr);
    EXPECT_EQ(sdk->got, (std::vector<std::string>{"REWARD_OPEN", "REWARD_COMPLETE"}));

    sdk->got.clear();
    Ads("showRewardVideo", {HostHandle{"activity"}, std::string("open_diy")});
    // One second into a two-second video, so the countdown is still running and Skip is there to
    // tap.
    FramesFor(1);
    ASSERT_TRUE(Tap(panels().videoObject(), "BtnSkip"));
    // Runs well past the moment the video would have ended: a countdown still alive after the skip
    // would add REWARD_COMPLETE to the list.
    FramesFor(3);
    EXPECT_EQ(sdk->got, (std::vector<std::string>{"REWARD_OPEN", "REWARD_CLOSE"}))
        << "closed early: interrupted";
    EXPECT_FALSE(panels().CloseVideo()) << "nothing left to close";
}

TEST_F(DesktopAdPanelsTest, InTheInterruptModeTheVideoClosesItselfHalfway) {
    Install(Engine::DesktopHostSettings::RewardMode::Interrupt);
    Ads("showRewardVideo", {HostHandle{"activity"}, std::string("MainGame")});
    // Halfway through two seconds is 1.0: at 0.9 the video is still up, and 0.3 later, at 1.2, it
    // has closed with no tap.
    FramesFor(0.9);
    EXPECT_NE(panels().videoObject(), nullptr);
    FramesFor(0.3);
    EXPECT_EQ(panels().videoObject(), nullptr);
    EXPECT_EQ(sdk->got, (std::vector<std::string>{"REWARD_OPEN", "REWARD_CLOSE"}));
}

TEST_F(DesktopAdPanelsTest, TheInterstitialClosesByItsButtonAndTheBannerStripComesAndGoes) {
    Install();
    Ads("showInterstitial", {HostHandle{"activity"}, std::string("x")});
    Frames(1);
    ASSERT_NE(panels().interstitialObject(), nullptr);
    ASSERT_TRUE(Tap(panels().interstitialObject(), "Card/BtnClose"));
    EXPECT_EQ(panels().interstitialObject(), nullptr);

    Ads("showBanner", {HostHandle{"activity"}, false});
    Frames(1);
    Engine::SceneObject* banner = panels().bannerObject();
    ASSERT_NE(banner, nullptr);
    auto* rt = dynamic_cast<Engine::RectTransform*>(banner->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_FLOAT_EQ(rt->sizeDelta().y, 168);
    Ads("hideBanner", {});
    Frames(1);
    EXPECT_EQ(panels().bannerObject(), nullptr);
    // The list covers the whole test, so it also shows that hiding the banner sends no message of
    // its own.
    EXPECT_EQ(sdk->got,
              (std::vector<std::string>{"INTERSTITIAL_OPEN", "INTERSTITIAL_CLOSE", "BANNER_IMPRESSION"}));
}

}  // namespace

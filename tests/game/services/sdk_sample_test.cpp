// The SDK's analytics sample and the classes nothing in the game reaches: the sample's calls
// with its test credentials from the settings file (and nothing without them), the maker's
// second analytics client, the editor's fake ads, the static ad wrappers found by name, and
// the native-utility stub.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/host/scripted_host.h"
#include "engine/ui/text.h"
#include "game/services/ads_manager.h"
#include "game/services/ads_root.h"
#include "game/services/analytics_sample.h"
#include "game/services/fake_ads.h"
#include "game/services/mv_analytics.h"
#include "game/services/service_settings.h"
#include "game/services/zu_native.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/io/prefs.h"
#include "game/services/service_scene.h"
#include "game/services/consent_gate.h"
#include "tests/game/core/core_fixture.h"
#include "tests/game/core/ui_render_fixture.h"

namespace {

using Engine::HostHandle;
using Engine::HostTarget;
using Engine::HostValue;

// Exercises the analytics sample, the second analytics client, the fake ads and the ad wrappers,
// and reads the results from a scripted host, the log or the ad events. The fixture points the
// settings at a services.json that does not exist yet, so a test chooses between missing and
// present credentials by writing that file. The ad wrappers sit in a registry shared by the whole
// process, so the test that removes them must register them again. The last test uses another
// fixture: it loads the sample scene and presses a real button.
class SdkSampleTest : public TestSupport::EngineTest {
  protected:
    SdkSampleTest() {
        // Comes first, so that the reset cannot undo the host, preferences and settings path set
        // up below.
        CoreTesting::ResetProcessState();
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        Engine::Prefs::Open(temp.File("prefs.db"));
        Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);  // a player who agreed to the privacy terms
        ServiceSettings::SetPath(temp.File("services.json"));
    }
    ~SdkSampleTest() override {
        // The settings path is shared by the process and points into this fixture's temporary
        // folder, so it must not stay set for the next test.
        ServiceSettings::SetPath("");
        Engine::Prefs::Close();
    }
    // Gives the arguments of the latest call with this name. A method that was never called also
    // gives an empty list, so use CountCalls where that difference matters.
    std::vector<HostValue> ArgsOf(const std::string& method) const {
        auto calls = host->CallsTo(method);
        return calls.empty() ? std::vector<HostValue>{} : calls.back().args;
    }
    Engine::ScriptedHost* host = nullptr;
};

TEST_F(SdkSampleTest, TheSampleSendsItsCallsWithTheCredentialsOfTheSettingsFile) {
    auto* sample = Engine::SceneObject::Create("AnalyticsSample")->Add<AnalyticsSample>();
    sample->InitThird();
    sample->LogAdjustEvent();
    EXPECT_EQ(host->CountCalls("initThinkingData"), 0) << "no credentials, nothing sent";
    EXPECT_EQ(host->CountCalls("initReyun"), 0);
    EXPECT_EQ(host->CountCalls("logAdjustEvent"), 0);
    EXPECT_TRUE(log.Contains("analyticsSample.appId is not set"));

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // InitThird reads the file.
    std::ofstream(temp.File("services.json")) << R"({"analyticsSample": {"appId": "app-1", "serverUrl":
        "https://collect.example.org", "attributionKey": "key-2", "eventToken": "tok-3", "revenueToken": "rev-4"}})";
    // The same sample object now finds its credentials, so the failed first attempt was not
    // remembered.
    sample->InitThird();
    const std::vector<Engine::HostCall> inits = host->CallsTo("initThinkingData");
    ASSERT_EQ(inits.size(), 2u);  // the second client's, then the bridge's
    EXPECT_EQ(inits[0].target, HostTarget::AnalyticsClient);
    EXPECT_EQ(inits[0].args,
              (std::vector<HostValue>{HostHandle{"context"}, std::string(AnalyticsSample::kAppName),
                                      std::string("app-1"), std::string("https://collect.example.org")}));
    EXPECT_EQ(inits[1].target, HostTarget::Analytics);
    EXPECT_EQ(ArgsOf("initReyun"), (std::vector<HostValue>{HostHandle{"activity"}, std::string("key-2"),
                                                           std::string(AnalyticsSample::kChannel)}));
    sample->LogAdjustEvent();
    sample->LogAdjustRevenueEvent();
    EXPECT_EQ(ArgsOf("logAdjustEvent"), std::vector<HostValue>{std::string("tok-3")});
    EXPECT_EQ(ArgsOf("logAdjustRevenueEvent"),
              (std::vector<HostValue>{std::string("rev-4"), 1.0, std::string("USD")}));
    // The credentials may go to the host but must not appear in any log line, so every line is
    // searched for each of the four values.
    for (const std::string& line : log.Lines())
        for (const char* secret : {"app-1", "key-2", "tok-3", "rev-4"})
            EXPECT_EQ(line.find(secret), std::string::npos);

    // The buttons by name, and their events.
    sample->sceneObject()->SendMessage("SetThinkTrackEvent");
    EXPECT_EQ(ArgsOf("logThinkingDataEvent"),
              (std::vector<HostValue>{std::string("test_key"),
                                      std::string(R"({"param1":1,"param2":true,"param3":"test"})")}));
    sample->SetThinkUserOnce();
    EXPECT_EQ(ArgsOf("setThinkingDataUserOnce"),
              std::vector<HostValue>{std::string(R"({"p1":2,"p2":true,"p3":"p3","p4":"p4"})")});
    sample->SetThinkLoginID();
    EXPECT_EQ(ArgsOf("setThinkingDataUserID"), std::vector<HostValue>{std::string("Test_user_id")});
    sample->SetThinkTimeTrackEvent();
    // Nothing is sent when the timed event starts. It goes out about ten seconds later, which the
    // 10.1 s of frames just covers.
    EXPECT_EQ(host->CountCalls("logThinkingDataTimeEvent"), 0);
    FramesFor(10.1);
    EXPECT_EQ(ArgsOf("logThinkingDataTimeEvent"), std::vector<HostValue>{std::string("test_duration_times")});
}

TEST_F(SdkSampleTest, TheSecondClientIsSkippedWithoutItsAndroidObject) {
    // An empty list of extras is sent as an empty string and not as "[]"; the call after it shows
    // a filled list sent as a JSON array.
    Morvane::MVAnalytics::LogClickEventWithPage("home", "bar", "tap", {});
    Morvane::MVAnalytics::LogTaskEventWithPageNew("home", "bar", "tap", true, {"a", "b"});
    EXPECT_EQ(ArgsOf("logClickEventWithPage"),
              (std::vector<HostValue>{std::string("home"), std::string("bar"), std::string("tap"),
                                      std::string("")}));
    EXPECT_EQ(ArgsOf("logTaskEventWithPage"),
              (std::vector<HostValue>{std::string("home"), std::string("bar"), std::string("tap"), true,
                                      std::string(R"(["a","b"])")}));
    host->Answer(HostTarget::AnalyticsClient, "getDistinctId", std::string("d-1"));
    EXPECT_EQ(Morvane::MVAnalytics::GetDeviceId(), "d-1");
    // Without the client object, calls are dropped before they are recorded and the device id
    // falls back to an empty string, though an answer was scripted above.
    host->SetTargetPresent(HostTarget::AnalyticsClient, false);
    host->ClearCalls();
    Morvane::MVAnalytics::IncreaseRewardShowCount();
    EXPECT_EQ(Morvane::MVAnalytics::GetDeviceId(), "");
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(SdkSampleTest, FakeAdsImitateTheSdksEvents) {
    ZorbSDK::AdsManager& ads = ZorbSDK::AdsManager::Ensure();
    std::vector<std::string> events;
    ads.onRewardOpen.Add([&] { events.push_back("open"); });
    ads.onRewardComplete.Add([&] { events.push_back("complete"); });
    ads.onRewardInterrupt.Add([&] { events.push_back("interrupt"); });
    ads.onRewardLoaded.Add([&] { events.push_back("loaded"); });
    auto* root = Engine::SceneObject::Create("FakeAds");
    auto* fake = root->Add<ZorbSDK::FakeAds>();
    // The panel and its text are attached by hand before the first frame, and the panel starts
    // hidden, so that ShowRewardVideo has something to reveal.
    fake->RewardVideo = Engine::SceneObject::Create("RewardVideo", root->transform());
    fake->rewardVideoCountTimeText = fake->RewardVideo->Add<Engine::Text>();
    fake->RewardVideo->SetActive(false);
    Frames(1);
    EXPECT_EQ(ZorbSDK::FakeAds::instance, fake);

    fake->ShowRewardVideo();
    Frames(1);
    EXPECT_TRUE(fake->RewardVideo->activeSelf());
    EXPECT_EQ(fake->rewardVideoCountTimeText->text(), "5");
    // Only one frame of the five-second countdown has passed, so this close counts as an
    // interruption and not as a completed view.
    fake->OnClickCloseRewardVideo();  // early
    EXPECT_TRUE(fake->isStop);
    fake->ShowRewardVideo();  // a new video plays from its start, not paused
    // 5.2 s runs the countdown from 5 to its end with a little to spare; the text is then empty
    // and the view counts as complete.
    FramesFor(5.2);
    EXPECT_TRUE(fake->isCompleteWatchRewardVideo);
    EXPECT_EQ(fake->rewardVideoCountTimeText->text(), "");
    fake->OnClickCloseRewardVideo();
    EXPECT_FALSE(fake->RewardVideo->activeSelf());
    // Gives both delayed reloads time to arrive. In the expected list the first video's "loaded"
    // comes after the second one's "complete", so the reload takes longer than the second viewing.
    FramesFor(10);
    EXPECT_EQ(events,
              (std::vector<std::string>{"open", "interrupt", "open", "complete", "loaded", "loaded"}));
}

TEST_F(SdkSampleTest, TheStaticWrappersAreFoundByNameOrAnswerNothing) {
    ZorbSDK::AdsManager::Ensure();
    host->Answer(HostTarget::AdsManager, "hasInterstitial", true);
    EXPECT_TRUE(AdsReflection::IsAvailableInterstitial());
    EXPECT_TRUE(log.Contains("[isCanShow ----- ]True"));
    AdsReflection::ShowReward();
    EXPECT_EQ(host->CountCalls("showRewardVideo"), 1);
    int closed = 0;
    // The key gives the callback an identity, so that the later removal can find the one that was
    // added; two plain lambdas cannot be compared. The second Invoke must therefore leave the
    // count at 1.
    const AdsReflection::Action cb = AdsReflection::Action::Keyed("count", [&] { ++closed; });
    AdsReflection::AddInterstitialCloseAction(cb);
    ZorbSDK::AdsManager::instance()->onInterstitialClose.Invoke();
    AdsReflection::RemoveInterstitialCloseAction(cb);
    ZorbSDK::AdsManager::instance()->onInterstitialClose.Invoke();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(AdsReflection::GetAppVersion(), "");

    // Starts empty and copies nothing from the registry, despite its name. The entries are
    // assigned one by one below, so a field added to Operations has to be added there too.
    AdsReflection::Operations saved;
    // The wrappers are looked up by this name at the time of each call, so removing the entry
    // makes the next query answer false and ShowInter send nothing.
    AdsReflection::Unregister("AdsMethod.AdsRoot");
    host->ClearCalls();
    EXPECT_FALSE(AdsReflection::IsAvailableInterstitial());
    AdsReflection::ShowInter();
    EXPECT_TRUE(host->CallsTo("showInterstitial").empty());
    // Put the wrappers back for the tests after this one.
    saved.isAvailableInterstitial = &AdsMethod::AdsRoot::IsAvailableInterstitial;
    saved.isAvailableReward = &AdsMethod::AdsRoot::IsAvailableReward;
    saved.initAds = &AdsMethod::AdsRoot::InitAdsSDK;
    saved.showInter = &AdsMethod::AdsRoot::ShowInterstitialAds;
    saved.showReward = &AdsMethod::AdsRoot::ShowRewardAds;
    saved.addInterstitialClose = &AdsMethod::AdsRoot::InterstitialCloseAddAction;
    saved.removeInterstitialClose = &AdsMethod::AdsRoot::InterstitialCloseRemoveAction;
    saved.addRewardComplete = &AdsMethod::AdsRoot::RewardCompleteAddAction;
    saved.removeRewardComplete = &AdsMethod::AdsRoot::RewardCompleteRemoveAction;
    AdsReflection::Register("AdsMethod.AdsRoot", saved);

    auto* native = Engine::SceneObject::Create("ZuNative")->Add<ZuNative>();
    EXPECT_EQ(ZuNative::Ins(), native);
    EXPECT_EQ(native->CheckIDFAState(), -10);
    native->IDFARequestCallBack("granted");
    EXPECT_TRUE(log.Contains("IDFARequestCallBack: granted"));
}

// Built on the UI fixture because this test needs a loaded scene with buttons. It does not share
// SdkSampleTest's setup, so the test installs its own host.
class SampleSceneTest : public CoreTesting::UIRenderTest {
  protected:
    SampleSceneTest() : UIRenderTest("Common") {}
};

TEST_F(SampleSceneTest, TheSampleSceneHasAButtonPerCallThatReachesTheSdk) {
    auto scripted = std::make_unique<Engine::ScriptedHost>();
    Engine::ScriptedHost* host = scripted.get();
    // Installed before the scene loads, so that calls made by the sample from its start reach this
    // host.
    Engine::InstallHost(std::move(scripted));
    // The scene has to be registered before LoadScene can find it by name.
    ServiceScene::RegisterSampleScenes();
    runtime().scenes().LoadScene(ServiceScene::kAnalyticsSampleScene);
    Frames(2);
    Engine::SceneObject* sample = Engine::SceneObject::Find("AnalyticsSampleCanvas/AnalyticsSample");
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->Get<AnalyticsSample>());
    // The button's object carries the name of the method it triggers, so the press checks the
    // whole way from the scene's wiring to the host call.
    Engine::Transform* login = sample->transform()->Find("SetThinkLoginID");
    ASSERT_TRUE(login);
    login->sceneObject()->Get<Engine::Button>()->Press();
    const std::vector<Engine::HostCall> sent = host->CallsTo("setThinkingDataUserID");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args, std::vector<HostValue>{std::string("Test_user_id")});
}

}  // namespace

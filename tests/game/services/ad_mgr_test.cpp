// The ad rules: the start-up analytics and callback wiring, once per process, and the banner.
// (The threshold events the start-up runs: threshold_events_test.cpp.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/config_mgr.h"
#include "engine/host/scripted_host.h"
#include "engine/io/prefs.h"
#include "game/services/ad_mgr.h"
#include "game/services/ads_manager.h"
#include "game/services/da_dian_event_mgr.h"
#include "tests/game/core/core_fixture.h"

using Core::Mgrs::AdMgr;
using Engine::HostTarget;
using Engine::HostValue;
using ZorbSDK::AdsManager;

namespace {

// Drives the ad rules against a scripted host that records calls, so each test compares what
// start-up sent with an exact list. The fixture installs the host, scripts its answers and puts
// AdMgr back to its unstarted state; a test then calls InitAds and reads the record through
// Analytics() or the host itself. AdMgr and ConfigMgr are reached through Ins() and outlive a
// single test, so the destructor resets what the constructor set. ClearCalls separates the calls
// of one step from those of the next.
class AdMgrTest : public CoreTesting::CoreTest {
  protected:
    AdMgrTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // From then on the host is only borrowed here.
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        // Scripted before any InitAds, since start-up reports this name as app_version.
        host->Answer(HostTarget::Utilities, "getVerName", std::string("1.3.0"));
        AdMgr::ResetForTests();
        // A value other than the 0 restored below, so the test_ab property shows that the setting
        // was read.
        Core::Mgrs::ConfigMgr::Ins().abTestType = 1;
    }
    ~AdMgrTest() override {
        AdMgr::ResetForTests();
        Core::Mgrs::ConfigMgr::Ins().abTestType = 0;
    }
    // Flattens each analytics call to its method name followed by its arguments, each after a
    // space. Calls to other targets are skipped, so they cannot disturb the comparison.
    std::vector<std::string> Analytics() const {
        std::vector<std::string> out;
        for (const auto& r : host->calls()) {
            if (r.call.target != HostTarget::Analytics) continue;
            std::string line = r.call.method;
            for (const auto& a : r.call.args) line += " " + Engine::DescribeHostValue(a);
            out.push_back(line);
        }
        return out;
    }
    Engine::ScriptedHost* host = nullptr;
};

TEST_F(AdMgrTest, TheFirstStartSendsTheInstallDateAndEveryStartTheRest) {
    AdMgr::Ins().InitAds();
    EXPECT_EQ(Analytics(), (std::vector<std::string>{
                               R"(logThinkingDataEvent "app_open" "{"name":"meizhuang"}")",
                               R"(setThinkingDataUserProperty "{"in_date":"2026-12-17 17:12:16"}")",
                               R"(setThinkingDataUserProperty "{"app_version":"1.3.0"}")",
                               R"(setThinkingDataUserProperty "{"test_ab":1}")",
                               R"(logThinkingDataEvent "level" "{"lv":1}")",
                           }));
    // This stored flag outlives the reset below, so the second start leaves out in_date.
    EXPECT_EQ(Engine::Prefs::GetString("FirstEnter"), "true");

    // The next start of the app: no install date.
    host->ClearCalls();
    // Resets the rules but not the preferences, which is how a later start on the same device
    // looks.
    AdMgr::ResetForTests();
    AdMgr::Ins().InitAds();
    EXPECT_EQ(Analytics(), (std::vector<std::string>{
                               R"(logThinkingDataEvent "app_open" "{"name":"meizhuang"}")",
                               R"(setThinkingDataUserProperty "{"app_version":"1.3.0"}")",
                               R"(setThinkingDataUserProperty "{"test_ab":1}")",
                           }));
}

TEST_F(AdMgrTest, TheRulesStartOncePerProcessAndNeverWireAHandlerTwice) {
    AdsManager& ads = AdsManager::Ensure();
    AdMgr::Ins().InitAds();
    const size_t closeHandlers = ads.onInterstitialClose.Count();
    const size_t failHandlers = ads.onBannerLoadedFailed.Count();
    const size_t attributionHandlers = ads.onReyunAttributionCallback.Count();
    EXPECT_EQ(closeHandlers, 1u);
    EXPECT_EQ(attributionHandlers, 1u);
    // Drops the first start's calls, so an empty list afterwards speaks for the second InitAds
    // alone.
    host->ClearCalls();
    AdMgr::Ins().InitAds();  // the game scene loaded again
    EXPECT_TRUE(Analytics().empty());
    EXPECT_EQ(ads.onInterstitialClose.Count(), closeHandlers);
    // Compared with its own earlier count, so the test does not fix how many handlers listen for a
    // failed banner.
    EXPECT_EQ(ads.onBannerLoadedFailed.Count(), failHandlers);
    EXPECT_EQ(ads.onReyunAttributionCallback.Count(), attributionHandlers);

    // The wiring works: attribution data sets the spread name.
    ads.ReyunAttributionCallback(R"({"info":{"spreadname":"store_a"}})");
    EXPECT_EQ(DaDianEventMgr::spreadName(), "store_a");
}

TEST_F(AdMgrTest, TheBannerIsNeverShownAndHidingStillTellsTheSdk) {
    AdMgr::Ins().InitAds();
    // Start-up makes host calls of its own; without this the empty check below would fail.
    host->ClearCalls();
    AdMgr::Ins().ShowBanner();
    EXPECT_TRUE(host->calls().empty()) << "no banner is shown";
    AdMgr::Ins().HideBanner();
    // An ASSERT, because the next lines read element 0 of the list.
    ASSERT_EQ(host->CountCalls("hideBanner"), 1);
    EXPECT_EQ(host->CallsTo("hideBanner")[0].target, HostTarget::AdsManager);
    EXPECT_TRUE(host->CallsTo("hideBanner")[0].args.empty());
    EXPECT_FALSE(AdMgr::Ins().IsShowBanner());
    // A banner failure reported by the SDK must not turn the shown state on either.
    AdsManager::Ensure().Callback("BANNER_FAILED");
    EXPECT_FALSE(AdMgr::Ins().IsShowBanner());
    EXPECT_FALSE(AdMgr::Ins().IsNeedShowReward());
    EXPECT_FALSE(AdMgr::Ins().CheckShowInterConfig());
}

}  // namespace

// A first start on the desktop stand-in, read from the stand-in's own log: the real first scene
// (the splash) hands over to a game scene holding the services' objects (the privacy agreement
// among them) whose start-up makes its ad rules' events, as the makeover controller's does.
// Until the player answers the agreement, nothing reaches the ad SDK or the analytics
// services. Declining sends nothing at all; agreeing sends what the start-up held, once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_scene.h"
#include "app/splash_scene.h"
#include "engine/core/scene_object.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/ui/button.h"
#include "game/core/ab_test_group.h"
#include "game/core/gp_localize_mgr.h"
#include "game/services/ad_mgr.h"
#include "game/services/consent_gate.h"
#include "game/services/pravicy_panel.h"
#include "game/services/service_scene.h"
#include "game/services/splash_ad_sample.h"
#include "tests/game/core/ui_render_fixture.h"

namespace {

class ConsentStartTest : public CoreTesting::UIRenderTest {
  protected:
    ConsentStartTest() : UIRenderTest("Common") {
        for (const char* key : {ConsentGate::kAgreeKey, "FirstLaunchDate", "ABTestType_1", "FirstEnter"})
            Engine::Prefs::DeleteKey(key);  // a first start
        ConsentGate::ResetForTests();
        Core::Mgrs::AdMgr::ResetForTests();
        SplashADSample::ResetForTests();
        Engine::DesktopHostSettings settings;
        settings.network = Engine::DesktopHostSettings::Network::Online;
        Engine::InstallHost(std::make_unique<Engine::DesktopHost>(settings));
    }
    ~ConsentStartTest() override {
        SplashADSample::ResetForTests();
        ConsentGate::ResetForTests();
        Core::Mgrs::AdMgr::ResetForTests();
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
    }
    // Starts the game from its first scene and plays until the agreement waits for an answer
    // with the start-up's events made.
    PravicyPanel* StartToTheAgreement() {
        runtime().scenes().Register(Core::GameSceneName, [](Engine::Scene&) {
            ServiceScene::AddServiceObjects();
            // The language table as the configuration loader fills it: the agreement waits for it.
            auto* lang = Engine::SceneObject::Create("GPLocalizeMgr")->Add<GPLocalizeMgr>();
            lang->_systemLanguage = "English";
            if (auto table = Engine::Resources::Load<Engine::TextAsset>("Local/MultiLanguage"))
                lang->OnInit(table->text());
            Core::Mgrs::AdMgr::Ins().InitAds();
            return true;
        });
        App::RegisterSplashScene();
        runtime().scenes().LoadScene(App::SplashSceneName);
        for (int i = 0; i < 120 && !Panel(); ++i) {
            Frames(1);
            Engine::Resources::WaitForAsyncLoads();  // the splash waits for the game scene's art
        }
        Frames(10);
        return Panel();
    }
    static PravicyPanel* Panel() {
        Engine::SceneObject* o = Engine::SceneObject::Find("PravicyPanelCanvas/PravicyPanel");
        PravicyPanel* p = o ? o->Get<PravicyPanel>() : nullptr;
        return p && p->IsShown() ? p : nullptr;
    }
    // What went to the ad SDK and the analytics services, as the stand-in logged it.
    // The player's A/B group drawn while the agreement waits, as the configuration's load does.
    static void DrawABGroup() {
        VivoZa::Scripts::Model::ConfigModel model;
        model.TestNum = 1;
        model.ABTest = {{"AdPosConfig.json", 0.5f}, {"AdPosConfig_B.json", 0.5f}};
        Core::ABTestGroup::Settle(model, [](int, int) { return 70; });
    }
    int ServiceLines() const {
        return log.Count("DesktopHost: analytics.") + log.Count("DesktopHost: analytics-client.") +
               log.Count("DesktopHost: ads.") + log.Count("DesktopHost: activity.logFirebaseEvent");
    }
};

TEST_F(ConsentStartTest, AStartThatDeclinesSendsNothing) {
    PravicyPanel* panel = StartToTheAgreement();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(Core::Mgrs::AdMgr::Exists() && Core::Mgrs::AdMgr::Ins().started())
        << "the start-up made its events";
    EXPECT_TRUE(log.Contains("no splash ad before the player agrees"));
    EXPECT_EQ(ServiceLines(), 0);
    DrawABGroup();
    panel->btnRefuse->Press();
    Frames(2);
    EXPECT_TRUE(runtime().quitRequested());
    EXPECT_EQ(ServiceLines(), 0);
    // Nothing about the player is kept: a later start that agrees is her first.
    for (const char* key : {"FirstEnter", "FirstLaunchDate", "ABTestType_1"})
        EXPECT_FALSE(Engine::Prefs::HasKey(key)) << key;
}

TEST_F(ConsentStartTest, AStartThatAgreesSendsTheHeldEventsOnce) {
    PravicyPanel* panel = StartToTheAgreement();
    ASSERT_TRUE(panel);
    EXPECT_EQ(ServiceLines(), 0);
    DrawABGroup();
    EXPECT_FALSE(Engine::Prefs::HasKey("ABTestType_1")) << "not before the answer";
    EXPECT_FALSE(Engine::Prefs::HasKey("FirstLaunchDate")) << "not before the answer";
    panel->btnAgree->Press();
    Frames(10);
    EXPECT_EQ(Engine::Prefs::GetInt("ABTestType_1", -1), 1);
    EXPECT_TRUE(Engine::Prefs::HasKey("FirstLaunchDate"));
    EXPECT_EQ(log.Count("DesktopHost: ads.initAds("), 1);
    EXPECT_EQ(log.Count(R"(DesktopHost: analytics.logThinkingDataEvent("app_open")"), 1);
    EXPECT_EQ(log.Count(R"(DesktopHost: analytics.setThinkingDataUserProperty("{"in_date")"), 1);
    EXPECT_EQ(log.Count(R"(DesktopHost: analytics.setThinkingDataUserProperty("{"app_version")"), 1);
    EXPECT_EQ(log.Count(R"(DesktopHost: analytics.logThinkingDataEvent("level")"), 1);
    EXPECT_EQ(log.Count("DesktopHost: ads.loadSplash"), 0) << "no splash ad over the game";
    EXPECT_EQ(Engine::Prefs::GetString("FirstEnter"), "true");
    EXPECT_FALSE(runtime().quitRequested());
}

}  // namespace

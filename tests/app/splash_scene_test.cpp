// The first scene: the desktop host answers the ad SDK's calls and the splash hands over to
// the game scene, which starts; the splash page goes, the ads bridge stays.
#include <gtest/gtest.h>

#include <memory>

#include "app/game_scene.h"
#include "app/splash_scene.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/io/resources.h"
#include "game/core/game_root.h"
#include "game/services/ads_manager.h"
#include "game/services/splash_ad_sample.h"
#include "tests/game/core/core_fixture.h"

namespace {

class SplashSceneTest : public CoreTesting::CoreTest {
  protected:
    SplashSceneTest() { SplashADSample::ResetForTests(); }
    ~SplashSceneTest() override {
        SplashADSample::ResetForTests();
        Engine::InstallHost(std::make_unique<Engine::NullHost>());
    }
};

TEST_F(SplashSceneTest, TheSplashHandsOverToTheGameSceneOnceTheSdkHasShownItsSplash) {
    Engine::DesktopHostSettings settings;
    settings.network = Engine::DesktopHostSettings::Network::Online;
    Engine::InstallHost(std::make_unique<Engine::DesktopHost>(settings));
    rootObject->SetActive(false);  // the fixture's root: the game scene brings its own
    Core::RegisterGameScene();
    App::RegisterSplashScene();
    runtime().scenes().LoadScene(App::SplashSceneName);
    // Its art and the game scene's arrive from the background: the page shows once its own is
    // there, and the game scene loads once all of it is.
    for (int i = 0; i < 30 && !Engine::SceneObject::Find("Splash/BtnSkip"); ++i) {
        Frames(1);
        Engine::Resources::WaitForAsyncLoads();
    }
    ASSERT_NE(Engine::SceneObject::Find("Splash/BtnSkip"), nullptr);
    for (int i = 0; i < 30 && runtime().scenes().GetSceneByName(App::SplashSceneName); ++i) {
        Frames(1);
        Engine::Resources::WaitForAsyncLoads();
    }
    EXPECT_TRUE(log.Contains("SplashADSample: loads 'Game' (the splash was shown)"));
    EXPECT_EQ(runtime().scenes().GetSceneByName(App::SplashSceneName), nullptr);
    EXPECT_EQ(Engine::SceneObject::Find("Splash"), nullptr);
    ASSERT_NE(ZorbSDK::AdsManager::instance(), nullptr);
    EXPECT_TRUE(ZorbSDK::AdsManager::instance()->isInitAdsSucceed);
    GameRoot* game = GameRoot::Ins();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->sceneObject()->scene()->name(), Core::GameSceneName);
}

}  // namespace

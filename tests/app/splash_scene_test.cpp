// The first scene: the desktop host answers the ad SDK's calls and the splash hands over to
// the game scene, which starts; the splash page goes, the ads bridge stays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_scene.h"
#include "app/splash_scene.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/host/desktop_host.h"
#include "engine/host/null_host.h"
#include "engine/io/content_source.h"
#include "engine/io/io_worker.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/serial/asset_ref.h"
#include "game/core/game_root.h"
#include "game/services/ads_manager.h"
#include "game/services/consent_gate.h"
#include "game/services/splash_ad_sample.h"
#include "tests/game/core/core_fixture.h"

namespace {

class SplashSceneTest : public CoreTesting::CoreTest {
  protected:
    // As the headless game does before every frame: the loads begun so far and the loading
    // thread's jobs (the story scene's read ahead among them) have posted their results.
    static void WaitForBackgroundWork() {
        Engine::Resources::WaitForAsyncLoads();
        if (Engine::IoWorker* worker = Engine::IoWorker::ForCurrentRuntime()) worker->WaitIdle();
    }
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
        WaitForBackgroundWork();
    }
    ASSERT_NE(Engine::SceneObject::Find("Splash/BtnSkip"), nullptr);
    for (int i = 0; i < 30 && runtime().scenes().GetSceneByName(App::SplashSceneName); ++i) {
        Frames(1);
        WaitForBackgroundWork();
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

// A first start hands over at once, with nothing to wait for: the page still gets a frame of
// its own, the story scene's objects the next, and the game scene is made only after that.
TEST_F(SplashSceneTest, OnAFirstStartThePageIsDrawnInAFrameOfItsOwnBeforeTheGameIsMade) {
    Engine::Prefs::DeleteKey(ConsentGate::kAgreeKey);
    ConsentGate::ResetForTests();
    Engine::Resources::SetSource(
        std::make_shared<Engine::FolderContentSource>(std::string(GD_BINARY_DIR) + "/content"));
    Engine::InstallDefaultAssetResolver();
    rootObject->SetActive(false);
    Core::RegisterGameScene();
    App::RegisterSplashScene();
    runtime().scenes().LoadScene(App::SplashSceneName);
    WaitForBackgroundWork();
    int pageFrame = -1, gameFrame = -1;
    for (int frame = 1; frame <= 30 && gameFrame < 0; ++frame) {
        Frames(1);
        if (pageFrame < 0 && Engine::SceneObject::Find("Splash/BtnSkip")) pageFrame = frame;
        if (runtime().scenes().GetSceneByName(Core::GameSceneName)) gameFrame = frame;
        WaitForBackgroundWork();
    }
    EXPECT_TRUE(log.Contains("SplashADSample: loads 'Game' (no splash ad before the player agrees"));
    ASSERT_EQ(pageFrame, 1) << "the splash page shows in the first frame";
    ASSERT_GT(gameFrame, 0) << "the game scene never came";
    EXPECT_EQ(gameFrame, 3) << "the page's frame, then the story's, then the game's";
    EXPECT_NE(Engine::SceneObject::Find("StoryCanvas/TabBar"), nullptr);
    EXPECT_FALSE(log.Contains("Story:")) << "the story scene was read ahead and built";
    Engine::AssetResolver::Set(nullptr);
    Engine::Resources::SetSource(nullptr);
    ConsentGate::ResetForTests();
}

}  // namespace

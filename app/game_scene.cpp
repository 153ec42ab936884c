#include "app/game_scene.h"

#include "game/core/game_root.h"
#include "game/core/game_scene_ui.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "game/makeover/makeover_scene.h"
#include "game/services/ads_manager.h"
#include "game/services/service_scene.h"
#include "game/story/story_scene.h"

#ifdef GD_DEV_TOOLS
#include "game/core/gui_test_mgr.h"
#endif

namespace Core {
namespace {

// The application root with its scene values, set before it wakes.
void AddGameRoot() {
    auto object = Engine::SceneObject::NewDetached("GameRoot");
    auto* root = object->Add<GameRoot>();
    root->testCharIndex = 0;
    root->testLevelIndex = 0;
    root->DebugModel = false;
    root->environment = GameRoot::Environment::Production;  // the host's app parameters may switch it to Dev
    root->OpenDIY = false;
    root->loadLocal = false;
#ifdef GD_DEV_TOOLS
    object->Add<Core::Mgrs::GUITestMgr>();
#endif
    Engine::SceneObject::Attach(std::move(object), nullptr);
}

bool BuildGameScene(Engine::Scene& scene) {
    AddGameRoot();
    // The ad bridge exists from the start: the host's first ad messages ("initAds" is answered
    // during the start-up) must find their object.
    ZorbSDK::AdsManager::Ensure();
    AddSceneUI();
    Makeover::AddMakeoverObjects(scene);
    // The story canvas over the home screen: the story tab, its menu, the HUD and the levels.
    Story::AddStoryObjects(scene);
    ServiceScene::AddServiceObjects();  // the privacy agreement stands above the game's canvases
    return true;
}

}  // namespace

void RegisterGameScene() {
    Engine::Runtime::Current().scenes().Register(GameSceneName, &BuildGameScene);
    ServiceScene::RegisterSampleScenes();  // the SDK's sample scene (nothing in the game loads it)
}

}  // namespace Core

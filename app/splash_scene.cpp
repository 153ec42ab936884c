#include "app/splash_scene.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "app/game_scene.h"
#include "app/panel_widgets.h"
#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/io/resources.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/camera.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/screen_type.h"
#include "game/core/ui_mgr.h"
#include "game/services/ads_manager.h"
#include "game/services/splash_ad_sample.h"
#include "game/story/story_scene.h"

namespace App {
namespace {

// The start page's background, whose pages are decoded only while something shows them.
constexpr const char* kBackgroundAtlas = "SpriteAtlas/StartScreen";
constexpr const char* kLogoAtlas = "SpriteAtlas/Logo";

using AtlasLoad = std::shared_ptr<Engine::ResourceRequest<Engine::SpriteAtlas>>;

// The title art and the skip button, made once their atlases are there.
void BuildSplashPage(Engine::Transform* root, SplashADSample* splash,
                     const std::shared_ptr<Engine::SpriteAtlas>& title,
                     const std::shared_ptr<Engine::SpriteAtlas>& logoAtlas) {
    auto from = [](const std::shared_ptr<Engine::SpriteAtlas>& atlas, const char* name) {
        return atlas ? atlas->GetSprite(name) : nullptr;
    };
    auto* bg = MakeRect("StartBackground", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    AddImage(bg, nullptr, false, false)->SetSprite(from(title, "StartBg"));
    auto* logo = MakeRect("Logo", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {940, 392}, {0, 470});
    Engine::Image* logoImage = AddImage(logo, nullptr, false, false);
    logoImage->SetSprite(from(logoAtlas, "Logo"));
    logoImage->SetPreserveAspect(true);

    auto* skip = MakeRect("BtnSkip", root, {1, 1}, {1, 1}, {120, 120}, {-90, -110});
    Engine::Image* skipImage = AddImage(skip, "btn_lilac", true, true);
    auto* button = skip->sceneObject()->Add<Engine::Button>();
    button->SetTargetGraphic(skipImage);
    Engine::Ref<SplashADSample> script(splash);
    button->onClick.AddListener([script] {
        if (SplashADSample* s = script.Get()) s->OnClickSkipBtn();
    });
    auto* arrow = MakeRect("Arrow", skip, {0.5f, 0.5f}, {0.5f, 0.5f}, {64, 64}, {0, 0});
    AddImage(arrow, "chevron", false, false);
}

// The page's art decodes in the background: until it is there the splash shows its plain
// background colour, and the very first frame does not wait for the decode.
class SplashPageWhenLoaded : public Engine::Behaviour {
  public:
    std::vector<AtlasLoad> loads;  // the title atlas first, the logo's second
    Engine::Ref<SplashADSample> splash;

    void Update() override {
        if (builtInFrame_ >= 0) {
            // The page has had its frame: the glyph atlas the home's texts go into, and the UI
            // shader's variants for several pages a draw, are made in a frame of their own, not in
            // the home's first. The screens the game's first frame makes are built from templates
            // read from here on (built in a later splash frame), so that frame parses none of
            // their files.
            Engine::Text::PrepareGlyphAtlas();
            if (std::shared_ptr<Engine::Shader> ui = Engine::Shader::Find("UI/Default"))
                for (int slots = 1; slots <= ui->textureSlots(); ++slots) ui->ForSlots(slots).isSupported();
            Core::Mgrs::UIMgr::ReadTemplatesAhead(
                Core::ScreenType::HomePageUI,
                {Core::DefaultScreenTemplatePath(Core::ScreenType::HomePageUI),
                 Core::DefaultScreenTemplatePath(Core::ScreenType::MainUI),
                 Core::DefaultScreenTemplatePath(Core::ScreenType::TipsMgrUI), "Prefabs/UI/GradeView"});
            SetEnabled(false);
            return;
        }
        for (const AtlasLoad& load : loads)
            if (!load->isDone()) return;
        if (SplashADSample* script = splash.Get())
            BuildSplashPage(sceneObject()->transform(), script, loads[0]->asset(), loads[1]->asset());
        loads.clear();
        builtInFrame_ = Engine::Time::frameCount();
    }
    // True from the frame after the one that drew the page first (whose Update makes the glyph
    // atlas: the game scene is made in a later frame still).
    bool Shown() const { return builtInFrame_ >= 0 && Engine::Time::frameCount() > builtInFrame_; }

  private:
    int64_t builtInFrame_ = -1;
};

// Everything the page shows hangs under the script's object, so it goes when the script does
// (also when the game is loaded on top of this scene).
bool BuildSplashScene(Engine::Scene&, float fallbackSeconds) {
    ZorbSDK::AdsManager::Ensure();
    // The game scene builds the start page, the story scene and the home page in its first
    // frames: their art decodes on the worker and goes to the GPU band by band while the splash
    // is up, and the splash hands over once it is all there, instead of those frames decoding it.
    // The story scene is read and parsed there too, and its objects made in a splash frame of
    // their own, so the game scene's first frame only copies them in. The page itself is drawn
    // in a frame of its own first: the player sees the splash at once, and none of that work
    // lands in the frame that builds and draws it.
    Story::ReadStoryScenesAhead();
    Core::Mgrs::UIMgr::PrewarmAhead(
        Core::ScreenType::HomePageUI,
        {"Prefabs/UI/StartPage", "Scenes/Story/Story",
         Core::DefaultScreenTemplatePath(Core::ScreenType::MainUI), "Prefabs/UI/GradeView"});

    auto object = Engine::SceneObject::NewDetached("Splash", std::make_unique<Engine::RectTransform>());
    object->SetLayer(5);  // UI
    object->Add<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::ScreenSpaceOverlay);
    auto* scaler = object->Add<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->screenMatchMode = Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
    scaler->matchWidthOrHeight = 0.5f;
    auto* splash = object->Add<SplashADSample>();
    splash->nextSceneName = Core::GameSceneName;
    splash->openSplashAd = true;
    splash->fallbackSeconds = fallbackSeconds;
    auto* page = object->Add<SplashPageWhenLoaded>();
    page->splash = splash;
    splash->nextSceneArtReady = [shown = Engine::Ref<SplashPageWhenLoaded>(page)] {
        const SplashPageWhenLoaded* p = shown.Get();
        if (p && !p->Shown()) return false;
        const bool storyReady = Story::PrepareStoryScenesAhead();
        return Core::Mgrs::UIMgr::AheadLoadsDone() && storyReady;
    };
    // The start page names these atlases, so most are among the loads started above.
    for (const char* atlas : {kBackgroundAtlas, kLogoAtlas, "SpriteAtlas/Common"}) {
        AtlasLoad load = Core::Mgrs::UIMgr::AheadLoad(atlas);
        page->loads.push_back(load ? load : Engine::Resources::LoadAsync<Engine::SpriteAtlas>(atlas));
    }
    Engine::SceneObject* root = Engine::SceneObject::Attach(std::move(object), nullptr);
    Engine::AtlasPagesHold::Attach(*root, {kBackgroundAtlas});
    Engine::EventSystem::current();

    Engine::SceneObject* cameraObject = Engine::SceneObject::Create("Camera", root->transform());
    cameraObject->transform()->SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->Add<Engine::Camera>();
    camera->SetOrthographicSize(9.6f);
    camera->SetBackgroundColor(Engine::Color(1.0f, 0.957f, 0.918f, 1.0f));
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    return true;
}

}  // namespace

void RegisterSplashScene(float fallbackSeconds) {
    Engine::Runtime::Current().scenes().Register(SplashSceneName, [fallbackSeconds](Engine::Scene& scene) {
        return BuildSplashScene(scene, fallbackSeconds);
    });
}

}  // namespace App

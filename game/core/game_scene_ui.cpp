/*
 * Builds the game scene's camera, canvas, start page, screen manager and sound players in code.
 * Each helper assembles an object detached, sets its components and values, and then attaches it
 * to the scene. The canvas is made first among the UI parts because its pointer is handed on to
 * the start page and the screen manager. The start page pointer may be null and is passed on as it
 * is.
 */
#include "game/core/game_scene_ui.h"

#include <memory>
#include <string>

#include "game/core/audio_manager.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/screen_type.h"
#include "game/core/sound_controller.h"
#include "game/core/template_atlases.h"
#include "game/core/ui_mgr.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/camera.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace Core {
namespace {

constexpr const char* kStartPagePrefab = "Prefabs/UI/StartPage";
constexpr const char* kMusicLoop = "Sounds/bgm_loop";

// Takes the bare name: "right1" loads "Sounds/right1".
std::shared_ptr<Engine::AudioClip> Clip(const std::string& name) {
    return Engine::Resources::Load<Engine::AudioClip>("Sounds/" + name);
}

// The language table: the configuration loader fills it at start-up, and every label of the
// start page and the screens reads it.
void AddLanguageTable() {
    auto object = Engine::SceneObject::NewDetached("GPLocalizeMgr");
    object->Add<GPLocalizeMgr>();
    Engine::SceneObject::Attach(std::move(object), nullptr);
}

void AddMainCamera() {
    auto object = Engine::SceneObject::NewDetached("Main Camera");
    object->SetTag("MainCamera");
    object->transform()->SetLocalPosition({0, 0, -10});
    auto* camera = object->Add<Engine::Camera>();
    // The size is half the visible height: 1920 / 100 = 19.2 units, and half of that is 9.6. A
    // change to the reference height or to the pixels per unit needs a new value here.
    camera->SetOrthographicSize(9.6f);  // 1920 px tall at 100 px a unit
    camera->SetBackgroundColor(Engine::Color(1.0f, 0.957f, 0.918f, 1.0f));
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    Engine::SceneObject::Attach(std::move(object), nullptr);
}

Engine::SceneObject* AddCanvas() {
    // The object is given a RectTransform at creation, in place of the default transform, since UI
    // children are laid out against it.
    auto object = Engine::SceneObject::NewDetached("Canvas", std::make_unique<Engine::RectTransform>());
    object->SetLayer(5);  // UI
    object->Add<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::ScreenSpaceOverlay);
    auto* scaler = object->Add<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->screenMatchMode = Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
    scaler->matchWidthOrHeight = 0.5f;
    Engine::SceneObject* canvas = Engine::SceneObject::Attach(std::move(object), nullptr);
    // The returned value is ignored; the call is made for its effect of having an event system in
    // place.
    Engine::EventSystem::current();  // pointer events for the canvas from the first frame
    return canvas;
}

// Returns null when the prefab is missing or can't be instantiated, so callers must accept a scene
// without a start page.
Engine::SceneObject* AddStartPage(Engine::SceneObject* canvas) {
    auto prefab = Engine::Resources::Load<Engine::Prefab>(kStartPagePrefab);
    if (!prefab) {
        Engine::Log::Error("GameScene",
                           "no start page: the game shows an empty screen until the home screen opens");
        return nullptr;
    }
    Engine::SceneObject* page = Engine::Instantiate(*prefab, canvas->transform());
    // Its background is let go once the home screen hides the page.
    if (page) Engine::AtlasPagesHold::Attach(*page, PackagedTemplateAtlasPaths(kStartPagePrefab));
    return page;
}

void AddUIMgr(Engine::SceneObject* canvas, Engine::SceneObject* startPage) {
    auto object = Engine::SceneObject::NewDetached("UIMgr");
    auto* mgr = object->Add<Mgrs::UIMgr>();
    // Casting the index relies on the ScreenType values running from 0 to kScreenTypeCount - 1
    // without gaps. A new screen type inside that range gets its default template path here with
    // no further change.
    for (int i = 0; i < kScreenTypeCount; ++i) {
        auto type = static_cast<ScreenType>(i);
        mgr->TemplateField(type) = DefaultScreenTemplatePath(type);
    }
    mgr->uiCanvas = canvas->transform();
    // Null when the start page could not be made.
    mgr->startPage = startPage;
    Engine::SceneObject::Attach(std::move(object), nullptr);
}

void AddAudioManager() {
    auto object = Engine::SceneObject::NewDetached("AudioManager");
    auto* player = object->Add<AudioManager>();
    auto bgmObject = Engine::SceneObject::NewDetached("Bgm");
    auto* bgm = bgmObject->Add<Engine::AudioSource>();
    bgm->SetClip(Engine::Resources::Load<Engine::AudioClip>(kMusicLoop));
    bgm->SetLoop(true);
    bgm->SetVolume(0.55f);
    bgm->SetPlayOnAwake(false);  // the makeover controller starts it under the stored switches
    // The player holds a plain pointer to a source that lives on the child object, so that child
    // has to stay in the scene as long as the player uses it.
    player->bgmSource = bgm;
    // The root goes in first because the child needs its transform as parent.
    Engine::SceneObject* root = Engine::SceneObject::Attach(std::move(object), nullptr);
    Engine::SceneObject::Attach(std::move(bgmObject), root->transform());
}

void AddSoundController() {
    auto object = Engine::SceneObject::NewDetached("SoundController");
    auto* player = object->Add<SoundController>();
    player->btnSound = Clip("btn_click");
    player->rightSound = Clip("right");
    player->right1Sound = Clip("right1");
    player->wrongSound = Clip("wrong");
    player->winSound = Clip("win");
    player->storyWinSound = Clip("story_win");
    auto musicObject = Engine::SceneObject::NewDetached("StoryBgm");
    // No clip is set on this source here; it only gets its loop flag and volume.
    auto* music = musicObject->Add<Engine::AudioSource>();
    music->SetLoop(true);
    music->SetVolume(0.55f);
    // Effects have a source of their own, so the loop flag and volume set for the music don't
    // apply to them.
    auto effectsObject = Engine::SceneObject::NewDetached("StoryEffects");
    auto* effects = effectsObject->Add<Engine::AudioSource>();
    player->bgmSource = music;
    player->audioSource = effects;
    Engine::SceneObject* root = Engine::SceneObject::Attach(std::move(object), nullptr);
    Engine::SceneObject::Attach(std::move(musicObject), root->transform());
    Engine::SceneObject::Attach(std::move(effectsObject), root->transform());
}

}  // namespace

void AddSceneUI() {
    // The language table comes first because the start page's labels read it. The check keeps a
    // table that the scene already holds from getting a second one beside it.
    if (!GPLocalizeMgr::Ins()) AddLanguageTable();
    AddMainCamera();
    Engine::SceneObject* canvas = AddCanvas();
    Engine::SceneObject* startPage = AddStartPage(canvas);
    AddUIMgr(canvas, startPage);
    AddAudioManager();
    AddSoundController();
}

}  // namespace Core

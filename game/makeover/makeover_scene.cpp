/*
 * Builds the makeover's part of the game scene in code and registers the start-up step that
 * initialises its controller. AddMakeoverObjects looks up the camera and canvas that the scene
 * already holds, makes the stage, tool parent, outline template and input blocker, and hands them
 * to a CanvasController that is still detached. Attaching that controller comes last, because it
 * reads its wiring when it wakes. InitController runs later as a start-up step and finds the
 * controller through Ins(), so the objects have to be built by then. A missing root or outline
 * prefab is logged and the build goes on.
 */
#include "game/makeover/makeover_scene.h"

#include <memory>
#include <string>

#include "game/core/res_mgr.h"
#include "game/core/startup_steps.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/dot_line.h"
#include "game/makeover/eye_follow.h"

namespace Makeover {
namespace {

constexpr const char* kModule = "GameScene";
constexpr const char* kFinishSound = "Sounds/success_chime";
constexpr const char* kDotLinePrefab = "Prefabs/DotLineRect";
constexpr int kRayMaskSortingOrder = 1000;  // above every screen

// Searches root objects only, by exact name; the first match wins and a nested object of that name
// is not found.
Engine::SceneObject* FindRoot(Engine::Scene& scene, const std::string& name) {
    for (Engine::SceneObject* root : scene.GetRootObjects())
        if (root->name() == name) return root;
    return nullptr;
}

// Without a canvas the result is null, and the controller's RayMask is then null too. The object
// is finished and switched off while detached, so it never enters the scene active.
Engine::SceneObject* AddRayMask(Engine::SceneObject* canvas) {
    if (!canvas) return nullptr;
    auto object = Engine::SceneObject::NewDetached("RayMask", std::make_unique<Engine::RectTransform>());
    object->SetLayer(canvas->layer());
    auto* rect = static_cast<Engine::RectTransform*>(object->transform());
    // Anchors on the parent's corners with zero offsets stretch the blocker over the whole canvas
    // at any screen size.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    auto* sorting = object->Add<Engine::Canvas>();
    // The override gives this nested canvas its own place in the sorting instead of its parent's,
    // so the order set next can lift it over the screens.
    sorting->SetOverrideSorting(true);
    sorting->SetSortingOrder(kRayMaskSortingOrder);
    object->Add<Engine::EmptyRaycast>();
    object->SetActive(false);
    return Engine::SceneObject::Attach(std::move(object), canvas->transform());
}

// The packaged dotted outline; without it a plain five-point line still marks the area.
Engine::SceneObject* AddDotLineTemplate(Engine::Transform* parent) {
    // Three cases end in the plain line below: no prefab, an invalid one, and an Instantiate that
    // returns null.
    auto prefab = Engine::Resources::Load<Engine::Prefab>(kDotLinePrefab);
    if (prefab && prefab->isValid()) {
        if (Engine::SceneObject* made = Engine::Instantiate(*prefab, parent)) {
            made->SetActive(false);
            // Both routes leave an inactive object of the same name, so later code need not know
            // which one was taken.
            made->SetName("DotLineRect");
            return made;
        }
    }
    Engine::Log::Error(kModule,
                       Engine::Log::Cat("no \"", kDotLinePrefab, "\": the dotted outline is a plain line"));
    auto object = Engine::SceneObject::NewDetached("DotLineRect");
    auto* line = object->Add<Engine::LineRenderer>();
    line->SetPositionCount(5);
    line->SetWidth(0.05f);
    object->Add<DotLine>();
    object->SetActive(false);
    return Engine::SceneObject::Attach(std::move(object), parent);
}

// The controller is looked up when the step runs, not when it is registered, since registration
// happens at program load, before a scene is built.
void InitController() {
    if (CanvasController* controller = CanvasController::Ins())
        controller->InitController();
    else
        Engine::Log::Error("CanvasController", "the game scene has no makeover controller");
}

}  // namespace

void AddMakeoverObjects(Engine::Scene& scene) {
    Engine::SceneObject* cameraObject = FindRoot(scene, "Main Camera");
    Engine::SceneObject* canvas = FindRoot(scene, "Canvas");
    if (!cameraObject) Engine::Log::Error(kModule, "no \"Main Camera\": the makeover has no stage camera");
    if (!canvas) Engine::Log::Error(kModule, "no \"Canvas\": the makeover has no UI canvas");

    Engine::SceneObject* stage = Engine::SceneObject::Create("Stage");
    Engine::SceneObject* levelBase = Engine::SceneObject::Create("LevelBase", stage->transform());
    levelBase->transform()->SetLocalScale(
        {CanvasController::kStageScale, CanvasController::kStageScale, CanvasController::kStageScale});
    // The tool parent is a root of its own, so the scale and movement of the stage do not reach
    // the running tool.
    Engine::SceneObject* toolParent = Engine::SceneObject::Create("ToolParent");
    Engine::SceneObject* dotLine = AddDotLineTemplate(nullptr);
    Engine::SceneObject* rayMask = AddRayMask(canvas);

    // Both are made before the controller is attached, so they already exist when it wakes.
    Engine::SceneObject::Create("ResMgr")->Add<ResMgr>();
    Engine::SceneObject::Create("EyeFollow")->Add<EyeFollow>();

    // The controller's scene values are set before it wakes: it installs the canvas and
    // blocker providers when it does.
    auto object = Engine::SceneObject::NewDetached("CanvasController");
    auto* controller = object->Add<CanvasController>();
    // Null both when the object is missing and when it carries no Camera component.
    controller->mainCamera = cameraObject ? cameraObject->Get<Engine::Camera>() : nullptr;
    controller->toolParent = toolParent->transform();
    controller->curLevelBase = levelBase->transform();
    controller->dotLineRect = dotLine;
    controller->uiCanvas = canvas ? canvas->transform() : nullptr;
    controller->RayMask = rayMask;
    controller->finishBGM = Engine::Resources::Load<Engine::AudioClip>(kFinishSound);
    // Gives the object to the scene as a root and lets the controller wake; a field it needs on
    // waking must be set above this line.
    Engine::SceneObject::Attach(std::move(object), nullptr);
}

void RegisterStartupStep() {
    Core::StartupSteps::Register(Core::StartupStep::CanvasControllerInit, &InitController);
}

}  // namespace Makeover

ENGINE_ON_LOAD {
    Makeover::RegisterStartupStep();
}

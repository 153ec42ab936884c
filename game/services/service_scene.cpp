/*
 * Builds the service panels of the game scene in code and registers a small sample scene. The two
 * panels and the sample go through AddPanel, which loads a template, makes a canvas root for it
 * and instantiates the template beneath. The identity check's manager sits on such a canvas itself
 * and just receives its two templates. Loading failures are logged in one place, Template, and
 * come back as null.
 */
#include "game/services/service_scene.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "game/core/ab_test_group.h"
#include "game/services/consent_gate.h"
#include "engine/core/scene_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/services/ads_manager.h"
#include "game/services/anti_addiction_mgr.h"

namespace ServiceScene {
namespace {

// Callers treat null differently: AddPanel stops there, while AddAntiAddictionMgr stores it and
// still makes its manager.
std::shared_ptr<Engine::Prefab> Template(const std::string& name, const char* prefabPath) {
    auto prefab = Engine::Resources::Load<Engine::Prefab>(prefabPath);
    if (!prefab)
        Engine::Log::Error("ServiceScene", Engine::Log::Cat("no template '", prefabPath, "': no ", name));
    return prefab;
}

// A screen-space canvas root; the panel templates order themselves among the game's canvases
// by their own sorting override.
std::unique_ptr<Engine::SceneObject> NewCanvas(const std::string& name) {
    // The root is detached and owned by the caller, so components can be added and filled before
    // Attach puts it in the scene.
    auto object = Engine::SceneObject::NewDetached(name, std::make_unique<Engine::RectTransform>());
    object->SetLayer(5);  // UI
    object->Add<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::ScreenSpaceOverlay);
    auto* scaler = object->Add<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->screenMatchMode = Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
    scaler->matchWidthOrHeight = 0.5f;
    return object;
}

Engine::SceneObject* AddPanel(const std::string& name, const char* prefabPath) {
    auto prefab = Template(name, prefabPath);
    // Checked before the canvas is made, so a missing template leaves no empty canvas root in the
    // scene.
    if (!prefab) return nullptr;
    Engine::SceneObject* canvas = Engine::SceneObject::Attach(NewCanvas(name + "Canvas"), nullptr);
    return Engine::Instantiate(*prefab, canvas->transform());
}

void AddAntiAddictionMgr() {
    auto object = NewCanvas("AntiAddictionMgr");
    // Both templates are set while the object is detached; the manager already holds them when it
    // joins the scene.
    auto* mgr = object->Add<AntiAddictionMgr>();
    mgr->cetifictionPrefeb = Template("the identity check", kCertifictionPrefab);
    mgr->warningPrefeb = Template("the age reminder", kWarningPrefab);
    Engine::SceneObject::Attach(std::move(object), nullptr);
}

}  // namespace

void RegisterSampleScenes() {
    Engine::Runtime::Current().scenes().Register(kAnalyticsSampleScene, [](Engine::Scene&) {
        auto camera = Engine::SceneObject::NewDetached("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetLocalPosition({0, 0, -10});
        camera->Add<Engine::Camera>()->SetOrthographicSize(9.6f);
        Engine::SceneObject::Attach(std::move(camera), nullptr);
        ZorbSDK::AdsManager::Ensure();
        Engine::EventSystem::current();
        // The result tells the scene manager whether the panel was made; camera and ads manager
        // exist either way.
        return AddPanel("AnalyticsSample", kAnalyticsSamplePrefab) != nullptr;
    });
}

void AddServiceObjects() {
    // The A/B group drawn at a first start is kept only once the player agrees.
    Core::ABTestGroup::SetStoreGate(
        [](std::function<void()> write) { ConsentGate::AfterConsent(std::move(write)); });
    AddPanel("PravicyPanel", kPravicyPanelPrefab);
    AddPanel("GDPRDialog", kGDPRDialogPrefab);
    AddAntiAddictionMgr();
}

}  // namespace ServiceScene

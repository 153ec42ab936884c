#include "game/story/story_world_canvas.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "game/core/ui_mgr.h"
#include "game/screens/home_page_ui.h"

ENGINE_COMPONENT(StoryWorldCanvas, "StoryWorldCanvas")

void StoryWorldCanvas::Describe(Engine::TypeBuilder<StoryWorldCanvas>& t) {
    t.Base<Engine::Behaviour>();
}

void StoryWorldCanvas::HideHome() {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    HomePageUI* home = mgr ? mgr->GetUI<HomePageUI>() : nullptr;
    if (!home || !home->activeSelf()) return;
    Engine::Transform* t = home->transform();
    if (t->localScale().x == 0 && t->localScale().y == 0) return;  // hidden already
    t->SetLocalScale({0, 0, 1});
    hidden_ = home->sceneObject();
}

void StoryWorldCanvas::OnEnable() {
    HideHome();
}

void StoryWorldCanvas::LateUpdate() {
    // The home screen opened (again) while the level is shown.
    if (!hidden_) HideHome();
}

void StoryWorldCanvas::OnDisable() {
    if (Engine::SceneObject* home = hidden_.Get()) home->transform()->SetLocalScale({1, 1, 1});
    hidden_ = nullptr;
}

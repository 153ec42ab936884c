#include "game/story/story_world_canvas.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "game/core/ui_mgr.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/main_ui.h"

ENGINE_COMPONENT(StoryWorldCanvas, "StoryWorldCanvas")

void StoryWorldCanvas::Describe(Engine::TypeBuilder<StoryWorldCanvas>& t) {
    t.Base<Engine::Behaviour>();
}

namespace {

// Hides `screen` by scale and remembers it; a screen not open or hidden already is left alone.
void HideByScale(Core::Base::UI::BaseUI* screen, std::vector<Engine::Ref<Engine::SceneObject>>& hidden) {
    if (!screen || !screen->activeSelf()) return;
    Engine::Transform* t = screen->transform();
    if (t->localScale().x == 0 && t->localScale().y == 0) return;
    for (const auto& h : hidden)
        if (h.Get() == screen->sceneObject()) return;
    t->SetLocalScale({0, 0, 1});
    hidden.emplace_back(screen->sceneObject());
}

}  // namespace

void StoryWorldCanvas::HideScreens() {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    if (!mgr) return;
    HideByScale(mgr->GetUI<HomePageUI>(), hidden_);
    HideByScale(mgr->GetUI<VivoZa::Scripts::UI::MainUI>(), hidden_);
}

void StoryWorldCanvas::OnEnable() {
    HideScreens();
}

void StoryWorldCanvas::LateUpdate() {
    // A screen opened (again) while the level is shown.
    HideScreens();
}

void StoryWorldCanvas::OnDisable() {
    for (const auto& h : hidden_)
        if (Engine::SceneObject* screen = h.Get()) screen->transform()->SetLocalScale({1, 1, 1});
    hidden_.clear();
}

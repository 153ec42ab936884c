#include "game/story/story_world_canvas.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/core/ui_mgr.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/main_ui.h"

ENGINE_COMPONENT(StoryWorldCanvas, "StoryWorldCanvas")

void StoryWorldCanvas::Describe(Engine::TypeBuilder<StoryWorldCanvas>& t) {
    t.Base<Engine::Behaviour>();
}

namespace {

// Hides `screen` by scale and remembers it; a screen not open or hidden already is left alone.
// A screen hidden by scale stays active, so its page hold is turned off by hand: its art holds
// no pixels while the level covers it.
void HideByScale(Core::Base::UI::BaseUI* screen, std::vector<StoryWorldCanvas::Hidden>& hidden) {
    if (!screen || !screen->activeSelf()) return;
    Engine::Transform* t = screen->transform();
    if (t->localScale().x == 0 && t->localScale().y == 0) return;
    for (const auto& h : hidden)
        if (h.screen.Get() == screen->sceneObject()) return;
    t->SetLocalScale({0, 0, 1});
    StoryWorldCanvas::Hidden entry{Engine::Ref<Engine::SceneObject>(screen->sceneObject()), {}, {}};
    if (auto* hold = screen->sceneObject()->Get<Engine::AtlasPagesHold>(); hold && hold->enabled()) {
        hold->SetEnabled(false);
        entry.hold = Engine::Ref<Engine::AtlasPagesHold>(hold);
    }
    // A scroll view flattened to nothing measures its content as nothing too and springs it
    // back "into" its view: the home's carousel would come back scrolled. It rests until shown.
    for (Engine::ScrollRect* scroll : screen->sceneObject()->GetAllInChildren<Engine::ScrollRect>())
        if (scroll->enabled()) {
            scroll->SetEnabled(false);
            entry.scrolls.emplace_back(scroll);
        }
    hidden.push_back(std::move(entry));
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
    for (const auto& h : hidden_) {
        if (Engine::SceneObject* screen = h.screen.Get()) screen->transform()->SetLocalScale({1, 1, 1});
        if (Engine::AtlasPagesHold* hold = h.hold.Get()) hold->SetEnabled(true);
        for (const auto& scroll : h.scrolls)
            if (Engine::ScrollRect* s = scroll.Get()) s->SetEnabled(true);
    }
    hidden_.clear();
    // The screens' own holds have the pages now.
    ReleaseArtAhead();
}

void StoryWorldCanvas::HoldScreensArtAhead() {
    if (!heldAhead_.empty()) return;
    for (const auto& h : hidden_)
        if (const Engine::AtlasPagesHold* hold = h.hold.Get())
            for (const auto& atlas : hold->atlases()) {
                atlas->HoldPagesAhead();
                heldAhead_.push_back(atlas);
            }
}

void StoryWorldCanvas::ReleaseArtAhead() {
    for (auto& atlas : heldAhead_) atlas->ReleasePages();
    heldAhead_.clear();
}

/*
 * Turns what is on screen into page holds on the story's atlases. LateUpdate judges the need
 * afresh each frame and passes it to Apply, which takes the holds, finishes late decodes or lets
 * go. The flag held_ pairs one round of holds with one round of releases, whichever of LateUpdate,
 * OnDisable or OnDestroy ends it.
 */
#include "game/story/story_art_hold.h"

#include "game/core/ui_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "game/screens/home_page_ui.h"
#include "game/story/down_banner_toggle.h"
#include "game/story/story_level_stuff.h"

ENGINE_COMPONENT(StoryArtHold, "StoryArtHold")

void StoryArtHold::Describe(Engine::TypeBuilder<StoryArtHold>& t) {
    t.Base<Engine::Behaviour>()
        .Field("atlases", &StoryArtHold::atlases)
        .Field("menuPanel", &StoryArtHold::menuPanel)
        .Field("storyHud", &StoryArtHold::storyHud);
}

StoryArtHold::Need StoryArtHold::CurrentNeed() const {
    if (const StoryLevelStuff* level = StoryLevelStuff::Instance();
        level && level->sceneObject()->activeInHierarchy())
        return Need::Now;
    if ((menuPanel && menuPanel->alpha() > 0) || (storyHud && storyHud->alpha() > 0)) return Need::Now;
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    const HomePageUI* home = mgr ? mgr->GetUI<HomePageUI>() : nullptr;
    // The home may open soon: its art is read ahead (the result, the way home from a leave question).
    if (!home || !home->activeSelf())
        return mgr && mgr->Prewarming(Core::ScreenType::HomePageUI) ? Need::Soon : Need::None;
    return StoryTabBar::HomeCoveredByAnotherScreen(*mgr, *home) ? Need::Soon : Need::Now;
}

void StoryArtHold::LateUpdate() {
    Apply(CurrentNeed());
}

void StoryArtHold::Apply(Need need) {
    if (need == Need::None) {
        Release();
        return;
    }
    // Holds are taken only on leaving None. A change from Soon to Now adds no second hold; the
    // loop below then decodes in place whatever is still loading.
    if (!held_) {
        held_ = true;
        for (auto& atlas : atlases)
            if (atlas) need == Need::Now ? atlas->HoldPages() : atlas->HoldPagesAhead();
    }
    if (need == Need::Now)
        for (auto& atlas : atlases)
            if (atlas && atlas->pagesLoading()) atlas->DecodePagesNow();
}

void StoryArtHold::Release() {
    // Disabling and destroying can both come after LateUpdate has already let go, so the flag
    // keeps the pages from being released twice.
    if (!held_) return;
    held_ = false;
    for (auto& atlas : atlases)
        if (atlas) atlas->ReleasePages();
}

void StoryArtHold::OnDisable() {
    Release();
}

void StoryArtHold::OnDestroy() {
    Release();
}

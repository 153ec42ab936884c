/*
 * Runs a toggle bar and decides when a bar is visible. A toggle that turns on is routed to the
 * step on its own object, and the story tab's first opening is recorded in preferences, which
 * Refresh reads back for the red dot. Visibility does not depend on the toggles: each late update
 * derives a yes or no from the open screens and two canvas groups and writes it as a scale.
 */
#include "game/story/down_banner_toggle.h"

#include <vector>

#include "game/core/base_ui.h"
#include "game/core/jqv_base.h"
#include "game/core/ui_mgr.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "game/screens/home_page_ui.h"

ENGINE_COMPONENT(DownBannerToggle, "DownBannerToggle")
ENGINE_COMPONENT(StoryTabBar, "StoryTabBar")

ENGINE_ON_LOAD {
    // Calls by name find these methods through the table, so the strings must match the names the
    // scene uses.
    Engine::MessageTable::Register("ShowStory", &DownBannerToggle::ShowStory);
    Engine::MessageTable::Register("RefreshUnlockLevel", &DownBannerToggle::RefreshUnlockLevel);
}

void DownBannerToggle::Describe(Engine::TypeBuilder<DownBannerToggle>& t) {
    t.Base<Engine::ToggleGroup>()
        .Field("redDot", &DownBannerToggle::redDot)
        .Field("btnTishi", &DownBannerToggle::btnTishi)
        .Field("toturialHand", &DownBannerToggle::toturialHand)
        .Field("showLetter", &DownBannerToggle::showLetter)
        .Field("gushiToggle", &DownBannerToggle::gushiToggle);
}

void StoryTabBar::Describe(Engine::TypeBuilder<StoryTabBar>& t) {
    t.Base<Engine::Behaviour>()
        .Field("menuPanel", &StoryTabBar::menuPanel)
        .Field("storyHud", &StoryTabBar::storyHud);
}

void DownBannerToggle::Start() {
    Engine::ToggleGroup::Start();
    std::vector<Engine::Ref<Engine::Toggle>> members = toggles();
    // The listeners hold Refs, so an event raised after either object is gone finds null and does
    // nothing.
    Engine::Ref<DownBannerToggle> self(this);
    for (auto& m : members) {
        Engine::Toggle* toggle = m.Get();
        if (!toggle) continue;
        Engine::Ref<Engine::Toggle> which(toggle);
        toggle->onValueChanged.AddListener([self, which](bool) {
            if (DownBannerToggle* group = self.Get()) group->ToggleValueChanged(which.Get());
        });
    }
    Refresh(false);
}

void DownBannerToggle::Refresh(bool onFinish) {
    if (Engine::Prefs::GetInt(kUnlockStoryKey, 0) == 1) {
        if (btnTishi) btnTishi->SetActive(false);
        if (gushiToggle) gushiToggle->SetInteractable(true);
        if (redDot && Engine::Prefs::GetInt(kEnterStoryKey, 0) == 0) redDot->SetActive(true);
    }
    if (onFinish && toturialHand) toturialHand->SetActive(true);
}

void DownBannerToggle::ToggleValueChanged(Engine::Toggle* change) {
    if (!change || !change->isOn()) return;
    // The step runs before the first-visit work, so on the first opening it still sees
    // "EnterStory" as 0.
    if (JQV_Base* step = change->sceneObject()->Get<JQV_Base>()) step->OnCall(sceneObject());
    if (change == gushiToggle.Get() && Engine::Prefs::GetInt(kEnterStoryKey, 0) == 0) {
        if (showLetter) showLetter->SetActive(true);
        Engine::Prefs::SetInt(kEnterStoryKey, 1);
        if (redDot) redDot->SetActive(false);
    }
}

void DownBannerToggle::ShowStory() {
    Engine::Toggle* tab = gushiToggle.Get();
    if (!tab) return;
    // Setting the value silently keeps the listener out, so the call below runs the step once, not
    // twice.
    tab->SetIsOnWithoutNotify(true);
    ToggleValueChanged(tab);
}

// A screen opened over the home screen (the gallery, a popup, the loading overlay) covers the
// bar too; the toast and notification layers pass over everything and do not count.
bool StoryTabBar::HomeCoveredByAnotherScreen(Core::Mgrs::UIMgr& mgr, const HomePageUI& home) {
    const Engine::Transform* homeT = home.transform();
    for (const auto& ref : mgr.inMemoryUI) {
        const Core::Base::UI::BaseUI* ui = ref.Get();
        if (!ui || ui == &home || !ui->activeSelf()) continue;
        const Core::ScreenType type = ui->screenType();
        if (type == Core::ScreenType::TipsMgrUI || type == Core::ScreenType::NotificationMgrUI) continue;
        const Engine::Transform* t = ui->transform();
        // Sibling order decides what lies on top only under a shared parent: home at index 3 is
        // covered by a sibling at 5, not by one at 1.
        if (t->parent() != homeT->parent() || t->GetSiblingIndex() < homeT->GetSiblingIndex()) continue;
        // A screen scaled to zero is still active but cannot be seen.
        if (t->localScale().x == 0.0f) continue;
        return true;
    }
    return false;
}

bool StoryTabBar::ShouldShow() const {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    HomePageUI* home = mgr ? mgr->GetUI<HomePageUI>() : nullptr;
    if (!home || !home->activeSelf()) return false;
    if (HomeCoveredByAnotherScreen(*mgr, *home)) return false;
    bool menuShown = menuPanel && menuPanel->alpha() > 0;
    bool levelShown = storyHud && storyHud->alpha() > 0;
    // Menu alpha 0 with HUD alpha 0.5 gives false; both at 0, or neither set, gives true.
    return menuShown || !levelShown;
}

void StoryTabBar::LateUpdate() {
    float s = ShouldShow() ? 1.0f : 0.0f;
    // Scaling leaves the object active, so this update goes on running and can bring the bar back.
    if (transform()->localScale().x != s) transform()->SetLocalScale({s, s, 1});
}

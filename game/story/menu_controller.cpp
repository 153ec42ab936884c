/*
 * Moves between the menu panel and a level by fading one canvas group, and keeps story and grid
 * progress in the preferences. A start and a return both ask Fading first and then go through
 * FadePanel, so one transition runs at a time. Between them StoryLevelFinish records the win and
 * leaves showUnlockAnim for ShowMenu to read. The numbered grid shares the panel and the current
 * level index but has its own unlock keys.
 */
#include "game/story/menu_controller.h"

#include <algorithm>
#include <string>

#include "engine/anim/tween.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "game/story/gamming_ui.h"
#include "game/story/menu_grid_components.h"
#include "game/story/story_analytics.h"
#include "game/story/story_level_stuff.h"
#include "game/story/story_menu.h"
#include "game/story/story_world_canvas.h"

ENGINE_COMPONENT(MenuController, "MenuController")

// The win panel's button returns to the menu.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("ShowMenu", &MenuController::ShowMenu);
    // The numbered grid is set up by a scene binding.
    Engine::MessageTable::Register("InitMenuController", &MenuController::InitMenuController);
    Engine::MessageTable::Register("SetToNextLevel", &MenuController::SetToNextLevel);
}

void MenuController::Describe(Engine::TypeBuilder<MenuController>& t) {
    t.Base<Engine::Behaviour>()
        .Field("canvasGroup", &MenuController::canvasGroup)
        .Field("storyToturialHand", &MenuController::storyToturialHand)
        .Field("menuGridAdapter", &MenuController::menuGridAdapter)
        .Field("levelCount", &MenuController::levelCount)
        .Field("curLevelIndex", &MenuController::curLevelIndex)
        .Field("unlockLevelIndex", &MenuController::unlockLevelIndex)
        .Field("groupCount", &MenuController::groupCount)
        .Field("showUnlockAnim", &MenuController::showUnlockAnim)
        .Field("storyMode", &MenuController::storyMode)
        .Field("stoped", &MenuController::stoped);
}

namespace {
constexpr const char* kModule = "Story";
}

// The flag is normally cleared by the tween's completion, so a set flag with neither a tween nor a
// wait for art behind it is stale. This call changes state; Idle is const and repeats the test
// without clearing.
bool MenuController::Fading() {
    if (fading && !fadeTween_ && !waitingForArt_) {
        Engine::Log::Warning(kModule, "the menu's fade ended without completing: the menu takes input again");
        fading = false;
    }
    return fading;
}

void MenuController::FadePanel(float to, bool blockAtEnd) {
    Engine::CanvasGroup* panel = canvasGroup.Get();
    // With no panel there is nothing to wait for, so a flag raised for the art wait is dropped at
    // once.
    if (!panel) {
        fading = false;
        return;
    }
    fading = true;
    // The tween may complete after the controller or the panel is gone, so the callback tests both
    // references.
    Engine::Ref<MenuController> self(this);
    Engine::Ref<Engine::CanvasGroup> group(panel);
    Engine::Tween* tween = Engine::Tweens::Fade(panel, to, kFadeSeconds);
    // On a fade out the panel goes on catching taps until the end. On a fade in nothing is changed
    // here, because ShowMenu has already turned blocking on.
    tween->OnComplete([self, group, blockAtEnd] {
        if (!blockAtEnd)
            if (Engine::CanvasGroup* g = group.Get()) g->SetBlocksRaycasts(false);
        if (MenuController* m = self.Get()) m->fading = false;
    });
    fadeTween_ = Engine::Ref<Engine::Tween>(tween);
}

void MenuController::MenuStartLevel(int startIndex, bool story) {
    storyMode = story;
    if (!story && stoped) {
        stoped = false;
        return;
    }
    if (Fading()) return;
    curLevelIndex = startIndex;
    // Stays null for a grid start, which therefore fades at once.
    StoryLevelStuff* woken = story ? StoryLevelStuff::Instance() : nullptr;
    if (woken && woken->ArtLoading()) {
        // FadePanel has not run yet, so the flag is raised by hand to refuse other starts.
        // waitingForArt_ stands in for the missing tween; without it Fading would take the flag
        // for a stale one and clear it.
        fading = true;
        waitingForArt_ = true;
        StartRoutine(FadeOutOnceArtIsIn(Engine::Ref<StoryLevelStuff>(woken)));
    } else {
        FadePanel(0.0f, false);
    }
    if (!story) return;
    if (GammingUI* hud = GammingUI::Ins()) hud->CleanItems();
    // Runs as soon as the start is accepted, so time spent waiting for art counts as play time.
    StartTimer();
    if (storyToturialHand) storyToturialHand->SetActive(false);
    StoryLevelStuff* level = StoryLevelStuff::Instance();
    if (!level) return;  // no level root has woken: nothing to raise
    int stored = Engine::Prefs::GetInt(kMaxStoryLevelKey, 0);
    // The record only rises: with 7 stored, level 5 writes nothing, while level 8 stores 8 and
    // sends the property.
    if (stored < level->levelIndex) {
        Engine::Prefs::SetInt(kMaxStoryLevelKey, level->levelIndex);
        StoryAnalytics::TrackUserUpdateProperty("complete_story", level->levelIndex);
    }
}

// The wait also ends when the level is destroyed, and the fade follows in both cases. Nothing is
// awaited between clearing waitingForArt_ and starting the fade, so no other call sees the flag
// without a backer.
Engine::Routine MenuController::FadeOutOnceArtIsIn(Engine::Ref<StoryLevelStuff> level) {
    while (level && level->ArtLoading()) co_await Engine::Wait::Frame();
    waitingForArt_ = false;
    FadePanel(0.0f, false);
}

void MenuController::StartTimer() {
    startTime = Engine::Time::realtimeSinceStartup();
}

void MenuController::StoryLevelFinish(int finishLevel) {
    endTime = Engine::Time::realtimeSinceStartup();
    // The monotonic clock never runs back; a finish without a start counts no time.
    float duration = startTime >= 0 ? static_cast<float>(std::max(0.0, endTime - startTime)) : 0.0f;
    StoryLevelStuff* level = StoryLevelStuff::Instance();
    // The event prefers the root's own index, while the unlock below goes by finishLevel.
    StoryAnalytics::TrackStoryIndexEvent("storyfinish", level ? level->levelIndex : finishLevel, duration);
    showUnlockAnim = false;
    // Finishing level 4 with 4 stored gives 4 < 5, so 5 is stored and the animation is due.
    // Replaying level 2 afterwards gives 5 < 3, which is false, and nothing changes.
    if (Engine::Prefs::GetInt(kUnlockStoryLevelKey, 1) < finishLevel + 1) {
        Engine::Prefs::SetInt(kUnlockStoryLevelKey, finishLevel + 1);
        showUnlockAnim = true;
    }
    if (StoryMenu* menu = StoryMenu::Ins()) menu->Refresh(false);
}

void MenuController::ShowMenu() {
    if (Fading()) return;
    if (storyMode) {
        // Comes before the menu refresh below, because closing may record a waiting win and so
        // change both the stored unlock and showUnlockAnim.
        if (GammingUI* hud = GammingUI::Ins()) hud->CloseLevel();
    } else if (ZU::Grids::MenuGridAdapter* grid = menuGridAdapter.Get()) {
        grid->ScrollToRow(GridRowOf(curLevelIndex), kGridScrollSeconds);
    }
    // Blocking starts before the fade, so taps do not pass through the half-visible panel.
    if (Engine::CanvasGroup* panel = canvasGroup.Get()) panel->SetBlocksRaycasts(true);
    if (storyMode) {
        if (StoryMenu* menu = StoryMenu::Ins()) menu->Refresh(showUnlockAnim);
        // The level goes once the menu covers it: what it hid gets its art back meanwhile.
        if (StoryLevelStuff* level = StoryLevelStuff::Instance();
            level && level->sceneObject()->activeInHierarchy())
            if (auto* world = level->sceneObject()->Get<StoryWorldCanvas>()) world->HoldScreensArtAhead();
    }
    FadePanel(1.0f, true);
}

// A missing panel counts as not idle. After a fade out the alpha and the blocking both fail the
// test, so the menu stays busy until ShowMenu has finished.
bool MenuController::Idle() const {
    // A fade whose tween died counts as over (the next start or return clears the flag).
    const bool fadeRuns = fading && (fadeTween_ || waitingForArt_);
    const Engine::CanvasGroup* panel = canvasGroup.Get();
    if (fadeRuns || !panel || panel->alpha() < 1.0f || !panel->blocksRaycasts()) return false;
    const StoryLevelStuff* level = StoryLevelStuff::Instance();
    // A level root may exist while inactive; only one active in the hierarchy counts as open.
    return !(level && level->sceneObject()->activeInHierarchy());
}

// Asked afresh each frame, so starts, fades and returns need not switch the icons themselves.
void MenuController::LateUpdate() {
    if (StoryMenu* menu = StoryMenu::Ins()) menu->SetIconsTakeTaps(Idle());
}

// Works on the story menu's own canvas group, not on the faded panel. The unlock value is written
// without comparison, so it can also go down.
void MenuController::TestStoryLevel(int finishLevel) {
    if (StoryMenu* menu = StoryMenu::Ins())
        if (Engine::CanvasGroup* g = menu->sceneObject()->Get<Engine::CanvasGroup>()) {
            g->SetAlpha(1.0f);
            g->SetBlocksRaycasts(true);
        }
    Engine::Prefs::SetInt(kUnlockStoryLevelKey, finishLevel);
    if (StoryMenu* menu = StoryMenu::Ins()) menu->Refresh(false);
}

// ---- the numbered grid ----

int MenuController::GridRowOf(int level) const {
    // With 4 cells per row, levels 1 to 4 give row 0 and level 5 gives 4 / 4 = 1. The max keeps
    // level 0 from going negative, and the test avoids dividing by zero.
    return groupCount > 0 ? std::max(0, level - 1) / groupCount : 0;
}

// The level indices are read before the grid is looked up, so they are set even without one.
void MenuController::InitMenuController() {
    curLevelIndex = unlockLevelIndex = Engine::Prefs::GetInt(kUnlockLevelKey, 1);
    ZU::Grids::MenuGridAdapter* grid = menuGridAdapter.Get();
    if (!grid) {
        Engine::Log::Warning(kModule, "the menu controller has no level grid to set up");
        return;
    }
    grid->SetUpMenu(levelCount);
    // The grid places its cells directly under the content: a row is cellsPerRow cells.
    groupCount = grid->cellsPerRow;
    grid->ScrollToRow(GridRowOf(unlockLevelIndex), kGridScrollSeconds);
}

// With 200 levels, 200 becomes 201 and wraps to 1. The stored values are only ever raised here, so
// wrapping leaves them alone.
void MenuController::SetToNextLevel() {
    ++curLevelIndex;
    if (curLevelIndex > levelCount) curLevelIndex = 1;
    if (Engine::Prefs::GetInt(kCompleteNumKey, 0) < curLevelIndex) {
        Engine::Prefs::SetInt(kCompleteNumKey, curLevelIndex);
        StoryAnalytics::TrackUserUpdateProperty("complete_num", curLevelIndex);
    }
    if (unlockLevelIndex < curLevelIndex) {
        unlockLevelIndex = curLevelIndex;
        Engine::Prefs::SetInt(kUnlockLevelKey, unlockLevelIndex);
    }
    if (ZU::Grids::MenuGridAdapter* grid = menuGridAdapter.Get()) grid->Refresh();
}

// The controller may be destroyed during the awaited frame, so the reference is taken beforehand
// and tested afterwards.
Engine::Routine MenuController::PushOther() {
    Engine::Ref<MenuController> self(this);
    co_await Engine::Wait::Frame();
    if (MenuController* m = self.Get()) m->stoped = false;
}

// The key counts from zero: level 5 reads "hint_used4".
bool MenuController::IsCurLevelHintUsed() const {
    return Engine::Prefs::GetInt(kHintUsedKey + std::to_string(curLevelIndex - 1), 0) != 0;
}

#pragma once
// MenuController: starts and records story levels (a scene singleton). The story menu's
// icons start levels through JQV__Component_StoryLevel; the level's win records the finish;
// a scene button brings the menu back.
//
//   MenuStartLevel(i, storyMode)  storyMode kept; from a grid cell while `stoped`: stoped =
//                      false and nothing starts; while the panel fades: nothing. Otherwise
//                      fading = true, curLevelIndex = i, the panel fades to 0 in 0.3 s and then
//                      stops blocking (fading = false). A story level whose art is still
//                      loading (StoryLevelStuff::ArtLoading) stays covered: the fade begins
//                      once the art is in, so the level never shows without its pictures. Story only: the
//                      item bar is emptied, the timer starts, the story tutorial hand hides, and
//                      "maxStoryLevel" is raised to the current level root's levelIndex (user property
//                      "complete_story"; skipped when no root has woken)
//   StoryLevelFinish(level)  "storyfinish" with the root's levelIndex and the play time in
//                      seconds since the last story start; showUnlockAnim = whether
//                      "UnlockStoryLevel" (default 1) was below level + 1, which is then
//                      stored; the story menu refreshes without animation
//   ShowMenu()         while fading: nothing. Story: the level is closed (GammingUI::
//                      CloseLevel: a waiting win recorded, the bar emptied, the win panel
//                      hidden). fading = true, the panel blocks at once, the story menu refreshes (animated
//                      when the last finish unlocked a level; showUnlockAnim is not cleared here), an open
//                      level on a world canvas starts decoding the art of the screens it hid
//                      (StoryWorldCanvas::HoldScreensArtAhead), the panel fades to 1 in 0.3 s,
//                      then fading = false
//   TestStoryLevel(n)  the story menu visible, "UnlockStoryLevel" = n, refreshed (no caller)
//
// The numbered level grid (menu_grid_components.h), set up only by InitMenuController (a scene
// binding; the message "InitMenuController"):
//   InitMenuController()  curLevelIndex = unlockLevelIndex = "UnlockLevel" (default 1); the
//                      grid set up with levelCount levels; groupCount = the grid's cells per row;
//                      the grid scrolls to the unlocked level's row in 0.2 s
//   SetToNextLevel()   curLevelIndex + 1 (1 again past levelCount); "CompleteNum" raised to it
//                      (user property "complete_num"); unlockLevelIndex and "UnlockLevel"
//                      raised to it; the grid's visible cells refreshed
//   PushOther()        a routine for the caller to run: one frame later `stoped` = false
//   IsCurLevelHintUsed()  "hint_used<curLevelIndex - 1>" is non-zero
//   `stoped` starts true, so the first press on a grid cell after set-up starts nothing
//   (it only clears the flag) unless a press on the content or reaching an end of the scroll
//   range cleared it first; a grid start fades the menu out and starts no timer. ShowMenu
//   after a grid start scrolls the grid back to curLevelIndex's row.
//
// The play time runs on the engine's monotonic clock (Time::realtimeSinceStartup), so a
// change of the device's date cannot make it negative or huge; a finish without a recorded
// start reports 0 s. A fade that is killed before it completes (its panel destroyed, every
// tween killed) never leaves the menu refusing every start: `fading` counts only while its
// tween lives, and a start or return that finds it dead clears the flag and goes on.
//
// One level at a time: the story menu's icons take taps only while the menu is fully shown, no
// fade runs and no level root is open (LateUpdate, StoryMenu::SetIconsTakeTaps), so a second
// tap during a start or a return opens nothing.
//
// Preference keys (ints): "UnlockStoryLevel" (default 1), "maxStoryLevel" (default 0); grid:
// "UnlockLevel" (default 1), "CompleteNum" (default 0), "hint_used<n>" (default 0).
// Main thread only.
#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class CanvasGroup;
class SceneObject;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine
namespace ZU::Grids {
class MenuGridAdapter;
}
class StoryLevelStuff;

class MenuController : public ZuSingleMono<MenuController> {
  public:
    static constexpr const char* kUnlockStoryLevelKey = "UnlockStoryLevel";
    static constexpr const char* kMaxStoryLevelKey = "maxStoryLevel";
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr const char* kUnlockLevelKey = "UnlockLevel";
    static constexpr const char* kCompleteNumKey = "CompleteNum";
    static constexpr const char* kHintUsedKey = "hint_used";
    static constexpr float kGridScrollSeconds = 0.2f;

    // ---- scene values ----
    Engine::Ref<Engine::CanvasGroup> canvasGroup;  // the menu panel
    Engine::Ref<Engine::SceneObject> storyToturialHand;
    Engine::Ref<ZU::Grids::MenuGridAdapter> menuGridAdapter;
    int levelCount = 200;

    int curLevelIndex = 1;
    int unlockLevelIndex = 1;
    int groupCount = 0;
    bool showUnlockAnim = false;
    bool storyMode = false;
    bool stoped = true;
    bool fading = false;
    // Monotonic seconds of the last story start and of the last win; startTime < 0: none yet.
    double startTime = -1;
    double endTime = -1;

    void MenuStartLevel(int startIndex, bool storyMode);
    void StartTimer();
    void StoryLevelFinish(int finishLevel);
    void ShowMenu();
    void TestStoryLevel(int finishLevel);
    void InitMenuController();
    void SetToNextLevel();
    Engine::Routine PushOther();
    bool IsCurLevelHintUsed() const;
    void LateUpdate() override;
    // The menu is shown in full, no fade runs and no story level is open.
    bool Idle() const;

    static void Describe(Engine::TypeBuilder<MenuController>& t);

  private:
    void FadePanel(float to, bool blockAtEnd);
    // fading, cleared first when its tween died without completing.
    bool Fading();
    // The grid's row of `level` (row 0 without a known row length).
    int GridRowOf(int level) const;
    // The fade out that waits for the woken level's art (`fading` stays set meanwhile).
    Engine::Routine FadeOutOnceArtIsIn(Engine::Ref<StoryLevelStuff> level);
    Engine::Ref<Engine::Tween> fadeTween_;
    bool waitingForArt_ = false;
};

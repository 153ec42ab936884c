#pragma once
// GammingUI: the story HUD shared by every story level (a scene singleton): the task line,
// the two top buttons, the item bar with its slots, the flight that carries a found item into
// the bar, and the win panel.
//
// "Visible" for a canvas group here means alpha 1 and blocking raycasts; "hidden" alpha 0 and
// not blocking.
//
//   MovingItem(item, icon, canUseOnDrag)  the flight (below); MovingItem(tapFind) = (its
//                      transform, no icon, false)
//   ResetItems()       packs the bar: the items close up from the left, slot order kept; then
//                      BannerVisible(true)
//   CleanItems()       stops the flight and the win sequence, destroys every bar item (last
//                      slot first) and the item in flight, doing = false, BannerVisible(true)
//   ShowWin()          logs "show win UI !", MenuController::StoryLevelFinish(level),
//                      the story-win sound, HideWin(), then the win sequence: the panel fades
//                      in (0.6 s, task line emptied, HUD shown, picture and message of the
//                      level); 0.6 s later the skeleton plays "2" then loops "3"; 0.6346 s
//                      after that the last layer fades in (0.2 s)
//   HideWin()          win panel and its last layer hidden; the skeleton plays "1" once
//   WinWaiting(win)    a level's win component waits out its delay before ShowWin
//   CloseLevel()       the level is left (the menu comes back over it): a win still waiting out
//                      its delay is recorded now (the level was solved; MenuController::
//                      StoryLevelFinish) and will not show; then CleanItems() and HideWin(), so
//                      nothing of the level — its bar, its win panel, the routine that would
//                      show it — is there when the HUD shows again for the next level
//   PutAwayWin()       the part of CloseLevel a hidden level root asks for: the waiting win
//                      recorded, the win sequence stopped, the panel hidden
//   ShowTask()         the task pill fades in (0.6 s); with an empty task line it is hidden
//   SetTaskMsg(msg)    the task line; a new one forgets the last step's hint, an empty one
//                      hides the pill (a closing talk and the win panel show no bare pill)
//   ShowHint()         the hint button: the task line shown again, and the level's hint
//                      (hintMsg, set by the step's hint components after its task line; the
//                      task itself while it has none) as a floating message. CleanItems
//                      forgets the hint.
//
// The flight: the target is the lowest slot without a child; with every slot full nothing
// happens (no flight, doing untouched, the item stays). Otherwise, in a routine on the HUD:
// doing = true; the item moves under `temp` (world position kept) and tweens, in 0.6 s, to the
// slot's world position and to the uniform scale 193 / m * flightScaleUnit, where m is the
// longer side of its image's sprite in pixels; after 0.6 s, with an icon, it takes scale 1 and
// shows the icon at native size (without, it keeps the tweened scale); it moves under the
// slot (world position kept), gets an ItemContainer (useItemOnDrag = canUseOnDrag), and
// doing = false. An item without an image or sprite still flies, without the scale tween,
// and the log says so. An item already in the bar or in flight does not fly again (logged).
//
// flightScaleUnit is a scene value (100 by default, for items that live in a world canvas a
// hundredth the size of the HUD's units; a level laid out in the HUD's own canvas sets 1).
//
// Main thread only. `doing` is the one guard between flights and taps.
#include <memory>
#include <string>

#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class Button;
class CanvasGroup;
class Image;
class SkeletonGraphic;
class Sprite;
class Text;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV_TapFind;
class JQV__Component_StoryLevelWin;

class GammingUI : public ZuSingleMono<GammingUI> {
  public:
    static constexpr float kFlightSeconds = 0.6f;
    static constexpr float kSlotPixels = 193.0f;
    static constexpr float kWinFadeSeconds = 0.6f;
    static constexpr float kWinAnimSeconds = 0.6346f;
    static constexpr float kWinLastLayerSeconds = 0.2f;
    static constexpr float kTaskFadeSeconds = 0.6f;

    // ---- scene values ----
    Engine::Ref<Engine::Transform> bannerItems;  // each child is a slot holding at most one item
    Engine::Ref<Engine::Transform> temp;         // parent of the item in flight
    Engine::Ref<Engine::CanvasGroup> banner;
    Engine::Ref<Engine::CanvasGroup> hint;
    Engine::Ref<Engine::Button> backBtn;
    Engine::Ref<Engine::Button> hintStoryBtn;
    Engine::Ref<Engine::CanvasGroup> mainUI;
    Engine::Ref<Engine::CanvasGroup> taskGroup;
    Engine::Ref<Engine::Text> taskMsg;
    Engine::Ref<Engine::CanvasGroup> winUI;
    Engine::Ref<Engine::CanvasGroup> fadeGroup;
    Engine::Ref<Engine::SkeletonGraphic> skeleton;
    Engine::Ref<Engine::Image> finishPic;
    Engine::Ref<Engine::Text> finishMsg;
    float flightScaleUnit = 100.0f;

    // True while an item flies into the bar.
    bool doing = false;
    // The hint of the level's current step (a language key); empty while it has none.
    std::string hintMsg;

    void TopBtnInteractable(bool b);
    void BannerVisible(bool b);
    void MainUI_Visible(bool b);
    void ShowTask();
    void ShowHint();
    void SetTaskMsg(const std::string& msg);
    void MovingItem(JQV_TapFind* tapFind);
    void MovingItem(Engine::Transform* item, std::shared_ptr<Engine::Sprite> itemIcon, bool canUseOnDrag);
    void ResetItems();
    // The routine form of ResetItems (last slot first, placed a frame later); nothing starts it.
    void ResetItems2();
    void CleanItems();
    void ShowWin();
    void HideWin();
    void WinWaiting(JQV__Component_StoryLevelWin* win);
    bool winWaiting() const { return static_cast<bool>(waitingWin_); }
    void CloseLevel();
    void PutAwayWin();

    // The lowest slot without an item (nullptr when the bar is full or has no slots).
    Engine::Transform* EmptySlot() const;

    static void Describe(Engine::TypeBuilder<GammingUI>& t);

  private:
    Engine::Routine Flight(Engine::Ref<Engine::Transform> item, Engine::Ref<Engine::Transform> slot,
                           std::shared_ptr<Engine::Sprite> itemIcon, bool canUseOnDrag);
    Engine::Routine WinSequence();
    Engine::Routine PackNextFrame();
    void RecordWaitingWin();
    Engine::RoutineHandle winRoutine_;
    Engine::Ref<JQV__Component_StoryLevelWin> waitingWin_;
    std::string taskKey_;  // what SetTaskMsg was last given
};

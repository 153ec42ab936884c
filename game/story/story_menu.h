#pragma once
// The story menu: one icon per story level (icon j is level j + 1), of which the first n are
// open, n = "UnlockStoryLevel" (default 1). Winning the last level stores one past it: every
// icon open and every level won. A stored value below 1 reads as 1 (the first level always
// opens) and one above the number of icons plus one as that, each with a log line; the stored
// value itself is left as it is.
//   StoryMenu.Refresh(animation)  icons below n visible (alpha 1, raycasts on), the others
//                 hidden (alpha 0, raycasts off). With animation every icon first goes to alpha
//                 0 with raycasts on, and the newest open icon (n - 1; the last icon once every
//                 level is won) then plays OnShow().
//                 A menu with fewer icons than open levels shows all it has. Runs without
//                 animation when the menu starts.
//   SetIconsTakeTaps(take)  while false no icon takes a tap (the open ones still show): the
//                 menu controller turns the icons off while the menu fades or a level is open,
//                 so one tap opens one level and taps during a change open nothing.
//   StoryMenuItem.OnShow()  its text images (and nextLevelImage) go to alpha 0 at once, then
//                 fade in one after another, 0.5 s each, nextLevelImage last.
//   StoryMenuItem.ShowState(won, fresh)  Refresh gives every open icon its level's state: the
//                 text images (the stars) full when the level has been won and faint when not;
//                 nextLevelImage (the "new" badge) only on the newest open level. OnShow fades
//                 them in to that state.
//   JQV__Component_StoryLevel  when fired: MenuController::MenuStartLevel(theLevel, true).
#include <vector>

#include "game/core/jqv_componnet.h"
#include "game/core/zu_single_mono.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class CanvasGroup;
class Image;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StoryMenu : public ZuSingleMono<StoryMenu> {
  public:
    std::vector<Engine::Ref<Engine::CanvasGroup>> levelMenuIconArr;

    void Start() override;
    void Refresh(bool animation);
    void SetIconsTakeTaps(bool take);
    bool iconsTakeTaps() const { return iconsTakeTaps_; }

    static void Describe(Engine::TypeBuilder<StoryMenu>& t);

  private:
    bool iconsTakeTaps_ = true;
};

class StoryMenuItem : public Engine::Behaviour {
  public:
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kUnearnedStarAlpha = 0.25f;
    std::vector<Engine::Ref<Engine::Image>> txtImages;
    Engine::Ref<Engine::Image> nextLevelImage;

    void OnShow();
    void ShowState(bool won, bool fresh);

    static void Describe(Engine::TypeBuilder<StoryMenuItem>& t);

  private:
    float starAlpha_ = 1.0f;
    float newAlpha_ = 1.0f;
};

class JQV__Component_StoryLevel : public JQV__Componnet {
  public:
    int theLevel = 1;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryLevel>& t);
};

#pragma once
// DownBannerToggle: the bottom bar's toggle group, with the story tab (gushiToggle).
//   starting    the group's own start; a value-changed listener on every member toggle that
//               calls ToggleValueChanged(that toggle); then Refresh(false)
//   Refresh(onFinish)   "UnlockStory" == 1: the lock cover btnTishi hides, the story tab takes
//               input, and the red dot shows while "EnterStory" is 0. onFinish: the tutorial
//               hand shows. Otherwise the tab stays as the scene lays it out (locked).
//   ToggleValueChanged(t)   nothing while t is off; else OnCall(the group's object) on t's
//               step, when its object carries one; then, for the story tab while "EnterStory"
//               is 0: the letter shows, "EnterStory" = 1, the red dot hides
//   ShowStory() the story tab on without raising its event, then ToggleValueChanged(tab)
//               (bound in the scene: how a locked tab is opened)
//   RefreshUnlockLevel()   nothing
// Nothing in the game writes "UnlockStory"; a saved 1 opens the tab.
//
// StoryTabBar: keeps the bar where it belongs, over the home screen and the story menu: it
// shows its object (scale 1) while the home screen is open with no other screen over it (the
// toast and notification layers aside) and either the story menu panel shows or no story level
// is on screen (the story HUD hidden), and hides it (scale 0) otherwise (a makeover, the
// gallery or a popup over home, a story level).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace Core::Mgrs {
class UIMgr;
}
class HomePageUI;
namespace Engine {
class CanvasGroup;
class SceneObject;
template <class C>
class TypeBuilder;
}  // namespace Engine

class DownBannerToggle : public Engine::ToggleGroup {
  public:
    static constexpr const char* kUnlockStoryKey = "UnlockStory";
    static constexpr const char* kEnterStoryKey = "EnterStory";

    Engine::Ref<Engine::SceneObject> redDot;
    Engine::Ref<Engine::SceneObject> btnTishi;
    Engine::Ref<Engine::SceneObject> toturialHand;
    Engine::Ref<Engine::SceneObject> showLetter;
    Engine::Ref<Engine::Toggle> gushiToggle;

    void Start() override;
    void Refresh(bool onFinish);
    void ToggleValueChanged(Engine::Toggle* change);
    void ShowStory();
    void RefreshUnlockLevel() {}

    static void Describe(Engine::TypeBuilder<DownBannerToggle>& t);
};

class StoryTabBar : public Engine::Behaviour {
  public:
    Engine::Ref<Engine::CanvasGroup> menuPanel;  // the story menu panel
    Engine::Ref<Engine::CanvasGroup> storyHud;   // the story HUD's whole group

    void LateUpdate() override;
    // The rule above, for the current screens.
    bool ShouldShow() const;
    // Another screen is shown over `home` (the toast and notification layers aside).
    static bool HomeCoveredByAnotherScreen(Core::Mgrs::UIMgr& mgr, const HomePageUI& home);

    static void Describe(Engine::TypeBuilder<StoryTabBar>& t);
};

#pragma once
// The step components through which a story level drives the story HUD (GammingUI). Each
// fires on its activeState (Start by default) and never answers its step.
//   JQV__Component_StoryTaskMsg               SetTaskMsg(msg); where the phone's sensors are
//                                             played from the keyboard (a desktop) and the
//                                             step says how (desktopMsg), SetTaskMsg(desktopMsg)
//   JQV__Component_StoryTaskShow              ShowTask()
//   JQV__Component_StoryBannerVisible         BannerVisible(visible)
//   JQV__Component_StoryMainUIVisible         MainUI_Visible(visible); when visible, also
//                                             TopBtnInteractable(true)
//   JQV__Component_StoryTopButtonInteractable TopBtnInteractable(false)
//   JQV__Component_StoryLevelWin              ShowWin(): at once when delay <= 0, else after
//                                             `delay` seconds (a routine on the component,
//                                             which the HUD knows as its waiting win: a level
//                                             left meanwhile is won without its panel)
//   JQV__Component_ShowLostDelay              a number tween 0 -> 1 over `delay` seconds that
//                                             changes nothing (there is no losing path)
//   JQV__Component_StartStoryHint             nothing
//   JQV__Component_StoryHint                  theHint becomes the HUD's hint (ShowHint)
// Without a HUD in the scene they do nothing.
#include <string>

#include "game/core/jqv_componnet.h"
#include "engine/core/routine.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class JQV__Component_StoryTaskMsg : public JQV__Componnet {
  public:
    std::string msg;
    std::string desktopMsg;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryTaskMsg>& t);
};

class JQV__Component_StoryTaskShow : public JQV__Componnet {
  public:
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryTaskShow>& t);
};

class JQV__Component_StoryBannerVisible : public JQV__Componnet {
  public:
    bool visible = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryBannerVisible>& t);
};

class JQV__Component_StoryMainUIVisible : public JQV__Componnet {
  public:
    bool visible = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryMainUIVisible>& t);
};

class JQV__Component_StoryTopButtonInteractable : public JQV__Componnet {
  public:
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryTopButtonInteractable>& t);
};

class JQV__Component_StoryLevelWin : public JQV__Componnet {
  public:
    float delay = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    // Ends the wait without showing the win (the HUD's CloseLevel has recorded it).
    void StopWaiting();
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryLevelWin>& t);

  private:
    Engine::Routine WinLater();
    Engine::RoutineHandle waiting_;
};

class JQV__Component_ShowLostDelay : public JQV__Componnet {
  public:
    float delay = 1.5f;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ShowLostDelay>& t);
};

class JQV__Component_StartStoryHint : public JQV__Componnet {
  public:
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StartStoryHint>& t);
};

class JQV__Component_StoryHint : public JQV__Componnet {
  public:
    int index = 0;
    std::string theHint;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StoryHint>& t);
};

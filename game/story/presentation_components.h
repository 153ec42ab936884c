#pragma once
// Step components that show, hide and fade parts of a story scene:
//   JQV__Component_Show             activates every object of hideGameobjs
//   JQV__Component_Hide             active = true; withParam: deactivates the event's object;
//                                   then deactivates every object of hideGameobjs (empty: its
//                                   own object, kept), at once when delay <= 0, else after
//                                   `delay` s (only when its own object is active)
//   JQV__Component_ShowCanvasGroup  at once or after `delay` s, per group: "storyshow" when
//                                   its object's name holds "MenuStory" and its alpha is exactly
//                                   0; interactable; blocking with blockRaycast; fades to 1 in
//                                   `duration` s
//   JQV__Component_HideCanvasGroup  at once or after `delay` s, per group (empty: its own):
//                                   its tweens killed, not interactable, not blocking with
//                                   blockRaycast, fades to 0 in `duration` s
//   JQV__Component_HideImage        at once or after `delay` s: every image fades to alpha 0
//   JQV__Component_ShowImage        at once or after `delay` s, per image (empty: its own):
//                                   enabled; fade <= 0: alpha 1, else from 0 to 1 in `fade` s
//   JQV__Component_ShowImageThenHide  stops its routines; every image on with alpha 1, then after
//                                   hideTime s off with alpha 0
//   JQV__Component_ImgFade          only while enabled: images (empty: its own) to alpha 1 in
//                                   duration/2, OnCall(own object) on its step and CenterCall(),
//                                   then back to alpha 0 in duration/2
//   JQV__Component_FadePage         an ImgFade whose middle also hides hidePage (alpha 0, no
//                                   hits, x 2000 with withPos), shows showPage (alpha 1, hits,
//                                   x 0) and calls its step once more
//   JQV__Component_ImgFadeOnly      only while enabled: after `delay` s images to alpha `fade`
//   JQV__Component_DelayShow        a number tween of `delay` s (it runs on while the object is
//                                   inactive) activates showGameobjs when it completes
//   JQV__Component_FadeCanvas       kills the group's tweens, activates it; FadeIn 0 -> 1 or
//                                   FadeOut 1 -> 0 after `delay` s in `duration` s; then starts
//                                   startJQV_Arr; FadeOut with hideCanvas deactivates the group
//   JQV__Component_IndexWithSprite  active = true; the int in the event object's step `var`
//                                   picks the sprite of its own image (past the end: the last;
//                                   below 0: the first)
//   JQV__Component_Sprite_Fade      after `delay` s the sprite fades in (1) or out (0), out
//                                   deactivating its object with isDeactive
// Empty entries and targets destroyed meanwhile are skipped. Routines stop with the object;
// tweens and sequences run on until they end (or their target dies: then nothing follows).
#include <memory>
#include <vector>

#include "game/core/jqv_componnet.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class CanvasGroup;
class Image;
class Sprite;
class SpriteRenderer;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV__Component_Show : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::SceneObject>> hideGameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Show>& t);
};

class JQV__Component_Hide : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::SceneObject>> hideGameobjs;
    float delay = 0;
    bool withParam = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Hide>& t);

  private:
    void HideAll();
    Engine::Routine Later();
};

class JQV__Component_ShowCanvasGroup : public JQV__Componnet {
  public:
    bool blockRaycast = false;
    float delay = 0;
    float duration = 0;
    std::vector<Engine::Ref<Engine::CanvasGroup>> gameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ShowCanvasGroup>& t);

  private:
    void ShowAll();
    Engine::Routine Later();
};

class JQV__Component_HideCanvasGroup : public JQV__Componnet {
  public:
    bool blockRaycast = false;
    float delay = 0;
    float duration = 0;
    std::vector<Engine::Ref<Engine::CanvasGroup>> gameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_HideCanvasGroup>& t);

  private:
    void HideAll();
    Engine::Routine Later();
};

enum class FadeAnimation { FadeIn = 0, FadeOut = 1 };

class JQV__Component_HideImage : public JQV__Componnet {
  public:
    float delay = 0;
    float duration = 0;
    std::vector<Engine::Ref<Engine::Image>> hideGameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_HideImage>& t);

  private:
    void HideAll();
    Engine::Routine Later();
};

class JQV__Component_ShowImage : public JQV__Componnet {
  public:
    float fade = 0;
    float delay = 0;
    std::vector<Engine::Ref<Engine::Image>> hideGameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ShowImage>& t);

  private:
    void ShowAll();
    Engine::Routine Later();
};

class JQV__Component_ShowImageThenHide : public JQV__Componnet {
  public:
    float hideTime = 0.3f;
    std::vector<Engine::Ref<Engine::Image>> hideGameobjs;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ShowImageThenHide>& t);

  private:
    Engine::Routine Blink();
};

class JQV__Component_ImgFade : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Image>> imgs;
    float duration = 1;
    void ActiveStuff(Engine::SceneObject* obj) override;
    // Runs at the middle of the fade, when the cover is fully shown.
    virtual void CenterCall() {}
    static void Describe(Engine::TypeBuilder<JQV__Component_ImgFade>& t);

  private:
    Engine::Routine Fade();
};

class JQV__Component_FadePage : public JQV__Component_ImgFade {
  public:
    bool withPos = true;
    Engine::Ref<Engine::CanvasGroup> hidePage, showPage;
    void CenterCall() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_FadePage>& t);
};

class JQV__Component_ImgFadeOnly : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Image>> imgs;
    float duration = 1;
    float delay = 0;
    float fade = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ImgFadeOnly>& t);

  private:
    Engine::Routine Fade();
};

class JQV__Component_DelayShow : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::SceneObject>> showGameobjs;
    float delay = 1;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_DelayShow>& t);
};

class JQV__Component_FadeCanvas : public JQV__Componnet {
  public:
    Engine::Ref<Engine::CanvasGroup> canvas;
    float duration = 1;
    float delay = 0;
    bool hideCanvas = false;
    FadeAnimation fadeAnim = FadeAnimation::FadeIn;
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_FadeCanvas>& t);
};

class JQV__Component_IndexWithSprite : public JQV__Componnet {
  public:
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    float delay = 0;  // not used
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_IndexWithSprite>& t);
};

class JQV__Component_Sprite_Fade : public JQV__Componnet {
  public:
    FadeAnimation fadeMode = FadeAnimation::FadeIn;
    Engine::Ref<Engine::SpriteRenderer> targetSprite;
    float duration = 0.5f;
    float delay = 0;
    bool isDeactive = true;
    Engine::Ref<Engine::Tween> seq;  // the running sequence
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Sprite_Fade>& t);
};

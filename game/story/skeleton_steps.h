#pragma once
// Skeletal animation in the story scenes: step components that play, pause, speed up and
// re-skin the skeleton views (SkeletonGraphic, track 0) of a level, and the steps timed by an
// animation. The scenes' animations follow one naming rule the code relies on: "1" the idle or
// running loop, "2" the finish, "3" what follows it, "1_1" an intro before "1", "2_1" a miss;
// the timing steps listen for the events "on" and "off" placed in "1".
//
// Components (fired by their own step; none sets `active` but SpineSkin):
//   JQV__Component_SpinePlay      (re)starts its play routine: after `delay` (0: one frame),
//                                 every view (views playing nothing are skipped unless
//                                 forceStopBefore) plays "2" once and the first of them to
//                                 complete queues "3" (looping with `loop`); without endAnim
//                                 they play "1". autoEnd: JQV_End once that first "2" completed.
//                                 An empty skeletonArr takes the view on its own object.
//   JQV__Component_SpinePlayOne   after `delay` (0: one frame) every view plays animName (a view
//                                 still playing is left alone unless forceStopBefore); autoEnd:
//                                 JQV_End after the first of them completes
//   JQV__Component_SpinePause     after `delay`, brings the views' time scale from the first
//                                 view's down to 0 over `duration` (0: at once)
//   JQV__Component_SpineSpeed     when it starts every view gets startScale; each firing adds
//                                 addScale (going down: then moves toward finishscale by the
//                                 fraction curScale, 0..1); within 0.01 of finishscale: JQV_End
//   JQV__Componnet_SpineSkin      sets skinName on its view (empty: its own), slots back to the
//                                 setup pose, redrawn at once
//
// Steps:
//   JQV_PlaySpine        started: its own view plays "2" once and the step ends when it
//                        completes; without a view it logs and does not start
//   JQV_SpineShoot       started: listens to its own view ("on"/"off" set isOn); from then on a
//                        primary press while "1" plays is a shot: isOn -> "2" (its completion
//                        ends the step); else a miss -> "2_1", then "1" again from where it was
//   JQV_SpineShootCount  the same, shot by OnShoot() (bound in the scene); misses are counted:
//                        goToHide1 / goToHide2 hidden at the first / second, and at targetCount
//                        OnWrong (the loop stays stopped)
//   JQV_ShowFocus        started: the focus ring's intro ("1_1" then "1" looping), after 1.5 s
//                        the ring grows to 3 (1 s), 1 s later popShow pops up, 2 s later the
//                        ring grows to 20 (2 s) and fades out (0.6 s) and the step ends
//   JQV_PopShow          a press while started fades showImg in (0.6 s), holds, and 1.5 s
//                        after the fade began fades it out (0.3 s); a press while it shows
//                        does nothing
//
// The timing steps register their animation callbacks once per view, however often they are
// started again. Main thread only: callbacks come from the animation update of the frame.
#include <string>
#include <vector>

#include "game/core/jqv_base.h"
#include "game/core/jqv_componnet.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class AnimationState;
class Graphic;
class Image;
class SkeletonGraphic;
struct SkeletonEvent;
class TrackEntry;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

using SkeletonViews = std::vector<Engine::Ref<Engine::SkeletonGraphic>>;

class JQV__Component_SpinePlay : public JQV__Componnet {
  public:
    SkeletonViews skeletonArr;
    float delay = 0;
    bool forceStopBefore = true;
    bool endAnim = true;
    bool loop = true;
    bool autoEnd = false;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_SpinePlay>& t);

  private:
    Engine::Routine Play();
    Engine::RoutineHandle routine_;
    bool finished_ = false;
    int completions_ = 0;
    int firing_ = 0;  // completions of an earlier firing's entries are not counted
};

class JQV__Component_SpinePlayOne : public JQV__Componnet {
  public:
    SkeletonViews skeletonArr;
    std::string animName = "1";
    float delay = 0;
    bool forceStopBefore = true;
    bool loop = true;
    bool autoEnd = false;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_SpinePlayOne>& t);

  private:
    Engine::Routine Play();
    Engine::RoutineHandle routine_;
    bool completed_ = false;
    int firing_ = 0;
};

class JQV__Component_SpinePause : public JQV__Componnet {
  public:
    SkeletonViews skeletonArr;
    float delay = 0;
    float duration = 0;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_SpinePause>& t);

  private:
    Engine::Routine Pause();
    Engine::RoutineHandle routine_;
};

class JQV__Component_SpineSpeed : public JQV__Componnet {
  public:
    static constexpr float kWindow = 0.01f;

    SkeletonViews skeletonArr;
    float startScale = 0.2f;
    float addScale = 0.201f;
    float finishscale = 1;
    float curScale = 0;
    int sigh = 1;

    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_SpineSpeed>& t);

  private:
    void Apply();
};

class JQV__Componnet_SpineSkin : public JQV__Componnet {
  public:
    std::string skinName;
    Engine::Ref<Engine::SkeletonGraphic> skeleton;  // empty: the view on its own object

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_SpineSkin>& t);
};

class JQV_PlaySpine : public JQV_Base {
  public:
    Engine::Ref<Engine::SkeletonGraphic> skeletonGraphic;  // the own view, taken when it starts

    void JQV_Start() override;
    static void Describe(Engine::TypeBuilder<JQV_PlaySpine>& t);

  private:
    void OnFinished(Engine::TrackEntry& entry);
};

class JQV_SpineShoot : public JQV_Base {
  public:
    Engine::Ref<Engine::SkeletonGraphic> skeletonGraphic;  // the own view, taken when it starts
    bool isOn = true;                                      // a shot now hits
    float trackTime = 0;                                   // where "1" was at the last miss

    void JQV_Start() override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<JQV_SpineShoot>& t);

  protected:
    // Takes the own view and registers the callbacks on its state (once per state).
    void Listen();
    // A shot while "1" plays: "2" on a hit, "2_1" on a miss (remembering where "1" was).
    void Shoot();
    // "1" looping again from where the miss interrupted it.
    void ResumeLoop();
    virtual void OnComplete(Engine::TrackEntry& entry);

  private:
    void OnEvent(Engine::TrackEntry& entry, const Engine::SkeletonEvent& e);
    Engine::AnimationState* listening_ = nullptr;
};

class JQV_SpineShootCount : public JQV_SpineShoot {
  public:
    int targetCount = 3;
    int count = 0;
    Engine::Ref<Engine::SceneObject> goToHide1;
    Engine::Ref<Engine::SceneObject> goToHide2;

    void JQV_Start() override;
    // Shots come only from OnShoot.
    void Update() override {}
    void OnShoot();
    static void Describe(Engine::TypeBuilder<JQV_SpineShootCount>& t);

  protected:
    void OnComplete(Engine::TrackEntry& entry) override;
};

class JQV_PopShow : public JQV_Base {
  public:
    static constexpr float kFadeIn = 0.6f;
    static constexpr float kHoldFromFadeIn = 1.5f;
    static constexpr float kFadeOut = 0.3f;

    Engine::Ref<Engine::Image> showImg;
    bool showing = false;

    void OnPointerDown(Engine::PointerEventData& e) override;
    // The pop-up itself (also started by the focus step): nothing while it shows.
    void Pop();
    static void Describe(Engine::TypeBuilder<JQV_PopShow>& t);

  private:
    Engine::Routine PopUp();
};

class JQV_ShowFocus : public JQV_Base {
  public:
    Engine::Ref<Engine::Transform> focusCircle;
    Engine::Ref<JQV_PopShow> popShow;
    Engine::Ref<Engine::SkeletonGraphic> skeletonGraphic;
    Engine::Ref<Engine::Graphic> focusRend;  // the first graphic in focusCircle, taken when it starts

    void JQV_Start() override;
    static void Describe(Engine::TypeBuilder<JQV_ShowFocus>& t);

  private:
    Engine::Routine Focus();
};

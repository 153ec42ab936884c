#pragma once
// Step components that move, turn and scale parts of a story scene, steer its camera, place
// pictures at random and play particles:
//   JQV__Componnet_Move            target from moveA to moveB (world) in moveTime s with `ease`;
//                                  moveTime <= 0 snaps to moveB. Without loop the step ends after
//                                  the leg when withEnd is set or when endPos > 0 and the points
//                                  lie farther apart than endPos; with loop it goes back and
//                                  forth for ever (and never ends the step). Adds no step.
//   JQV__Component_MoveRt          anchored position to targetPos (linear), starts startJQV_Arr,
//                                  with `back` returns after delayBack; loop: for ever
//   JQV__Component_RotateRt        turns to endValue the shortest way (linear), starts
//                                  onEndValueStartArr, with `back` turns back to 0, starts
//                                  startJQV_Arr; loop: for ever
//   JQV__Component_ScaleRt         scale to endValue (linear), then ends its step; a tween killed
//                                  before it ends runs no completion, so the step goes on
//   JQV__Component_SwitchPanel     inRt slides in from x 1440 while outRt slides out to -1440;
//                                  outRt is deactivated and startJQV_Arr started at the end
//   JQV__Component_RotateRandom    nothing visible
//   JQV__Component_Camera_Focus / _Move / _Size   after `delay` s the camera moves by the
//                                  target's local offset / moves to targetPos / zooms to endValue
//   JQV__Component_RandomGrid      shuffles images over holder positions; the holder left over
//                                  takes rightImage (ResetPos: shuffle again, moving in 0.3 s)
//   JQV__Component_RandomShow      after `delay` s one target image at random is on, the others
//                                  off (Refresh: drops inactive images, ends the step when one
//                                  or none is left)
//   TemplateCompleteParticle       AllParticlePlay / AllParticleStop on its list of systems
// Targets destroyed meanwhile are skipped; a tween whose target dies stops without completion.
#include <memory>
#include <vector>

#include "game/core/jqv_componnet.h"
#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class Camera;
class Image;
class ParticleSystem;
class RectTransform;
class Transform;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV__Componnet_Move : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> target, moveA, moveB;
    float endPos = -1;
    float moveTime = 1;
    bool loop = false;
    bool autoEnd = false;
    bool withEnd = false;
    Engine::Ease ease = Engine::Ease::OutSine;
    void Awake() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_Move>& t);

  private:
    void EndIfAsked();
    Engine::Routine Legs();
};

class JQV__Component_MoveRt : public JQV__Componnet {
  public:
    Engine::Vector2 targetPos;
    Engine::Ref<Engine::RectTransform> targetRt;
    float duration = 1;
    float delay = 0;
    bool loop = true;
    bool back = false;
    float delayBack = 1;
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_MoveRt>& t);
};

class JQV__Component_RotateRt : public JQV__Componnet {
  public:
    Engine::Ref<Engine::RectTransform> targetRt;
    float duration = 0;
    Engine::Vector3 endValue;
    float delay = 0;
    bool loop = false;
    bool back = true;
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    std::vector<Engine::Ref<JQV_Base>> onEndValueStartArr;
    Engine::Ref<Engine::Tween> sequence;  // the running sequence
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_RotateRt>& t);
};

class JQV__Component_ScaleRt : public JQV__Componnet {
  public:
    Engine::Ref<Engine::RectTransform> targetRt;
    float duration = 0;
    Engine::Vector3 endValue;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ScaleRt>& t);
};

class JQV__Component_SwitchPanel : public JQV__Componnet {
  public:
    Engine::Ref<Engine::RectTransform> inRt, outRt;
    float duration = 1;
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_SwitchPanel>& t);
};

class JQV__Component_RotateRandom : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> target;
    Engine::Vector2 angleRange, speedRange;  // not used
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_RotateRandom>& t);

  private:
    Engine::Routine Turn();
};

class JQV__Component_Camera_Focus : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Camera> targetCamera;
    Engine::Ref<Engine::Transform> targetTransform;
    float duration = 0.5f;
    float delay = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Camera_Focus>& t);
};

class JQV__Component_Camera_Move : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Camera> targetCamera;
    float duration = 0.5f;
    float delay = 0;
    Engine::Vector3 targetPos;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Camera_Move>& t);
};

class JQV__Component_Camera_Size : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Camera> targetCamera;
    float duration = 0.5f;
    float delay = 0;
    float endValue = 0;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_Camera_Size>& t);
};

class JQV__Component_RandomGrid : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::RectTransform>> holders;
    std::vector<Engine::Ref<Engine::RectTransform>> images;
    Engine::Ref<Engine::RectTransform> rightImage;
    Engine::Vector2 rightPos;  // written: where rightImage goes
    void ActiveStuff(Engine::SceneObject* obj) override;
    // Shuffles anew and moves the pictures there in 0.3 s (bound in the scene).
    void ResetPos();
    static void Describe(Engine::TypeBuilder<JQV__Component_RandomGrid>& t);

  private:
    // The world (x, y) drawn for each image (fewer when the holders run out).
    std::vector<Engine::Vector2> Draw();
};

class JQV__Component_RandomShow : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Image>> targets;
    float delay = 0.9f;
    void ActiveStuff(Engine::SceneObject* obj) override;
    // Drops the images whose objects are inactive; one or none left ends the step (bound in the
    // scene).
    void Refresh();
    static void Describe(Engine::TypeBuilder<JQV__Component_RandomShow>& t);

  private:
    Engine::Routine Pick();
};

class TemplateCompleteParticle : public Engine::Behaviour {
  public:
    std::vector<Engine::Ref<Engine::ParticleSystem>> allParticleSystemList;
    void AllParticlePlay();
    // Stops emitting (the systems and their child systems); what was emitted lives out its life.
    void AllParticleStop();
    static void Describe(Engine::TypeBuilder<TemplateCompleteParticle>& t);
};

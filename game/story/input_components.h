#pragma once
// Step components that turn the player's pointer gestures into puzzle progress. Each is fired
// by its own step; most then poll the input once per frame in a routine (which stops when the
// component's object is deactivated or destroyed) and answer through their own step.
//
// The pointer world point is the primary pointer's screen position converted into the space of
// the component's object: through its canvas when it lives under one, else through the main
// camera (with neither: the screen point itself). Release: button 0 or 1 went up this frame;
// held: button 0 or 1 is down. A finger drives button 0 (engine/input/input.h).
//
//   JQV__Componnet_Drag           dragObj (empty: own transform) follows the pointer (+ offset
//                                 with withOffset, clamped by the optional side bounds) until a
//                                 release; moveOnRight: OnRight on every frame away from the
//                                 start; on release: releaseStartJQV restarts the step,
//                                 releaseBack puts the OWN object back at origPos
//   JQV__Componnet_DragExt        a drag that also stops (without release handling) once
//                                 StopDragging() cleared isEnableDragging
//   JQV__Componnet_DragRotate     turns its own object about z by the pointer's angle around it;
//                                 with angleEndBool it snaps to angleEnd and ends its step once
//                                 the angle (in [0, 360)) lies strictly within angleRang of it
//   JQV__Component_DetectRelease  after firing: the next release of button 0 ends the step
//   JQV__Component_EyeFollow      after firing: on each physics step both eyes sit at their
//                                 resting places (taken at the first firing) plus half the
//                                 unit vector from their midpoint to the pointer
//   JQV__Componnet_Follow         for ever: moves toward followTarget on x and/or y (tweens of
//                                 followTime s), mirrored toward it with withFlip
//   JQV__Componnet_FollowWorldPos once: followTarget (empty: own) at the pointer, y clamped
//   JQV__Componnet_OnDrag         OnCall on every frame the pointer is more than moveDis closer
//                                 to dragDir than when it began; stops when nothing is held
//   JQV__Componnet_OnScale        OnCall on every frame two fingers are more than 0.5 farther
//                                 apart (moveFar) or closer than when it began; stops when fewer
//                                 than two fingers are down
//   JQV__Componnet_Scale          the secondary button's vertical moves scale dragObj by k per
//                                 pixel until it is released (the primary button is ignored)
//   JQV__Componnet_SetPos         target at the pointer (tapFollow: parked at (-1, -1) while no
//                                 button is down), every frame with continueFollow
//   JQV__Componnet_TwoFingers     nothing visible
//   DragAble                      a UI drag handler: the object follows the drag, z 0
#include <optional>

#include "game/core/jqv_componnet.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"
#include "engine/ui/event_handlers.h"

namespace Engine {
class Camera;
class Transform;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

// Conversions the input components share.
namespace StoryPointer {
// A screen point (bottom-left origin) in the world space of `context` (see above).
Engine::Vector3 ToWorld(Engine::Vector2 screen, const Engine::SceneObject* context);
// The primary pointer's world point for `context`.
Engine::Vector3 World(const Engine::SceneObject* context);
bool Released();
bool Held();
// The signed angle in degrees (counter-clockwise positive) from `from` to `to`.
float SignedAngle(Engine::Vector2 from, Engine::Vector2 to);
}  // namespace StoryPointer

class JQV__Componnet_Drag : public JQV__Componnet {
  public:
    bool releaseBack = false;
    Engine::Ref<Engine::Transform> dragObj;
    bool withOffset = false;
    Engine::Vector2 offset;
    Engine::Ref<Engine::Transform> downSide, upSide, leftSide, rightSide;
    bool isDragging = false;
    Engine::Vector3 origPos;
    bool moveOnRight = false;
    bool releaseStartJQV = false;
    Engine::Vector3 startPos;

    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_Drag>& t);

  protected:
    // Whether the drag goes on after a frame (DragExt stops once told to).
    virtual bool KeepGoing() const { return true; }
    Engine::Routine Dragging();
};

class JQV__Componnet_DragExt : public JQV__Componnet_Drag {
  public:
    bool isEnableDragging = true;
    void StopDragging() { isEnableDragging = false; }
    static void Describe(Engine::TypeBuilder<JQV__Componnet_DragExt>& t);

  protected:
    bool KeepGoing() const override { return isEnableDragging; }
};

class JQV__Componnet_DragRotate : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> dragObj;  // filled like the drag's, then not used
    bool angleEndBool = false;
    float angleEnd = 180;
    float angleRang = 5;
    bool isDragging = false;
    Engine::Vector3 origPos;
    Engine::Vector3 startPos;

    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_DragRotate>& t);

  private:
    Engine::Routine Turning();
};

class JQV__Component_DetectRelease : public JQV__Componnet {
  public:
    bool isDetectEnabled = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_DetectRelease>& t);
};

class JQV__Component_EyeFollow : public JQV__Componnet {
  public:
    bool isActive = false;
    Engine::Ref<Engine::Transform> leftEye, rightEye;
    Engine::Vector3 centerPos;
    Engine::Ref<Engine::Camera> mainCamera;
    Engine::Vector3 leftEyeOriPos, rightEyeOriPos;

    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    void FixedUpdate() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_EyeFollow>& t);
};

class JQV__Componnet_Follow : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> followTarget;
    bool followX = false;
    bool followY = false;
    float followTime = 0;
    bool withFlip = false;
    Engine::Vector3 origScale;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_Follow>& t);

  private:
    Engine::Routine Following();
    Engine::Ref<Engine::Tween> tweenX_, tweenY_;
};

class JQV__Componnet_FollowWorldPos : public JQV__Componnet {
  public:
    float z = 10;
    Engine::Ref<Engine::Transform> followTarget;
    bool updateCollider = false;
    float upLimit = 999;
    float downLimit = -999;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_FollowWorldPos>& t);
};

class JQV__Componnet_OnDrag : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> dragDir;
    float moveDis = 3;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnDrag>& t);

  private:
    Engine::Routine Watching();
};

class JQV__Componnet_OnScale : public JQV__Componnet {
  public:
    bool moveFar = true;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnScale>& t);

  private:
    float FingerDistance() const;
    Engine::Routine Watching();
};

class JQV__Componnet_Scale : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> dragObj;
    bool isScaling = false;
    Engine::Vector3 lastPos;
    float k = 0.005f;
    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_Scale>& t);

  private:
    Engine::Routine Scaling();
};

class JQV__Componnet_SetPos : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> target;
    bool continueFollow = false;
    bool rand = false;
    bool tapFollow = false;
    bool mouseDown = false;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_SetPos>& t);

  private:
    void Place();
    Engine::Routine Placing();
};

enum class TwoJudgeType { Dis = 0, XDis = 1, yDis = 2 };

class JQV__Componnet_TwoFingers : public JQV__Componnet {
  public:
    float autoEndDistance = -1;
    TwoJudgeType judgeType = TwoJudgeType::Dis;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_TwoFingers>& t);

  private:
    Engine::Routine Judge();
};

class DragAble : public Engine::Behaviour,
                 public Engine::IBeginDragHandler,
                 public Engine::IDragHandler,
                 public Engine::IEndDragHandler {
  public:
    Engine::Vector2 offset;
    void OnBeginDrag(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData&) override {}
    static void Describe(Engine::TypeBuilder<DragAble>& t);
};

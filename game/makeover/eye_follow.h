#pragma once
// EyeFollow: both eyeballs look a little toward a target object (a tool being dragged) while
// a tool asks for it, and go back to rest when it stops. A scene singleton (EyeFollow::Ins()).
//
//   Init()                 after a character's layers are bound: the eyeballs are the slots
//                          yanQiuRight / yanQiuLeft of the controller's globalLayer; their local
//                          positions become the rest positions, centerPos their mean; idle.
//   StartEyeFollow(go)     follow `go` from the next physics step on
//   EndEyeFollow()         idle, both eyeballs back at rest (also when already idle)
//
// Follow step (every fixed step, while following and the target exists): d = target world
// position - centerPos, normalised; o = 0.3 * d with o.y clamped to [-0.1, 0.1]; each eyeball's
// local position = its rest position + o. A target at the centre itself (|d| ~ 0) gives no
// direction: the eyes stay where they are (never NaN). Missing eyeball slots are skipped.
#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class Camera;
class SceneObject;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class EyeFollow : public ZuSingleMono<EyeFollow> {
  public:
    static constexpr float kReach = 0.3f;   // world units toward the target
    static constexpr float kYClamp = 0.1f;  // vertical reach either way

    bool isActive = false;
    Engine::Ref<Engine::Transform> leftEye, rightEye;
    Engine::Vector3 centerPos;
    Engine::Ref<Engine::Camera> mainCamera;  // taken at Init
    Engine::Vector3 leftEyeOriPos, rightEyeOriPos;
    Engine::Ref<Engine::SceneObject> targetGo;

    void Init();
    void StartEyeFollow(Engine::SceneObject* target);
    void EndEyeFollow();

    // The offset the eyes take for a direction (target - centre); zero for a zero direction.
    static Engine::Vector3 FollowOffset(Engine::Vector3 direction);

    // Installs MakeoverLinks' eyeFollowInit (done when the program loads; tests that reset the
    // links call it again).
    static void InstallLinks();

    void FixedUpdate() override;
    static void Describe(Engine::TypeBuilder<EyeFollow>& t);
};

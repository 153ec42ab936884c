/*
 * Turns the direction from the eyes' centre to a target into one small offset and adds it to the
 * rest positions of both eyeballs. Init has to run first: it binds the eyeballs and records the
 * rest positions and the centre that the later calls read. StartEyeFollow arms the fixed step,
 * which does the moving, and EndEyeFollow disarms it and puts the rest positions back.
 */
#include "game/makeover/eye_follow.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/target_layer.h"

ENGINE_COMPONENT(EyeFollow, "EyeFollow")

namespace {

// Below this a direction is no direction: the target sits on the eyes' centre.
constexpr float kMinDirection = 1e-5f;

Engine::Transform* SlotTransform(const TargetLayer::Slot& slot) {
    Engine::SpriteRenderer* renderer = slot.Get();
    return renderer ? renderer->transform() : nullptr;
}

}  // namespace

void EyeFollow::Describe(Engine::TypeBuilder<EyeFollow>& t) {
    t.Base<Engine::Behaviour>();
}

void EyeFollow::Init() {
    CanvasController* controller = CanvasController::Ins();
    TargetLayer* layer = controller ? controller->globalLayer.get() : nullptr;
    rightEye = layer ? SlotTransform(layer->yanQiuRight) : nullptr;
    leftEye = layer ? SlotTransform(layer->yanQiuLeft) : nullptr;
    // An eye that is not bound counts as the zero vector, so with one eye missing centerPos is
    // half the other's rest position.
    rightEyeOriPos = rightEye ? rightEye->localPosition() : Engine::Vector3{};
    leftEyeOriPos = leftEye ? leftEye->localPosition() : Engine::Vector3{};
    centerPos = (leftEyeOriPos + rightEyeOriPos) * 0.5f;
    mainCamera = Engine::Camera::main();
    targetGo.Reset();
    isActive = false;
}

void EyeFollow::StartEyeFollow(Engine::SceneObject* target) {
    targetGo = target;
    isActive = true;
}

void EyeFollow::EndEyeFollow() {
    isActive = false;
    if (Engine::Transform* eye = leftEye.Get()) eye->SetLocalPosition(leftEyeOriPos);
    if (Engine::Transform* eye = rightEye.Get()) eye->SetLocalPosition(rightEyeOriPos);
}

Engine::Vector3 EyeFollow::FollowOffset(Engine::Vector3 direction) {
    const float length = direction.Magnitude();
    if (!(length > kMinDirection)) return {};  // also false for NaN
    // Direction (3, 4, 0) has length 5 and becomes (0.18, 0.24, 0); the clamp then leaves (0.18,
    // 0.1, 0).
    Engine::Vector3 o = direction / length * kReach;
    o.y = std::clamp(o.y, -kYClamp, kYClamp);
    return o;
}

void EyeFollow::FixedUpdate() {
    if (!isActive) return;
    Engine::SceneObject* target = targetGo.Get();
    // Without a target the eyes hold their last pose; isActive stays set until EndEyeFollow or
    // Init.
    if (!target) return;
    const Engine::Vector3 d = target->transform()->position() - centerPos;
    // No direction: keep the eyes where they are rather than snapping them to rest.
    if (!(d.Magnitude() > kMinDirection)) return;
    const Engine::Vector3 o = FollowOffset(d);
    if (Engine::Transform* eye = leftEye.Get()) eye->SetLocalPosition(leftEyeOriPos + o);
    if (Engine::Transform* eye = rightEye.Get()) eye->SetLocalPosition(rightEyeOriPos + o);
}

void EyeFollow::InstallLinks() {
    MakeoverLinks::hooks().eyeFollowInit = [] {
        // The instance is looked up at each call, so the hook can be installed before an EyeFollow
        // exists.
        if (EyeFollow* eyes = EyeFollow::Ins()) eyes->Init();
    };
}

ENGINE_ON_LOAD {
    EyeFollow::InstallLinks();
}

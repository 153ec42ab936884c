/*
 * Turns mouse and touch input into moving, turning and scaling of story objects, and into signals
 * for the step that owns them. In most of these components ActiveStuff starts a routine that polls
 * the input frame by frame until a release or an end condition. Screen points go through
 * StoryPointer, which converts them into the world space of the object concerned. Results go back
 * through ownStep() as JQV_Start, JQV_End, OnRight or OnCall, and are dropped when there is no
 * step. DetectRelease and EyeFollow work from a flag and the engine's update calls instead, and
 * DragAble answers pointer events directly.
 */
#include "game/story/input_components.h"

#include <algorithm>
#include <cmath>

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/messages.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event_data.h"

// The quoted names are the registry's keys for these classes, so their spelling has to match the
// data that refers to them.
ENGINE_COMPONENT(JQV__Componnet_Drag, "JQV__Componnet_Drag")
ENGINE_COMPONENT(JQV__Componnet_DragExt, "JQV__Componnet_DragExt")
ENGINE_COMPONENT(JQV__Componnet_DragRotate, "JQV__Componnet_DragRotate")
ENGINE_COMPONENT(JQV__Component_DetectRelease, "JQV__Component_DetectRelease")
ENGINE_COMPONENT(JQV__Component_EyeFollow, "JQV__Component_EyeFollow")
ENGINE_COMPONENT(JQV__Componnet_Follow, "JQV__Componnet_Follow")
ENGINE_COMPONENT(JQV__Componnet_FollowWorldPos, "JQV__Componnet_FollowWorldPos")
ENGINE_COMPONENT(JQV__Componnet_OnDrag, "JQV__Componnet_OnDrag")
ENGINE_COMPONENT(JQV__Componnet_OnScale, "JQV__Componnet_OnScale")
ENGINE_COMPONENT(JQV__Componnet_Scale, "JQV__Componnet_Scale")
ENGINE_COMPONENT(JQV__Componnet_SetPos, "JQV__Componnet_SetPos")
ENGINE_COMPONENT(JQV__Componnet_TwoFingers, "JQV__Componnet_TwoFingers")
ENGINE_COMPONENT(DragAble, "DragAble")

void JQV__Componnet_Drag::Describe(Engine::TypeBuilder<JQV__Componnet_Drag>& t) {
    // isDragging, origPos and startPos are described as well, but a firing overwrites them, so
    // values stored for them do not steer a drag. A stored `offset` does count while withOffset is
    // off.
    t.Base<JQV__Componnet>()
        .Field("releaseBack", &JQV__Componnet_Drag::releaseBack)
        .Field("dragObj", &JQV__Componnet_Drag::dragObj)
        .Field("withOffset", &JQV__Componnet_Drag::withOffset)
        .Field("offset", &JQV__Componnet_Drag::offset)
        .Field("downSide", &JQV__Componnet_Drag::downSide)
        .Field("upSide", &JQV__Componnet_Drag::upSide)
        .Field("leftSide", &JQV__Componnet_Drag::leftSide)
        .Field("rightSide", &JQV__Componnet_Drag::rightSide)
        .Field("isDragging", &JQV__Componnet_Drag::isDragging)
        .Field("origPos", &JQV__Componnet_Drag::origPos)
        .Field("moveOnRight", &JQV__Componnet_Drag::moveOnRight)
        .Field("releaseStartJQV", &JQV__Componnet_Drag::releaseStartJQV)
        .Field("startPos", &JQV__Componnet_Drag::startPos);
}
void JQV__Componnet_DragExt::Describe(Engine::TypeBuilder<JQV__Componnet_DragExt>& t) {
    // The limits, the offset and the release options come in through the base description; just
    // the extra switch is added here.
    t.Base<JQV__Componnet_Drag>().Field("isEnableDragging", &JQV__Componnet_DragExt::isEnableDragging);
}
void JQV__Componnet_DragRotate::Describe(Engine::TypeBuilder<JQV__Componnet_DragRotate>& t) {
    t.Base<JQV__Componnet>()
        .Field("dragObj", &JQV__Componnet_DragRotate::dragObj)
        .Field("angleEndBool", &JQV__Componnet_DragRotate::angleEndBool)
        .Field("angleEnd", &JQV__Componnet_DragRotate::angleEnd)
        .Field("angleRang", &JQV__Componnet_DragRotate::angleRang)
        .Field("isDragging", &JQV__Componnet_DragRotate::isDragging)
        .Field("origPos", &JQV__Componnet_DragRotate::origPos)
        .Field("startPos", &JQV__Componnet_DragRotate::startPos);
}
void JQV__Component_DetectRelease::Describe(Engine::TypeBuilder<JQV__Component_DetectRelease>& t) {
    t.Base<JQV__Componnet>().Field("isDetectEnabled", &JQV__Component_DetectRelease::isDetectEnabled);
}
void JQV__Component_EyeFollow::Describe(Engine::TypeBuilder<JQV__Component_EyeFollow>& t) {
    t.Base<JQV__Componnet>()
        .Field("isActive", &JQV__Component_EyeFollow::isActive)
        .Field("leftEye", &JQV__Component_EyeFollow::leftEye)
        .Field("rightEye", &JQV__Component_EyeFollow::rightEye)
        .Field("centerPos", &JQV__Component_EyeFollow::centerPos)
        .Field("mainCamera", &JQV__Component_EyeFollow::mainCamera)
        .Field("leftEyeOriPos", &JQV__Component_EyeFollow::leftEyeOriPos)
        .Field("rightEyeOriPos", &JQV__Component_EyeFollow::rightEyeOriPos);
}
void JQV__Componnet_Follow::Describe(Engine::TypeBuilder<JQV__Componnet_Follow>& t) {
    t.Base<JQV__Componnet>()
        .Field("followTarget", &JQV__Componnet_Follow::followTarget)
        .Field("followX", &JQV__Componnet_Follow::followX)
        .Field("followY", &JQV__Componnet_Follow::followY)
        .Field("followTime", &JQV__Componnet_Follow::followTime)
        .Field("withFlip", &JQV__Componnet_Follow::withFlip)
        .Field("origScale", &JQV__Componnet_Follow::origScale);
}
void JQV__Componnet_FollowWorldPos::Describe(Engine::TypeBuilder<JQV__Componnet_FollowWorldPos>& t) {
    t.Base<JQV__Componnet>()
        .Field("z", &JQV__Componnet_FollowWorldPos::z)
        .Field("followTarget", &JQV__Componnet_FollowWorldPos::followTarget)
        .Field("updateCollider", &JQV__Componnet_FollowWorldPos::updateCollider)
        .Field("upLimit", &JQV__Componnet_FollowWorldPos::upLimit)
        .Field("downLimit", &JQV__Componnet_FollowWorldPos::downLimit);
}
void JQV__Componnet_OnDrag::Describe(Engine::TypeBuilder<JQV__Componnet_OnDrag>& t) {
    t.Base<JQV__Componnet>()
        .Field("dragDir", &JQV__Componnet_OnDrag::dragDir)
        .Field("moveDis", &JQV__Componnet_OnDrag::moveDis);
}
void JQV__Componnet_OnScale::Describe(Engine::TypeBuilder<JQV__Componnet_OnScale>& t) {
    t.Base<JQV__Componnet>().Field("moveFar", &JQV__Componnet_OnScale::moveFar);
}
void JQV__Componnet_Scale::Describe(Engine::TypeBuilder<JQV__Componnet_Scale>& t) {
    t.Base<JQV__Componnet>()
        .Field("dragObj", &JQV__Componnet_Scale::dragObj)
        .Field("isScaling", &JQV__Componnet_Scale::isScaling)
        .Field("lastPos", &JQV__Componnet_Scale::lastPos)
        .Field("k", &JQV__Componnet_Scale::k);
}
void JQV__Componnet_SetPos::Describe(Engine::TypeBuilder<JQV__Componnet_SetPos>& t) {
    t.Base<JQV__Componnet>()
        .Field("target", &JQV__Componnet_SetPos::target)
        .Field("continueFollow", &JQV__Componnet_SetPos::continueFollow)
        .Field("rand", &JQV__Componnet_SetPos::rand)
        .Field("tapFollow", &JQV__Componnet_SetPos::tapFollow)
        .Field("mouseDown", &JQV__Componnet_SetPos::mouseDown);
}
void JQV__Componnet_TwoFingers::Describe(Engine::TypeBuilder<JQV__Componnet_TwoFingers>& t) {
    t.Base<JQV__Componnet>()
        .Field("autoEndDistance", &JQV__Componnet_TwoFingers::autoEndDistance)
        .Field("judgeType", &JQV__Componnet_TwoFingers::judgeType)
        .Enum<TwoJudgeType>(
            {{"Dis", TwoJudgeType::Dis}, {"XDis", TwoJudgeType::XDis}, {"yDis", TwoJudgeType::yDis}});
}
void DragAble::Describe(Engine::TypeBuilder<DragAble>& t) {
    t.Base<Engine::Behaviour>().Field("offset", &DragAble::offset);
}

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("StopDragging", &JQV__Componnet_DragExt::StopDragging);
}

// ---------------------------------------------------------------------------------------------

namespace StoryPointer {

// Tries the canvas nearest to `context`, then the main camera, and at last returns the screen
// point unchanged with z 0. A null context, or a canvas that cannot convert the point, falls
// through to the camera.
Engine::Vector3 ToWorld(Engine::Vector2 screen, const Engine::SceneObject* context) {
    if (context)
        if (Engine::Canvas* canvas = Engine::Canvas::NearestTo(context)) {
            Engine::Vector3 world;
            if (canvas->ScreenToWorldPoint(screen, world)) return world;
        }
    if (Engine::Camera* cam = Engine::Camera::main()) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {screen.x, screen.y, 0};
}

Engine::Vector3 World(const Engine::SceneObject* context) {
    return ToWorld(Engine::Input::mousePosition().xy(), context);
}

// The release of either button counts, even while the other one is still down, so this and Held()
// can both be true in the same frame.
bool Released() {
    return Engine::Input::GetMouseButtonUp(0) || Engine::Input::GetMouseButtonUp(1);
}

bool Held() {
    return Engine::Input::GetMouseButton(0) || Engine::Input::GetMouseButton(1);
}

// Degrees from `from` to `to`, positive counterclockwise, between -180 and 180: (1,0) to (0,1)
// gives cross 1 and dot 0, so 90; the other way round gives -90.
float SignedAngle(Engine::Vector2 from, Engine::Vector2 to) {
    float cross = from.x * to.y - from.y * to.x;
    float dot = from.x * to.x + from.y * to.y;
    // Both are zero when one of the vectors has no length, for example with the pointer exactly on
    // the pivot; that counts as no turn.
    if (cross == 0 && dot == 0) return 0;
    return std::atan2(cross, dot) * 180.0f / 3.14159265358979f;
}

}  // namespace StoryPointer

// ---------------------------------------------------------------------------------------------

void JQV__Componnet_Drag::Start() {
    if (!dragObj) dragObj = transform();
}

void JQV__Componnet_Drag::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    Fun::Log("Drag");
    // Repeated from Start so that a firing that comes before Start still has an object to drag.
    if (!dragObj) dragObj = transform();
    // This is the place of the component's own transform, and releaseBack puts that transform
    // back. A separate dragObj takes nothing but its z from here.
    origPos = transform()->position();
    StartRoutine(Dragging());
}

Engine::Routine JQV__Componnet_Drag::Dragging() {
    isDragging = true;
    Engine::Vector3 p = StoryPointer::World(sceneObject());
    // Remembers where the object was grabbed. With the object at (5,2) and the pointer at (4,2)
    // the offset is (1,0), so a pointer at (6,3) puts the object at (7,3) instead of snapping its
    // centre to the pointer.
    if (withOffset && dragObj) offset = dragObj->position().xy() - p.xy();
    startPos = {p.x, p.y, origPos.z};
    // Asked before the first wait and again after each move. A refusal ends the routine without
    // the release steps: no JQV_Start and no return to origPos.
    if (!KeepGoing()) co_return;
    for (;;) {
        co_await Engine::Wait::Frame();
        if (StoryPointer::Released()) {
            // The step is started before the object goes back, so JQV_Start still sees it where it
            // was dropped.
            if (releaseStartJQV)
                if (JQV_Base* step = ownStep()) step->JQV_Start();
            if (releaseBack) transform()->SetPosition(origPos);
            isDragging = false;
            co_return;
        }
        p = StoryPointer::World(sceneObject());
        float x = p.x, y = p.y;
        // startPos carries origPos.z, so x and y alone decide. A move in whatever direction
        // counts, and OnRight is called again in each frame that finds the pointer away from its
        // start.
        if (Engine::Vector3{x, y, origPos.z} != startPos && moveOnRight)
            if (JQV_Base* step = ownStep()) step->OnRight();
        // The sides bound the pointer, and the offset is added afterwards. With rightSide at x = 3
        // and an offset of 1, a pointer at 5 is held at 3 and the object lands at 4.
        if (downSide && y < downSide->position().y) y = downSide->position().y;
        if (upSide && y > upSide->position().y) y = upSide->position().y;
        if (leftSide && x < leftSide->position().x) x = leftSide->position().x;
        if (rightSide && x > rightSide->position().x) x = rightSide->position().x;
        if (dragObj) dragObj->SetPosition({x + offset.x, y + offset.y, origPos.z});
        if (!KeepGoing()) co_return;
    }
}

void JQV__Componnet_DragRotate::Start() {
    if (!dragObj) dragObj = transform();
}

void JQV__Componnet_DragRotate::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    origPos = transform()->position();
    StartRoutine(Turning());
}

Engine::Routine JQV__Componnet_DragRotate::Turning() {
    isDragging = true;
    Engine::Vector2 last = StoryPointer::World(sceneObject()).xy();
    startPos = {last.x, last.y, origPos.z};
    Engine::Vector3 angles = transform()->eulerAngles();
    // The Euler angles are read once and z is then summed here without wrapping, so the turn does
    // not depend on how the transform reports its angles later on.
    float z = angles.z;
    for (;;) {
        co_await Engine::Wait::Frame();
        if (StoryPointer::Released()) {
            isDragging = false;
            co_return;
        }
        // The pivot is read anew in each frame, so an object that moves while it is turned still
        // turns about its current place.
        Engine::Vector2 c = transform()->position().xy();
        Engine::Vector2 p = StoryPointer::World(sceneObject()).xy();
        // Adding small steps lets the total pass 180 degrees. A pointer going from 170 to -170
        // degrees around the pivot adds 20, not -340.
        z += StoryPointer::SignedAngle(last - c, p - c);
        transform()->SetEulerAngles({angles.x, angles.y, z});
        last = p;
        if (!angleEndBool) continue;
        // Brings a copy into the range from 0 up to, but not including, 360: -30 becomes 330 and
        // 750 becomes 30. angleEnd is compared with this value, so it has to be given in the same
        // range.
        float n = z;
        while (n < 0) n += 360;
        n = std::fmod(n, 360.0f);
        Fun::Log(Engine::Log::Cat("DragRotate: (", angles.x, ", ", angles.y, ", ", n, ")"));
        // Both ends are excluded: with angleEnd 90 and angleRang 10 the turn ends for angles above
        // 80 and below 100. The object then snaps to exactly angleEnd before the step is told.
        if (n > angleEnd - angleRang && n < angleEnd + angleRang) {
            transform()->SetEulerAngles({angles.x, angles.y, angleEnd});
            if (JQV_Base* step = ownStep()) step->JQV_End();
            isDragging = false;
            co_return;
        }
    }
}

void JQV__Component_DetectRelease::ActiveStuff(Engine::SceneObject*) {
    // Firing just arms the detector; Update does the waiting.
    isDetectEnabled = true;
}

void JQV__Component_DetectRelease::Update() {
    if (!isDetectEnabled || !Engine::Input::GetMouseButtonUp(0)) return;
    // Disarmed before the step is called, so a firing that happens inside JQV_End arms it again
    // and is not wiped out afterwards.
    isDetectEnabled = false;
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

void JQV__Component_EyeFollow::Start() {
    mainCamera = Engine::Camera::main();
}

void JQV__Component_EyeFollow::ActiveStuff(Engine::SceneObject*) {
    // The eyes' resting places are taken at the first firing: when the object starts, a UI
    // object's world position may not be laid out yet.
    if (!isActive) {
        if (leftEye) leftEyeOriPos = leftEye->position();
        if (rightEye) rightEyeOriPos = rightEye->position();
        centerPos = (leftEyeOriPos + rightEyeOriPos) * 0.5f;
    }
    // Later firings leave the resting places alone: by then the eyes are shifted, and measuring
    // them again would make them drift.
    isActive = true;
}

void JQV__Component_EyeFollow::FixedUpdate() {
    if (!isActive) return;
    Engine::Vector2 screen = Engine::Input::mousePosition().xy();
    // The left eye decides which canvas the pointer is converted for; without one, this object
    // does.
    const Engine::SceneObject* context = leftEye ? leftEye->sceneObject() : sceneObject();
    Engine::Vector3 p;
    // ToWorld handles eyes on a canvas, and also the case where Start found no main camera.
    // Otherwise the camera kept from Start is used.
    if (Engine::Canvas::NearestTo(context) || !mainCamera)
        p = StoryPointer::ToWorld(screen, context);
    else
        p = mainCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
    Engine::Vector3 d = p - centerPos;
    float len = d.Magnitude();
    // Sets the shift to a fixed length of 0.5 however far away the pointer is: d = (3,4,0) has
    // length 5 and becomes (0.3,0.4,0). A pointer practically on the centre gives no shift, which
    // avoids dividing by zero.
    d = len > 1e-5f ? d * (0.5f / len) : Engine::Vector3{};
    if (leftEye) leftEye->SetPosition(leftEyeOriPos + d);
    if (rightEye) rightEye->SetPosition(rightEyeOriPos + d);
}

void JQV__Componnet_Follow::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    StartRoutine(Following());
}

Engine::Routine JQV__Componnet_Follow::Following() {
    // Flips are built from this stored scale and not from the current one, so repeated flips do
    // not add up.
    origScale = transform()->localScale();
    for (;;) {
        co_await Engine::Wait::Frame();
        Engine::Transform* target = followTarget.Get();
        // Without a target the routine idles instead of ending, and it picks up again once a
        // target is set.
        if (!target) continue;
        Engine::Vector3 me = transform()->position(), to = target->position();
        if (withFlip) {
            // With equal x neither branch runs, so the object keeps the way it last faced.
            if (to.x > me.x)
                transform()->SetLocalScale(origScale);
            else if (to.x < me.x)
                transform()->SetLocalScale({-origScale.x, origScale.y, origScale.z});
        }
        // Each frame's tween replaces the last one (the newer would win anyway).
        if (followX) {
            if (tweenX_) tweenX_->Kill(false);
            // The tween starts afresh toward the target's current x, so followTime works as a lag:
            // the object trails a moving target instead of arriving after that time.
            tweenX_ = Engine::Tweens::MoveX(transform(), to.x, followTime);
        }
        if (followY) {
            if (tweenY_) tweenY_->Kill(false);
            tweenY_ = Engine::Tweens::MoveY(transform(), to.y, followTime);
        }
    }
}

void JQV__Componnet_FollowWorldPos::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // Despite its name, followTarget is the object that gets moved to the pointer; without one,
    // the component moves its own.
    if (!followTarget) followTarget = transform();
    Engine::Transform* t = followTarget.Get();
    Engine::Vector3 p = StoryPointer::World(t->sceneObject());
    // std::clamp requires its lower bound not to exceed the upper one, and the min ensures that.
    // With downLimit 5 and upLimit 2 the lower bound becomes 2, so y is 2. This places the object
    // once per firing; nothing keeps following.
    t->SetPosition({p.x, std::clamp(p.y, std::min(downLimit, upLimit), upLimit), z});
    // The engine's physics is 2D: the object's collider is switched off and on again so that
    // its contacts are taken anew at the new place.
    if (updateCollider)
        if (auto* c = t->sceneObject()->Get<Engine::Collider2D>()) {
            c->SetEnabled(false);
            c->SetEnabled(true);
        }
}

void JQV__Componnet_OnDrag::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    StartRoutine(Watching());
}

Engine::Routine JQV__Componnet_OnDrag::Watching() {
    Engine::Ref<JQV_Base> step(ownStep());
    // The watch needs a button already down at the moment of firing; otherwise it ends without
    // waiting for a press.
    if (!StoryPointer::Held() || !dragDir) co_return;
    auto distance = [this] {
        Engine::Transform* dir = dragDir.Get();
        if (!dir) return 0.0f;
        return Engine::Vector2::Distance(dir->position().xy(), StoryPointer::World(dir->sceneObject()).xy());
    };
    const float first = distance();
    for (;;) {
        co_await Engine::Wait::Frame();
        // dragDir is checked before measuring because `distance` returns 0 for a missing one,
        // which would look like a pointer that had arrived.
        if (!StoryPointer::Held() || !dragDir) co_return;
        // Measures how much closer the pointer has come since the start, not since the last frame.
        // With a first distance of 5 and moveDis 1, OnCall fires below 4 and repeats each frame
        // while that holds and the button is down.
        if (first - distance() > moveDis && step) step->OnCall(sceneObject());
    }
}

void JQV__Componnet_OnScale::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (sceneObject()->activeInHierarchy()) StartRoutine(Watching());
}

// Reads touches 0 and 1 without checking them, so callers must make sure first that touchCount is
// at least 2.
float JQV__Componnet_OnScale::FingerDistance() const {
    Engine::Vector3 a = StoryPointer::ToWorld(Engine::Input::GetTouch(0).position, sceneObject());
    Engine::Vector3 b = StoryPointer::ToWorld(Engine::Input::GetTouch(1).position, sceneObject());
    return Engine::Vector2::Distance(a.xy(), b.xy());
}

Engine::Routine JQV__Componnet_OnScale::Watching() {
    if (Engine::Input::touchCount() < 2) co_return;
    const float first = FingerDistance();
    for (;;) {
        co_await Engine::Wait::Frame();
        if (Engine::Input::touchCount() < 2) co_return;
        float now = FingerDistance();
        // Changes up to 0.5 are ignored as jitter. From a first distance of 2, moveFar answers at
        // 2.6, the opposite setting at 1.4, and neither at 2.3. The call repeats each frame while
        // the condition holds.
        bool answer = std::fabs(now - first) > 0.5f && (moveFar ? now > first : now < first);
        if (answer)
            if (JQV_Base* step = ownStep()) step->OnCall(sceneObject());
    }
}

void JQV__Componnet_Scale::Start() {
    if (!dragObj) dragObj = transform();
}

void JQV__Componnet_Scale::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!dragObj) dragObj = transform();
    // Taken at firing, so growth counts from here and not from a position left over from an
    // earlier scaling.
    lastPos = Engine::Input::mousePosition();
    StartRoutine(Scaling());
}

Engine::Routine JQV__Componnet_Scale::Scaling() {
    isScaling = true;
    for (;;) {
        // The release of button 1 ends the scaling; button 0 has no effect here. The test comes
        // before the wait, so a release already reported when the routine starts ends it without a
        // change.
        if (Engine::Input::GetMouseButtonUp(1)) {
            isScaling = false;
            co_return;
        }
        Engine::Vector3 now = Engine::Input::mousePosition();
        if (Engine::Transform* t = dragObj.Get()) {
            // Moving up enlarges and moving down shrinks. A rise of 20 with k = 0.01 adds 0.2 to
            // each axis, so (1,2,1) becomes (1.2,2.2,1.2): the growth is added, not multiplied.
            float grow = (now.y - lastPos.y) * k;
            Engine::Vector3 s = t->localScale();
            t->SetLocalScale({s.x + grow, s.y + grow, s.z + grow});
        }
        lastPos = now;
        co_await Engine::Wait::Frame();
    }
}

void JQV__Componnet_SetPos::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    StartRoutine(Placing());
}

void JQV__Componnet_SetPos::Place() {
    Engine::Transform* t = target.Get();
    if (!t) return;
    // The press is tracked inside Place, so it is noticed in the frames in which Place runs. A
    // down and an up in the same frame leave it released.
    if (Engine::Input::GetMouseButtonDown(0)) mouseDown = true;
    if (Engine::Input::GetMouseButtonUp(0)) mouseDown = false;
    if (tapFollow && !mouseDown) {
        // While nothing is pressed, a tap follower is parked at this fixed spot instead of staying
        // at the last touch.
        t->SetPosition({-1, -1, 0});
        return;
    }
    Engine::Vector3 p = StoryPointer::World(t->sceneObject());
    if (rand) {
        // A point in the unit circle, by rejection.
        float jx = 0, jy = 0;
        do {
            jx = Engine::Random::Range(-1.0f, 1.0f);
            jy = Engine::Random::Range(-1.0f, 1.0f);
        } while (jx * jx + jy * jy > 1);
        // Scales the unit-circle point down, so the jitter stays within 0.01 of the pointer.
        p.x += jx * 0.01f;
        p.y += jy * 0.01f;
    }
    t->SetPosition({p.x, p.y, 0});
}

Engine::Routine JQV__Componnet_SetPos::Placing() {
    Place();
    // The first placement happens even with continueFollow off. The flag is read again before each
    // wait, so clearing it during a wait still allows one more placement.
    while (continueFollow) {
        co_await Engine::Wait::Frame();
        Place();
    }
}

void JQV__Componnet_TwoFingers::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    StartRoutine(Judge());
}

Engine::Routine JQV__Componnet_TwoFingers::Judge() {
    co_return;
}

void DragAble::OnBeginDrag(Engine::PointerEventData& e) {
    Engine::Vector3 p = StoryPointer::ToWorld(e.position, sceneObject());
    // Measured before the object is moved on the next line; afterwards the distance from the grab
    // point would be lost. OnDrag adds it to the pointer's place.
    offset = transform()->position().xy() - p.xy();
    transform()->SetPosition({p.x, p.y, 0});
}

void DragAble::OnDrag(Engine::PointerEventData& e) {
    // Uses the position carried by the event rather than the mouse position, so the object follows
    // the pointer that is dragging it. z is set to 0 whatever it was before.
    Engine::Vector3 p = StoryPointer::ToWorld(e.position, sceneObject());
    transform()->SetPosition({p.x + offset.x, p.y + offset.y, 0});
}

/*
 * Turns pointer state into tool movement and passes accepted trigger contacts to OnContact, while
 * derived tools supply the specifics through virtual hooks. Both paths need isReady, which is only
 * read here, so the derived tool has to set it. A release can start a tween back to rest, and its
 * handle is kept so that the next press can stop it.
 */
#include "game/makeover/tools/contact_tool.h"

#include "engine/core/scene_object.h"
#include "engine/anim/tween.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_ABSTRACT_COMPONENT(ContactTool, "ContactTool")

void ContactTool::Describe(Engine::TypeBuilder<ContactTool>& t) {
    t.Base<ToolBase>();
}

void ContactTool::Update() {
    if (!isReady || !ToolPointer::GuardOn()) return;
    const DragStyle style = Style();
    if (ToolPointer::PressAllowed()) {
        // The rest tween has to end before dragging begins, or both would write the tool's
        // position.
        if (Engine::Tween* rest = rest_.Get()) rest->Kill();
        rest_.Reset();
        if (style.guideOnPress) ToolKit::OpenGuide();
        OnPress();
        isDragging = true;
    }
    // Handled ahead of the CanDrag() test so that a release during an application still closes the
    // guide.
    if (ToolPointer::Up() && style.releaseClosesGuide) ToolKit::CloseGuide();
    if (!CanDrag()) {
        WhileHeld();
        return;
    }
    if (isDragging && ToolPointer::Held()) {
        const Engine::Vector3 toTool = PointerToTool();
        const Engine::Vector3 here = transform()->position();
        // PointerToTool() is subtracted to get the pointer's reference point, then added back.
        // With the tool at (2, 3) and a distance of (0, 1), the reference is (2, 2); a pointer at
        // (2.5, 2) puts the tool at (2.5, 3).
        Engine::Vector3 at = ToolPointer::WorldPoint(0, here - toTool) + toTool;
        at.z = style.keepZ ? here.z : 0;
        transform()->SetPosition(at);
        DragAreaControl();
    }
    if (isDragging && ToolPointer::Up()) {
        isDragging = false;
        if (style.releaseAnimation) PlayAnimation(style.releaseAnimation, true);
        GoToRest();
    }
}

void ContactTool::GoToRest() {
    if (!isReady || Applying() || !(OnFace() || OutOfView())) return;
    rest_ = ToolKit::OwnMove(*this, nullptr, RestPointInView(RestPlace(endPos)), kRestSeconds);
}

void ContactTool::OnTriggerEnter2D(Engine::Collider2D* other) {
    TakeContact(other);
}

void ContactTool::OnTriggerStay2D(Engine::Collider2D* other) {
    TakeContact(other);
}

void ContactTool::TakeContact(Engine::Collider2D* other) {
    // Only the layer the tool works on now, and never while an application runs: a tool laid
    // over the face must not snap onto whatever it passes.
    if (!other || !isReady || Applying()) return;
    if (!TakesContactFrom(*other)) return;
    OnContact(*other);
}

// Inverts the drag placement, leaving out the drag area's clamp. For world (0, 5), a collider
// centre 1 above the tool and a PointerToTool() of (0, 2), the pointer is (0, 2): the tool lands
// at (0, 4) and its collider at (0, 5). Without a collider, the tool's own position is aimed at
// the point.
Engine::Vector3 ContactTool::PointerFor(Engine::Vector3 world) const {
    Engine::Vector3 toCollider{0, 0, 0};
    if (Engine::Collider2D* own = OwnCollider()) {
        const Engine::Vector2 centre = own->bounds().center();
        toCollider = Engine::Vector3{centre.x, centre.y, 0} - transform()->position();
        toCollider.z = 0;
    }
    Engine::Vector3 pointer = world - toCollider - PointerToTool();
    pointer.z = 0;
    return pointer;
}

void ContactTool::ReportFinish() {
    if (finishReported_) return;
    // Set before the call, so a nested ReportFinish() cannot report twice.
    finishReported_ = true;
    ToolKit::OnFinishTool(objectName());
}

void ContactTool::PlayAnimation(const std::string& name, bool loop) {
    ToolKit::PlayAnimation(toolAnimation.Get(), name, loop);
}

float ContactTool::AnimationDuration(const std::string& name) const {
    return ToolKit::AnimationDuration(toolAnimation.Get(), name);
}

void ContactTool::SetAnimationTimeScale(float scale) {
    ToolKit::SetTimeScale(toolAnimation.Get(), scale);
}

Engine::Collider2D* ContactTool::OwnCollider() const {
    return sceneObject()->Get<Engine::Collider2D>();
}

void ContactTool::SetOwnColliderEnabled(bool on) {
    if (Engine::Collider2D* own = OwnCollider()) own->SetEnabled(on);
}

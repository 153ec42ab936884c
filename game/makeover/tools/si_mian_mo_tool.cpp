/*
 * Moves a handle with the finger and, when it is dropped on its target, removes the target and
 * reports the step. Update handles press, drag and release in that order, and starts a drag only
 * from the grip. Release then either sends the handle back to originPos or clears isReady and
 * slides it away, with Peeled as the last step.
 */
#include "game/makeover/tools/si_mian_mo_tool.h"

#include "engine/anim/transform_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/anim/tween.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/physics2d.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(SiMianMoTool, "SiMianMoTool")

void SiMianMoTool::Describe(Engine::TypeBuilder<SiMianMoTool>& t) {
    t.Base<Engine::Behaviour>()
        .Field("targetCollider", &SiMianMoTool::targetCollider)
        .Field("sound", &SiMianMoTool::sound);
}

void SiMianMoTool::Start() {
    // Kept in local space because the way back uses LocalMove.
    originPos = transform()->localPosition();
    isReady = true;
    thisCollider = sceneObject()->Get<Engine::BoxCollider2D>();
}

bool SiMianMoTool::OnGrip(Engine::Vector3 world) const {
    // All colliders under the point are checked, so the grip is found even when another one
    // overlaps it.
    for (Engine::Collider2D* hit : Engine::Physics2D::OverlapPointAll({world.x, world.y}))
        if (hit && hit->sceneObject()->name() == kGripName) return true;
    return false;
}

void SiMianMoTool::Update() {
    if (!isReady || !ToolPointer::GuardOn()) return;
    const Engine::Vector3 pointer = ToolPointer::WorldPoint(0, transform()->position());
    if (ToolPointer::Down()) {
        preMousePos = pointer;
        if (OnGrip(pointer)) {
            // Keeps the handle from jumping to the finger. Taken at (2.3, 1.2) with the handle at
            // (2, 1), the offset is (0.3, 0.2), so a pointer at (4, 3) puts it at (3.7, 2.8).
            offset = pointer - transform()->position();
            isDragging = true;
        }
    }
    if (isDragging && ToolPointer::Held()) {
        ToolKit::PlaySound(sound);
        Engine::Vector3 at = pointer - offset;
        at.z = 0;
        transform()->SetPosition(at);
    }
    if (isDragging && ToolPointer::Up()) Release();
}

void SiMianMoTool::Release() {
    ToolKit::StopSound();
    isDragging = false;
    Engine::BoxCollider2D* box = thisCollider.Get();
    Engine::Collider2D* target = targetCollider.Get();
    // A missing box or target counts as a miss. isReady stays true, so the handle can be taken
    // again.
    if (!box || !target || !box->IsTouching(target)) {
        Engine::Tweens::LocalMove(transform(), originPos, kBackSeconds)->SetTarget(this);
        return;
    }
    // Dropped on the mask: the peel runs to its end, and the handle is done with.
    isReady = false;
    // The callback holds a Ref and checks it, since the handle may be gone before the slide ends.
    Engine::Ref<SiMianMoTool> self(this);
    Engine::Tweens::LocalMove(transform(), kPeeledPosition, kPeelSeconds)
        ->SetTarget(this)
        ->OnComplete([self] {
            if (SiMianMoTool* handle = self.Get()) handle->Peeled();
        });
}

void SiMianMoTool::Peeled() {
    if (finished_) return;
    finished_ = true;
    // The step is reported even if the target has already gone.
    if (Engine::Collider2D* target = targetCollider.Get())
        Engine::SceneObject::Destroy(target->sceneObject());
    ToolKit::OnFinishTool("SiMianMoTool");
}

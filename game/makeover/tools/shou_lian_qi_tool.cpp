/*
 * Lets the player drag a device onto a face layer and applies it once on touch. InitTool gives the
 * layer a trigger box, and MoveIn sets isReady when the device has arrived. A touch is noticed
 * either by TouchCallback, polled from Update, or by OnContact; both record targetPos and end in
 * Apply. The `applying` flag is shared by these paths and stays set, so whichever comes first
 * wins.
 */
#include "game/makeover/tools/shou_lian_qi_tool.h"

#include "engine/anim/render_tweens.h"
#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(ShouLianQiTool, "ShouLianQiTool")

void ShouLianQiTool::Describe(Engine::TypeBuilder<ShouLianQiTool>& t) {
    t.Base<ContactTool>().Field("offset", &ShouLianQiTool::offset).Field("sound", &ShouLianQiTool::sound);
}

void ShouLianQiTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    thisCollider = sceneObject()->Get<Engine::BoxCollider2D>();
    if (layer && layer->weipanglian) {
        ToolKit::SetShown(layer->weipanglian.Get(), true);
        // A box of its own, whatever the face carried before.
        ToolKit::DestroyBox(layer->weipanglian.Get());
        targetCollider = ToolKit::EnsureBox(layer->weipanglian.Get());
        if (targetCollider) targetCollider->SetIsTrigger(true);
    }
    // The device comes in only after the camera reset calls back, and isReady waits for the end of
    // that move.
    ToolKit::ResetCamera(1.1f, ToolKit::Bound(this, [this] { MoveIn(); }), 1);
    ToolKit::OpenStepHint("ID_127");
}

void ShouLianQiTool::MoveIn() {
    ToolKit::OwnSequence(*this)->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))->AppendCallback([this] {
        isReady = true;
    });
}

ContactTool::DragStyle ShouLianQiTool::Style() const {
    DragStyle style;
    style.guideOnPress = true;
    style.releaseClosesGuide = true;
    return style;
}

void ShouLianQiTool::Update() {
    // Read before the base update, which may end the drag on release; without the earlier value
    // the test at the let-go frame would be skipped.
    const bool wasDragging = isDragging;
    ContactTool::Update();
    if (!isReady || applying || !ToolPointer::GuardOn()) return;
    // The touch test while the finger moves the device, and once more where it is let go.
    if ((isDragging && ToolPointer::Held()) || (wasDragging && ToolPointer::Up())) TouchCallback();
}

void ShouLianQiTool::TouchCallback() {
    Engine::BoxCollider2D* target = targetCollider.Get();
    if (!target || applying) return;
    // Taken afresh on each test, so Apply settles on where the face is now and not on the default
    // targetPos.
    targetPos = target->transform()->position();
    Engine::BoxCollider2D* own = thisCollider.Get();
    if (!own || !own->IsTouching(target)) {
        DragAreaControl();
        return;
    }
    isDragging = false;
    Apply();
}

Engine::Collider2D* ShouLianQiTool::ContactTarget() const {
    Engine::BoxCollider2D* target = targetCollider.Get();
    // A disabled or destroyed box offers no contact.
    return target && target->enabled() ? target : nullptr;
}

void ShouLianQiTool::OnContact(Engine::Collider2D&) {
    if (Engine::BoxCollider2D* target = targetCollider.Get()) targetPos = target->transform()->position();
    isDragging = false;
    Apply();
}

void ShouLianQiTool::Apply() {
    if (applying) return;
    applying = true;
    isReady = false;  // no second application, no second report
    ToolKit::CloseGuide();
    // Only x and y come from the face; the device keeps its own depth. A face at (0.5, 1.1, 0) and
    // a device at z -2 give (0.5, 1.1, -2).
    Engine::Vector3 settle = targetPos;
    settle.z = transform()->position().z;
    ToolKit::OwnSequence(*this)
        ->Append(ToolKit::OwnMove(*this, nullptr, settle, 0.5f))
        ->AppendCallback([this] {
            ToolKit::PlaySoundOnce(sound);
            MakeoverLinks::VibrateOnce();
            // The box goes at once, so later touch tests find no target.
            if (Engine::BoxCollider2D* target = targetCollider.Get())
                Engine::SceneObject::DestroyImmediate(target);
            if (layer) ToolKit::SetShown(layer->weipanglian.Get(), false);
        })
        ->AppendInterval(0.5f)
        ->AppendCallback([this] {
            // The fade is started on its own and not appended, so the sequence doesn't wait for
            // it; the 1 s interval that follows covers its length. Counted from the touch, the
            // fade runs from 1 to 2 s.
            if (auto* sprite = sceneObject()->Get<Engine::SpriteRenderer>())
                Engine::Tweens::Fade(sprite, 0, 1)->SetId(ToolKit::OwnTweenId(*this));
        })
        ->AppendInterval(1)
        ->AppendCallback([this] {
            // ReportFinish still uses this object after the call, so this depends on Destroy being
            // deferred; DestroyImmediate must not take its place.
            Engine::SceneObject::Destroy(sceneObject());
            ReportFinish();
        });
}

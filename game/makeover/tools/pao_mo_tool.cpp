/*
 * Brings the foam bottle in, lets the shared drag code paint the paomo layer with it, and removes
 * it once the coverage test passes. InitTool prepares the layers and freezes the animation, MoveIn
 * unfreezes it and opens input, and OnPainted closes input and reports.
 */
#include "game/makeover/tools/pao_mo_tool.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/target_layer.h"

ENGINE_COMPONENT(PaoMoTool, "PaoMoTool")

void PaoMoTool::Describe(Engine::TypeBuilder<PaoMoTool>& t) {
    t.Base<OneAreaPaintTool>().Field("DragOffset", &PaoMoTool::DragOffset).Field("sound", &PaoMoTool::sound);
}

Engine::SpriteRenderer* PaoMoTool::PaintLayer() const {
    return layer ? layer->paomo.Get() : nullptr;
}

void PaoMoTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    ResetCamera(1.1f, nullptr);
    StartPainting(PaintLayer());
    SetShown(PaintLayer(), true);
    if (layer) SetShown(layer->shenghucha.Get(), true);
    SetAnimationTimeScale(0);  // the bottle waits on its first frame until it has arrived
    MoveIn();
}

void PaoMoTool::MoveIn() {
    transform()->SetPosition(startPos);
    Engine::Sequence* arrival = Engine::Sequence::Create();
    // The move ends at 1 s, where "open" starts, and input opens at 2 s. A press then replaces
    // "open" with the looping "action1".
    arrival->Append(MoveTool(endPos, 1))
        ->AppendCallback([this] {
            PlayAnimation("open", false);
            SetAnimationTimeScale(1);
        })
        ->AppendInterval(1)
        ->AppendCallback([this] { isReady = true; })
        ->SetTarget(sceneObject());
}

OneAreaPaintTool::DragStyle PaoMoTool::Style() const {
    DragStyle style;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    return style;
}

void PaoMoTool::OnPainted() {
    // There is no exit move as in PowderTool: input closes and the object is given up in the same
    // call.
    isReady = false;
    if (layer) SetShown(layer->shenghucha.Get(), false);
    Engine::SceneObject::Destroy(sceneObject());
    ReportFinish();
}

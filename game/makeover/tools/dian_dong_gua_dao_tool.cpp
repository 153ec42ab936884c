/*
 * Runs one erase step from entry to self-destruction. InitTool starts painting on the `shenghucha`
 * sprite, then MoveIn brings the stage into place and the tool after it. OnPainted ends the step
 * and passes on to MoveOut, which clears isReady, returns the tool to startPos and destroys its
 * object.
 */
#include "game/makeover/tools/dian_dong_gua_dao_tool.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/eye_follow.h"
#include "game/makeover/target_layer.h"

ENGINE_COMPONENT(DianDongGuaDaoTool, "DianDongGuaDaoTool")

void DianDongGuaDaoTool::Describe(Engine::TypeBuilder<DianDongGuaDaoTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("DragOffset", &DianDongGuaDaoTool::DragOffset)
        .Field("sound", &DianDongGuaDaoTool::sound);
}

Engine::SpriteRenderer* DianDongGuaDaoTool::PaintLayer() const {
    return layer ? layer->shenghucha.Get() : nullptr;
}

void DianDongGuaDaoTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    ResetCamera(1.1f, nullptr);
    StartPainting(PaintLayer());
    SetShown(PaintLayer(), true);
    MoveIn();
}

void DianDongGuaDaoTool::MoveIn() {
    // Runs at once when there is no stage, otherwise when the stage has arrived. With a stage the
    // tool is therefore ready after about two seconds, one for each move.
    auto arrive = [this] {
        transform()->SetPosition(startPos);
        MoveTool(endPos, 1)->OnComplete([this] {
            isReady = true;
            if (EyeFollow* eyes = EyeFollow::Ins()) eyes->StartEyeFollow(sceneObject());
        });
    };
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* stage = controller ? controller->curLevelBase.Get() : nullptr;
    if (!stage) {
        arrive();
        return;
    }
    // Started in the same frame as the zoom, this move wins over the zoom's own move.
    Engine::Tweens::Move(stage, kStagePosition, 1)->OnComplete(arrive)->SetTarget(sceneObject());
}

OneAreaPaintTool::DragStyle DianDongGuaDaoTool::Style() const {
    DragStyle style;
    style.holdAnimation = "idle";
    style.releaseAnimation = "idle";
    style.releaseAnimationLoops = false;
    style.dragHaptics = true;
    return style;
}

void DianDongGuaDaoTool::OnPainted() {
    if (EyeFollow* eyes = EyeFollow::Ins()) eyes->EndEyeFollow();
    // The report goes out with the one-second exit still ahead, so it does not depend on that move
    // ending.
    ReportFinish();
    MoveOut();
    // Painting can end with some stubble not yet erased; the remains go here together.
    if (layer) SetShown(layer->shenghucha.Get(), false);
}

void DianDongGuaDaoTool::MoveOut() {
    isReady = false;
    MoveTool(startPos, 1)->OnComplete([this] { Engine::SceneObject::Destroy(sceneObject()); });
}

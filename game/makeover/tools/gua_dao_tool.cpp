/*
 * Wipes one sprite and takes a second one away with it. InitTool starts painting on `paomo` and
 * sends the tool in; once that is painted, both sprites are hidden and MoveOut carries the tool
 * back, reports and destroys it.
 */
#include "game/makeover/tools/gua_dao_tool.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/target_layer.h"

ENGINE_COMPONENT(GuaDaoTool, "GuaDaoTool")

void GuaDaoTool::Describe(Engine::TypeBuilder<GuaDaoTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("DragOffset", &GuaDaoTool::DragOffset)
        .Field("sound", &GuaDaoTool::sound);
}

Engine::SpriteRenderer* GuaDaoTool::PaintLayer() const {
    return layer ? layer->paomo.Get() : nullptr;
}

void GuaDaoTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    ResetCamera(1.1f, nullptr);
    StartPainting(PaintLayer());
    PlayAnimation("open", false);
    MoveIn();
}

void GuaDaoTool::MoveIn() {
    // Ready comes about two seconds after the start: one for the move and one of waiting.
    Engine::Sequence* arrival = Engine::Sequence::Create();
    arrival->Append(MoveTool(endPos, 1))
        ->AppendInterval(1)
        ->AppendCallback([this] { isReady = true; })
        ->SetTarget(sceneObject());
}

OneAreaPaintTool::DragStyle GuaDaoTool::Style() const {
    return DragStyle{};
}

void GuaDaoTool::OnPainted() {
    if (layer) {
        SetShown(layer->paomo.Get(), false);
        SetShown(layer->shenghucha.Get(), false);
    }
    MoveOut();
}

void GuaDaoTool::MoveOut() {
    isReady = false;
    // The report waits for the exit to end and comes before Destroy, while the tool still exists.
    MoveTool(startPos, 1)->OnComplete([this] {
        ReportFinish();
        Engine::SceneObject::Destroy(sceneObject());
    });
}

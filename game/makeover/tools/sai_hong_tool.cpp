/*
 * Runs the blush step from the style choice to the report. A pick on the strip goes through
 * OnSelectCallback, which stores the variant, rebinds the layer and then either just shows it or
 * starts painting. When painting, MoveIn brings the tool in and sets isReady; OnPainted leads to
 * MoveOut, which clears isReady, puts the default material back and reports. InitTool must run
 * before a pick, because the hd names counted there turn a strip position into a variant.
 */
#include "game/makeover/tools/sai_hong_tool.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/core/paint_materials.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(SaiHongTool, "SaiHongTool")

namespace {

std::vector<std::string> Variants() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->saihong) return {};
    return *controller->charDescModel->saihong;
}

}  // namespace

void SaiHongTool::Describe(Engine::TypeBuilder<SaiHongTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("saihongHe", &SaiHongTool::saihongHe)
        .Field("offset", &SaiHongTool::offset)
        .Field("sound", &SaiHongTool::sound);
}

Engine::SpriteRenderer* SaiHongTool::PaintLayer() const {
    return layer ? layer->saihong.Get() : nullptr;
}

void SaiHongTool::InitTool(const ToolInfo*) {
    ToolBase::InitTool(nullptr);
    transform()->SetPosition(startPos);
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    StylePick::OpenStrip(names, "SaiHong", [this](int index) { OnSelectCallback(index); });
    ToolKit::OpenStepHint("ID_135");
    // OpenStrip leaves the strip locked, so icon changes stay off until the camera reset calls
    // back.
    ResetCamera(1.0f, [] { StylePick::SetCanChangeIcon(true); });
}

void SaiHongTool::OnSelectCallback(int index) {
    const int v = StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    // The old variant is hidden while the binding still refers to it, before the set-up below
    // moves it on.
    if (layer) SetShown(layer->saihong.Get(), false);
    StylePick::StoreVariant("_saihong_", v);
    // Only the base set-up is wanted here: this class's own InitTool would open the strip again
    // and count the hd names twice.
    ToolBase::InitTool(nullptr);  // the binding now points at the new variant
    if (StylePick::PickOnly()) {
        SetShown(PaintLayer(), true);
        return;
    }
    StartPainting(PaintLayer());
    SetShown(PaintLayer(), true);
    // A second pick can come during an arrival, whose callbacks would otherwise run on beside the
    // new one.
    if (Engine::Sequence* running = sequence.Get()) running->Kill();
    OpenBox(saihongHe.Get(), kBoxStart);
    MoveIn();
}

void SaiHongTool::MoveIn() {
    const float dip = AnimationDuration("action1");
    transform()->SetPosition(startPos);
    Engine::Sequence* arrival = Engine::Sequence::Create();
    arrival->Append(MoveTool(endPos, 1))
        ->AppendCallback([this] { PlayAnimation("action1", false); })
        ->AppendInterval(dip)
        ->AppendCallback([this] { isReady = true; })
        ->Append(MoveTool(RestPointInView(kRestPosition), 1));
    if (Engine::SkeletonAnimation* box = saihongHe.Get()) {
        arrival->Append(Engine::Tweens::Move(box->transform(), kBoxGone, 0.5f));
        // Two 1 s moves plus the dip have passed at dip + 2, so the fade starts together with the
        // appended slide. With a 0.5 s dip, input opens at 1.5 s, the tool rests at 2.5 s, and the
        // box slides and fades from 2.5 to 3 s.
        arrival->Insert(dip + 2, FadeBox(box, 0, 0.5f));
    }
    arrival->SetTarget(sceneObject());
    sequence = arrival;
    StylePick::SetCanChangeIcon(true);
}

OneAreaPaintTool::DragStyle SaiHongTool::Style() const {
    DragStyle style;
    style.guidePanel = true;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    style.keepZ = false;
    return style;
}

void SaiHongTool::OnPainted() {
    MoveOut();
}

void SaiHongTool::MoveOut() {
    ClearDotLineRect();
    isReady = false;
    BeginExit(MoveTool(startPos, 1))->OnComplete([this] {
        if (Engine::SpriteRenderer* painted = PaintLayer())
            painted->SetMaterial(PaintMaterials::Current().defaultMat);
        // A fresh sequence lets the exit's completion callback return before the step is reported.
        Engine::Sequence::Create()->AppendCallback([this] { ReportFinish(); })->SetTarget(sceneObject());
    });
}

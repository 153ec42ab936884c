/*
 * Brings a tool and its box in, lets the shared drag code dust one layer, then takes the tool out
 * and reports. InitTool shows the layer and starts MoveIn, whose rest place and box delay come
 * from the subclass's ArrivalMoves. After a passed test OnPainted starts MoveOut, which reports
 * when its move is over.
 */
#include "game/makeover/tools/powder_tool.h"
#include "game/makeover/tools/tool_kit.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/drawable_ext.h"
#include "game/core/paint_materials.h"

ENGINE_ABSTRACT_COMPONENT(PowderTool, "PowderTool")

void PowderTool::Describe(Engine::TypeBuilder<PowderTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("fenbingHe", &PowderTool::fenbingHe)
        .Field("offset", &PowderTool::offset)
        .Field("sound", &PowderTool::sound);
}

void PowderTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    ResetCamera(1.1f, nullptr);
    StartPainting(PaintLayer());
    SetShown(PaintLayer(), true);
    OpenBox(fenbingHe.Get(), kBoxStart);
    CloseEye();
    ToolKit::OpenStepHint("ID_133");
    MoveIn();
}

void PowderTool::MoveIn() {
    const float dip = AnimationDuration("action1");
    const Arrival moves = ArrivalMoves();
    transform()->SetPosition(startPos);
    Engine::Sequence* arrival = Engine::Sequence::Create();
    // With a dip of 0.8 s and a boxLeavesAfter of 0.5, the tool arrives at 1 s, takes input from
    // 1.8 s, and the box starts to slide at 2.3 s. Without a skeleton the dip is 0.
    arrival->Append(MoveTool(endPos, 1))
        ->AppendCallback([this] { PlayAnimation("action1", false); })
        ->AppendInterval(dip)
        ->AppendCallback([this, moves] {
            // This move runs beside the sequence, not in it, so the box delay counts from its
            // start.
            MoveTool(RestPointInView(moves.restPosition), 1);
            isReady = true;
        });
    if (moves.boxLeavesAfter > 0) arrival->AppendInterval(moves.boxLeavesAfter);
    if (Engine::SkeletonAnimation* box = fenbingHe.Get()) {
        arrival->Append(Engine::Tweens::Move(box->transform(), kBoxGone, 1));
        arrival->Insert(0.5f, FadeBox(box, 0, 1));
    }
    arrival->SetTarget(sceneObject());
}

OneAreaPaintTool::DragStyle PowderTool::Style() const {
    DragStyle style;
    style.guidePanel = true;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    style.releaseStopsSound = false;
    style.keepZ = false;
    return style;
}

void PowderTool::OnPainted() {
    MoveOut();
}

void PowderTool::MoveOut() {
    // Input closes first so that a drag cannot pull the tool off its way out. The report comes
    // last, after the eyes and the layer's material are set.
    isReady = false;
    MoveTool(startPos, 1)->OnComplete([this] {
        HalfOpenUpEye();
        if (Engine::SpriteRenderer* painted = PaintLayer())
            painted->SetMaterial(PaintMaterials::Current().defaultMat);
        ReportFinish();
    });
}

/*
 * Draws two sprites in turn with one tool, driven by picks from a style strip. A pick lands in
 * OnSelectCallback, which clears the previous run and leads to _SelectDone; that binds the variant
 * and either shows both brows at once or starts painting. From there MoveIn, OnPainted, MoveOut
 * and Connect take the tool from the right brow to the left, with FinishCount choosing the side.
 * The timed steps are owned sequences, so a new pick can stop them part-way.
 */
#include "game/makeover/tools/hua_mei_tool.h"

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/eye_follow.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(HuaMeiTool, "HuaMeiTool")

namespace {

std::vector<std::string> Variants() {
    // A missing link in this chain gives an empty list, so callers need no null checks of their
    // own.
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->huameiRight) return {};
    return *controller->charDescModel->huameiRight;
}

void EndEyeFollow() {
    if (EyeFollow* eyes = EyeFollow::Ins()) eyes->EndEyeFollow();
}

}  // namespace

void HuaMeiTool::Describe(Engine::TypeBuilder<HuaMeiTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("DragOffset", &HuaMeiTool::DragOffset)
        .Field("drawableErase", &HuaMeiTool::drawableErase)
        .Field("sound", &HuaMeiTool::sound);
}

Engine::SpriteRenderer* HuaMeiTool::PaintLayer() const {
    if (!layer) return nullptr;
    // FinishCount switches the side, so it has to be right before MoveIn runs, which focuses on
    // whatever this returns.
    return FinishCount == 0 ? layer->huameiRight.Get() : layer->huameiLeft.Get();
}

DrawableExt* HuaMeiTool::SecondPainter() const {
    return ToolKit::MainMode() ? nullptr : drawableErase.Get();
}

void HuaMeiTool::InitTool(const ToolInfo*) {
    ToolBase::InitTool(nullptr);
    transform()->SetPosition(startPos);
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    StylePick::OpenStrip(names, "HuaMei", ToolKit::BoundPick(this, &HuaMeiTool::OnSelectCallback));
    ToolKit::ResetCamera(kCameraScale, [] { StylePick::SetCanChangeIcon(true); });
    if (ToolKit::MainMode() && MakeoverLinks::IsReturnTool()) {
        transform()->SetLocalScale({0, 0, 0});
        MakeoverLinks::SetHudControlShown(MakeoverLinks::HudControl::NextToolBtn, true);
    }
    ToolKit::OpenStepHint("ID_136");
}

void HuaMeiTool::OnSelectCallback(int stripIndex) {
    // In return mode the way on is shut during the change; _SelectDone opens it again once both
    // brows show.
    if (MakeoverLinks::IsReturnTool()) MakeoverLinks::SetCanNextTool(false);
    const int v = StylePick::VariantIndex(stripIndex, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    // The exit under way and whatever else the previous pick started stop here.
    ToolKit::KillOwnTweens(*this);
    seqMoveOut.Reset();
    isReady = false;
    isDragging = false;
    EndEyeFollow();
    FinishCount = 0;
    ClearDotLineRect();
    if (layer) {
        ToolKit::SetShown(layer->huameiRight.Get(), false);
        ToolKit::SetShown(layer->huameiLeft.Get(), false);
    }
    // Main mode goes straight on. Otherwise the camera first returns to kCameraScale, since the
    // previous run may have left it turned to a brow.
    if (ToolKit::MainMode())
        _SelectDone(v);
    else
        FocusResize(kCameraScale, 1, ToolKit::Bound(this, [this, v] { _SelectDone(v); }));
}

void HuaMeiTool::_SelectDone(int v) {
    ToolKit::OwnSequence(*this)
        ->AppendCallback([this, v] {
            index = v;
            StylePick::StoreVariant("_huameiRight_", v);
            StylePick::StoreVariant("_huameiLeft_", v);
            // The qualified call runs the base setup alone; a plain InitTool would come back to
            // this class and open the strip again. It follows the two stores so that the new
            // variant is already in place.
            ToolBase::InitTool(nullptr);
        })
        ->AppendCallback([this] {
            // Here the pick itself is the result: both brows show finished, and the return skips
            // painting and the tool's entry.
            if (ToolKit::MainMode() && (MakeoverLinks::IsReturnTool() || StylePick::PickOnly())) {
                if (layer) {
                    ToolKit::SetShown(layer->huameiRight.Get(), true);
                    ToolKit::SetShown(layer->huameiLeft.Get(), true);
                }
                MakeoverLinks::SetCanNextTool(true);
                return;
            }
            StartPainting(layer ? layer->huameiRight.Get() : nullptr);
            if (layer) ToolKit::SetShown(layer->huameiRight.Get(), true);
            if (CanvasController* controller = CanvasController::Ins())
                if (Engine::Transform* parent = controller->toolParent.Get()) transform()->SetParent(parent);
            MoveIn();
            toolAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
        });
}

void HuaMeiTool::MoveIn() {
    transform()->SetPosition(startPos);
    Engine::SpriteRenderer* brow = PaintLayer();
    Engine::Ref<Engine::Transform> focus(brow ? brow->transform() : nullptr);
    // The tool is ready 1.5 s after the sequence starts: 1 s for the focus and 0.5 s for the move.
    // The end point is an argument, so it is worked out now, before the focus move begins.
    ToolKit::OwnSequence(*this)
        ->AppendCallback([this, focus] { FocusOnLayer(focus.Get(), 1, nullptr, true, true); })
        ->AppendInterval(1)
        ->Append(ToolKit::OwnMove(*this, nullptr, RestPointInView(RestPlace(endPos)), 0.5f))
        ->AppendCallback([this] {
            if (EyeFollow* eyes = EyeFollow::Ins()) eyes->StartEyeFollow(sceneObject());
            isReady = true;
        });
}

OneAreaPaintTool::DragStyle HuaMeiTool::Style() const {
    DragStyle style;
    style.guidePanel = FinishCount == 0;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    style.keepZ = true;
    return style;
}

void HuaMeiTool::OnPainted() {
    if (FinishCount == 0) {
        // The right brow is settled here, before Connect hands the painter to the left one.
        if (layer) ToolKit::DrawWhole(layer->huameiRight.Get());
        MoveOut();
        return;
    }
    // The left brow: the step is done.
    ClearDotLineRect();
    EndEyeFollow();
    isReady = false;
    StylePick::SetCanChangeIcon(false);
    FocusReset(1, nullptr);
    CanvasController* controller = CanvasController::Ins();
    const bool onlyTool =
        controller && controller->charDescModel->GetLevelToolCount(controller->curLevelIndex) == 1;
    // The report follows the 1 s exit. When this is the level's single tool, the strip unlocks 1.1
    // s after that, so 2.1 s after the left brow is covered.
    Engine::Sequence* exit = ToolKit::OwnSequence(*this);
    exit->Append(ToolKit::OwnMove(*this, nullptr, startPos, 1))->AppendCallback([this] { ReportFinish(); });
    // The level ends with the strip still open: after a moment another shape may be picked.
    if (onlyTool) exit->AppendInterval(1.1f)->AppendCallback([] { StylePick::SetCanChangeIcon(true); });
    seqMoveOut = exit;
}

void HuaMeiTool::MoveOut() {
    ClearDotLineRect();
    EndEyeFollow();
    isReady = false;
    // Still 0 when the right brow has just been finished, so the left one follows; at 1 the tool
    // simply leaves.
    const bool connect = FinishCount == 0;
    Engine::Sequence* exit = ToolKit::OwnSequence(*this);
    exit->Append(ToolKit::OwnMove(*this, nullptr, startPos, 1));
    if (connect) exit->AppendCallback([this] { Connect(); });
    seqMoveOut = exit;
}

void HuaMeiTool::Connect() {
    // Set before MoveIn, which asks PaintLayer for its focus; a 0 here would send the tool back to
    // the right brow.
    FinishCount = 1;
    StylePick::StoreVariant("_huameiLeft_", index);
    ToolBase::InitTool(nullptr);
    StartPainting(layer ? layer->huameiLeft.Get() : nullptr);
    if (layer) ToolKit::SetShown(layer->huameiLeft.Get(), true);
    MoveIn();
}

// Makes PaintLayer answer the right brow again, but starts no painting or move by itself.
void HuaMeiTool::ResetSide() {
    FinishCount = 0;
    ClearDotLineRect();
}

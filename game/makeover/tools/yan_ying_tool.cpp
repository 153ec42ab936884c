/*
 * Runs the two-sided eye-shadow step from the strip to the finish report. A pick stops whatever
 * the last one started, rebinds the layer and ends in _SelectDone, which either just shows the
 * result or turns the stage and brings the tool in. From then on OnPainted drives the flow: the
 * first covered side leads to SwitchToLeftEye, the second to FinishPainting. These steps share
 * eyeIndex, targetLayer and isReady, and the delays are tweens owned by the tool, so killing its
 * tweens cancels a half-finished switch or arrival.
 */
#include "game/makeover/tools/yan_ying_tool.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(YanYingTool, "YanYingTool")

namespace {

// Gives a copy, empty while the controller, its description or the list is absent, so callers can
// take its size without checks.
std::vector<std::string> Variants() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->yanying.biyanyingRight)
        return {};
    return *controller->charDescModel->yanying.biyanyingRight;
}

}  // namespace

void YanYingTool::Describe(Engine::TypeBuilder<YanYingTool>& t) {
    t.Base<OneAreaPaintTool>().Field("offset", &YanYingTool::offset).Field("sound", &YanYingTool::sound);
}

void YanYingTool::InitTool(const ToolInfo*) {
    ToolBase::InitTool(nullptr);
    transform()->SetPosition(startPos);
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    if (ToolKit::MainMode()) {
        // In return mode the zero scale keeps the tool out of sight: the look is already painted,
        // and picks only swap the variant.
        if (MakeoverLinks::IsReturnTool()) {
            transform()->SetLocalScale({0, 0, 0});
            MakeoverLinks::SetHudControlShown(MakeoverLinks::HudControl::NextToolBtn, true);
        } else {
            // A fresh eye-shadow step starts the eyes over: the eyeliner is painted after it.
            SetYanYingFinished(false);
            SetYanXianFinished(false);
        }
    }
    StylePick::OpenStrip(names, "YanYing", ToolKit::BoundPick(this, &YanYingTool::OnSelectCallback));
    ToolKit::OpenStepHint("ID_138");
    // The strip is already open here, but picks are unlocked only by the callback at the end of
    // the zoom.
    ToolKit::ResetCamera(kCameraScale, [] { StylePick::SetCanChangeIcon(true); });
}

void YanYingTool::OnSelectCallback(int index) {
    // The next-tool step stays blocked while the layers are swapped; _SelectDone allows it again.
    if (MakeoverLinks::IsReturnTool()) MakeoverLinks::SetCanNextTool(false);
    const int v = StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    // Whatever the previous pick started (an arrival, the switch to the left side) stops here.
    ToolKit::KillOwnTweens(*this);
    // The killed arrival can no longer run its completion, so readiness is cleared here and set
    // again by the next MoveIn.
    isReady = false;
    isDragging = false;
    // This must come before the rebind below: afterwards these fields lead to the new variant and
    // the old layers could no longer be hidden.
    if (layer) {
        for (Engine::SpriteRenderer* r : {layer->banzhengyanyingRight.Get(), layer->banzhengyanyingLeft.Get(),
                                          layer->zhengdayanyingRight.Get(), layer->zhengdayanyingLeft.Get(),
                                          layer->biyanyingRight.Get(), layer->biyanyingLeft.Get()})
            ToolKit::SetShown(r, false);
    }
    // FinishPainting does nothing while this flag is set, so without clearing it a second pick
    // could be painted but would never finish.
    SetYanYingFinished(false);
    eyeIndex = 0;
    StylePick::StoreVariant("_yanying_", v);
    ToolBase::InitTool(nullptr);  // the binding now points at the new variant
    drawable = sceneObject()->Get<DrawableExt>();
    // PaintLayer returns null from here until SetPaintOnRight chooses the new layer.
    targetLayer.Reset();
    if (ToolKit::MainMode()) {
        _SelectDone();
    } else {
        // Outside main mode the zoom comes first, and the selection continues only when it has
        // ended.
        FocusResize(kCameraScale, 1, ToolKit::Bound(this, [this] { _SelectDone(); }));
    }
}

void YanYingTool::_SelectDone() {
    if (ToolKit::MainMode() && MakeoverLinks::IsReturnTool()) {
        if (layer) {
            ToolKit::SetShown(layer->zhengdayanyingLeft.Get(), true);
            ToolKit::SetShown(layer->zhengdayanyingRight.Get(), true);
        }
        MakeoverLinks::SetCanNextTool(true);
        SetYanYingFinished(true);
        return;
    }
    // Both modes aim at the closed-eye layer's transform, even though DIY paints the open-eye one.
    FocusOnLayer(layer && layer->biyanyingRight ? layer->biyanyingRight->transform() : nullptr, 1,
                 ToolKit::Bound(this,
                                [this] {
                                    // The eye state also decides which layers show, so it is set
                                    // before SetPaintOnRight shows the layer to paint.
                                    if (ToolKit::MainMode()) CloseEye();
                                    SetPaintOnRight();
                                    MoveIn();
                                }),
                 true, true);
}

// Hides the left layer of the pair in use, so that only the side being painted carries the new
// colour, then hands the right one to StartPainting.
void YanYingTool::SetPaintOnRight() {
    if (!layer) return;
    if (ToolKit::MainMode()) {
        ToolKit::SetShown(layer->biyanyingLeft.Get(), false);
        targetLayer = layer->biyanyingRight;
    } else {
        ToolKit::SetShown(layer->zhengdayanyingLeft.Get(), false);
        targetLayer = layer->zhengdayanyingRight;
    }
    ToolKit::SetShown(targetLayer.Get(), true);
    StartPainting(targetLayer.Get());
}

void YanYingTool::MoveIn() {
    // Jumping to startPos first gives the same one-second arrival even when a pick caught the tool
    // halfway. Dragging waits for isReady, set on completion.
    transform()->SetPosition(startPos);
    ToolKit::OwnMove(*this, nullptr, RestPointInView(RestPlace(endPos)), 1)
        ->OnComplete(ToolKit::Bound(this, [this] { isReady = true; }));
}

void YanYingTool::MoveOut() {
    isReady = false;
    ToolKit::OwnMove(*this, nullptr, startPos, 1);
}

OneAreaPaintTool::DragStyle YanYingTool::Style() const {
    DragStyle style;
    // The guide panel is asked for on the right side only; by the left one the player knows the
    // gesture.
    style.guidePanel = eyeIndex == 0;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    style.keepZ = false;
    return style;
}

void YanYingTool::OnPainted() {
    if (eyeIndex == 1) {
        FinishPainting();
        return;
    }
    // The right side counts as done before every spot is covered, so the rest is filled in;
    // dropping its collider keeps later strokes off it.
    if (Engine::SpriteRenderer* done = targetLayer.Get()) {
        ToolKit::DrawWhole(done);
        ToolKit::DestroyBox(done);
    }
    SwitchToLeftEye();
    eyeIndex = 1;
}

// Timeline from the start of the sequence: at 0 s the eyes open and the tool leaves, at 1 s it has
// reached startPos and the left layer is prepared, at about 2 s MoveIn has ended and painting can
// begin. The stage turns during the first second.
void YanYingTool::SwitchToLeftEye() {
    const bool main = ToolKit::MainMode();
    if (main && layer) ToolKit::SetShown(layer->biyanyingRight.Get(), false);
    FocusOnLayer(layer && layer->biyanyingLeft ? layer->biyanyingLeft->transform() : nullptr, 1, nullptr,
                 false, true);
    Engine::Sequence* sequence = ToolKit::OwnSequence(*this);
    sequence
        ->AppendCallback([this] {
            // The eyes open before the layers are set, so the finished right side shows and the
            // unpainted left one stays hidden.
            OpenUpEye();
            if (layer) {
                ToolKit::SetShown(layer->zhengdayanyingRight.Get(), true);
                ToolKit::SetShown(layer->zhengdayanyingLeft.Get(), false);
            }
            MoveOut();
        })
        ->AppendInterval(1)
        ->AppendCallback([this, main] {
            if (!layer) return;
            if (main) {
                // Closing the eyes again needs the closed-eye right layer back, which was hidden
                // at the start of the switch.
                CloseEye();
                ToolKit::SetShown(layer->biyanyingRight.Get(), true);
                targetLayer = layer->biyanyingLeft;
            } else {
                ToolKit::SetShown(layer->zhengdayanyingRight.Get(), true);
                targetLayer = layer->zhengdayanyingLeft;
            }
            // The side to paint shows while it is painted (the eye state leaves it hidden).
            ToolKit::SetShown(targetLayer.Get(), true);
            if (Engine::SpriteRenderer* target = targetLayer.Get())
                LoadDotLineRect(target->transform(), true);
            StartPainting(targetLayer.Get());
            MoveIn();
        });
}

void YanYingTool::FinishPainting() {
    isReady = false;
    // Locks the strip so that no new pick interrupts the exit.
    StylePick::SetCanChangeIcon(false);
    ToolKit::OwnSequence(*this)->AppendCallback([this] {
        // The flag is tested and set together, so a second call in the same pick neither moves the
        // tool again nor reports twice.
        if (YanYingFinished()) return;
        SetYanYingFinished(true);
        OpenUpEye();
        FocusReset(1, nullptr);
        ClearDotLineRect();
        // The step is reported only when the one-second move back to startPos has completed.
        BeginExit(ToolKit::OwnMove(*this, nullptr, startPos, 1))->OnComplete(ToolKit::Bound(this, [this] {
            ReportFinish();
        }));
    });
}

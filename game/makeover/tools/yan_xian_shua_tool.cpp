/*
 * Lets the player pick a variant on the style strip, then paints it on the right eye and after
 * that on the left. InitTool only opens the strip; each pick enters OnSelectCallback, which clears
 * the previous look and either shows the finished one at once or starts painting through
 * _SelectDone. eyeIndex (0 right, 1 left) decides what OnPainted does next: switch eyes or finish.
 * isReady is true only between the tool's arrival and its next exit or pick.
 */
#include "game/makeover/tools/yan_xian_shua_tool.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/character_desc_model.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/eye_follow.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(YanXianShuaTool, "YanXianShuaTool")

namespace {

// InitTool builds the strip from this list and OnSelectCallback counts it again, so positions and
// variants agree as long as both use it. It is empty when the controller, its model or the list is
// absent.
std::vector<std::string> Variants() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->yanxian.banzhengyanxianRight)
        return {};
    return *controller->charDescModel->yanxian.banzhengyanxianRight;
}

void EndEyeFollow() {
    if (EyeFollow* eyes = EyeFollow::Ins()) eyes->EndEyeFollow();
}

}  // namespace

void YanXianShuaTool::Describe(Engine::TypeBuilder<YanXianShuaTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("offset", &YanXianShuaTool::offset)
        .Field("sound", &YanXianShuaTool::sound);
}

void YanXianShuaTool::InitTool(const ToolInfo*) {
    ToolBase::InitTool(nullptr);
    transform()->SetPosition(startPos);
    // Adds to hdCount, which OnSelectCallback needs later, so it belongs in this one-time setup
    // and not in the pick, where the count would grow each time.
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    StylePick::OpenStrip(names, "YanXian", ToolKit::BoundPick(this, &YanXianShuaTool::OnSelectCallback));
    ToolKit::OpenStepHint("ID_139");
    // Opening the strip locked it, and this callback unlocks it after the zoom. The strip must be
    // opened first, because without a controller the callback runs immediately and a later lock
    // would stay on. It captures nothing, so it works even if the tool has gone.
    ToolKit::ResetCamera(kCameraScale, [] { StylePick::SetCanChangeIcon(true); });
}

void YanXianShuaTool::OnSelectCallback(int index) {
    // With holidays first, 10 variants and hdCount 3, position 0 gives 0 - 3 + 10 = 7 and position
    // 3 gives 0.
    const int v = StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    // A pick can arrive while the tool is moving or changing eyes. Old tweens are stopped before
    // anything is reset, or their callbacks would show layers of the earlier look and set isReady
    // again.
    ToolKit::KillOwnTweens(*this);
    isReady = false;
    isDragging = false;
    EndEyeFollow();
    if (layer) {
        for (Engine::SpriteRenderer* r :
             {layer->zhengdayanxianRight.Get(), layer->zhengdayanxianLeft.Get(),
              layer->banzhengyanxianRight.Get(), layer->banzhengyanxianLeft.Get()})
            ToolKit::SetShown(r, false);
    }
    // Must be cleared, since FinishPainting returns early while it is set. eyeIndex goes back to 0
    // as well, so a pick made during the left eye starts over on the right.
    SetYanXianFinished(false);
    eyeIndex = 0;
    StylePick::StoreVariant("_yanxian_", v);
    ToolBase::InitTool(nullptr);
    // Fetched on every pick because the pick-only branch below empties it.
    drawable = sceneObject()->Get<DrawableExt>();
    targetLayer.Reset();
    if (!ToolKit::MainMode()) {
        FocusResize(kCameraScale, 1, ToolKit::Bound(this, [this] { _SelectDone(); }));
        return;
    }
    if (StylePick::PickOnly()) {
        // The level's last step is done and the strip stayed open: the new look, nothing painted.
        drawable.Reset();
        if (layer) {
            ToolKit::SetShown(layer->zhengdayanxianRight.Get(), true);
            ToolKit::SetShown(layer->zhengdayanxianLeft.Get(), true);
        }
        // Restores the flag cleared above; nothing is reported, as this branch only swaps the
        // look.
        SetYanXianFinished(true);
        return;
    }
    _SelectDone();
}

// Everything waits for the one-second turn: the layer is made ready for painting and only then
// does the tool come in.
void YanXianShuaTool::_SelectDone() {
    FocusOnLayer(layer && layer->yanpiRight ? layer->yanpiRight->transform() : nullptr, 1,
                 ToolKit::Bound(this,
                                [this] {
                                    OpenUpEye();
                                    SetPaintOnRight();
                                    MoveIn();
                                }),
                 true, true);
}

void YanXianShuaTool::SetPaintOnRight() {
    targetLayer = layer ? layer->banzhengyanxianRight : Engine::Ref<Engine::SpriteRenderer>();
    ToolKit::SetShown(targetLayer.Get(), true);
    StartPainting(targetLayer.Get());
}

// Serves both eyes, so it depends on targetLayer and eyeIndex being set beforehand. The scale is
// restored because FinishPainting shrinks the tool.
void YanXianShuaTool::MoveIn() {
    transform()->SetLocalScale({1, 1, 1});
    ToolKit::OwnMove(*this, nullptr, RestPointInView(RestPlace(endPos)), 1)
        ->OnComplete(ToolKit::Bound(this, [this] {
            HalfOpenUpEye();
            ToolKit::SetShown(targetLayer.Get(), true);
            // While the left eye is painted, the finished right line has to stay visible beside
            // it.
            if (eyeIndex == 1 && layer) ToolKit::SetShown(layer->banzhengyanxianRight.Get(), true);
            isReady = true;
            if (EyeFollow* eyes = EyeFollow::Ins()) eyes->StartEyeFollow(sceneObject());
        }));
}

// Has no completion callback: SwitchToLeftEye waits a matching interval of 1 s, so the two
// durations must change together.
void YanXianShuaTool::MoveOut() {
    isReady = false;
    ToolKit::OwnMove(*this, nullptr, startPos, 1);
}

OneAreaPaintTool::DragStyle YanXianShuaTool::Style() const {
    DragStyle style;
    style.guidePanel = eyeIndex == 0;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    style.keepZ = false;
    return style;
}

void YanXianShuaTool::OnPainted() {
    EndEyeFollow();
    if (eyeIndex == 1) {
        FinishPainting();
        return;
    }
    // The right layer drops its mask, so small gaps left by the brush are filled, and it loses its
    // box, so it no longer takes contact.
    if (Engine::SpriteRenderer* done = targetLayer.Get()) {
        ToolKit::DrawWhole(done);
        ToolKit::DestroyBox(done);
    }
    // Set before the switch because Style and MoveIn read it for the left eye.
    eyeIndex = 1;
    SwitchToLeftEye();
}

void YanXianShuaTool::SwitchToLeftEye() {
    FocusOnLayer(layer && layer->yanpiLeft ? layer->yanpiLeft->transform() : nullptr, 1, nullptr, true, true);
    ToolKit::OwnSequence(*this)
        ->AppendCallback([this] {
            OpenUpEye();
            if (layer) {
                // With the eyes open during the change, the right eye shows its finished line and
                // the left none, as it is not painted yet.
                ToolKit::SetShown(layer->zhengdayanxianRight.Get(), true);
                ToolKit::SetShown(layer->zhengdayanxianLeft.Get(), false);
            }
            MoveOut();
        })
        ->AppendInterval(1)
        ->AppendCallback([this] {
            HalfOpenUpEye();
            if (!layer) return;
            ToolKit::SetShown(layer->banzhengyanxianRight.Get(), true);
            // The target changes only after the tool has left, and before MoveIn, whose callback
            // shows targetLayer. The tool is ready again 2 s after the switch began.
            targetLayer = layer->banzhengyanxianLeft;
            ToolKit::SetShown(targetLayer.Get(), true);
            StartPainting(targetLayer.Get());
            MoveIn();
        });
}

void YanXianShuaTool::FinishPainting() {
    isReady = false;
    // Lets the ending run once per pick, so a repeated call cannot report the step twice.
    if (YanXianFinished()) return;
    SetYanXianFinished(true);
    ClearDotLineRect();
    OpenUpEye();
    if (Engine::Collider2D* own = sceneObject()->Get<Engine::Collider2D>()) own->SetEnabled(false);
    // Shrunk at once to a hundredth, so the exit move is practically invisible.
    transform()->SetLocalScale({0.01f, 0.01f, 0});
    // The report waits for the end of the move; if KillOwnTweens stops the move first, this
    // callback does not run.
    BeginExit(ToolKit::OwnMove(*this, nullptr, startPos, 1))->OnComplete(ToolKit::Bound(this, [this] {
        ReportFinish();
    }));
    FocusReset(1, nullptr);
}

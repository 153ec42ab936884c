/*
 * Drives the lipstick step on top of OneAreaPaintTool, which calls back into OnPainted when the
 * area is covered. A pick goes through OnSelectCallback, which clears the mouth, to _SelectDone,
 * which binds the variant and either shows the finished lips or starts painting and calls MoveIn.
 * OnPainted swaps the layers and MoveOut ends the step. `isReady` marks the span between arrival
 * and exit.
 */
#include "game/makeover/tools/kou_hong_tool.h"

#include "game/core/audio_manager.h"
#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(KouHongTool, "KouHongTool")

namespace {

// Returns a copy of the lipstick list, or an empty one when the controller, the character
// description or the list is absent.
std::vector<std::string> Variants() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->kouhong) return {};
    return *controller->charDescModel->kouhong;
}

}  // namespace

void KouHongTool::Describe(Engine::TypeBuilder<KouHongTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("DragOffset", &KouHongTool::DragOffset)
        .Field("sounds", &KouHongTool::sounds);
}

Engine::SpriteRenderer* KouHongTool::PaintLayer() const {
    return layer ? layer->kouhong.Get() : nullptr;
}

// Null when the template has fewer than two sounds.
std::shared_ptr<Engine::AudioClip> KouHongTool::DragSound() const {
    return sounds.size() > 1 ? sounds[1] : nullptr;
}

void KouHongTool::InitTool(const ToolInfo*) {
    ToolBase::InitTool(nullptr);
    transform()->SetPosition(startPos);
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    StylePick::OpenStrip(names, "KouHong", [this](int index) { OnSelectCallback(index); });
    ToolKit::OpenStepHint("ID_141");
    ResetCamera(1.1f, [] { StylePick::SetCanChangeIcon(true); });
}

// Turns the strip position into a variant index and hides the old look before that variant is
// bound. In DIY mode the direct children of `zuibu` are all switched off first, so `zuiba` has to
// be shown after the loop.
void KouHongTool::OnSelectCallback(int index) {
    const int v = StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    PlayAnimation("open", false);
    SetAnimationTimeScale(0);  // held on its first frame until the tool has arrived
    CanvasController* controller = CanvasController::Ins();
    if (controller && controller->isDIY) {
        // DIY: the bare lips first, whatever the mouth showed.
        if (Engine::SceneObject* mouth = layer ? layer->LoadLayerObject("zuibu") : nullptr)
            for (int i = 0; i < mouth->transform()->childCount(); ++i)
                mouth->transform()->GetChild(i)->sceneObject()->SetActive(false);
        if (layer) SetShown(layer->zuiba.Get(), true);
        FocusResize(1.1f, 1, [this, v] { _SelectDone(v); });
        return;
    }
    if (layer) {
        SetShown(layer->kouhongzhang.Get(), false);
        SetShown(layer->kouhong.Get(), false);
    }
    _SelectDone(v);
}

// `index` is already a variant index, not a strip position. The order matters: the variant is
// stored, the base InitTool binds the layers to it, and only then does the second callback look up
// PaintLayer, so that the mask is started on the new lipstick.
void KouHongTool::_SelectDone(int index) {
    Engine::Sequence* apply = Engine::Sequence::Create();
    apply
        ->AppendCallback([this, index] {
            ClearDotLineRect();
            StylePick::StoreVariant("_kouhong_", index);
            ToolBase::InitTool(nullptr);  // the binding now points at the new variant
        })
        ->AppendCallback([this] {
            if (StylePick::PickOnly()) {
                if (layer) SetShown(layer->kouhongzhang.Get(), true);
                return;
            }
            StartPainting(PaintLayer());
            SetShown(PaintLayer(), true);
            if (CanvasController* controller = CanvasController::Ins())
                if (Engine::Transform* parent = controller->toolParent.Get()) transform()->SetParent(parent);
            MoveIn();
        })
        ->SetTarget(sceneObject());
}

// The tool becomes ready only when the one-second move is complete; that is also when the time
// scale of 1 releases the animation OnSelectCallback froze. With no sounds in the template a null
// clip is passed on.
void KouHongTool::MoveIn() {
    transform()->SetPosition(startPos);
    MoveTool(endPos, 1)->OnComplete([this] {
        SetAnimationTimeScale(1);
        if (AudioManager* audio = AudioManager::Ins())
            audio->PlaySoundOnce(sounds.empty() ? nullptr : sounds[0]);
        isReady = true;
        StylePick::SetCanChangeIcon(true);
    });
}

OneAreaPaintTool::DragStyle KouHongTool::Style() const {
    DragStyle style;
    style.guidePanel = true;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    return style;
}

void KouHongTool::OnPainted() {
    if (layer) {
        SetShown(layer->kouhongzhang.Get(), true);
        SetShown(layer->kouhong.Get(), false);
        SetShown(layer->zuiba.Get(), false);
    }
    MoveOut();
}

// `isReady` drops before the exit move starts. The step is reported once the tool is back at
// `startPos`, without waiting for FocusReset to end.
void KouHongTool::MoveOut() {
    ClearDotLineRect();
    isReady = false;
    BeginExit(MoveTool(startPos, 1))->OnComplete([this] {
        FocusReset(1, nullptr);
        ReportFinish();
    });
}

/*
 * Runs the nose step as two tools built on one base. InitTool binds the layer, prepares the
 * painter and contact box, and calls MoveIn; the first contact then calls Attach, whose sequence
 * snaps the tool on, starts PaintingRoutine and ends in WayOut. The brush's WayOut starts the pen
 * by calling its InitTool, and only the pen reports the step. Everything works on targetLayer,
 * which has to be read again from the binding after each rebind, together with its box and the
 * painter's setup.
 */
#include "game/makeover/tools/mei_zhuang_dan_tool.h"

#include <limits>

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/io/resources.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/core/ui_mgr.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

// Attach is pure virtual, so NoseTool cannot be created itself and is registered as abstract; the
// two tools below are the creatable ones.
ENGINE_ABSTRACT_COMPONENT(NoseTool, "NoseTool")
ENGINE_COMPONENT(MeiZhuangDanTool, "MeiZhuangDanTool")
ENGINE_COMPONENT(GaoGuangBiTool, "GaoGuangBiTool")

namespace {

// Returns a copy of the list, or an empty one when the controller, the description or the list is
// absent. The brush then counts 0 variants.
std::vector<std::string> Variants() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->biziyinying) return {};
    return *controller->charDescModel->biziyinying;
}

// The layer shown and drawn (its object may have been hidden by the character template).
void ShowLayer(Engine::SpriteRenderer* layer) {
    if (!layer) return;
    layer->sceneObject()->SetActive(true);
    layer->SetEnabled(true);
}

// The object is hidden first, so it stays out of sight even when there is no controller or
// toolParent to move it to.
void ParkUnderToolParent(Engine::SceneObject* object) {
    if (!object) return;
    object->SetActive(false);
    if (CanvasController* controller = CanvasController::Ins())
        if (Engine::Transform* parent = controller->toolParent.Get()) object->transform()->SetParent(parent);
}

void CloseStrip() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose(Core::ScreenType::ToolSelectPanel);
}

}  // namespace

// ---- shared -------------------------------------------------------------------------------------

void NoseTool::Describe(Engine::TypeBuilder<NoseTool>& t) {
    // Only the template's own values are described here. The snap position, painter and target
    // layer are set at run time by InitTool and Attach.
    t.Base<ContactTool>().Field("offset", &NoseTool::offset).Field("sound", &NoseTool::sound);
}

// Shared by the start and by every pick. Killing the tool's own tweens first keeps a pick made
// during an arrival from leaving two sequences moving the tool, and isReady stays false until the
// last callback of the new one.
void NoseTool::MoveIn() {
    ToolKit::KillOwnTweens(*this);
    isReady = false;
    transform()->SetPosition(startPos);
    ToolKit::OwnSequence(*this)->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))->AppendCallback([this] {
        PlayAnimation("open", false);
        isReady = true;
    });
}

ContactTool::DragStyle NoseTool::Style() const {
    DragStyle style;
    style.releaseAnimation = "idle";
    return style;
}

// Gives null without a layer, without a box or with a disabled box. EnsureBox must therefore have
// run on the current targetLayer before the tool can touch anything.
Engine::Collider2D* NoseTool::ContactTarget() const {
    Engine::SpriteRenderer* target = targetLayer.Get();
    auto* box = target ? target->sceneObject()->Get<Engine::BoxCollider2D>() : nullptr;
    return box && box->enabled() ? box : nullptr;
}

// Dragging stops on every call, but the flag is set before Attach and is not cleared again, so a
// tool attaches once in its life.
void NoseTool::OnContact(Engine::Collider2D&) {
    isDragging = false;
    if (isTrggerEntered) return;
    isTrggerEntered = true;
    Attach();
}

// Dividing by 200 turns pixels into units and halves them in one go: a 300 pixel sprite at y 2 has
// its top at 2 + 1.5 = 3.5. Without a layer the tool's own height stands in.
float NoseTool::LayerTop() const {
    Engine::SpriteRenderer* target = targetLayer.Get();
    if (!target) return transform()->position().y;
    return target->transform()->position().y + ToolKit::SpriteHeightPixels(target) / 200.0f;
}

// Position and height are read once, so the stroke keeps its path even if the layer moves
// meanwhile. For a 300 pixel sprite at y 2 and a duration of 1.5 s, it runs from 3.5 to 0.5 at 2
// units a second.
Engine::Routine NoseTool::PaintingRoutine(float duration, Engine::Vector2 off) {
    Engine::Ref<Engine::SpriteRenderer> target = targetLayer;
    if (!target) co_return;
    const Engine::Vector3 at = target->transform()->position();
    const float height = ToolKit::SpriteHeightPixels(target.Get()) / 100.0f;
    const float end = at.y - height * 0.5f;
    // A missing animation length must not divide by zero: the infinite speed ends the loop after a
    // single step.
    const float speed = duration > 0 ? height / duration : std::numeric_limits<float>::infinity();
    float stroke = at.y + height * 0.5f;
    // The test comes before the step, so the first stamp is already one step below the top and the
    // last one lands on or past the bottom.
    while (stroke > end) {
        stroke -= Engine::Time::deltaTime() * speed;
        if (DrawableExt* painter = drawable.Get()) painter->UpdatePaint({at.x, stroke}, off);
        co_await Engine::Wait::Frame();
    }
}

// ---- the contour brush --------------------------------------------------------------------------

void MeiZhuangDanTool::Describe(Engine::TypeBuilder<MeiZhuangDanTool>& t) {
    t.Base<NoseTool>().Field("gaoguangbiObj", &MeiZhuangDanTool::gaoguangbiObj);
}

// Under toolParent the pen is no longer part of the brush's own hierarchy, so destroying the brush
// in WayOut does not take the pen with it.
void MeiZhuangDanTool::ParkPen() {
    ParkUnderToolParent(gaoguangbiObj.Get());
}

// The base call comes first because it sets the binding that `layer` is read from below. The steps
// after the strip run in both cases, with or without a choice of variants.
void MeiZhuangDanTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    focusOnLayerOffset = kNoseFocusOffset;
    drawable = sceneObject()->Get<DrawableExt>();
    if (DrawableExt* painter = drawable.Get(); painter && layer && layer->biziyinying)
        painter->InitPaint(layer->biziyinying.Get());
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    if (names.size() > 1) {
        StylePick::OpenStrip(names, "MeiZhuangDan",
                             ToolKit::BoundPick(this, &MeiZhuangDanTool::OnSelectCallback));
        // Attach switches icon changes off, so they are switched on again for each newly opened
        // strip.
        StylePick::SetCanChangeIcon(true);
    } else {
        // With one variant or none, the pick is made at once. The code below then reads the
        // rebound layer and calls MoveIn a second time, which replaces the arrival started by the
        // pick.
        OnSelectCallback(0);
    }
    targetLayer = layer ? layer->biziyinying : Engine::Ref<Engine::SpriteRenderer>();
    ShowLayer(targetLayer.Get());
    // Before any pick the brush works on the variant bound now: it needs its contact box, and
    // the pen must wait where the brush hands over.
    ToolKit::EnsureBox(targetLayer.Get());
    ParkPen();
    ToolKit::OpenStepHint("ID_134");
    MoveIn();
}

// The order matters: store the variant, hide the old layer, rebind, then take targetLayer, its box
// and the painter from the new binding.
void MeiZhuangDanTool::OnSelectCallback(int index) {
    const int v = StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    StylePick::StoreVariant("_meizhuangdan_", v);
    // Must happen before the rebind; afterwards `layer` names the new variant and the old picture
    // could no longer be reached from here to hide it.
    if (layer) ToolKit::SetShown(layer->biziyinying.Get(), false);
    ToolBase::InitTool(nullptr);  // the binding now names the chosen variant
    targetLayer = layer ? layer->biziyinying : Engine::Ref<Engine::SpriteRenderer>();
    ToolKit::EnsureBox(targetLayer.Get());
    if (Engine::SpriteRenderer* target = targetLayer.Get())
        FocusOnLayer(target->transform(), 1, nullptr, true, false);
    FocusResize(kFocusScale, 1, nullptr);
    ParkPen();
    ShowLayer(targetLayer.Get());
    // The painter was last prepared for the previous variant's layer, so it has to be set up again
    // for this one.
    if (DrawableExt* painter = drawable.Get(); painter && targetLayer) painter->InitPaint(targetLayer.Get());
    MoveIn();
}

// For a layer at (0, 2) with its top at 3.5, the tool snaps to (4.5, 0.5). With T = 2 the snap
// ends at 0.5 s, the left stroke runs to 1.5 s, the right one to 2.5 s, and then WayOut is called.
void MeiZhuangDanTool::Attach() {
    ToolKit::CloseGuide();
    const Engine::Vector3 at = targetLayer ? targetLayer->transform()->position() : transform()->position();
    animStartPos = {at.x + 4.5f, LayerTop() - 3, 0};
    ToolKit::PlaySound(sound);
    isReady = false;
    // A pick now would call MoveIn, which kills this sequence, and as the first contact is already
    // spent the brush could not attach again.
    StylePick::SetCanChangeIcon(false);  // the style is settled while the brush works
    const float t = AnimationDuration("action1");
    ToolKit::OwnSequence(*this)
        ->Append(ToolKit::OwnMove(*this, nullptr, animStartPos, 0.5f))
        ->AppendCallback([this, t] {
            PlayAnimation("action1", false);
            StartRoutine(PaintingRoutine(t / 2, {-0.8f, -0.5f}));
            MakeoverLinks::VibrateAuto(t / 2);
        })
        ->AppendInterval(t / 2)
        ->AppendCallback([this, t] {
            StartRoutine(PaintingRoutine(t / 2, {0.8f, -0.5f}));
        })
        ->AppendInterval(t / 2)
        ->AppendCallback([this] { WayOut(); });
}

// Nothing is reported here: the step goes on with the pen. DrawWhole completes whatever the stamps
// left open, and removing the box ends contacts with the shadow layer.
void MeiZhuangDanTool::WayOut() {
    if (Engine::SpriteRenderer* shadow = targetLayer.Get()) {
        ToolKit::DrawWhole(shadow);
        ToolKit::DestroyBox(shadow);
    }
    // The brush's style strip has nothing left to choose for.
    CloseStrip();
    Engine::SceneObject::Destroy(sceneObject());
    Engine::Resources::UnloadUnusedAssets();
    if (Engine::SceneObject* pen = gaoguangbiObj.Get()) {
        // ParkPen left the pen inactive, so it is woken before its InitTool starts the arrival.
        pen->SetActive(true);
        if (GaoGuangBiTool* tool = pen->Get<GaoGuangBiTool>())
            tool->InitTool(nullptr);
        else
            Engine::Log::Error("Tools", "the contour brush's pen carries no highlight pen");
    } else {
        Engine::Log::Error("Tools", "the contour brush has no highlight pen: the step cannot go on");
    }
    ToolKit::StopSound();
}

// ---- the highlight pen --------------------------------------------------------------------------

void GaoGuangBiTool::Describe(Engine::TypeBuilder<GaoGuangBiTool>& t) {
    t.Base<NoseTool>();
}

// Entered either as a step of its own or from the brush's WayOut, which passes a null info. No
// strip is opened, so the pen works on the highlight bound now.
void GaoGuangBiTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    focusOnLayerOffset = kNoseFocusOffset;
    MakeoverLinks::SetStepIcon("MeiZhuangDan", "BiZiGaoGuang");
    drawable = sceneObject()->Get<DrawableExt>();
    targetLayer = layer ? layer->bizigaoguang : Engine::Ref<Engine::SpriteRenderer>();
    if (DrawableExt* painter = drawable.Get(); painter && targetLayer) painter->InitPaint(targetLayer.Get());
    ToolKit::EnsureBox(targetLayer.Get());
    PlayAnimation("open", false);
    ShowLayer(targetLayer.Get());
    ToolKit::OpenStepHint("ID_134");
    MoveIn();
}

void GaoGuangBiTool::OnPress() {
    MakeoverLinks::SetGuidePicture("BiZiGaoGuang");
}

void GaoGuangBiTool::OnSelectCallback(int index) {
    StylePick::StoreVariant("_bizigaoguang_", index);
    ToolBase::InitTool(nullptr);
    targetLayer = layer ? layer->bizigaoguang : Engine::Ref<Engine::SpriteRenderer>();
    ToolKit::EnsureBox(targetLayer.Get());
    if (Engine::SpriteRenderer* target = targetLayer.Get())
        FocusOnLayer(target->transform(), 1, nullptr, true, true);
    FocusResize(kFocusScale, 1, nullptr);
    ShowLayer(targetLayer.Get());
    MoveIn();
}

// One stroke as long as the whole animation: with T = 2, the snap ends at 0.5 s, the stroke runs
// to 2.5 s and the pulses stop at 1.5 s. WayOut follows in the same callback that starts
// "action2".
void GaoGuangBiTool::Attach() {
    ToolKit::CloseGuide();
    const Engine::Vector3 at = targetLayer ? targetLayer->transform()->position() : transform()->position();
    animStartPos = {at.x, LayerTop() - 5, 0};
    ToolKit::PlaySound(sound);
    isReady = false;
    const float t = AnimationDuration("action1");
    ToolKit::OwnSequence(*this)
        ->Append(ToolKit::OwnMove(*this, nullptr, animStartPos, 0.5f))
        ->AppendCallback([this, t] {
            PlayAnimation("action1", false);
            StartRoutine(PaintingRoutine(t, {0, -3}));
            MakeoverLinks::VibrateAuto(t / 2);
        })
        ->AppendInterval(t)
        ->AppendCallback([this] {
            PlayAnimation("action2", false);
            WayOut();
        });
}

// The single ReportFinish of the chain, covering the brush's work too when the brush came first.
// FocusReset then takes 1 s to undo the focus.
void GaoGuangBiTool::WayOut() {
    if (Engine::SpriteRenderer* highlight = targetLayer.Get()) {
        ToolKit::DrawWhole(highlight);
        ToolKit::DestroyBox(highlight);
    }
    ToolKit::StopSound();
    Engine::SceneObject::Destroy(sceneObject());
    ReportFinish();
    FocusReset(1, nullptr);
}

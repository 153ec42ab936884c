/*
 * Runs the press, drag and release cycle of a tool that paints one layer, and holds the helpers
 * its subclasses build arrivals and exits from. Each frame Update lets RecordPositionWhenTap raise
 * isDragging, then Drag moves the tool, stamps the painter and tests the coverage on release. A
 * subclass calls StartPainting before it sets isReady, since Drag paints through the drawable
 * stored there. A passed test hands control to the subclass's OnPainted.
 */
#include "game/makeover/tools/one_area_paint_tool.h"

#include <algorithm>
#include <vector>

#include "game/core/audio_manager.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_data.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/log.h"
#include "engine/core/rect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/tool_pointer.h"
#include "game/core/links/makeover_links.h"

ENGINE_ABSTRACT_COMPONENT(OneAreaPaintTool, "OneAreaPaintTool")

void OneAreaPaintTool::Describe(Engine::TypeBuilder<OneAreaPaintTool>& t) {
    t.Base<ToolBase>();
}

void OneAreaPaintTool::Update() {
    if (!isReady || !ToolPointer::GuardOn()) return;
    RecordPositionWhenTap();
    Drag();
}

void OneAreaPaintTool::RecordPositionWhenTap() {
    const DragStyle style = Style();
    if (ToolPointer::PressAllowed()) {
        // The move back to rest and the drag both write the tool's position, so a press ends the
        // move before the drag starts.
        if (Engine::Tween* rest = rest_.Get()) rest->Kill();
        rest_.Reset();
        if (style.guidePanel) OpenGuide();
        isDragging = true;
        if (style.pressAnimation) PlayAnimation(style.pressAnimation, true);
    }
    // isDragging stays set here because Drag, called next, still needs it to reach its own release
    // branch.
    if (ToolPointer::Up() && style.guidePanel) CloseGuide();
}

void OneAreaPaintTool::Drag() {
    if (!isDragging) return;
    const DragStyle style = Style();
    AudioManager* audio = AudioManager::Ins();
    if (ToolPointer::Held()) {
        if (style.holdAnimation) PlayAnimation(style.holdAnimation, true);
        const Engine::Vector3 toTool = PointerToTool();
        const Engine::Vector3 here = transform()->position();
        // here - toTool is the pointer place that fits the tool's present position. With toTool.x
        // = 1 and the tool at x = 3 that is 2; a pointer at 5 then puts the tool at 6.
        Engine::Vector3 at = ToolPointer::WorldPoint(0, here - toTool) + toTool;
        at.z = style.keepZ ? here.z : 0;
        transform()->SetPosition(at);
        // The stamp lands under the tool's own point, also where the clamp below stops the tool.
        if (DrawableExt* painter = drawable.Get()) painter->UpdatePaintByMousePos({-toTool.x, -toTool.y});
        if (DrawableExt* second = SecondPainter()) second->UpdatePaintByMousePos({-toTool.x, -toTool.y});
        DragAreaControl();
        if (audio) audio->PlaySound(DragSound());
        if (style.dragHaptics) MakeoverLinks::VibrateOnDrag();
    }
    if (ToolPointer::Up()) {
        if (style.releaseStopsSound && audio) audio->StopSound();
        isDragging = false;
        if (style.releaseAnimation) PlayAnimation(style.releaseAnimation, style.releaseAnimationLoops);
        // Only the tool's own painter decides; what SecondPainter covered does not count. The
        // release animation has been set by now, so one that OnPainted sets replaces it.
        DrawableExt* painter = drawable.Get();
        if (painter && painter->JudgeWin()) {
            if (!style.releaseStopsSound && audio) audio->StopSound();
            // OnPainted may destroy the tool's object, as PaoMoTool does, so nothing after it here
            // may touch the tool.
            OnPainted();
        } else if (isReady && (OnFace() || OutOfView())) {
            rest_ = MoveTool(RestPointInView(RestPlace(endPos)), kRestSeconds);
        }
    }
}

// Inverts the placing done in Drag, then takes off the brush offset. For a paint point at x = 4,
// PointerToTool x = 1 and brushOffset x = 0.5, the pointer is at 2.5. Without a painter only the
// tool distance comes off.
Engine::Vector3 OneAreaPaintTool::PointerForPaintPoint(Engine::Vector3 paintPoint) const {
    Engine::Vector3 pointer = paintPoint - PointerToTool();
    if (const DrawableExt* painter = drawable.Get()) {
        pointer.x -= painter->brushOffset.x;
        pointer.y -= painter->brushOffset.y;
    }
    pointer.z = 0;
    return pointer;
}

void OneAreaPaintTool::ReportFinish() {
    if (finishReported_) return;
    // The flag is raised before the controller is called, so a call nested inside OnFinishTool
    // returns at once. It is raised without a controller too, which keeps the warning to one per
    // painting.
    finishReported_ = true;
    if (CanvasController* controller = CanvasController::Ins())
        controller->OnFinishTool();
    else
        Engine::Log::Warning("Tools", objectName() + " finished without a makeover controller");
}

// Callers test a style's name for null first, since a std::string cannot be built from a null
// pointer. A looping request still replaces a single run of the same name: PowderTool's "action1"
// plays once on arrival and loops from the press.
void OneAreaPaintTool::PlayAnimation(const std::string& name, bool loop) {
    Engine::SkeletonAnimation* skeleton = toolAnimation.Get();
    if (!skeleton || !skeleton->valid()) return;
    Engine::AnimationState* state = skeleton->state();
    // A looping animation asked for again while it plays keeps playing instead of restarting.
    if (Engine::TrackEntry* current = state ? state->GetCurrent(0) : nullptr)
        if (loop && current->loop() && current->animationName() == name) return;
    skeleton->SetAnimation(0, name, loop);
}

void OneAreaPaintTool::SetAnimationTimeScale(float scale) {
    if (Engine::SkeletonAnimation* skeleton = toolAnimation.Get()) skeleton->SetTimeScale(scale);
}

bool OneAreaPaintTool::StartPainting(Engine::SpriteRenderer* target) {
    // Completing the old exit can run its ReportFinish, which raises finishReported_. The flag is
    // therefore lowered only afterwards; the other way round the new painting could not report.
    if (Engine::Tween* exit = exit_.Get(); exit && exit->IsActive() && !exit->IsComplete())
        exit->Complete(true);
    exit_.Reset();
    finishReported_ = false;
    drawable = sceneObject()->Get<DrawableExt>();
    DrawableExt* painter = drawable.Get();
    if (!painter) {
        Engine::Log::Warning("Tools", objectName() + " has no painter: nothing is painted");
        return false;
    }
    if (!target) {
        Engine::Log::Warning("Tools", objectName() + ": the character has no layer for this tool");
        return false;
    }
    painter->InitPaint(target);
    return painter->canPaint;
}

Engine::Vector3Tween* OneAreaPaintTool::MoveTool(Engine::Vector3 to, float duration) {
    return Engine::Tweens::Move(transform(), to, duration);
}

float OneAreaPaintTool::AnimationDuration(const std::string& name) const {
    Engine::SkeletonAnimation* skeleton = toolAnimation.Get();
    if (!skeleton || !skeleton->skeletonData()) return 0;
    const float seconds = skeleton->skeletonData()->AnimationDuration(name);
    return seconds > 0 ? seconds : 0;
}

void OneAreaPaintTool::OpenBox(Engine::SkeletonAnimation* box, Engine::Vector3 localPosition) {
    if (!box) return;
    CanvasController* controller = CanvasController::Ins();
    if (Engine::Transform* parent = controller ? controller->toolParent.Get() : nullptr)
        box->transform()->SetParent(parent, false);
    box->transform()->SetLocalPosition(localPosition);
    box->sceneObject()->SetActive(true);
    Engine::Color tint = box->color();
    tint.a = 1;
    box->SetColor(tint);
    if (box->valid()) box->SetAnimation(0, "open", false);
}

Engine::Tween* OneAreaPaintTool::FadeBox(Engine::SkeletonAnimation* box, float alpha, float duration) {
    if (!box) return nullptr;
    // The box may be destroyed while the tween runs, so both functions hold a Ref: once the box is
    // gone the getter gives 0 and the setter does nothing.
    Engine::Ref<Engine::SkeletonAnimation> ref(box);
    auto tween = Engine::Tween::To([ref] { return ref ? ref->color().a : 0.0f; },
                                   [ref](float a) {
                                       if (!ref) return;
                                       Engine::Color tint = ref->color();
                                       tint.a = a;
                                       ref->SetColor(tint);
                                   },
                                   alpha, duration);
    tween->SetTarget(box->sceneObject());
    return tween;
}

Engine::Tween* OneAreaPaintTool::BeginExit(Engine::Tween* exit) {
    exit_ = exit;
    return exit;
}

void OneAreaPaintTool::OpenGuide() {
    MakeoverLinks::OpenGuidePanel();
}

void OneAreaPaintTool::CloseGuide() {
    MakeoverLinks::CloseGuidePanel();
}

void OneAreaPaintTool::SetShown(Engine::SpriteRenderer* layerRenderer, bool shown) {
    if (layerRenderer) layerRenderer->sceneObject()->SetActive(shown);
}

// Without a controller the callback runs before this returns, so a caller must have its state
// ready before the call.
void OneAreaPaintTool::ResetCamera(float scale, std::function<void()> callback) {
    if (CanvasController* controller = CanvasController::Ins()) {
        controller->ResetCamera(scale, std::move(callback), 1, {0, 0, 0});
        return;
    }
    if (callback) callback();
}

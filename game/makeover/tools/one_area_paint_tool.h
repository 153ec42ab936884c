#pragma once
// OneAreaPaintTool: what the seven one-area paint tools share — each works one face layer
// with the mask painter (DrawableExt on the tool object) while the player drags the tool
// over the face, and reports its single step once the layer is covered enough.
//
//   arriving (not ready) -> ready <-> dragging -> exiting -> finished
//
// Per frame, only while isReady and the input guard (ToolPointer::GuardOn) are on:
//   RecordPositionWhenTap()  a press the guard allows (no HUD control under the pointer)
//                            starts the drag; a release ends it
//   Drag()                   while held and dragging: the tool follows the pointer at its
//                            PointerToTool() distance, the painter stamps at the tool's own
//                            point (where the tool would be without the clamp), the tool is
//                            clamped to the visible area (DragAreaControl), the drag sound runs;
//                            on the release the coverage test runs and, when it passes,
//                            OnPainted() finishes the tool; otherwise a tool let go on her
//                            face, under the HUD's top band or partly off screen goes back
//                            beside her face (RestPlace of endPos, in view below the band), so
//                            that it never hides her face or its work and never waits where
//                            the HUD hides it; the next press takes it from there.
// How each tool animates, sounds and finishes is its DragStyle and its overrides; the flow is
// this one piece of code.
//
// ReportFinish() calls CanvasController::OnFinishTool() at most once per tool object, however
// many releases follow a passed test. A tool object without a painter paints nothing and never
// passes the test. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "game/makeover/tool_base.h"

namespace Engine {
class AudioClip;
class SkeletonAnimation;
class SpriteRenderer;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class DrawableExt;

class OneAreaPaintTool : public ToolBase {
  public:
    bool isDragging = false;
    bool isReady = false;  // input accepted
    Engine::Ref<DrawableExt> drawable;

    void Update() override;
    void RecordPositionWhenTap();
    void Drag();

    // The face layer this tool paints, from the shared layer binding (null when unbound).
    virtual Engine::SpriteRenderer* PaintLayer() const = 0;
    // Where the pointer must be (world) for the painter to stamp at `paintPoint`: the tool's
    // distance from the pointer and the painter's brush offset taken off (drivers, tests).
    Engine::Vector3 PointerForPaintPoint(Engine::Vector3 paintPoint) const;
    // Whether the tool reported its step (CanvasController::OnFinishTool) already.
    bool finishReported() const { return finishReported_; }

    static void Describe(Engine::TypeBuilder<OneAreaPaintTool>& t);

  protected:
    struct DragStyle {
        bool guidePanel = false;               // a press opens the finger guide, a release closes it
        const char* pressAnimation = nullptr;  // set looping on the press
        const char* holdAnimation = nullptr;   // set looping on every held frame
        const char* releaseAnimation = nullptr;
        bool releaseAnimationLoops = true;
        bool releaseStopsSound = true;  // false: only a passed coverage test stops the drag sound
        bool keepZ = true;              // false: the dragged tool sits at z = 0
        bool dragHaptics = false;       // a short vibration on every held frame (VibrateOnDrag)
    };
    virtual DragStyle Style() const = 0;
    // Tool position minus pointer position while dragged (the template's DragOffset, or minus
    // its `offset`).
    virtual Engine::Vector3 PointerToTool() const = 0;
    virtual std::shared_ptr<Engine::AudioClip> DragSound() const = 0;
    // A second painter that takes every stamp too (none in the base).
    virtual DrawableExt* SecondPainter() const { return nullptr; }
    // The coverage test passed on a release (the painter has stopped painting).
    virtual void OnPainted() = 0;

    // ---- shared steps ----
    void ReportFinish();
    // Sets the tool's own skeletal animation on track 0 (nothing without one).
    void PlayAnimation(const std::string& name, bool loop);
    void SetAnimationTimeScale(float scale);
    // drawable = the tool object's painter; InitPaint(layer) when both exist. False otherwise.
    // A new painting may report its finish again; an exit of the previous one still under way
    // is completed first, so its finish is reported before the new painting starts.
    bool StartPainting(Engine::SpriteRenderer* target);
    // World move of the tool, bound to the tool's transform (dies with it).
    Engine::Vector3Tween* MoveTool(Engine::Vector3 to, float duration);
    // Seconds of the tool skeleton's animation `name` (0 without a skeleton or that animation).
    float AnimationDuration(const std::string& name) const;
    // The box that comes with a tool (powder, blush): moved under the controller's toolParent
    // (so it goes with the tool) at `localPosition`, fully opaque, playing "open" once.
    static void OpenBox(Engine::SkeletonAnimation* box, Engine::Vector3 localPosition);
    // Tweens the box's tint alpha; bound to the box. Null without a box.
    static Engine::Tween* FadeBox(Engine::SkeletonAnimation* box, float alpha, float duration);
    // Opens / closes the finger guide (nothing without the screen manager).
    // Remembers the exit move (see StartPainting); returns it.
    Engine::Tween* BeginExit(Engine::Tween* exit);
    static void OpenGuide();
    static void CloseGuide();
    static void SetShown(Engine::SpriteRenderer* layerRenderer, bool shown);
    // The stage's zoom (CanvasController::ResetCamera), or the callback at once without one.
    static void ResetCamera(float scale, std::function<void()> callback);

  private:
    bool finishReported_ = false;
    Engine::Ref<Engine::Tween> exit_;
    Engine::Ref<Engine::Tween> rest_;  // back to rest after a let-go on her face
};

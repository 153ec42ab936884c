#pragma once
// ToolKit: small steps the eye, nose and brow tools share.
//
// Own tweens: every sequence and move a tool makes carries the tool's own id (OwnTweenId) and
// dies with the tool object, so KillOwnTweens stops exactly what the tool started — never the
// toasts, the HUD, the stage zoom or the input mask, which run tweens of their own.
//
// Layer colliders: the contact tools touch face layers through colliders added at run time.
// A box or circle added here is sized to the layer's sprite (its local bounds), so it covers
// exactly what is drawn, whatever the stage's scale.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace Engine {
class AudioClip;
class BoxCollider2D;
class SceneObject;
class CircleCollider2D;
class Sequence;
class SkeletonAnimation;
class SpriteRenderer;
class Transform;
}  // namespace Engine

class ToolBase;

namespace ToolKit {

// `f` wrapped so that it runs only while `tool` exists: for callbacks handed to the stage's
// moves, the strip and other owners that may outlive the tool.
template <class T, class F>
std::function<void()> Bound(T* tool, F f) {
    Engine::Ref<T> ref(tool);
    return [ref, f] {
        if (ref) f();
    };
}

// A strip callback that reaches `tool` only while it exists.
template <class T>
std::function<void(int)> BoundPick(T* tool, void (T::*pick)(int)) {
    Engine::Ref<T> ref(tool);
    return [ref, pick](int index) {
        if (T* t = ref.Get()) (t->*pick)(index);
    };
}

// ---- own tweens ----
Engine::TweenId OwnTweenId(const ToolBase& tool);
// A new sequence with the tool's id, bound to the tool object.
Engine::Sequence* OwnSequence(ToolBase& tool);
// A world move of `target` (the tool itself when null) with the tool's id; it dies with
// `target` (a move of another object is stopped with the tool by KillOwnTweens, or by the
// sequence it is put into).
Engine::Vector3Tween* OwnMove(ToolBase& tool, Engine::Transform* target, Engine::Vector3 to, float duration);
Engine::Vector3Tween* OwnScale(ToolBase& tool, float to, float duration);
// Kills the tool's sequences and moves (not completed: no callbacks run). Returns the count.
int KillOwnTweens(const ToolBase& tool);

// ---- the tool's skeleton ----
// Sets `name` on track 0 (nothing without a valid skeleton). A looping animation asked for again
// while it plays keeps playing instead of restarting.
void PlayAnimation(Engine::SkeletonAnimation* skeleton, const std::string& name, bool loop);
// Seconds of `name` in the skeleton's data; 0 without a skeleton or that animation.
float AnimationDuration(const Engine::SkeletonAnimation* skeleton, const std::string& name);
void SetTimeScale(Engine::SkeletonAnimation* skeleton, float scale);

// ---- face layers ----
void SetShown(Engine::SpriteRenderer* layer, bool shown);
bool IsShown(const Engine::SpriteRenderer* layer);
// The layer's box collider, added (sized to its sprite) when it has none, and enabled.
Engine::BoxCollider2D* EnsureBox(Engine::SpriteRenderer* layer);
// Grows `box` (in its own object's space) so that it also covers what `area` draws: the dotted
// box a step shows around `area` is then all a place the tool works.
void CoverDrawnArea(Engine::BoxCollider2D& box, const Engine::SpriteRenderer& area);
// The same for a rectangle in world units.
void CoverWorldRect(Engine::BoxCollider2D& box, const Engine::Rect& drawn);
// The layer's circle collider, added (sized to its sprite) when it has none; enabled as given.
Engine::CircleCollider2D* EnsureCircle(Engine::SpriteRenderer* layer, bool enabled);
// Removes the layer's box collider when it has one (DestroyImmediate: gone this frame).
void DestroyBox(Engine::SpriteRenderer* layer);
// Height of the layer's sprite rectangle in pixels (0 without a sprite).
float SpriteHeightPixels(const Engine::SpriteRenderer* layer);
// Gives the layer the ordinary sprite material (the painted mask dropped, the whole layer drawn).
void DrawWhole(Engine::SpriteRenderer* layer);

// ---- screens and services ----
// The step hint with the localised text of `key` ("ID_138").
void OpenStepHint(const std::string& key);
void OpenGuide();
void CloseGuide();
void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip);      // when the effect source is idle
void PlaySoundOnce(const std::shared_ptr<Engine::AudioClip>& clip);  // over whatever plays
void StopSound();
// The stage zoom of the makeover controller, or the callback at once without one.
void ResetCamera(float scale, std::function<void()> callback, float duration = 1);
// Main mode (not DIY).
bool MainMode();
// CanvasController::OnFinishTool, or a warning naming `who` without a controller.
void OnFinishTool(const std::string& who);
// The HUD's step counter: `done` over the running tool's step count.
void SetStepCount(int done);
// The controller's toolParent and stage (curLevelBase); null without them.
Engine::Transform* ToolParent();
Engine::Transform* Stage();

// ---- the progress bar of the timed tools ----
// A bar object holds a child "Background" (the track, shown while a blemish is worked) and a
// child "Fill" whose sprite's pivot is its left end: the fill is its x scale, 0..1.
void SetBarFill(Engine::SceneObject* bar, float fill);
void SetBarBackground(Engine::SceneObject* bar, bool shown);
// count / total clamped to 0..1; a total of zero (or less) reads as full.
float Fraction(float count, float total);

}  // namespace ToolKit

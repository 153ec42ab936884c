/*
 * Stateless helpers through which tools move themselves, play skeleton animations, fit colliders
 * to face layers and reach the sound, guide and camera services. Everything a tool starts through
 * the Own functions carries one id derived from its scene object, and that id is the only thing
 * KillOwnTweens needs to stop it. The collider helpers build on each other: Ensure adds and sizes
 * a collider once, then the Cover functions grow that same box. Pointers to layers, skeletons and
 * bars, and the audio and canvas singletons, are tested before use, so a tool can call in while
 * they are absent.
 */
#include "game/makeover/tools/tool_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_data.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/audio_manager.h"
#include "game/core/links/makeover_links.h"
#include "game/core/paint_materials.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/steps_description_ui.h"
#include "game/makeover/tool_base.h"

namespace ToolKit {

Engine::TweenId OwnTweenId(const ToolBase& tool) {
    // The instance id keeps two live tools apart: object 42 gives "tool#42", so killing its tweens
    // leaves another tool's running. Two components on the same object would share the id.
    return Engine::TweenId("tool#" + std::to_string(tool.sceneObject()->GetInstanceID()));
}

Engine::Sequence* OwnSequence(ToolBase& tool) {
    Engine::Sequence* sequence = Engine::Sequence::Create();
    sequence->SetId(OwnTweenId(tool))->SetTarget(tool.sceneObject());
    return sequence;
}

Engine::Vector3Tween* OwnMove(ToolBase& tool, Engine::Transform* target, Engine::Vector3 to, float duration) {
    Engine::Vector3Tween* move = Engine::Tweens::Move(target ? target : tool.transform(), to, duration);
    move->SetId(OwnTweenId(tool));
    return move;
}

Engine::Vector3Tween* OwnScale(ToolBase& tool, float to, float duration) {
    Engine::Vector3Tween* scale = Engine::Tweens::Scale(tool.transform(), to, duration);
    scale->SetId(OwnTweenId(tool));
    return scale;
}

int KillOwnTweens(const ToolBase& tool) {
    return Engine::Tweens::Kill(OwnTweenId(tool), false);
}

// Only a loop over the same loop is skipped. A one-shot asked for twice starts again from its
// first frame, and a looping request replaces a one-shot of the same name, because the current
// entry must itself be looping.
void PlayAnimation(Engine::SkeletonAnimation* skeleton, const std::string& name, bool loop) {
    if (!skeleton || !skeleton->valid()) return;
    Engine::AnimationState* state = skeleton->state();
    if (Engine::TrackEntry* current = state ? state->GetCurrent(0) : nullptr)
        if (loop && current->loop() && current->animationName() == name) return;
    skeleton->SetAnimation(0, name, loop);
}

// Anything not above zero is returned as 0, so callers can multiply the result into a tween
// interval without checking it.
float AnimationDuration(const Engine::SkeletonAnimation* skeleton, const std::string& name) {
    if (!skeleton || !skeleton->skeletonData()) return 0;
    const float seconds = skeleton->skeletonData()->AnimationDuration(name);
    return seconds > 0 ? seconds : 0;
}

void SetTimeScale(Engine::SkeletonAnimation* skeleton, float scale) {
    if (skeleton) skeleton->SetTimeScale(scale);
}

// The whole scene object is switched, not just the renderer, so a collider on the layer goes with
// the picture.
void SetShown(Engine::SpriteRenderer* layer, bool shown) {
    if (layer) layer->sceneObject()->SetActive(shown);
}

// Reads the layer's own flag; a hidden parent does not change the answer.
bool IsShown(const Engine::SpriteRenderer* layer) {
    return layer && layer->sceneObject()->activeSelf();
}

namespace {
// A layer without a sprite gets a unit square centred on its origin (-0.5 to 0.5 both ways), so a
// collider made from it still has an area.
Engine::Rect SpriteBounds(const Engine::SpriteRenderer* layer) {
    if (!layer || !layer->sprite()) return Engine::Rect{-0.5f, -0.5f, 1, 1};
    return layer->sprite()->localBounds();
}
}  // namespace

// Only a newly added box takes the sprite's size. An existing one keeps its size and offset,
// including growth from CoverWorldRect, and is merely switched on again, which matters after a
// contact has disabled it.
Engine::BoxCollider2D* EnsureBox(Engine::SpriteRenderer* layer) {
    if (!layer) return nullptr;
    Engine::SceneObject* object = layer->sceneObject();
    Engine::BoxCollider2D* box = object->Get<Engine::BoxCollider2D>();
    if (!box) {
        box = object->Add<Engine::BoxCollider2D>();
        const Engine::Rect r = SpriteBounds(layer);
        box->SetSize({r.width, r.height});
        box->SetOffset(r.center());
    }
    box->SetEnabled(true);
    return box;
}

void CoverDrawnArea(Engine::BoxCollider2D& box, const Engine::SpriteRenderer& area) {
    CoverWorldRect(box, area.bounds());
}

// Takes the union of the present box and the rectangle in the box's local space, so the box never
// shrinks and repeating the call changes nothing. Example: a box spanning x -1 to 1, with corners
// landing at local x 0 and 3, ends up spanning -1 to 3, that is width 4 and offset 1.
void CoverWorldRect(Engine::BoxCollider2D& box, const Engine::Rect& drawn) {
    const Engine::Transform* own = box.transform();
    const Engine::Vector2 size = box.size(), centre = box.offset();
    float left = centre.x - size.x * 0.5f, right = centre.x + size.x * 0.5f;
    float bottom = centre.y - size.y * 0.5f, top = centre.y + size.y * 0.5f;
    for (const Engine::Vector2 corner :
         {Engine::Vector2{drawn.x, drawn.y}, Engine::Vector2{drawn.xMax(), drawn.y},
          Engine::Vector2{drawn.x, drawn.yMax()}, Engine::Vector2{drawn.xMax(), drawn.yMax()}}) {
        // Each of the four corners is converted because a rotated or mirrored object can turn any
        // of them into the local extreme; two opposite corners would not be enough.
        const Engine::Vector3 p = own->InverseTransformPoint({corner.x, corner.y, 0});
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    box.SetSize({right - left, top - bottom});
    box.SetOffset({(left + right) * 0.5f, (bottom + top) * 0.5f});
}

// The radius is half the sprite's longer side, so a sprite of 3 by 1 units gets 1.5 around its
// centre. A circle already on the layer keeps its radius and offset, and only its enabled state
// follows the argument.
Engine::CircleCollider2D* EnsureCircle(Engine::SpriteRenderer* layer, bool enabled) {
    if (!layer) return nullptr;
    Engine::SceneObject* object = layer->sceneObject();
    Engine::CircleCollider2D* circle = object->Get<Engine::CircleCollider2D>();
    if (!circle) {
        circle = object->Add<Engine::CircleCollider2D>();
        const Engine::Rect r = SpriteBounds(layer);
        circle->SetRadius(std::max(r.width, r.height) * 0.5f);
        circle->SetOffset(r.center());
    }
    circle->SetEnabled(enabled);
    return circle;
}

// An EnsureBox later in the same frame finds no box and adds a fresh one at sprite size, so any
// growth from CoverWorldRect is lost.
void DestroyBox(Engine::SpriteRenderer* layer) {
    if (!layer) return;
    if (Engine::BoxCollider2D* box = layer->sceneObject()->Get<Engine::BoxCollider2D>())
        Engine::SceneObject::DestroyImmediate(box);
}

// This is the sprite's own rectangle, so the layer's scale plays no part; callers convert the
// pixels to units themselves.
float SpriteHeightPixels(const Engine::SpriteRenderer* layer) {
    return layer && layer->sprite() ? layer->sprite()->rect().height : 0;
}

void DrawWhole(Engine::SpriteRenderer* layer) {
    if (layer) layer->SetMaterial(PaintMaterials::Current().defaultMat);
}

void OpenStepHint(const std::string& key) {
    StepsDescriptionUI::Open(key);
}

void OpenGuide() {
    MakeoverLinks::OpenGuidePanel();
}

void CloseGuide() {
    MakeoverLinks::CloseGuidePanel();
}

void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (AudioManager* audio = AudioManager::Ins()) audio->PlaySound(clip);
}

void PlaySoundOnce(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (AudioManager* audio = AudioManager::Ins()) audio->PlaySoundOnce(clip);
}

void StopSound() {
    if (AudioManager* audio = AudioManager::Ins()) audio->StopSound();
}

// The callback goes to exactly one place: the controller, or the direct call below. Without a
// controller it runs before this function returns, so whatever it relies on must be set up before
// the call.
void ResetCamera(float scale, std::function<void()> callback, float duration) {
    if (CanvasController* controller = CanvasController::Ins()) {
        controller->ResetCamera(scale, std::move(callback), duration, {0, 0, 0});
        return;
    }
    if (callback) callback();
}

// A missing controller counts as main mode.
bool MainMode() {
    CanvasController* controller = CanvasController::Ins();
    return !(controller && controller->isDIY);
}

void OnFinishTool(const std::string& who) {
    if (CanvasController* controller = CanvasController::Ins())
        controller->OnFinishTool();
    else
        Engine::Log::Warning("Tools", who + " finished without a makeover controller");
}

void SetStepCount(int done) {
    CanvasController* controller = CanvasController::Ins();
    // Without a controller the total equals the count, so 3 done reads "3/3".
    const int total = controller ? controller->curToolStepCount : done;
    MakeoverLinks::SetTitleStepText(Engine::Log::Format("{0}/{1}", done, total));
}

Engine::Transform* ToolParent() {
    CanvasController* controller = CanvasController::Ins();
    return controller ? controller->toolParent.Get() : nullptr;
}

Engine::Transform* Stage() {
    CanvasController* controller = CanvasController::Ins();
    return controller ? controller->curLevelBase.Get() : nullptr;
}

// Only x is written; the fill keeps its y and z scale. A fill of 1.3 is drawn as 1 and -0.2 as 0.
void SetBarFill(Engine::SceneObject* bar, float fill) {
    if (!bar) return;
    Engine::Transform* part = bar->transform()->Find("Fill");
    if (!part) return;
    Engine::Vector3 scale = part->localScale();
    scale.x = std::clamp(fill, 0.0f, 1.0f);
    part->SetLocalScale(scale);
}

// Switches the "Fill" child together with the track, so hiding the background hides the whole bar.
// Each child is looked up separately, and a missing one is skipped.
void SetBarBackground(Engine::SceneObject* bar, bool shown) {
    if (!bar) return;
    if (Engine::Transform* part = bar->transform()->Find("Background")) part->sceneObject()->SetActive(shown);
    if (Engine::Transform* part = bar->transform()->Find("Fill")) part->sceneObject()->SetActive(shown);
}

float Fraction(float count, float total) {
    // Written as a negated test so that a NaN total also reads as full. Otherwise 3 of 4 gives
    // 0.75 and 5 of 4 gives 1.
    if (!(total > 0)) return 1;
    return std::clamp(count / total, 0.0f, 1.0f);
}

}  // namespace ToolKit

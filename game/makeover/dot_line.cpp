/*
 * Fits a closed rectangular outline around a sprite or a box collider by computing four
 * world-space edges and writing them to the LineRenderer on the same object. Both InitFrom methods
 * take their scale from StageScale and end in SetRect, which fetches the line through TakeLine, so
 * a fit does not depend on Awake having run. The outline is not updated afterwards: a target that
 * moves needs another InitFrom call.
 */
#include "game/makeover/dot_line.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/canvas_controller.h"

ENGINE_COMPONENT(DotLine, "DotLine")

namespace {

constexpr const char* kModule = "DotLine";
constexpr float kPixelsPerUnit = 100.0f;

// Only the x scale is read, and it is applied to widths and heights alike.
float StageScale() {
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* stage = controller ? controller->curLevelBase.Get() : nullptr;
    return stage ? stage->localScale().x : 1.0f;
}

}  // namespace

void DotLine::Describe(Engine::TypeBuilder<DotLine>& t) {
    // lineRenderer is not registered as a field, because TakeLine looks it up on each use.
    t.Base<Engine::Behaviour>().Field("dashTexture", &DotLine::dashTexture);
}

void DotLine::Awake() {
    TakeLine();
}

Engine::LineRenderer* DotLine::TakeLine() {
    lineRenderer = sceneObject()->Get<Engine::LineRenderer>();
    Engine::LineRenderer* line = lineRenderer.Get();
    if (line && dashTexture) {
        auto material = line->materialInstance();
        // Assigned only when it differs, so repeated fits leave the material alone.
        if (material && material->mainTexture() != dashTexture) material->SetMainTexture(dashTexture);
    }
    return line;
}

void DotLine::InitFromSprite(Engine::SpriteRenderer* sp, Engine::Vector3 offset) {
    if (!sp || !sp->sprite()) {
        Engine::Log::Warning(
            kModule, sp ? "the target's renderer has no sprite" : "the target has no sprite renderer");
        return;
    }
    const float s = StageScale();
    const Engine::Vector3 p = sp->transform()->position();
    const float w = sp->sprite()->rect().width * 0.5f * s;
    const float h = sp->sprite()->rect().height * 0.5f * s;
    // With a 200 pixel wide sprite at x 50, scale 1 and no offset, w is 100, so left is (50 - 100)
    // / 100 = -0.5 and right is 1.5.
    SetRect(offset.x + (p.x - w) / kPixelsPerUnit, offset.x + (p.x + w) / kPixelsPerUnit,
            offset.y + (p.y + h) / kPixelsPerUnit, offset.y + (p.y - h) / kPixelsPerUnit, offset.z);
}

void DotLine::InitFromBoxCollider(Engine::Transform* target, Engine::Vector3 offset) {
    Engine::BoxCollider2D* box = target ? target->sceneObject()->Get<Engine::BoxCollider2D>() : nullptr;
    if (!box) {
        Engine::Log::Warning(kModule, "the target has no box collider");
        return;
    }
    const float s = StageScale();
    const Engine::Vector3 p = target->position();
    const float cx = p.x + box->offset().x;
    const float cy = p.y + box->offset().y;
    const float w = box->size().x * 0.5f * s;
    const float h = box->size().y * 0.5f * s;
    // No division by kPixelsPerUnit here: a collider centred at 1.5 with width 2 and scale 1 gives
    // left 0.5 and right 2.5.
    SetRect(offset.x + cx - w, offset.x + cx + w, offset.y + cy + h, offset.y + cy - h, offset.z);
}

void DotLine::SetRect(float left, float right, float top, float bottom, float z) {
    Engine::LineRenderer* line = TakeLine();
    if (!line) {
        Engine::Log::Warning(kModule, Engine::Log::Cat("'", objectName(), "' has no line renderer"));
        return;
    }
    line->SetPositions(
        {{left, top, z}, {right, top, z}, {right, bottom, z}, {left, bottom, z}, {left, top, z}});
}

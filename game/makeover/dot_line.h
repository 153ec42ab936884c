#pragma once
// DotLine: the dotted rectangle that marks the area a tool works on. It lives on the
// dotted-outline template (a LineRenderer with five world-space positions: top-left,
// top-right, bottom-right, bottom-left, top-left again, so the dashes close the rectangle).
//
// Both fits scale the half sizes by s = the controller's curLevelBase local scale x (1 without
// a stage) and put every point at z = offset.z:
//   InitFromSprite(sp, offset)          P = the sprite object's world position, w/h = half the
//                                       sprite rect in pixels times s; left = offset.x +
//                                       (P.x - w) / 100, top = offset.y + (P.y + h) / 100 ...
//                                       (the whole sum, position included, over 100)
//   InitFromBoxCollider(t, offset)      C = t's world position + the collider offset, w/h = half
//                                       the collider size times s; left = offset.x + C.x - w ...
// A missing sprite renderer, sprite, collider or line renderer leaves the line as it is (logged).
//
// The look: the template's dashTexture (one row of dashes) runs once along the whole line;
// the line draws it through a material of its own, set when the outline wakes.
#include <memory>

#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/core/component.h"

namespace Engine {
class LineRenderer;
class SpriteRenderer;
class Texture2D;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class DotLine : public Engine::Behaviour {
  public:
    // The line renderer on this object, taken again on each use.
    Engine::Ref<Engine::LineRenderer> lineRenderer;
    std::shared_ptr<Engine::Texture2D> dashTexture;  // template value; none: a plain line

    void Awake() override;

    void InitFromSprite(Engine::SpriteRenderer* sp, Engine::Vector3 offset);
    void InitFromBoxCollider(Engine::Transform* target, Engine::Vector3 offset);

    static void Describe(Engine::TypeBuilder<DotLine>& t);

  private:
    Engine::LineRenderer* TakeLine();
    void SetRect(float left, float right, float top, float bottom, float z);
};

#pragma once
// ScrollRect: a content rectangle dragged inside a viewport.
//
// Dragging moves the content with the pointer along the enabled axes. Past the content's ends:
//   Unrestricted  nothing holds it
//   Elastic       it can be pulled out with growing resistance and springs back (a smooth
//                 damp over `elasticity` seconds) when released
//   Clamped       it stops at the ends
// Released with inertia, it keeps its drag speed (units per second) and slows by
// `decelerationRate` per second (0.135: to 13.5 % after one second), stopping below 1 unit/s.
// Motion runs in LateUpdate on unscaled time, so it is frame-exact under the fixed test clock.
//
// normalizedPosition: (0, 0) shows the content's bottom-left end, (1, 1) its top-right;
// vertical 1 = top. onValueChanged(normalizedPosition) fires in the LateUpdate after the view
// or content moved or changed size.
// A press that lands while the content is moving stops it (onPressStop is told first, with the
// speed it had).
#include <functional>

#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace Engine {

class RectTransform;
template <class C>
class TypeBuilder;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* c) { content_ = c; }
    // The viewport (nullptr: the ScrollRect's own rect).
    RectTransform* viewport() const { return viewport_.Get(); }
    void SetViewport(RectTransform* v) { viewport_ = v; }
    RectTransform* viewRect() const;

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    UIEvent<Vector2> onValueChanged;
    // Called when a press stops moving content, before the stop, with the speed it had.
    std::function<void(Vector2 velocity)> onPressStop;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition();
    float verticalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 1); }

    // The content's bounds and the view's, in the view's local space (fresh).
    Rect contentBounds();
    Rect viewBounds();

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    static void Describe(TypeBuilder<ScrollRect>& t);

  private:
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedPositionOnAxis(float value, int axis);
    void UpdatePrevData();
    static float RubberDelta(float overStretching, float viewSize);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    Vector2 velocity_;
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    Rect viewBounds_, contentBounds_;
    Rect prevViewBounds_, prevContentBounds_;
    Vector2 prevPosition_;
    bool havePrev_ = false;
};

}  // namespace Engine

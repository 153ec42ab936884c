/*
 * Moves a content rect inside a view by drag, wheel, inertia and elastic return. Input handlers
 * set the content's position directly, while LateUpdate does the movement that needs time,
 * measures velocity during a drag, and reports changes through onValueChanged. Everything is
 * measured in the view's local space through viewBounds_ and contentBounds_. These are cached, so
 * UpdateBounds has to run before CalculateOffset or any other reading of them.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace Engine {

namespace {
// Axis 0 is x and any other value is y, which lets the loops below treat both axes with the same
// code.
float Ax(Vector2 v, int a) {
    return a == 0 ? v.x : v.y;
}
void SetAx(Vector2& v, int a, float x) {
    (a == 0 ? v.x : v.y) = x;
}

// The critically damped spring every engine of this kind uses for elastic returns.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below away from zero when elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling it: a smoothTime of 0.1 and dt of 0.016 give x = 0.32
    // and e = 0.726.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step has passed the target; it then lands exactly on it with no speed left, so
    // the spring does not swing.
    if ((originalTo - current > 0.0f) == (out > originalTo)) {
        out = originalTo;
        velocity = dt > 0 ? (out - originalTo) / dt : 0;
    }
    return out;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return ComponentCast<RectTransform>(transform());
}

// Turns an overrun into the part of it that shows. Pulling 100 past the edge of a view of 200
// gives (1 - 1 / 1.275) * 200, about 43. The result keeps the sign of the overrun and stays below
// the view size however far the pull goes.
float ScrollRect::RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / ((std::fabs(over) * 0.55f / viewSize) + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    RectTransform* c = content_.Get();
    viewBounds_ = view ? view->rect() : Rect{};
    if (!c || !view) {
        contentBounds_ = {};
        return;
    }
    Vector3 w[4];
    c->GetWorldCorners(w);
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    // Taking the extremes of all four corners gives an upright box even when the content is
    // rotated or scaled against the view.
    for (auto& p : w) {
        Vector3 l = view->InverseTransformPoint(p);
        x0 = std::min(x0, l.x);
        y0 = std::min(y0, l.y);
        x1 = std::max(x1, l.x);
        y1 = std::max(y1, l.y);
    }
    Rect b = Rect::MinMax(x0, y0, x1, y1);
    // Content smaller than the view counts as view-sized, grown around its pivot.
    Vector2 pivot = c->pivot();
    Vector2 size = b.size(), centre = b.center();
    for (int a = 0; a < 2; ++a) {
        float excess = Ax(viewBounds_.size(), a) - Ax(size, a);
        if (excess > 0) {
            // Content 100 high in a view of 300, pivot at the top: excess is 200, the centre drops
            // by 100, and the top edge stays where it was.
            SetAx(centre, a, Ax(centre, a) - excess * (Ax(pivot, a) - 0.5f));
            SetAx(size, a, Ax(viewBounds_.size(), a));
        }
    }
    contentBounds_ = Rect(centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y);
}

Rect ScrollRect::contentBounds() {
    UpdateBounds();
    return contentBounds_;
}
Rect ScrollRect::viewBounds() {
    UpdateBounds();
    return viewBounds_;
}

// Returns the correction that brings the content back to the view's edges after a move by delta,
// or zero if none is needed. With the view from -300 to 0 and content from -430 to 0, a delta of
// -20 leaves a gap of 20 at the top, so y is 20. The 0.001 margin ignores rounding noise.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = contentBounds_.min(), mx = contentBounds_.max();
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        float maxOffset = viewBounds_.xMax() - mx.x;
        float minOffset = viewBounds_.xMin() - mn.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        float maxOffset = viewBounds_.yMax() - mx.y;
        float minOffset = viewBounds_.yMin() - mn.y;
        // Content shorter than the view sticks to the top.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// An axis that may not scroll keeps its current value. Bounds are measured again after a move so
// the caches match the new position.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content_.Get();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (p != now) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    // The callback runs while velocity_ still holds the speed, so a handler can read how fast the
    // content was moving.
    if (velocity_.SqrMagnitude() > 0 && onPressStop) {
        Vector2 v = velocity_;
        onPressStop(v);
    }
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content_) return;
    UpdateBounds();
    Vector2 local;
    if (!UISystem::ScreenPointToLocal(viewRect(), nullptr, e.position, local)) return;
    // OnDrag works from these two starting points rather than adding up small steps, so errors do
    // not build up during a drag.
    pointerStartLocal_ = local;
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != InputButton::Left || !isActiveAndEnabled() || !content_) return;
    Vector2 local;
    if (!UISystem::ScreenPointToLocal(viewRect(), nullptr, e.position, local)) return;
    UpdateBounds();
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    // Adding the offset puts the content exactly on the edge. Clamped movement stays there, while
    // elastic movement then gives back the softened part of the overrun.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // wheel away from the user shows what lies above
    if (vertical && !horizontal) {
        // With one scrolling axis, the larger wheel movement drives it, so a sideways wheel also
        // scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity;
    // Only clamped movement is cut here; elastic content may overshoot and is pulled back by
    // LateUpdate.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content_->anchoredPosition());
    // Makes the elastic return in the next LateUpdate three times slower, so it does not fight the
    // wheel. LateUpdate clears it at its end.
    scrolling_ = true;
    SetContentAnchoredPosition(position);
}

// Runs one step of free movement when no drag is active, or measures speed when one is, then
// reports any change. Unscaled time keeps it working while game time is paused.
void ScrollRect::LateUpdate() {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{}) && dt > 0) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && Ax(offset, a) != 0) {
                float speed = Ax(velocity_, a);
                float smooth = elasticity * (scrolling_ ? 3.0f : 1.0f);
                SetAx(position, a,
                      SmoothDamp(Ax(position, a), Ax(position, a) + Ax(offset, a), speed, smooth, dt));
                if (std::fabs(speed) < 1) speed = 0;
                SetAx(velocity_, a, speed);
            } else if (inertia) {
                // The power makes slowing independent of frame rate: at a rate of 0.25, two steps
                // of 0.5 s each halve the speed, the same as one step of 1 s. Speeds under 1
                // become 0, so the content comes to rest instead of creeping.
                float v = Ax(velocity_, a) * std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                SetAx(velocity_, a, v);
                SetAx(position, a, Ax(position, a) + v * dt);
            } else {
                SetAx(velocity_, a, 0);
            }
        }
        if (movementType == MovementType::Clamped) {
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // Needs prevPosition_ from the last update, so it must come before UpdatePrevData.
        Vector2 now = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the new speed, by 0.2 at a dt of 0.02, so one uneven frame does not
        // decide the throw.
        velocity_ = Vector2::Lerp(velocity_, now, dt * 10);
    }
    if (!havePrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        c->anchoredPosition() != prevPosition_) {
        // Stored before the listeners run, so if one of them moves the content, the next
        // LateUpdate sees the difference and reports it.
        UpdatePrevData();
        onValueChanged.Invoke(normalizedPosition());
    }
    scrolling_ = false;
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content_ ? content_->anchoredPosition() : Vector2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    havePrev_ = true;
}

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    if (contentBounds_.width <= viewBounds_.width ||
        std::fabs(contentBounds_.width - viewBounds_.width) < 0.001f)
        return viewBounds_.xMin() > contentBounds_.xMin() ? 1.0f : 0.0f;
    return (viewBounds_.xMin() - contentBounds_.xMin()) / (contentBounds_.width - viewBounds_.width);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    // Content that fits leaves nothing to divide by, so the answer is only one end or the other.
    if (contentBounds_.height <= viewBounds_.height ||
        std::fabs(contentBounds_.height - viewBounds_.height) < 0.001f)
        return viewBounds_.yMin() > contentBounds_.yMin() ? 1.0f : 0.0f;
    // With a view of 300 and content of 430, 130 is hidden. Scrolled down by 65, the content's
    // lower edge is 65 below the view's, giving 0.5.
    return (viewBounds_.yMin() - contentBounds_.yMin()) / (contentBounds_.height - viewBounds_.height);
}

Vector2 ScrollRect::normalizedPosition() {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedPositionOnAxis(p.x, 0);
    SetNormalizedPositionOnAxis(p.y, 1);
}

// The inverse of the getters: with 130 hidden, a value of 0.5 puts the content's lower edge 65
// below the view's. Values outside 0 to 1 are not clamped and go past the edge.
void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    float hidden = Ax(contentBounds_.size(), axis) - Ax(viewBounds_.size(), axis);
    float minPos = Ax(viewBounds_.min(), axis) - value * hidden;
    Vector2 ap = c->anchoredPosition();
    float want = Ax(ap, axis) + minPos - Ax(contentBounds_.min(), axis);
    if (std::fabs(Ax(ap, axis) - want) > 0.01f) {
        SetAx(ap, axis, want);
        c->SetAnchoredPosition(ap);
        // Otherwise leftover inertia would carry the content away from the position just set.
        SetAx(velocity_, axis, 0);
        UpdateBounds();
    }
}

void ScrollRect::OnEnable() {
    // Forces the first LateUpdate after enabling to report the position, even if nothing moved.
    havePrev_ = false;
}

void ScrollRect::OnDisable() {
    // A drag or throw cut off by disabling does not resume when the component is enabled again.
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {};
}

}  // namespace Engine

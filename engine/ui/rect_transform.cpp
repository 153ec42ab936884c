/*
 * Keeps localPosition and the anchored position in step, in both directions. Setters change the
 * anchor values, then ApplyPosition computes localPosition from them and the children are placed
 * again. Position writes from elsewhere arrive in OnTransformChanged, which derives the anchored
 * position back; syncing_ tells the two apart. Bind has to come first, since it takes the initial
 * anchored position from localPosition. Sizes are not stored: rect() works them out through the
 * parents on each call.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/component_cast.h"

namespace Engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vector2 LerpV(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
    return ComponentCast<RectTransform>(parent());
}

Rect RectTransform::parentRect() const {
    if (RectTransform* p = parentRectTransform()) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    Rect pr = parentRect();
    Vector2 size = Mul(pr.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// For a parent spanning -400 to 400 with anchors 0.25 to 0.75, a pivot of 0 gives -200 and a pivot
// of 1 gives 200.
Vector2 RectTransform::AnchorReference(const Rect& p) const {
    return p.min() + Mul(p.size(), LerpV(anchorMin_, anchorMax_, pivot_));
}

// Takes effect once, and not before there is a scene object; later calls return at once, so
// callers may repeat it freely.
void RectTransform::Bind() {
    if (bound_ || !sceneObject()) return;
    bound_ = true;
    boundParent_ = sceneObject()->parent();
    anchored_ = localPosition().xy() - AnchorReference(parentRect());
    lastSyncedLocal_ = localPosition().xy();
}

Vector2 RectTransform::anchoredPosition() const {
    const_cast<RectTransform*>(this)->Bind();
    return anchored_;
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

void RectTransform::ApplyPosition() {
    Vector3 lp = localPosition();
    Vector2 want = AnchorReference(parentRect()) + anchored_;
    // Recorded even when the position already matches, so that a later outside write is compared
    // with the latest synced value.
    lastSyncedLocal_ = want;
    if (lp.x == want.x && lp.y == want.y) return;
    syncing_ = true;
    SetLocalPosition({want.x, want.y, lp.z});
    syncing_ = false;
}

// Direct children are always placed again, since their reference point depends on this rect's
// origin and size. Deeper levels follow only if the child's own size can have changed, because
// their positions are relative to the child.
void RectTransform::ResyncChildren(bool sizeChanged) {
    SceneObject* self = sceneObject();
    if (!self) return;
    for (auto& child : self->children()) {
        auto* rt = ComponentCast<RectTransform>(child->transform());
        if (!rt) continue;
        rt->Bind();
        rt->ApplyPosition();
        // A child whose anchors coincide keeps its size whatever this rect's size is.
        if (sizeChanged && (rt->anchorMin_.x != rt->anchorMax_.x || rt->anchorMin_.y != rt->anchorMax_.y))
            rt->ResyncChildren(true);
    }
}

void RectTransform::RectChanged(Vector2 oldSize) {
    Vector2 now = rect().size();
    ResyncChildren(now.x != oldSize.x || now.y != oldSize.y);
}

// Children are bound before the change, while the old rect still holds. Binding them afterwards
// would derive their anchored positions from the new rect, and they would stay where they were
// instead of following it.
template <class F>
void RectTransform::ChangeRect(F&& change) {
    Bind();
    if (SceneObject* self = sceneObject())
        for (auto& child : self->children())
            if (auto* rt = ComponentCast<RectTransform>(child->transform())) rt->Bind();
    Vector2 old = rect().size();
    change();
    ApplyPosition();
    RectChanged(old);
}

void RectTransform::OnTransformChanged() {
    if (syncing_ || !sceneObject()) return;
    if (!bound_) {
        Bind();
        return;
    }
    const void* p = sceneObject()->parent();
    Vector2 lp = localPosition().xy();
    if (p != boundParent_) {
        boundParent_ = p;
        // An unchanged local position means the move kept local values; a different one means it
        // was rewritten, so the anchored position is derived anew.
        if (lp.x == lastSyncedLocal_.x && lp.y == lastSyncedLocal_.y) {
            // Local values were kept: keep the anchored layout under the new parent.
            ApplyPosition();
        } else {
            anchored_ = lp - AnchorReference(parentRect());
            lastSyncedLocal_ = lp;
        }
        // The new parent may have another size, which resizes this rect if its anchors are apart,
        // so the children are treated as resized too.
        ResyncChildren(true);
        return;
    }
    if (lp.x != lastSyncedLocal_.x || lp.y != lastSyncedLocal_.y) {
        anchored_ = lp - AnchorReference(parentRect());
        lastSyncedLocal_ = lp;
    }
}

void RectTransform::SetAnchorMin(Vector2 v) {
    ChangeRect([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
    ChangeRect([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    ChangeRect([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vector2 v) {
    ChangeRect([&] { pivot_ = v; });
    // The rect moved under the children even when its size did not.
    ResyncChildren(false);
}
void RectTransform::SetSizeDelta(Vector2 v) {
    ChangeRect([&] { sizeDelta_ = v; });
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    Bind();
    anchored_ = v;
    ApplyPosition();
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    Bind();
    anchored_ = v.xy();
    Vector3 lp = localPosition();
    if (lp.z != v.z) {
        // The callback has to ignore this write: anchored_ already holds the new value, while x
        // and y are still the old ones until ApplyPosition runs.
        syncing_ = true;
        SetLocalPosition({lp.x, lp.y, v.z});
        syncing_ = false;
    }
    ApplyPosition();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Mul(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(sizeDelta_, Vector2{1, 1} - pivot_);
}

// Moves the lower-left corner and leaves the upper-right one in place. With d = 10 and a pivot of
// 0.5, the size shrinks by 10 and the pivot moves by 5, so offsetMax gains 5 and loses 5.
void RectTransform::SetOffsetMin(Vector2 v) {
    Bind();
    Vector2 d = v - offsetMin();
    ChangeRect([&] {
        sizeDelta_ -= d;
        anchored_ += Mul(d, Vector2{1, 1} - pivot_);
    });
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Bind();
    // Taken before the change, because offsetMax() is computed from the two fields the lambda
    // modifies.
    Vector2 d = v - offsetMax();
    ChangeRect([&] {
        sizeDelta_ += d;
        anchored_ += Mul(d, pivot_);
    });
}

// Solves the size formula for sizeDelta: a width of 300 in an 800 wide parent with anchors 0 to 1
// needs -500.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 ps = parentRect().size();
    ChangeRect([&] {
        if (i == 0)
            sizeDelta_.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
        else
            sizeDelta_.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
    });
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float a = end ? 1.0f : 0.0f;
    ChangeRect([&] {
        float& amin = vertical ? anchorMin_.y : anchorMin_.x;
        float& amax = vertical ? anchorMax_.y : anchorMax_.x;
        float& sd = vertical ? sizeDelta_.y : sizeDelta_.x;
        float& ap = vertical ? anchored_.y : anchored_.x;
        float pv = vertical ? pivot_.y : pivot_.x;
        amin = amax = a;
        sd = size;
        // Measured to the pivot: inset 10 from the right with size 100 and pivot 0.5 gives -60,
        // leaving the right edge at -10. The other axis is untouched.
        ap = end ? -inset - size * (1 - pv) : inset + size * pv;
    });
}

void RectTransform::GetLocalCorners(Vector3 c[4]) const {
    Rect r = rect();
    c[0] = {r.xMin(), r.yMin(), 0};
    c[1] = {r.xMin(), r.yMax(), 0};
    c[2] = {r.xMax(), r.yMax(), 0};
    c[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 c[4]) const {
    GetLocalCorners(c);
    Matrix4x4 m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) c[i] = m.MultiplyPoint(c[i]);
}

// Only an exact zero in x or y counts; a very small scale does not.
bool RectTransform::IsFlattened() const {
    for (const Transform* t = this; t; t = t->parent()) {
        Vector3 s = t->localScale();
        if (s.x == 0 || s.y == 0) return true;
    }
    return false;
}

}  // namespace Engine

#pragma once
// RectTransform: the transform of a UI object — a rectangle placed relative to its parent's
// rectangle by anchors, a pivot, an anchored position and a size delta. All values are in the
// parent's local units (canvas units under a canvas: reference pixels once a scaler applies).
//
//   anchorMin/anchorMax  where the rectangle's corners hang in the parent's rect, as fractions
//                        (0,0) = parent's bottom-left, (1,1) = its top-right
//   pivot                the point (fraction of this rect) that localPosition places and that
//                        rotation and scale turn around
//   sizeDelta            size minus the anchors' span: size = parentSize * (aMax - aMin) + sizeDelta
//   anchoredPosition     the pivot's offset from the anchor reference point
//                        (the point between the anchors, taken at the pivot's fractions)
//   rect                 this rectangle in its own local space, relative to the pivot
//
// The anchored position is the truth: when the parent's rect changes (a resize, new anchors,
// another pivot) this object's localPosition follows at once, so anchored layouts stay put.
// Writing localPosition (or position) directly re-derives the anchored position from it.
// Reparenting with the local values kept (SetParent(p, false), attaching a copied template)
// keeps the anchored position; SetParent(p, true) keeps the world position.
// A parent that is not a RectTransform counts as a zero-size rect at its origin, so a root
// rectangle's size is its sizeDelta. A canvas drives its root rectangle (see canvas.h).
#include "engine/core/rect.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"

namespace Engine {

template <class C>
class TypeBuilder;

class RectTransform : public Transform {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    Vector3 anchoredPosition3D() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);
    // Edges relative to the anchors: offsetMin = lower-left corner minus the lower-left anchor.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;

    // Sets sizeDelta so the size along `axis` is `size`, whatever the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rectangle to one parent edge, `inset` from it, `size` long along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    RectTransform* parentRectTransform() const;
    // The parent's rect in the parent's local space (zero for a parent that is not a rect).
    Rect parentRect() const;

    // True when the world matrix flattens this rect (a scale of 0 here or on an ancestor):
    // such an object neither draws nor takes pointer hits.
    bool IsFlattened() const;

    static void Describe(TypeBuilder<RectTransform>& t);

  protected:
    void OnTransformChanged() override;

  private:
    Vector2 AnchorReference(const Rect& parent) const;
    void Bind();
    void ApplyPosition();
    void RectChanged(Vector2 oldSize);
    void ResyncChildren(bool sizeChanged);
    template <class F>
    void ChangeRect(F&& change);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchored_{};
    Vector2 lastSyncedLocal_{};
    const void* boundParent_ = nullptr;  // the parent object the anchored position was last bound to
    bool bound_ = false;
    bool syncing_ = false;
};

}  // namespace Engine

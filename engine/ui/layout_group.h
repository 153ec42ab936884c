#pragma once
// Layout groups place (and optionally size) their active children in a row, a column or a grid.
// Children with an enabled LayoutElement that ignores layout are left alone. Positions are set
// through each child's anchors and anchored position (top-left based), so a group owns its
// children's anchors while it is enabled.
//
// Horizontal / vertical: children follow each other with `spacing`, inside `padding`.
//   childControlWidth/Height   the group sets the child's size from its layout sizes (min,
//                              preferred, flexible); off: the child keeps its own size
//   childForceExpandWidth/Height  children count as flexible (>= 1) and share the spare room
//   childAlignment             where the children sit when they do not fill the group
// Along the main axis each child gets lerp(min, preferred, t), t chosen so the total fits the
// group between its total min and total preferred, plus its share of the space beyond the
// preferred total by flexible weight. Across it, a child is as tall (wide) as the group's inner
// size allows, clamped between its min and (flexible ? the group size : its preferred).
//
// Grid: cells of cellSize with spacing, filled along startAxis from startCorner; the number of
// columns (rows) is fixed by the constraint, or as many as fit the width (height).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text_anchor.h"

namespace Engine {

template <class C>
class TypeBuilder;
class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
  public:
    static void Describe(TypeBuilder<LayoutGroup>& t);
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }
    void CalculateLayoutInputHorizontal() override;

    RectTransform* rectTransform() const;
    // The children the group arranges, in sibling order (as of the last calculation).
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  protected:
    void CollectChildren();
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    float totalMin(int axis) const { return totalMin_[axis]; }
    float totalPreferred(int axis) const { return totalPreferred_[axis]; }
    float totalFlexible(int axis) const { return totalFlexible_[axis]; }
    // Places a child `pos` from the group's left (axis 0) or top (axis 1) edge; a size < 0
    // keeps the child's own size.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);

    std::vector<RectTransform*> rectChildren_;

  private:
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    static void Describe(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;

  protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

  private:
    void GetChildSizes(RectTransform* child, int axis, bool control, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
    static void Describe(TypeBuilder<HorizontalLayoutGroup>& t);
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
    static void Describe(TypeBuilder<VerticalLayoutGroup>& t);
};

class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // >= 1

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }
    static void Describe(TypeBuilder<GridLayoutGroup>& t);

  private:
    void SetCellsAlongAxis(int axis);
};

// Sizes its own rect to the layout sizes its object reports (a group's totals, a text's size).
class ContentSizeFitter : public Behaviour, public ILayoutController {
  public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    bool isSelfController() const override { return true; }
    static void Describe(TypeBuilder<ContentSizeFitter>& t);

  private:
    void Fit(int axis, FitMode mode);
};

}  // namespace Engine

/*
 * Arranges child rectangles in a row, a column or a grid, and can size an object to its own
 * content. The horizontal input step gathers the children that take part, and the later steps on
 * both axes walk that same list, so it has to run first. Input steps store min, preferred and
 * flexible totals per axis; rows and columns then compare the real size of the rect with those
 * totals to share out the space, while the grid derives its cell counts afresh. Offsets run from
 * the left and top edges, and children are written through SetChildAlongAxis.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

namespace {
float Axis(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

RectTransform* LayoutGroup::rectTransform() const {
    return ComponentCast<RectTransform>(transform());
}

// Keeps the order of the scene object's children, which becomes the order of placing. A child left
// out here takes up neither room nor spacing.
void LayoutGroup::CollectChildren() {
    rectChildren_.clear();
    if (!sceneObject()) return;
    for (auto& child : sceneObject()->children()) {
        if (!child->activeInHierarchy()) continue;
        auto* rt = ComponentCast<RectTransform>(child->transform());
        if (!rt || LayoutUtility::IgnoresLayout(rt)) continue;
        rectChildren_.push_back(rt);
    }
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

// The share of spare space that goes before the content, as GetStartOffset applies it: 0 leaves it
// at the leading padding, 0.5 centres it.
float LayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? AnchorFractionX(childAlignment) : AnchorFractionFromTop(childAlignment);
}

// With width 200, left padding 10, total padding 20, content 100 and alignment 0.5, the surplus is
// 80 and the start 10 + 40 = 50. When the content is too big the surplus is negative, and any
// alignment above 0 moves the start back before the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    RectTransform* rt = rectTransform();
    float available = rt ? Axis(rt->rect().size(), axis) : 0;
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (!child) return;
    // A negative size means the child keeps its own; only its position is set.
    if (size < 0) size = Axis(child->sizeDelta(), axis);
    // Compare first: a layout pass that changes nothing must not touch the transforms.
    Vector2 aMin = child->anchorMin(), aMax = child->anchorMax(), sd = child->sizeDelta(),
            ap = child->anchoredPosition();
    Vector2 pv = child->pivot();
    // The anchored position the pivot has once the child is anchored to the left or top edge. For
    // pos 10, size 40 and a centred pivot that is 30 across and -30 down, as y grows upwards. It
    // has to agree with what SetInsetAndSizeFromParentEdge produces, or the exact comparison below
    // would fail on every pass.
    float want = axis == 0 ? pos + size * pv.x : -pos - size * (1 - pv.y);
    float edge = axis == 0 ? 0.0f : 1.0f;
    bool same = axis == 0 ? (aMin.x == edge && aMax.x == edge && sd.x == size && ap.x == want)
                          : (aMin.y == edge && aMax.y == edge && sd.y == size && ap.y == want);
    if (same) return;
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top,
                                         pos, size);
}

// ---------------------------------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool control,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    // A child whose size the group does not control is taken at its current size, with min equal
    // to preferred so that it is never squeezed; its layout elements are not asked.
    if (!control) {
        min = Axis(child->sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        LayoutUtility::Sizes sz = LayoutUtility::GetSizes(child, axis);
        min = sz.min;
        preferred = sz.preferred;
        flexible = sz.flexible;
    }
    // Applies to uncontrolled children too: their cell grows although their rect does not.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPref = combinedPadding, totalFlex = 0;
    // True when measuring across the direction of stacking: the width of a column or the height of
    // a row.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float mn, pr, fl;
        GetChildSizes(child, axis, control, expand, mn, pr, fl);
        if (alongOtherAxis) {
            // Across the stack the largest child decides. The totals start at the padding, so an
            // empty group asks for its padding alone.
            totalMin = std::max(mn + combinedPadding, totalMin);
            totalPref = std::max(pr + combinedPadding, totalPref);
            totalFlex = std::max(fl, totalFlex);
        } else {
            totalMin += mn + spacing;
            totalPref += pr + spacing;
            totalFlex += fl;
        }
    }
    // Each child added one spacing, but there is one gap fewer than children: three of 50 with
    // spacing 10 and padding 20 give 20 + 180 - 10 = 190.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing;
        totalPref -= spacing;
    }
    // SetChildrenAlongAxis divides by preferred minus min, which must therefore not be negative.
    totalPref = std::max(totalMin, totalPref);
    SetLayoutInputForAxis(totalMin, totalPref, totalFlex, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float size = Axis(rt->rect().size(), axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = AlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    if (alongOtherAxis) {
        float inner = size - pad;
        for (RectTransform* child : rectChildren_) {
            float mn, pr, fl;
            GetChildSizes(child, axis, control, expand, mn, pr, fl);
            // With 180 inside the padding, a child of min 50 and preferred 100 gets 100, or 180 if
            // it is flexible; with only 30 inside it still gets 50. The inner max keeps the upper
            // bound from falling below the lower one, which std::clamp requires.
            float required = std::clamp(inner, mn, std::max(mn, fl > 0 ? size : pr));
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                float offsetInCell = (required - Axis(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float flexMultiplier = 0;
    float surplus = size - totalPreferred(axis);
    if (surplus > 0) {
        // The stored total already includes the padding and GetStartOffset adds it again, hence
        // the subtraction. Without flexible children the whole block moves by the alignment;
        // otherwise it starts at the leading padding and the surplus is shared out: 90 spare over
        // flexible 1 and 2 gives them 30 and 60.
        if (totalFlexible(axis) == 0)
            pos = GetStartOffset(axis, totalPreferred(axis) - pad);
        else if (totalFlexible(axis) > 0)
            flexMultiplier = surplus / totalFlexible(axis);
    }
    // How far children grow from min towards preferred: totals of 100 and 200 in a size of 150
    // give 0.5. Below the total min it stays 0 and the children run past the rect. Equal totals
    // would divide by zero, and there 0 does no harm because each child's min equals its
    // preferred.
    float t = 0;
    if (totalMin(axis) != totalPreferred(axis))
        t = std::clamp((size - totalMin(axis)) / (totalPreferred(axis) - totalMin(axis)), 0.0f, 1.0f);
    for (RectTransform* child : rectChildren_) {
        float mn, pr, fl;
        GetChildSizes(child, axis, control, expand, mn, pr, fl);
        // The flexible part is non-zero only when the rect exceeds the total preferred size, so it
        // always comes on top of full preferred sizes.
        float childSize = mn + (pr - mn) * t + fl * flexMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - Axis(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child keeps the
        // room shared out to it.
        pos += childSize + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
// Reuses the children gathered by the horizontal step but asks for their sizes again, since a
// height may depend on the width set in between.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, false);
}
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, true);
}

// ---------------------------------------------------------------------------------------------

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int n = static_cast<int>(rectChildren_.size());
    // At least 1, as it is used as a divisor.
    int count = std::max(1, constraintCount);
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = count;
    } else if (constraint == Constraint::FixedRowCount) {
        // Rounds up, so 7 children in 3 rows need 3 columns. The small subtraction stops a
        // rounding error just above a whole number from adding a column.
        minColumns = preferredColumns = static_cast<int>(std::ceil(n / static_cast<float>(count) - 0.001f));
    } else {
        // Without a fixed count the grid can shrink to a single column but prefers a roughly
        // square shape: 10 children ask for 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    // Three columns of 100 with spacing 10 and padding 20 give 20 + 330 - 10 = 340. The -1 leaves
    // flexible unset for whoever reads it.
    SetLayoutInputForAxis(padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1,
                          0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int n = static_cast<int>(rectChildren_.size());
    int count = std::max(1, constraintCount);
    int minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(count) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = count;
    } else {
        // The rows depend on how many columns fit the current width, so the width must be set
        // before this runs. At 340 with padding 20, cells of 100 and spacing 10, 330 / 110 gives 3
        // columns, and 7 children need 3 rows. The 0.001 keeps an exactly fitting width from
        // losing a column to rounding.
        RectTransform* rt = rectTransform();
        float width = rt ? rt->rect().width : 0;
        int cellCountX =
            std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                    (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(cellCountX)));
    }
    float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

// A call for axis 0 changes nothing; the call for axis 1 writes size and position on both axes.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    // Sizes go out with the horizontal pass, places with the vertical one (when both are known).
    if (axis == 0) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    int n = static_cast<int>(rectChildren_.size());
    // The clamps below use n as an upper bound, which must not be less than 1.
    if (n == 0) return;
    float width = rt->rect().width, height = rt->rect().height;
    int count = std::max(1, constraintCount);
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = count;
        cellCountY = n > cellCountX ? n / cellCountX + (n % cellCountX > 0 ? 1 : 0) : 1;
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = count;
        cellCountX = n > cellCountY ? n / cellCountY + (n % cellCountY > 0 ? 1 : 0) : 1;
    } else {
        // A cell step of zero or less cannot be divided by, so the count is taken as unlimited and
        // cut down to what the children need further on.
        cellCountX =
            cellSize.x + spacing.x <= 0
                ? INT_MAX
                : std::max(1,
                           static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                       (cellSize.x + spacing.x))));
        cellCountY =
            cellSize.y + spacing.y <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor((height - padding.vertical() + spacing.y + 0.001f) /
                                                          (cellSize.y + spacing.y))));
    }
    // The corner's value splits into two flags, right and bottom: 3 sets both, 0 neither.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perMain, actualX, actualY;
    // perMain is how many cells are filled before a new line starts. The actual counts cover only
    // the cells in use, so alignment moves the occupied block: 2 children where 5 columns fit
    // count as 2 columns.
    if (startAxis == Axis::Horizontal) {
        perMain = cellCountX;
        actualX = std::clamp(cellCountX, 1, n);
        actualY = std::clamp(cellCountY, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMain))));
    } else {
        perMain = cellCountY;
        actualY = std::clamp(cellCountY, 1, n);
        actualX = std::clamp(cellCountX, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMain))));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                     actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int px, py;
        // With 3 cells to a line, child 5 lands in column 2 of row 1, or in column 1 of row 2 when
        // filling vertically.
        if (startAxis == Axis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors the index within the used cells, so in 3 columns the first child goes to column
        // 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(rectChildren_[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(rectChildren_[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

// ---------------------------------------------------------------------------------------------

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    auto* rt = ComponentCast<RectTransform>(transform());
    if (!rt) return;
    // Reads the components on this same object, such as a layout group or a text beside the
    // fitter, so their inputs for the axis must already be calculated.
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                          : LayoutUtility::GetPreferredSize(rt, axis);
    // Leaves the transform untouched when the size already matches, so a settled layout causes no
    // further changes.
    if (Axis(rt->rect().size(), axis) == size) return;
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                  size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    Fit(0, horizontalFit);
}
void ContentSizeFitter::SetLayoutVertical() {
    Fit(1, verticalFit);
}

}  // namespace Engine

/*
 * Shows a long list through a small pool of cell objects and hands each cell a new item as the
 * content moves. Refresh is the full path: LayoutContent sizes the content, EnsurePool matches the
 * number of cells to the viewport, and Bind places and fills them, each step relying on the one
 * before. Scrolling takes the short path, straight to Bind, which returns early while the first
 * row is unchanged. The content's anchoredPosition.y is the one scroll value they share. Nothing
 * is laid out until Initialize has succeeded.
 */
#include "engine/ui/recycling_grid_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/time.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace Engine {

RectTransform* CellViewsHolder::rectTransform() const {
    SceneObject* r = root_.Get();
    return r ? ComponentCast<RectTransform>(r->transform()) : nullptr;
}

RecyclingGridView::RecyclingGridView() = default;
RecyclingGridView::~RecyclingGridView() = default;

Vector2 RecyclingGridView::velocity() const {
    ScrollRect* s = scrollRect_.Get();
    return s ? s->velocity() : Vector2{};
}

// Rounds up, so a part-filled last row counts: 10 items at 3 per row give 12 / 3 = 4 rows, and 0
// items give 0.
int RecyclingGridView::rowCount() const {
    int perRow = std::max(1, cellsPerRow);
    return (itemCount_ + perRow - 1) / perRow;
}

float RecyclingGridView::ViewHeight() const {
    ScrollRect* s = scrollRect_.Get();
    RectTransform* v = s ? s->viewRect() : nullptr;
    return v ? v->rect().height : 0;
}

float RecyclingGridView::MaxScroll() const {
    ScrollRect* s = scrollRect_.Get();
    RectTransform* c = s ? s->content() : nullptr;
    return c ? std::max(0.0f, c->rect().height - ViewHeight()) : 0;
}

void RecyclingGridView::Initialize() {
    ScrollRect* s = scrollRect_.Get();
    if (!s || !s->content()) {
        Log::Error("UI", Log::Cat("grid view '", objectName(), "' needs a scroll view with a content rect"));
        return;
    }
    if (!cellTemplate_) {
        Log::Error("UI", Log::Cat("grid view '", objectName(), "' has no cell template"));
        return;
    }
    // Must be set before the Refresh below, which returns at once without it.
    initialized_ = true;
    // Both callbacks reach the grid through this Ref and check it on each call, so they do nothing
    // once it no longer yields the grid.
    Ref<RecyclingGridView> self(this);
    s->onValueChanged.AddListener(Delegate<void(Vector2)>::Keyed(
        "grid.position",
        [self](Vector2) {
            if (RecyclingGridView* g = self.Get()) {
                ScrollRect* sr = g->scrollRect();
                g->OnScrollPositionChanged(sr ? sr->verticalNormalizedPosition() : 0);
            }
        },
        this));
    s->onPressStop = [self](Vector2) {
        if (RecyclingGridView* g = self.Get()) g->StopMovement();
    };
    RectTransform* c = s->content();
    // With anchors and pivot on the top edge, anchoredPosition.y is 0 at the top and grows by the
    // distance scrolled. MaxScroll, Bind and ScrollToRow depend on this.
    c->SetAnchors({0, 1}, {1, 1});
    c->SetPivot({0.5f, 1});
    c->SetAnchoredPosition({0, 0});
    Refresh();
}

// Before Initialize the count is only stored; the Refresh that ends Initialize then uses it.
// Negative counts become 0.
void RecyclingGridView::SetItemCount(int count) {
    itemCount_ = std::max(0, count);
    if (initialized_) Refresh();
}

void RecyclingGridView::LayoutContent() {
    RectTransform* c = scrollRect_ ? scrollRect_->content() : nullptr;
    if (!c) return;
    int rows = rowCount();
    // Gaps lie only between rows: 4 rows of 100 with spacing 10 and no padding need 400 + 30 =
    // 430.
    float h = padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    if (c->sizeDelta() != Vector2{0, h}) c->SetSizeDelta({0, h});
    // Keep the scroll inside the new content (fewer items than before).
    Vector2 ap = c->anchoredPosition();
    float clamped = std::clamp(ap.y, 0.0f, MaxScroll());
    // A drag recomputes the position from where it began, so a correction here would be
    // overwritten by its next move; it is left to the ScrollRect.
    if (clamped != ap.y && !(scrollRect_->dragging())) c->SetAnchoredPosition({ap.x, clamped});
}

// Sizes the pool in whole rows. A view 250 high with a stride of 110 needs ceil(2.27) + 1 = 4
// rows, the extra one covering a row cut at both edges. Only Refresh leads here, so a changed
// viewport height or cell geometry takes effect with the next Refresh.
void RecyclingGridView::EnsurePool() {
    RectTransform* c = scrollRect_ ? scrollRect_->content() : nullptr;
    SceneObject* tmpl = cellTemplate_.Get();
    if (!c || !tmpl) return;
    int perRow = std::max(1, cellsPerRow);
    float stride = rowStride() > 0 ? rowStride() : 1;
    int rowsPool = std::min(rowCount(), static_cast<int>(std::ceil(ViewHeight() / stride)) + 1);
    size_t want = static_cast<size_t>(rowsPool) * perRow;
    while (cells_.size() > want) {
        if (SceneObject* o = cells_.back()->root()) {
            o->SetActive(false);
            SceneObject::Destroy(o);
        }
        cells_.pop_back();
    }
    while (cells_.size() < want) {
        SceneObject* copy = Instantiate(tmpl, c);
        // The pool may stay short after this; Bind works out its row count from the cells that
        // exist.
        if (!copy) break;
        copy->SetName(tmpl->name());
        auto holder = CreateViewsHolder();
        holder->root_ = copy;
        copy->SetActive(false);
        try {
            holder->CollectViews();
        } catch (const std::exception& e) {
            Log::Error("UI",
                       Log::Cat("grid view '", objectName(), "': finding cell views threw: ", e.what()));
        }
        cells_.push_back(std::move(holder));
    }
    firstRow_ = -1;  // positions are new: place every cell again
}

// Places the pool over the rows at the current scroll and fills the cells whose item changed, or
// all bound ones when forced. With 4 pool rows, moving from row 2 to row 3 keeps rows 3 to 5 in
// slots 3, 0 and 1, and only slot 2 is refilled, with row 6.
void RecyclingGridView::Bind(bool force) {
    ScrollRect* s = scrollRect_.Get();
    RectTransform* c = s ? s->content() : nullptr;
    if (!c || cells_.empty()) return;
    int perRow = std::max(1, cellsPerRow);
    int rowsPool = static_cast<int>(cells_.size()) / perRow;
    float stride = rowStride() > 0 ? rowStride() : 1;
    float scroll = c->anchoredPosition().y;
    int first = static_cast<int>(std::floor((scroll - padding.top) / stride));
    // Stops the pool at the last rows: with 10 rows and 4 in the pool, first is at most 6.
    // Scrolling past the top gives a negative row, raised to 0.
    first = std::clamp(first, 0, std::max(0, rowCount() - rowsPool));
    if (!force && first == firstRow_) return;
    firstRow_ = first;
    // Row r lives in pool slot r % rowsPool, so a one-row scroll rebinds one row only.
    for (int k = 0; k < rowsPool; ++k) {
        int row = first + k;
        int slot = row % rowsPool;
        for (int col = 0; col < perRow; ++col) {
            CellViewsHolder& cell = *cells_[static_cast<size_t>(slot) * perRow + col];
            SceneObject* o = cell.root();
            if (!o) continue;
            int index = row * perRow + col;
            if (index >= itemCount_) {
                if (o->activeSelf()) o->SetActive(false);
                // Forgetting the item makes the cell fill again when it next gets one, even the
                // same one.
                cell.itemIndex = -1;
                continue;
            }
            auto* rt = ComponentCast<RectTransform>(o->transform());
            if (rt) {
                rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left,
                                                  padding.left + col * (cellSize.x + spacing.x), cellSize.x);
                rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, padding.top + row * stride,
                                                  cellSize.y);
            }
            if (!o->activeSelf()) o->SetActive(true);
            if (force || cell.itemIndex != index) {
                // Index and token are set before the fill, which reads the index and may keep the
                // token for later. They also stay set if the fill throws, so that item is not
                // retried until the cell is rebound.
                cell.itemIndex = index;
                cell.bindToken = nextToken_++;
                try {
                    UpdateCellViewsHolder(cell);
                } catch (const std::exception& e) {
                    Log::Error("UI", Log::Cat("grid view '", objectName(), "': filling cell ", index,
                                              " threw: ", e.what()));
                }
            }
        }
    }
}

void RecyclingGridView::Refresh() {
    if (!initialized_) return;
    LayoutContent();
    EnsurePool();
    Bind(true);
}

void RecyclingGridView::ScrollToRow(int row, float duration) {
    ScrollRect* s = scrollRect_.Get();
    RectTransform* c = s ? s->content() : nullptr;
    if (!c) return;
    // Row 3 with a stride of 110 gives 330. Near the end MaxScroll wins, and the row then sits
    // lower in the view.
    float target = std::clamp(std::max(0, row) * rowStride(), 0.0f, MaxScroll());
    s->StopMovement();
    // A duration of zero or less never reaches the animation, where LateUpdate divides by it.
    if (duration <= 0) {
        scrolling_ = false;
        c->SetAnchoredPosition({c->anchoredPosition().x, target});
        Bind(false);
        return;
    }
    scrolling_ = true;
    scrollFrom_ = c->anchoredPosition().y;
    scrollTo_ = target;
    scrollTime_ = 0;
    scrollDuration_ = duration;
}

void RecyclingGridView::StopMovement() {
    scrolling_ = false;
    if (ScrollRect* s = scrollRect_.Get()) s->StopMovement();
}

void RecyclingGridView::OnScrollPositionChanged(float) {
    Bind(false);
}

void RecyclingGridView::LateUpdate() {
    if (!initialized_) return;
    if (scrolling_) {
        RectTransform* c = scrollRect_ ? scrollRect_->content() : nullptr;
        if (!c) {
            scrolling_ = false;
        } else {
            scrollTime_ += Time::unscaledDeltaTime();
            float t = Mathf::Clamp01(scrollTime_ / scrollDuration_);
            // Fast start, slow finish: halfway through the time, 1 - 0.5 * 0.5 = 0.75 of the
            // distance is covered.
            float eased = 1 - (1 - t) * (1 - t);
            c->SetAnchoredPosition(
                {c->anchoredPosition().x, Mathf::LerpUnclamped(scrollFrom_, scrollTo_, eased)});
            if (t >= 1) scrolling_ = false;
        }
    }
    // Catches content moved without a scroll event, including by the animation above.
    Bind(false);
}

std::vector<CellViewsHolder*> RecyclingGridView::visibleCells() const {
    std::vector<CellViewsHolder*> out;
    for (auto& c : cells_)
        if (c->itemIndex >= 0 && c->root() && c->root()->activeSelf()) out.push_back(c.get());
    // Pool order is slot order, not item order: rows 2 to 5 in a pool of 4 are stored as 4, 5, 2,
    // 3.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->itemIndex < b->itemIndex; });
    return out;
}

CellViewsHolder* RecyclingGridView::CellForItem(int index) const {
    for (auto& c : cells_)
        if (c->itemIndex == index && c->root() && c->root()->activeSelf()) return c.get();
    return nullptr;
}

void RecyclingGridView::OnDestroy() {
    if (ScrollRect* s = scrollRect_.Get()) {
        // Uses the same key and owner as Initialize; the empty body only fills the parameter.
        s->onValueChanged.RemoveListener(Delegate<void(Vector2)>::Keyed(
            "grid.position", [](Vector2) {}, this));
        s->onPressStop = nullptr;
    }
}

}  // namespace Engine

#pragma once
// RecyclingGridView: a vertical grid of many items over a ScrollRect that keeps only the cells
// it can show as objects — the rows the viewport holds plus one — and rebinds them to other
// items as the content scrolls.
//
// Set up: a ScrollRect with a viewport and a content rect, an inactive cell template anywhere
// in the tree, the grid's geometry (cellsPerRow, cellSize, spacing, padding), then Initialize()
// and SetItemCount(n). The content is anchored to the viewport's top, stretched across it, and
// sized to hold every row; cells are copies of the template placed under the content.
//
// Subclass it as the adapter:
//   CreateViewsHolder()           a holder for a new cell (override to find your views by child
//                                 path in CollectViews: holder.Find<Text>("Score/txtScore"))
//   UpdateCellViewsHolder(cell)   fill a cell for cell.itemIndex (0-based); runs whenever a cell
//                                 is bound to an item — when first shown, when recycled, on Refresh
//   StopMovement()                a press stopped a moving grid (velocity() still tells how fast);
//                                 the base stops it — call it
//   OnScrollPositionChanged(p)    the vertical normalised position (1 = top, 0 = bottom) changed;
//                                 the base rebinds cells — call it first
//
// Bind tokens: every binding gets a new token (cell.bindToken). A fill that completes later
// (a texture request) keeps the token and checks cell.IsBoundTo(token) before touching the
// cell, so a cell recycled meanwhile is never overwritten with another item's data.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"
#include "engine/ui/layout_group.h"

namespace Engine {

class RectTransform;
class ScrollRect;
template <class C>
class TypeBuilder;

class CellViewsHolder {
  public:
    virtual ~CellViewsHolder() = default;
    // Finds the holder's views below root (called once, right after the cell is made).
    virtual void CollectViews() {}

    SceneObject* root() const { return root_.Get(); }
    RectTransform* rectTransform() const;
    int itemIndex = -1;      // -1: not bound
    uint64_t bindToken = 0;  // changes on every binding
    bool IsBoundTo(uint64_t token) const { return root_ && token == bindToken; }

    // The component T on the child at `path` below the cell (nullptr when either is missing).
    template <class T>
    T* Find(std::string_view path) const {
        SceneObject* r = root_.Get();
        if (!r) return nullptr;
        Transform* t = r->transform()->Find(path);
        return t ? t->sceneObject()->template Get<T>() : nullptr;
    }

  private:
    friend class RecyclingGridView;
    Ref<SceneObject> root_;
};

class RecyclingGridView : public Behaviour {
  public:
    RecyclingGridView();
    ~RecyclingGridView() override;

    ScrollRect* scrollRect() const { return scrollRect_.Get(); }
    void SetScrollRect(ScrollRect* s) { scrollRect_ = s; }
    SceneObject* cellTemplate() const { return cellTemplate_.Get(); }
    void SetCellTemplate(SceneObject* t) { cellTemplate_ = t; }
    int cellsPerRow = 1;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    RectOffset padding;

    // Hooks the scroll view and lays the content out; call after the fields are set.
    void Initialize();
    bool initialized() const { return initialized_; }
    int itemCount() const { return itemCount_; }
    // New number of items: content resized, every visible cell rebound.
    void SetItemCount(int count);
    // Rebinds every visible cell (new tokens), keeping the scroll position where it can.
    virtual void Refresh();
    // Scrolls so `row` is at the top (clamped to the content), over `duration` seconds of
    // unscaled time (0: at once).
    void ScrollToRow(int row, float duration = 0);
    virtual void StopMovement();
    virtual void OnScrollPositionChanged(float normalizedY);

    Vector2 velocity() const;
    int rowCount() const;
    float rowStride() const { return cellSize.y + spacing.y; }
    // The cells that exist (bound or not), and the ones bound to an item now.
    const std::vector<std::unique_ptr<CellViewsHolder>>& cells() const { return cells_; }
    std::vector<CellViewsHolder*> visibleCells() const;
    CellViewsHolder* CellForItem(int index) const;

    void LateUpdate() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<RecyclingGridView>& t);

  protected:
    virtual std::unique_ptr<CellViewsHolder> CreateViewsHolder() {
        return std::make_unique<CellViewsHolder>();
    }
    virtual void UpdateCellViewsHolder(CellViewsHolder& cell) { (void)cell; }

  private:
    void LayoutContent();
    void EnsurePool();
    void Bind(bool force);
    float ViewHeight() const;
    float MaxScroll() const;

    Ref<ScrollRect> scrollRect_;
    Ref<SceneObject> cellTemplate_;
    std::vector<std::unique_ptr<CellViewsHolder>> cells_;
    int itemCount_ = 0;
    int firstRow_ = -1;
    bool initialized_ = false;
    uint64_t nextToken_ = 1;
    // A running ScrollToRow.
    bool scrolling_ = false;
    float scrollFrom_ = 0, scrollTo_ = 0, scrollTime_ = 0, scrollDuration_ = 0;
};

// An adapter over a list of items: SetItems / InsertItems / RemoveItems / AppendItems keep the
// grid's count in step with the list (the grid's "data list").
template <class TItem>
class ListGridView : public RecyclingGridView {
  public:
    const std::vector<TItem>& items() const { return items_; }
    std::vector<TItem>& mutableItems() { return items_; }
    void SetItems(std::vector<TItem> list) {
        items_ = std::move(list);
        SetItemCount(static_cast<int>(items_.size()));
    }
    void InsertItems(int index, std::vector<TItem> list) {
        index = std::clamp(index, 0, static_cast<int>(items_.size()));
        items_.insert(items_.begin() + index, list.begin(), list.end());
        SetItemCount(static_cast<int>(items_.size()));
    }
    void RemoveItems(int index, int count) {
        if (index < 0 || index >= static_cast<int>(items_.size()) || count <= 0) return;
        count = std::min(count, static_cast<int>(items_.size()) - index);
        items_.erase(items_.begin() + index, items_.begin() + index + count);
        SetItemCount(static_cast<int>(items_.size()));
    }
    void AppendItems(std::vector<TItem> list) {
        InsertItems(static_cast<int>(items_.size()), std::move(list));
    }
    void ClearItems() { SetItems({}); }

  private:
    std::vector<TItem> items_;
};

}  // namespace Engine

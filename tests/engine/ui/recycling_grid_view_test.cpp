/*
 * Exercises a scrolling grid that keeps only enough cells for the visible rows plus one and
 * rebinds them to other items as the content moves. The fixture builds a masked 300 x 400 view
 * with three 100-unit cells per row and 30 items, so the content is 10 rows, or 1000 units, high
 * and can scroll 600. Tests move the content or call the grid, run frames where the scroll must be
 * noticed, and then read the labels and what the test grid recorded.
 */
#include <gtest/gtest.h>

#include "engine/ui/mask.h"
#include "engine/ui/recycling_grid_view.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

// Finds its text by object name, so the cell template needs a child called "Label"; the pointer is
// checked for null before binding.
struct LabelHolder : CellViewsHolder {
    Text* label = nullptr;
    void CollectViews() override { label = Find<Text>("Label"); }
};

// Records each bind, stop and scroll callback so tests can tell how much work the grid did, not
// just what it shows.
class TestGrid : public ListGridView<std::string> {
  public:
    std::vector<int> bound;
    // Minus one means no stop was seen; a real speed is a magnitude and cannot be negative.
    float stoppedAt = -1;
    std::vector<float> positions;

    std::unique_ptr<CellViewsHolder> CreateViewsHolder() override { return std::make_unique<LabelHolder>(); }
    void UpdateCellViewsHolder(CellViewsHolder& cell) override {
        bound.push_back(cell.itemIndex);
        if (auto* l = static_cast<LabelHolder&>(cell).label) l->SetText(items()[cell.itemIndex]);
    }
    void StopMovement() override {
        // The speed has to be read before the base call, which brings it to zero.
        stoppedAt = velocity().Magnitude();
        RecyclingGridView::StopMovement();
    }
    void OnScrollPositionChanged(float p) override {
        RecyclingGridView::OnScrollPositionChanged(p);
        positions.push_back(p);
    }
};

class GridViewTest : public UIFixture {
  protected:
    TestGrid* grid = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    SceneObject* view = nullptr;

    void SetUp() override {
        UIFixture::SetUp();
        view = HitBox("view", top(), {0, 0}, {300, 400});
        view->Add<RectMask2D>();
        // Anchored to the view's top edge and stretched to its width. The height starts at zero
        // because the grid sets it from the item count, and a growing y scrolls towards later
        // rows.
        content = RT(MakeRect("content", view->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}));
        scroll = view->Add<ScrollRect>();
        scroll->SetContent(content);
        scroll->horizontal = false;
        // The template hangs under the canvas rather than the content, so counting the content's
        // children counts cells alone. It is switched off below so that the pattern itself is not
        // shown.
        auto* tmpl = Box("Cell", top(), {0, 0}, {100, 100});
        tmpl->Add<EmptyRaycast>();
        Box("Label", tmpl->transform(), {0, 0}, {100, 30})->Add<Text>();
        tmpl->SetActive(false);
        grid = view->Add<TestGrid>();
        grid->SetScrollRect(scroll);
        grid->SetCellTemplate(tmpl);
        grid->cellsPerRow = 3;
        grid->cellSize = {100, 100};
        grid->Initialize();
        std::vector<std::string> items;
        for (int i = 0; i < 30; ++i) items.push_back("item" + std::to_string(i));
        grid->SetItems(items);
    }
    std::string LabelOf(int item) {
        auto* c = grid->CellForItem(item);
        return c ? static_cast<LabelHolder*>(c)->label->text() : "(none)";
    }
};

TEST_F(GridViewTest, OnlyTheVisibleRowsPlusOneExist) {
    EXPECT_EQ(content->sceneObject()->children().size(), 15u) << "4 rows fill 400 units, plus one, of 3";
    EXPECT_EQ(grid->cells().size(), 15u);
    EXPECT_FLOAT_EQ(content->rect().height, 1000);
    EXPECT_EQ(grid->visibleCells().size(), 15u);
    EXPECT_EQ(LabelOf(0), "item0");
    EXPECT_EQ(LabelOf(14), "item14");
    EXPECT_EQ(LabelOf(15), "(none)");
    Vector3 c[4];
    // Item 4 with three per row is row 4 / 3 = 1 and column 4 % 3 = 1; its top edge is 100 below
    // the view's top at 400.
    grid->CellForItem(4)->rectTransform()->GetWorldCorners(c);
    EXPECT_EQ(c[1].xy(), Vector2(100, 300)) << "row 1, column 1, from the view's top-left";
}

TEST_F(GridViewTest, ScrollingOneRowRebindsOneRow) {
    // Drops the binds of the initial fill, so what remains was caused by the scroll alone. Rows 1
    // to 5 are needed afterwards, and row 0's three cells are reused for items 15 to 17.
    grid->bound.clear();
    content->SetAnchoredPosition({0, 100});
    Frames(1);
    EXPECT_EQ(grid->bound, (std::vector<int>{15, 16, 17}));
    EXPECT_EQ(LabelOf(15), "item15");
    EXPECT_EQ(LabelOf(0), "(none)");
    EXPECT_EQ(grid->cells().size(), 15u);
    ASSERT_FALSE(grid->positions.empty());
    EXPECT_NEAR(grid->positions.back(), 1 - 100.0f / 600, 1e-5f);
}

TEST_F(GridViewTest, LateFillsSeeTheirCellWasRecycled) {
    CellViewsHolder* cell = grid->CellForItem(1);
    // Asynchronous work keeps the token it started with and compares it on arrival. The item index
    // alone would not do, since a refresh binds the same item again and must still invalidate
    // older work.
    uint64_t token = cell->bindToken;
    EXPECT_TRUE(cell->IsBoundTo(token));
    content->SetAnchoredPosition({0, 100});
    Frames(1);
    EXPECT_EQ(cell->itemIndex, 16) << "the same cell now shows another item";
    EXPECT_FALSE(cell->IsBoundTo(token)) << "a texture arriving for item 1 must not land here";
    uint64_t now = cell->bindToken;
    grid->Refresh();
    EXPECT_FALSE(cell->IsBoundTo(now)) << "a refresh binds anew";
}

TEST_F(GridViewTest, ScrollToRowAtOnceAndOverTime) {
    // Row 5 starts at 5 * 100 = 500, so rows 5 to 9 are bound, items 15 to 29. The later limit of
    // 600 is the content's 1000 less the view's 400.
    grid->ScrollToRow(5);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 500);
    EXPECT_EQ(LabelOf(15), "item15");
    EXPECT_EQ(LabelOf(29), "item29");
    grid->ScrollToRow(100);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600) << "clamped to the last screen";
    grid->ScrollToRow(0, 0.2f);
    Frames(6);  // 0.1 s: on the way
    float mid = content->anchoredPosition().y;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 600);
    // Thirteen frames in all are a little over the 0.2 seconds asked for, so the movement must
    // have ended exactly on its target.
    Frames(7);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    EXPECT_EQ(LabelOf(0), "item0");
}

TEST_F(GridViewTest, FewerItemsFewerCells) {
    // Four items need two rows, so six cells exist while only four carry an item. Emptying the
    // list and adding to it again must then bring a cell back into use.
    grid->SetItems({"a", "b", "c", "d"});
    EXPECT_EQ(grid->cells().size(), 6u);
    EXPECT_EQ(grid->visibleCells().size(), 4u);
    EXPECT_FLOAT_EQ(content->rect().height, 200);
    grid->RemoveItems(0, 4);
    EXPECT_TRUE(grid->visibleCells().empty());
    grid->AppendItems({"x"});
    EXPECT_EQ(LabelOf(0), "x");
}

TEST_F(GridViewTest, PressOnAMovingGridStopsIt) {
    content->SetAnchoredPosition({0, 300});
    scroll->SetVelocity({0, 900});
    InputFeed::PointerDown(150, 200);
    Frames(1);
    // Started at 900; the lower bound leaves room for a frame of deceleration.
    EXPECT_GT(grid->stoppedAt, 800);
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    InputFeed::PointerUp(150, 200);
    Frames(1);
    // Resets the marker so that the second press, with the velocity already at zero, would show up
    // if it counted as a stop.
    grid->stoppedAt = -1;
    InputFeed::PointerDown(150, 200);
    Frames(1);
    EXPECT_EQ(grid->stoppedAt, -1) << "a still grid is not 'stopped'";
}

}  // namespace

/*
 * Checks where layout groups put their children and how large they make them, using a fresh panel
 * of 200 x 400 for each test. A test adds a group to the panel or to an object inside it, gives it
 * children, and runs one frame so that the layout is applied. It then compares the resulting
 * rectangles with sums worked out by hand, mostly measured from the panel's top-left corner.
 * Settings changed later in a test need another frame before the rectangles are read again.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

class LayoutTest : public UIFixture {
  protected:
    SceneObject* panel = nullptr;
    void SetUp() override {
        UIFixture::SetUp();
        panel = Box("panel", top(), {0, 0}, {200, 400});
    }
    // A negative preferred size means that none is set on that axis. The 30 x 30 start size shows
    // through wherever the group does not control the child's size. Without a parent, the child
    // goes into the panel.
    SceneObject* Child(const std::string& name, float prefW, float prefH, Transform* parent = nullptr) {
        auto* o = Box(name, parent ? parent : panel->transform(), {0, 0}, {30, 30});
        auto* e = o->Add<LayoutElement>();
        if (prefW >= 0) e->SetPreferredWidth(prefW);
        if (prefH >= 0) e->SetPreferredHeight(prefH);
        return o;
    }
    // The child's rect in the panel's space measured from the panel's top-left (x right, y down).
    static Rect FromTopLeft(SceneObject* child, SceneObject* parent) {
        // As used here, corner 0 is the lower left, 1 the upper left and 2 the upper right. World
        // y runs up, so the child's top is subtracted from the parent's to get a distance
        // downwards.
        Vector3 c[4], p[4];
        RT(child)->GetWorldCorners(c);
        RT(parent)->GetWorldCorners(p);
        return {c[1].x - p[1].x, p[1].y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
    }
};

TEST_F(LayoutTest, VerticalGroupStacksPreferredHeights) {
    auto* g = panel->Add<VerticalLayoutGroup>();
    // The order is left, right, top, bottom. Left and right leave 200 - 5 - 5 = 190 for the width,
    // and the first child starts 5 down.
    g->padding = {5, 5, 5, 0};
    g->spacing = 10;
    // Otherwise the panel's spare height would be shared out and the children would not stay at
    // their preferred heights. The tops follow as 5, then 5 + 50 + 10 = 65, then 65 + 100 + 10 =
    // 175.
    g->childForceExpandHeight = false;
    auto* a = Child("a", -1, 50);
    auto* b = Child("b", -1, 100);
    auto* c = Child("c", -1, 50);
    Frames(1);
    EXPECT_EQ(FromTopLeft(a, panel), Rect(5, 5, 190, 50));
    EXPECT_EQ(FromTopLeft(b, panel), Rect(5, 65, 190, 100));
    EXPECT_EQ(FromTopLeft(c, panel), Rect(5, 175, 190, 50));
    EXPECT_FLOAT_EQ(g->preferredHeight(), 5 + 50 + 10 + 100 + 10 + 50);

    c->SetActive(false);
    b->Get<LayoutElement>()->SetIgnoreLayout(true);
    auto* d = Child("d", -1, 20);
    Frames(1);
    EXPECT_EQ(FromTopLeft(d, panel), Rect(5, 65, 190, 20)) << "inactive and ignoring children take no room";
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareRoomByFlexibleWeight) {
    auto* g = panel->Add<HorizontalLayoutGroup>();
    g->childForceExpandWidth = false;
    g->childForceExpandHeight = false;
    // Height is left to the children, so they keep the 30 they were made with.
    g->childControlHeight = false;
    auto* a = Child("a", 40, -1);
    auto* b = Child("b", 40, -1);
    b->Get<LayoutElement>()->SetFlexibleWidth(1);
    auto* c = Child("c", 20, -1);
    c->Get<LayoutElement>()->SetFlexibleWidth(3);
    Frames(1);
    // 200 - 100 preferred = 100 spare: b gets 25, c gets 75.
    EXPECT_EQ(FromTopLeft(a, panel).width, 40);
    EXPECT_EQ(FromTopLeft(b, panel), Rect(40, 0, 65, 30));
    EXPECT_EQ(FromTopLeft(c, panel), Rect(105, 0, 95, 30));

    g->childForceExpandWidth = true;  // every child counts as at least flexible 1
    Frames(1);
    // The weights are now 1, 1 and 3, so the first child gets a fifth of the spare 100 and becomes
    // 60 wide.
    EXPECT_NEAR(FromTopLeft(a, panel).width, 40 + 100.0f / 5, 1e-3f);
}

TEST_F(LayoutTest, ShrinksBetweenMinAndPreferredWhenShort) {
    auto* g = panel->Add<HorizontalLayoutGroup>();
    g->childForceExpandWidth = false;
    auto* a = Child("a", 200, -1);
    a->Get<LayoutElement>()->SetMinWidth(100);
    auto* b = Child("b", 200, -1);
    b->Get<LayoutElement>()->SetMinWidth(100);
    Frames(1);
    EXPECT_FLOAT_EQ(FromTopLeft(a, panel).width, 100) << "400 preferred in 200: both at their min";
    RT(panel)->SetSizeDelta({300, 400});
    Frames(1);
    // The minimums add up to 200 and the preferred widths to 400. A width of 300 is (300 - 200) /
    // (400 - 200) = 0.5 of the way, so each child gets 100 + 0.5 x 100.
    EXPECT_FLOAT_EQ(FromTopLeft(a, panel).width, 150) << "halfway between min and preferred";
}

TEST_F(LayoutTest, AlignmentPlacesUncontrolledChildren) {
    auto* g = panel->Add<HorizontalLayoutGroup>();
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    g->childAlignment = TextAnchor::MiddleCenter;
    auto* a = Box("a", panel->transform(), {0, 0}, {40, 20});
    auto* b = Box("b", panel->transform(), {0, 0}, {60, 40});
    Frames(1);
    // Together the children are 100 wide, so the row starts at (200 - 100) / 2 = 50. Each is
    // centred in height on its own: (400 - 20) / 2 = 190 and (400 - 40) / 2 = 180.
    EXPECT_EQ(FromTopLeft(a, panel), Rect(50, 190, 40, 20));
    EXPECT_EQ(FromTopLeft(b, panel), Rect(90, 180, 60, 40));
    g->childAlignment = TextAnchor::LowerRight;
    Frames(1);
    EXPECT_EQ(FromTopLeft(b, panel), Rect(140, 360, 60, 40));
}

TEST_F(LayoutTest, GridFillsRowsFromTheStartCorner) {
    auto* g = panel->Add<GridLayoutGroup>();
    // With the spacing, cells repeat every 60 across and 45 down. Three columns take 170, and five
    // cells need two rows, 40 + 5 + 40 = 85 high.
    g->cellSize = {50, 40};
    g->spacing = {10, 5};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<SceneObject*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Box("c" + std::to_string(i), panel->transform(), {0, 0}, {1, 1}));
    Frames(1);
    EXPECT_EQ(FromTopLeft(cells[0], panel), Rect(0, 0, 50, 40));
    EXPECT_EQ(FromTopLeft(cells[2], panel), Rect(120, 0, 50, 40));
    EXPECT_EQ(FromTopLeft(cells[3], panel), Rect(0, 45, 50, 40));
    EXPECT_FLOAT_EQ(g->preferredHeight(), 85);
    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    Frames(1);
    // The first cell moves to the right end of the 170-wide block, not to the panel's edge, where
    // it would start at 150.
    EXPECT_EQ(FromTopLeft(cells[0], panel), Rect(120, 0, 50, 40));
    g->startCorner = GridLayoutGroup::Corner::UpperLeft;
    g->constraint = GridLayoutGroup::Constraint::Flexible;  // as many columns as fit 200: 3
    g->childAlignment = TextAnchor::UpperCenter;
    Frames(1);
    // Centring leaves (200 - 170) / 2 = 15 on the left. Cell 4 is the second in the second row, at
    // 15 + 60 = 75 across and 45 down.
    EXPECT_EQ(FromTopLeft(cells[0], panel), Rect(15, 0, 50, 40));
    EXPECT_EQ(FromTopLeft(cells[4], panel), Rect(75, 45, 50, 40));
}

TEST_F(LayoutTest, FitterSizesTheContentOfAScrollList) {
    // The content stretches along the panel's top edge, so its width follows the panel's 200 and
    // its height is left to the fitter.
    auto* content = MakeRect("content", panel->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* g = content->Add<VerticalLayoutGroup>();
    g->padding = {0, 0, 10, 10};
    g->spacing = 4;
    g->childForceExpandHeight = false;
    auto* fitter = content->Add<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) Child("row" + std::to_string(i), -1, 30, content->transform());
    // A wrapped label: its height is measured at the width the group gives it.
    auto* label = Box("label", content->transform(), {0, 0}, {10, 10});
    auto* text = label->Add<Text>();
    text->SetFontSize(20);
    text->SetText("one two three four five six seven eight nine ten");
    Frames(1);
    // Wrapping depends on the width, so this is read after the frame has widened the label from 10
    // to 200. The content's height must then count five children and the four gaps between them.
    float textH = text->preferredHeight();
    EXPECT_GT(textH, 30) << "wraps at 200 units";
    EXPECT_FLOAT_EQ(RT(content)->rect().height, 10 + 4 * 30 + 4 * 4 + textH + 10);
    EXPECT_FLOAT_EQ(RT(label)->rect().height, textH);
    EXPECT_FLOAT_EQ(RT(label)->rect().width, 200);
}

}  // namespace

/*
 * Renders lines through the fixture's camera and checks single pixels on, beside and between their
 * strips. The tests share one scale: 100 px per unit with the world origin at pixel (32, 32), so a
 * coordinate c lands near pixel 32 + 100 * c. Each test creates its line on a new object, sets
 * points, width and colours, and then renders; changes made after a render show up in the next
 * one.
 */
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::SceneRenderTest;

class LineRendererTest : public SceneRenderTest {
  protected:
    LineRenderer* Line() {
        auto* o = SceneObject::Create("Line");
        return o->Add<LineRenderer>();
    }
};

TEST_F(LineRendererTest, DrawsAStripOfItsWidthAlongThePoints) {
    auto* line = Line();
    line->SetPositions({{-0.2f, 0, 0}, {0.2f, 0, 0}, {0.2f, 0.2f, 0}});
    line->SetWidth(0.04f);  // 4 px
    line->SetColor(Color::green());
    auto px = RenderAndRead();
    // The strip is centred on row 32 and 4 px wide, so it fills rows 30..33; rows 28 and 35 lie
    // outside.
    EXPECT_TRUE(Near(Pixel(px, 20, 31), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 20, 33), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 20, 35), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(px, 20, 28), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(px, 52, 45), {0, 255, 0, 255}));  // the vertical leg
    EXPECT_TRUE(Near(Pixel(px, 52, 33), {0, 255, 0, 255}));  // the mitred corner is filled
    // Inside the angle of the two legs, which must stay empty: the line is a strip, not a filled
    // shape.
    EXPECT_TRUE(Near(Pixel(px, 40, 45), {0, 0, 0, 0}));
}

TEST_F(LineRendererTest, LocalSpaceFollowsTheTransformAndColoursBlend) {
    auto* line = Line();
    line->SetUseWorldSpace(false);
    // Moves the local points up by 0.1, so the strip is centred on row 42 and row 32 stays empty.
    line->transform()->SetPosition({0, 0.1f, 0});
    line->SetPositions({{-0.3f, 0, 0}, {0.3f, 0, 0}});
    line->SetWidth(0.06f);
    line->SetStartColor(Color::red());
    line->SetEndColor(Color::blue());
    auto px = RenderAndRead();
    EXPECT_TRUE(Near(Pixel(px, 32, 32), {0, 0, 0, 0}));
    // The line runs from column 2 to column 62. Columns 4 and 60 are close to the pure end colours
    // and 32 is halfway, about 128 of each.
    Color32 left = Pixel(px, 4, 42), right = Pixel(px, 60, 42), mid = Pixel(px, 32, 42);
    EXPECT_GT(left.r, 230);
    EXPECT_GT(right.b, 230);
    EXPECT_NEAR(mid.r, 128, 8);
    EXPECT_NEAR(mid.b, 128, 8);
}

TEST_F(LineRendererTest, AClipRectKeepsTheStripInside) {
    auto* line = Line();
    line->SetPositions({{-0.3f, 0, 0}, {0.3f, 0, 0}});
    line->SetWidth(0.1f);
    line->SetColor(Color::green());
    // The strip covers rows 27..36. The clip's right edge is at 32 + 5 = 37 and its bottom edge at
    // 32 - 2 = 30, so it cuts both the length and the width.
    line->SetClipRect(Rect::MinMax(-0.3f, -0.02f, 0.05f, 0.3f));
    auto px = RenderAndRead();
    EXPECT_TRUE(Near(Pixel(px, 20, 34), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 33, 34), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 40, 34), {0, 0, 0, 0}));  // past the right edge
    EXPECT_TRUE(Near(Pixel(px, 20, 28), {0, 0, 0, 0}));  // below the bottom edge
    // An empty optional turns clipping off, and the two pixels cut before are drawn.
    line->SetClipRect(std::nullopt);
    px = RenderAndRead();
    EXPECT_TRUE(Near(Pixel(px, 40, 34), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 20, 28), {0, 255, 0, 255}));
}

TEST_F(LineRendererTest, DegenerateLinesDrawNothing) {
    auto* line = Line();
    // Both points are the same, so the segment has no direction to build a width across, and no
    // indices come out.
    line->SetPositions({{0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}});
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    line->BuildMesh(v, i);
    EXPECT_TRUE(i.empty());
    log.Clear();
    // Only two points exist; an index out of range is reported in the log with its number.
    line->SetPosition(5, {});
    EXPECT_TRUE(log.Contains("index 5"));
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 42, 42), {0, 0, 0, 0}));
}

}  // namespace

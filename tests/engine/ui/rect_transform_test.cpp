/*
 * Checks the layout arithmetic that turns anchors, pivot, anchored position and size into
 * rectangles, local positions and world corners, and the scaler that maps canvas units to screen
 * pixels. Most tests build rects under the fixture's canvas with MakeRect, change one property,
 * and read corners back at once, without running a frame. World coordinates are screen pixels
 * here, so the expected corners can be worked out by hand from the 1080 x 1920 canvas. The scaler
 * is tested first as plain arithmetic on a standalone object, then through a real canvas, where a
 * frame has to run before the new scale is read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

class RectTransformTest : public UIFixture {};

// A failure inside this helper is reported at the helper's own line, so the label in what is the
// only clue to which check or table row broke.
void ExpectNear(Vector2 a, Vector2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

// Each row fixes the inputs and three results that follow from one another. For "top strip" the x
// anchors span the canvas, giving width 1080 + 0, while the y anchors meet at the top, giving
// height 200. The pivot lies 100 below the top edge, at 960 - 100 = 860 from the centre, and the
// bottom edge is at 1920 - 100 - 200 = 1620.
TEST_F(RectTransformTest, AnchorMathTable) {
    struct Case {
        const char* name;
        Vector2 aMin, aMax, pivot, pos, size;
        // Measured from the pivot, so its corner is minus pivot times size: a centred pivot on 100
        // x 50 gives (-50, -25).
        Rect rect;         // local rect
        // Where the pivot lies relative to the canvas centre, not to the anchors: "top-right" is
        // (540 - 5, 960 - 5).
        Vector2 local;     // localPosition
        Vector2 worldMin;  // bottom-left world corner (screen pixels on this canvas)
    };
    // The canvas is 1080 x 1920 with its centre at (540, 960).
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {100, 50},
         {-50, -25, 100, 50},
         {10, 20},
         {500, 955}},
        {"stretched",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {-530, -940, 1060, 1880},
         {0, 0},
         {10, 20}},
        {"top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {100, 100},
         {-100, -100, 100, 100},
         {535, 955},
         {975, 1815}},
        {"bottom-left pivot",
         {0, 0},
         {0, 0},
         {0, 0},
         {30, 40},
         {10, 10},
         {0, 0, 10, 10},
         {-510, -920},
         {30, 40}},
        {"top strip",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -100},
         {0, 200},
         {-540, -200, 1080, 200},
         {0, 860},
         {0, 1620}},
    };
    for (const Case& c : cases) {
        auto* o = MakeRect(c.name, top(), c.aMin, c.aMax, c.pivot, c.pos, c.size);
        RectTransform* rt = RT(o);
        EXPECT_EQ(rt->rect(), c.rect) << c.name;
        ExpectNear(rt->localPosition().xy(), c.local, c.name);
        ExpectNear(rt->anchoredPosition(), c.pos, c.name);
        Vector3 corners[4];
        // Corners run from bottom-left through top-left and top-right to bottom-right, so indexes
        // 0 and 2 are opposite and together fix both place and size.
        rt->GetWorldCorners(corners);
        ExpectNear(corners[0].xy(), c.worldMin, c.name);
        ExpectNear(corners[2].xy(), c.worldMin + c.rect.size(), c.name);
    }
}

TEST_F(RectTransformTest, OffsetsAndSizeHelpers) {
    auto* o = MakeRect("r", top(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 20}, {-20, -40});
    RectTransform* rt = RT(o);
    // The offsets are the distances of the rect's corners from the anchor corners. With the pivot
    // in the middle, the minimum is 10 + 20 / 2 = 20 and 20 + 40 / 2 = 40, and the maximum is 10 -
    // 20 / 2 = 0 and 20 - 40 / 2 = 0.
    ExpectNear(rt->offsetMin(), {20, 40}, "offsetMin");
    ExpectNear(rt->offsetMax(), {0, 0}, "offsetMax");
    // With both offsets at zero the rect coincides with its anchor rectangle, here the whole
    // canvas.
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    EXPECT_EQ(rt->rect().size(), Vector2(1080, 1920));
    ExpectNear(rt->anchoredPosition(), {0, 0}, "after offsets");

    // The anchors stay stretched, so the size is stored as a difference from the parent's width:
    // 500 - 1080 = -580.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    EXPECT_FLOAT_EQ(rt->sizeDelta().x, -580);
    EXPECT_FLOAT_EQ(rt->rect().width, 500);

    // Pinning to an edge collapses both y anchors onto it, so the size no longer depends on the
    // parent's height. The pivot then sits below the edge by the inset plus half the size, 10 +
    // 100 = 110.
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 200);
    EXPECT_EQ(rt->anchorMin().y, 1);
    EXPECT_EQ(rt->anchorMax().y, 1);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, -10 - 200 * 0.5f);
    Vector3 c[4];
    rt->GetWorldCorners(c);
    EXPECT_FLOAT_EQ(c[1].y, 1920 - 10) << "top edge 10 below the parent's top";

    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 7, 30);
    rt->GetWorldCorners(c);
    EXPECT_FLOAT_EQ(c[0].x, 7);
    EXPECT_FLOAT_EQ(c[3].x, 37);
}

TEST_F(RectTransformTest, ParentResizeKeepsAnchoredLayout) {
    auto* panel = MakeRect("panel", top(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    auto* corner = MakeRect("corner", panel->transform(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50});
    auto* fill = MakeRect("fill", panel->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* inner = MakeRect("inner", fill->transform(), {1, 0}, {1, 0}, {1, 0}, {0, 0}, {10, 10});
    // The panel stays centred on (540, 960), so it now spans 240 to 840 across and 860 to 1060 up.
    // The children are not touched; their corners must come out of the new parent rect, through
    // two levels for inner.
    RT(panel)->SetSizeDelta({600, 200});
    Vector3 c[4];
    RT(corner)->GetWorldCorners(c);
    ExpectNear(c[2].xy(), {540 + 300 - 10, 960 + 100 - 10}, "corner follows the top-right");
    EXPECT_EQ(RT(fill)->rect().size(), Vector2(600, 200));
    RT(inner)->GetWorldCorners(c);
    ExpectNear(c[3].xy(), {840, 860}, "grandchild follows the stretched child");

    RT(panel)->SetPivot({0, 0});  // the panel's rect moves; the children stay on it
    RT(panel)->GetWorldCorners(c);
    Vector3 cc[4];
    // Compared with the panel's freshly read corners rather than fixed numbers, so the check is
    // only about the child staying 10 inside its parent's corner.
    RT(corner)->GetWorldCorners(cc);
    ExpectNear(cc[2].xy(), c[2].xy() - Vector2{10, 10}, "corner after the pivot change");
}

// Both setters are turned back into an offset from the anchors, which sit at the canvas's
// top-right: (540, 960) in local terms and (1080, 1920) in world terms. The z value passes through
// unchanged.
TEST_F(RectTransformTest, WritingLocalPositionMovesTheAnchoredPosition) {
    auto* o = MakeRect("r", top(), {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    RT(o)->SetLocalPosition({500, 900, 3});
    ExpectNear(RT(o)->anchoredPosition(), {500 - 540, 900 - 960}, "from localPosition");
    EXPECT_FLOAT_EQ(RT(o)->anchoredPosition3D().z, 3);
    RT(o)->SetPosition({100, 100, 0});
    ExpectNear(RT(o)->anchoredPosition(), {100 - 1080, 100 - 1920}, "from position");
}

TEST_F(RectTransformTest, ReparentKeepsAnchoredOrWorldPlace) {
    auto* a = MakeRect("a", top(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200});
    auto* b = MakeRect("b", top(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {300, 300});
    auto* child = MakeRect("child", a->transform(), {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 20});
    // With false the anchored values are kept and the child moves: b's top-right is (1080, 1920),
    // less 5 each way.
    child->transform()->SetParent(b->transform(), false);
    ExpectNear(RT(child)->anchoredPosition(), {-5, -5}, "local values kept");
    Vector3 c[4];
    RT(child)->GetWorldCorners(c);
    ExpectNear(c[2].xy(), {1075, 1915}, "hangs in b's top-right");

    // With true the child stays put and its anchored position is recomputed against a's top-right
    // at (200, 200), giving (875, 1715).
    child->transform()->SetParent(a->transform(), true);
    RT(child)->GetWorldCorners(c);
    ExpectNear(c[2].xy(), {1075, 1915}, "world place kept");
    ExpectNear(RT(child)->anchoredPosition(), {1075 - 200, 1915 - 200}, "anchored position re-derived");
}

TEST_F(RectTransformTest, ScaleZeroFlattens) {
    auto* panel = MakeRect("panel", top(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* child =
        MakeRect("child", panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    EXPECT_FALSE(RT(child)->IsFlattened());
    // Only the parent's x scale becomes zero; the child's own scale is untouched, so the answer
    // has to take the ancestors into account.
    panel->transform()->SetLocalScale({0, 1, 1});
    EXPECT_TRUE(RT(child)->IsFlattened());
}

// ---------------------------------------------------------------------------------------------

TEST(CanvasScalerTest, PortraitReferenceAtOtherResolutions) {
    struct Case {
        Vector2 screen;
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    };
    using M = CanvasScaler::ScreenMatchMode;
    // Blending is geometric: the width ratio to the power 1 - match, times the height ratio to the
    // power match. For 1080 x 2400 the ratios are 1 and 1.25, so match 0.5 gives 1.118, not the
    // plain average 1.125. Expand takes the smaller ratio and Shrink the larger, whatever match
    // says.
    const Case cases[] = {
        {{1080, 1920}, M::MatchWidthOrHeight, 0, 1.0f},
        {{540, 960}, M::MatchWidthOrHeight, 0, 0.5f},
        {{1440, 2560}, M::MatchWidthOrHeight, 0, 1.3333333f},
        {{720, 1280}, M::MatchWidthOrHeight, 1, 0.6666667f},
        {{1080, 2400}, M::MatchWidthOrHeight, 0, 1.0f},
        {{1080, 2400}, M::MatchWidthOrHeight, 1, 1.25f},
        {{1080, 2400}, M::MatchWidthOrHeight, 0.5f, 1.1180340f},  // sqrt(1 * 1.25)
        {{1920, 1080}, M::MatchWidthOrHeight, 0.5f, 1.0f},        // sqrt(16/9 * 9/16)
        {{1080, 2400}, M::Expand, 0, 1.0f},
        {{1080, 2400}, M::Shrink, 0, 1.25f},
    };
    for (const Case& c : cases) {
        // The scale mode is not set, so these rows also rely on the default being the one that
        // scales with the screen.
        CanvasScaler s;
        s.referenceResolution = {1080, 1920};
        s.screenMatchMode = c.mode;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.screen), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " m " << c.match;
    }
    CanvasScaler constant;
    constant.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    constant.scaleFactor = 2;
    EXPECT_EQ(constant.ComputeScaleFactor({100, 100}), 2);
}

class CanvasRootTest : public UIFixture {};

// Matching width only gives 540 / 1080 = 0.5, with the reference resolution left at its default.
// The root rect is in canvas units, 1200 / 0.5 = 2400 high, while its position is in pixels, at
// the middle of the screen.
TEST_F(CanvasRootTest, RootRectFollowsScreenAndScaler) {
    auto* scaler = root->Add<CanvasScaler>();
    scaler->matchWidthOrHeight = 0;
    UISystem::Current().SetScreenSizeOverride({540, 1200});
    Frames(1);
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6f);
    EXPECT_NEAR(RT(root)->rect().width, 1080, 1e-3f);
    EXPECT_NEAR(RT(root)->rect().height, 2400, 1e-3f);
    EXPECT_EQ(RT(root)->position(), Vector3(270, 600, 0));
    // A child pinned to the canvas's top-left lands at the screen's top-left pixel.
    auto* tl = MakeRect("tl", top(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});
    Vector3 c[4];
    RT(tl)->GetWorldCorners(c);
    EXPECT_NEAR(c[1].x, 0, 1e-3f);
    EXPECT_NEAR(c[1].y, 1200, 1e-3f);
    EXPECT_NEAR(c[3].x, 50, 1e-3f) << "100 canvas units are 50 pixels";
}

}  // namespace

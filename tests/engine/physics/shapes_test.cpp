// Shapes: scale, offsets, concave polygons, drawn strokes as edges and outlines, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/world_impl.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Checks how collider settings and transform scale turn into shapes in the world, often by probing
// points just inside and just outside an expected border. The fixture tests set up objects, change
// points, sizes or scale and then query the collider directly; some also run physics steps to see
// a body land on the result. StrokeOutline builds the polygon for one of them. The last test needs
// no world: it calls DecomposeConvex and measures the pieces it returns.
class ShapesTest : public PhysicsFixture {};

// One transform setup with two probe points in world space, chosen against the border of a unit
// box after scaling. The angle is in degrees about z.
struct ScaleCase {
    const char* name;
    Vector3 parentScale;
    Vector3 ownScale;
    float ownAngle;
    Vector2 inside;
    Vector2 outside;
};

class ScaledBox : public ShapesTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaledBox, TransformScaleAppliesToTheShape) {
    const ScaleCase& c = GetParam();
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetLocalScale(c.parentScale);
    SceneObject* o = SceneObject::Create("Box", parent->transform());
    o->transform()->SetLocalScale(c.ownScale);
    o->transform()->SetLocalEulerAngles({0, 0, c.ownAngle});
    o->Add<BoxCollider2D>()->SetSize({1, 1});
    Collider2D* box = o->Get<Collider2D>();
    EXPECT_TRUE(box->OverlapPoint(c.inside));
    EXPECT_FALSE(box->OverlapPoint(c.outside));
}

// Before scaling the box reaches 0.5 from its centre. With scale (4, 0.5) it reaches 2 and 0.25,
// so (1.9, 0.2) is inside and (0.2, 0.3) lies above it. A turn of 90 degrees swaps the two
// reaches, because the scale acts along the box's own axes.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledBox,
    ::testing::Values(ScaleCase{"Unscaled", {1, 1, 1}, {1, 1, 1}, 0, {0.45f, 0.45f}, {0.55f, 0}},
                      ScaleCase{"Doubled", {1, 1, 1}, {2, 2, 1}, 0, {0.95f, 0.95f}, {1.05f, 0}},
                      ScaleCase{"ByParent", {3, 3, 1}, {1, 1, 1}, 0, {1.45f, -1.45f}, {1.55f, 0}},
                      ScaleCase{"Stretched", {1, 1, 1}, {4, 0.5f, 1}, 0, {1.9f, 0.2f}, {0.2f, 0.3f}},
                      ScaleCase{
                          "StretchedAndTurned", {1, 1, 1}, {4, 0.5f, 1}, 90, {0.2f, 1.9f}, {1.9f, 0.2f}},
                      ScaleCase{"Mirrored", {1, 1, 1}, {-2, 1, 1}, 0, {-0.95f, 0.45f}, {1.05f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapesTest, ScaleChangesReachTheWorldAndCirclesTakeTheLargerAxis) {
    SceneObject* o = CircleObject("Ball", {0, 0}, 0.5f);
    Collider2D* c = o->Get<Collider2D>();
    EXPECT_FALSE(c->OverlapPoint({0.8f, 0}));
    // The collider already exists and no step runs before the next query, so the new scale must
    // reach the shape without one. The larger factor gives radius 0.5 x 2 = 1, although y keeps
    // its scale of 1.
    o->transform()->SetLocalScale({2, 1, 1});
    EXPECT_TRUE(c->OverlapPoint({0, 0.9f}));  // radius 1 on both axes
    EXPECT_FALSE(c->OverlapPoint({0, 1.1f}));
    // The centre moves to 5 x 2 = 10, so the circle covers x from 9 to 11; with an unscaled offset
    // it would end at 6.
    o->GetAll<CircleCollider2D>()[0]->SetOffset({5, 0});
    EXPECT_TRUE(c->OverlapPoint({10.5f, 0}));  // the offset scales too
}

TEST_F(ShapesTest, ScaledBodyLandsOnItsScaledSize) {
    BoxObject("Ground", {0, 0}, {10, 1});
    SceneObject* box = BoxObject("Box", {0, 4}, {1, 1}, RigidbodyType2D::Dynamic);
    box->transform()->SetLocalScale({3, 3, 1});
    Steps(150);
    // The ground's top is at 0.5, and half the scaled box height is 1.5, so the centre rests near
    // 2.
    EXPECT_NEAR(box->transform()->position().y, 0.5f + 1.5f, 0.03f);
}

TEST_F(ShapesTest, FallingCircleRollsOntoAnEdgeBuiltFromAStroke) {
    // A drawn slope: every point stored twice, as the drawing panel does.
    std::vector<Vector2> stroke;
    // This gives 21 places from (-2, 0) to (2, -2), stored as 42 points. Of the 41 neighbouring
    // pairs 21 have no length, which leaves 20 real segments; the shape count expected below is
    // twice that.
    for (int i = 0; i <= 20; ++i) {
        Vector2 p{-2.0f + 0.2f * static_cast<float>(i), -0.1f * static_cast<float>(i)};
        stroke.push_back(p);
        stroke.push_back(p);
    }
    SceneObject* line = SceneObject::Create("Line");
    auto* edge = line->Add<EdgeCollider2D>();
    ASSERT_TRUE(edge->SetPoints(stroke));
    SceneObject* ball = CircleObject("Ball", {-1.5f, 1}, 0.2f, RigidbodyType2D::Dynamic);
    Log(ball);
    Steps(60);
    EXPECT_EQ(journal.Count("Ball CollisionEnter Line"), 1) << journal.Joined();
    EXPECT_EQ(edge->shapeCount(), 40);
    // It rests on or rolls down the slope, never through it.
    Vector3 p = ball->transform()->position();
    float slopeY = -0.5f * (p.x + 2.0f);
    EXPECT_GT(p.y, slopeY);
    EXPECT_GT(p.x, -1.5f);  // rolled downhill

    // A single point is refused, and the 42 points set earlier stay in place.
    EXPECT_FALSE(edge->SetPoints({{0, 0}}));
    EXPECT_EQ(edge->pointCount(), 42);
}

TEST_F(ShapesTest, RoundedEdgeHasThickness) {
    SceneObject* line = SceneObject::Create("Line");
    auto* edge = line->Add<EdgeCollider2D>();
    edge->SetPoints({{-1, 0}, {1, 0}});
    EXPECT_FALSE(edge->OverlapPoint({0, 0.05f}));  // a bare edge has no inside
    edge->SetEdgeRadius(0.1f);
    EXPECT_TRUE(edge->OverlapPoint({0, 0.05f}));
    EXPECT_TRUE(edge->OverlapPoint({1.05f, 0}));  // round ends
    EXPECT_FALSE(edge->OverlapPoint({0, 0.15f}));
}

TEST_F(ShapesTest, ConcavePolygonCoversItsOutlineOnly) {
    SceneObject* o = SceneObject::Create("L");
    auto* poly = o->Add<PolygonCollider2D>();
    EXPECT_EQ(poly->shapeCount(), 0);  // no path yet
    // An L of three unit squares, clockwise to check either winding works.
    poly->SetPoints({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 1.5f}));
    EXPECT_TRUE(poly->OverlapPoint({1.5f, 0.5f}));
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 0.5f}));
    EXPECT_FALSE(poly->OverlapPoint({1.5f, 1.5f}));  // the notch
    EXPECT_GE(poly->shapeCount(), 2);
    // Index 1 is one past the only path so far; setting it adds a second path and keeps the L.
    poly->SetPath(1, {{5, 5}, {6, 5}, {6, 6}});
    EXPECT_EQ(poly->pathCount(), 2);
    EXPECT_TRUE(poly->OverlapPoint({5.8f, 5.3f}));
}

// The outline of a drawn stroke: right side back to the start, then left side to the end,
// touching the centre line at every point (the points are stored twice).
std::vector<Vector2> StrokeOutline(const std::vector<Vector2>& centre, float width) {
    std::vector<Vector2> pts;
    for (Vector2 p : centre) {
        pts.push_back(p);
        pts.push_back(p);
    }
    // The right side is inserted at the head of front, so it ends up running from the stroke's end
    // to its start, while back grows at its tail. Joined, they form one loop. For a segment along
    // +x, d points to -x and n is (0, 1), so back is the left side.
    std::vector<Vector2> front, back;
    float h = width / 2;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vector2 d = pts[i] - pts[i + 1];
        Vector2 n = Vector2{d.y, -d.x}.Normalized();
        front.insert(front.begin(), pts[i] - n * h);
        back.push_back(pts[i] + n * h);
        // The other rounds add only the first point of their pair, so the last round must add the
        // second one too, or the outline would stop one point short.
        if (i + 2 == pts.size()) {
            front.insert(front.begin(), pts[i + 1] - n * h);
            back.push_back(pts[i + 1] + n * h);
        }
    }
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

TEST_F(ShapesTest, StrokeOutlinePolygonHoldsABall) {
    std::vector<Vector2> centre;
    for (int i = 0; i <= 30; ++i) {
        float x = -3.0f + 0.2f * static_cast<float>(i);
        centre.push_back({x, 0.3f * std::sin(x)});
    }
    SceneObject* line = SceneObject::Create("Line");
    auto* poly = line->Add<PolygonCollider2D>();
    poly->SetPoints(StrokeOutline(centre, 0.3f));
    EXPECT_GT(poly->shapeCount(), 0);
    // Points just beside the centre line are inside; points beyond the width are not.
    EXPECT_TRUE(poly->OverlapPoint({centre[10].x + 0.1f, centre[10].y + 0.05f}) ||
                poly->OverlapPoint({centre[10].x + 0.1f, centre[10].y - 0.05f}));
    EXPECT_FALSE(poly->OverlapPoint({0, 1}));

    SceneObject* ball = CircleObject("Ball", {0, 2}, 0.2f, RigidbodyType2D::Dynamic);
    Steps(100);
    // The centre line never goes below -0.3 and half the width is 0.15, so the stroke's lowest
    // part is near -0.45. A ball lying on top stays above this limit.
    EXPECT_GT(ball->transform()->position().y, -0.5f);  // did not fall through
}

TEST_F(ShapesTest, DegenerateInputGivesNoShapeAndNoCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SceneObject* o = SceneObject::Create("Bad");
    auto* poly = o->Add<PolygonCollider2D>();
    for (const std::vector<Vector2>& pts : std::vector<std::vector<Vector2>>{
             {},
             {{0, 0}},
             {{0, 0}, {1, 1}},
             {{0, 0}, {1, 0}, {2, 0}, {3, 0}},    // collinear
             {{0, 0}, {0.001f, 0}, {0, 0.001f}},  // smaller than Box2D can tell apart
             {{0, 0}, {0, 0}, {0, 0}, {0, 0}},    // one point many times
             {{0, 0}, {nan, 1}, {1, 1}},          // not a number
         }) {
        // One collider takes all these lists in turn and must still build shapes from the bow tie
        // afterwards, so bad input may not leave it stuck.
        poly->SetPoints(pts);
        EXPECT_EQ(poly->shapeCount(), 0);
    }
    // A bow tie (crossing itself) still gives pieces.
    poly->SetPoints({{0, 0}, {3, 3}, {3, 0}, {0, 2}});
    EXPECT_GT(poly->shapeCount(), 0);

    auto* box = SceneObject::Create("Flat")->Add<BoxCollider2D>();
    box->SetSize({0, 1});
    EXPECT_EQ(box->shapeCount(), 0);
    auto* circle = SceneObject::Create("Dot")->Add<CircleCollider2D>();
    circle->SetRadius(-1);
    EXPECT_EQ(circle->shapeCount(), 0);
    Steps(2);
}

TEST(DecomposeConvex, PiecesAreConvexAndCoverTheArea) {
    // A comb: many notches, counter-clockwise.
    std::vector<Vector2> comb{{0, 0}, {10, 0}, {10, 3}};
    // Walks along the top from right to left, going round one notch per pass: down at x + 0.75,
    // across at y = 1 and up again at x + 0.25.
    for (int i = 9; i >= 0; --i) {
        float x = static_cast<float>(i);
        comb.push_back({x + 0.75f, 3});
        comb.push_back({x + 0.75f, 1});
        comb.push_back({x + 0.25f, 1});
        comb.push_back({x + 0.25f, 3});
    }
    comb.push_back({0, 3});
    auto pieces = PhysicsDetail::DecomposeConvex(comb, 8, 0.005f);
    ASSERT_FALSE(pieces.empty());
    double area = 0;
    for (auto& p : pieces) {
        ASSERT_GE(p.size(), 3u);
        ASSERT_LE(p.size(), 8u);
        double a = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            Vector2 u = p[i], v = p[(i + 1) % p.size()], w = p[(i + 2) % p.size()];
            // The cross product of two successive edges is negative at a right turn, which a
            // convex counter-clockwise piece does not have. The small allowance lets nearly
            // straight corners pass despite rounding.
            EXPECT_GE((v.x - u.x) * (w.y - v.y) - (v.y - u.y) * (w.x - v.x), -1e-4f) << "not convex";
            // The shoelace sum gives twice the signed area, hence the halving below. Comparing the
            // total with the comb's area shows up gaps as well as pieces that overlap.
            a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
        }
        area += a / 2;
    }
    // 10 x 3 minus ten notches of 0.5 x 2.
    EXPECT_NEAR(area, 30.0 - 10 * 1.0, 1e-3);
}

}  // namespace

// Geometry helpers and the shape builder: everything that turns a collider's description into
// Box2D shapes that Box2D accepts (it asserts on degenerate polygons, so nothing degenerate
// gets through).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/transform.h"
#include "engine/physics/world_impl.h"

namespace Engine::PhysicsDetail {
namespace {

// Box2D welds polygon points closer than half a slop; staying above a whole slop keeps our
// hull and Box2D's hull the same.
constexpr float kWeld = b2_linearSlop;
// Smallest area a hull or piece may have; thinner slivers are dropped before Box2D sees them.
constexpr float kMinArea = 1e-6f;

// Positive when b lies counter-clockwise of a: (1, 0) and (0, 1) give 1. The hull, ear and
// convexity tests all rest on this sign.
float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum, positive for counter-clockwise outlines; the unit square gives 2 * 0.5 = 1. It is
// summed in double because far from the origin large products nearly cancel, and float would lose
// the small difference.
float SignedArea(const std::vector<Vector2>& p) {
    double s = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vector2& a = p[i];
        const Vector2& b = p[(i + 1) % n];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(s * 0.5);
}

// Andrew's monotone chain; counter-clockwise, collinear points dropped.
std::vector<Vector2> Hull(std::vector<Vector2> pts) {
    // The chain below needs the points ordered by x, then y. The comparison is a valid ordering
    // for finite values only, which is why AddConvex filters out the others first.
    std::sort(pts.begin(), pts.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Each point is compared with all kept ones, not just the last, since two close points can be
    // separated in x order by one far off in y.
    std::vector<Vector2> unique;
    for (Vector2 p : pts) {
        bool near = false;
        for (Vector2 q : unique)
            if ((p - q).SqrMagnitude() <= kWeld * kWeld) {
                near = true;
                break;
            }
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return {};
    std::vector<Vector2> h(unique.size() * 2);
    size_t k = 0;
    // Lower chain from left to right. A corner is popped unless it turns strictly left, so of (0,
    // 0), (1, 0), (2, 0) the middle one goes because its cross product is 0.
    for (size_t i = 0; i < unique.size(); ++i) {
        while (k >= 2 && Cross(h[k - 1] - h[k - 2], unique[i] - h[k - 2]) <= 0) --k;
        h[k++] = unique[i];
    }
    // Upper chain, walking back from the second last point. The limit t keeps the popping from
    // eating into the finished lower chain.
    for (size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 1] - h[k - 2], unique[i] - h[k - 2]) <= 0) --k;
        h[k++] = unique[i];
    }
    // The walk back ends on the starting point, so the last entry repeats the first and is cut.
    h.resize(k > 0 ? k - 1 : 0);
    return h;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Affine2 / Pose2

Affine2 Affine2::operator*(const Affine2& o) const {
    // The product applies o first and then this transform. The columns (a, b) and (c, d) are the
    // images of the x and y axes, so o's translation passes through them before tx and ty are
    // added.
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

float Affine2::MaxScale() const {
    // The longer of the two axis images: a scale of (2, 3) gives 3 whatever the rotation.
    return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d));
}

bool Affine2::NearlyEquals(const Affine2& o) const {
    auto near = [](float x, float y) {
        // The tolerance grows with the values: about 1e-5 near zero and 0.01 near 1000, where
        // float steps are coarser. A NaN never counts as near.
        return std::fabs(x - y) <= 1e-5f * (1.0f + std::max(std::fabs(x), std::fabs(y)));
    };
    return near(a, o.a) && near(b, o.b) && near(c, o.c) && near(d, o.d) && near(tx, o.tx) && near(ty, o.ty);
}

Affine2 Affine2::FromMatrix(const Matrix4x4& m) {
    Affine2 r;
    // The first index of the matrix is the column, so m[3] holds the translation. The z parts are
    // dropped, which flattens a tilted object onto the xy plane.
    r.a = m.m[0][0];
    r.b = m.m[0][1];
    r.c = m.m[1][0];
    r.d = m.m[1][1];
    r.tx = m.m[3][0];
    r.ty = m.m[3][1];
    return r;
}

Affine2 Pose2::ToAffine() const {
    float cs = std::cos(angle), sn = std::sin(angle);
    return {cs, sn, -sn, cs, p.x, p.y};
}

Affine2 Pose2::Inverse() const {
    // A pose has no scale, so transposing the rotation inverts it. For 90 degrees at (1, 0) the
    // translation becomes (0, 1), and the point (1, 0) maps back to the origin.
    float cs = std::cos(angle), sn = std::sin(angle);
    // R^T (x - p)
    return {cs, -sn, sn, cs, -(cs * p.x + sn * p.y), -(-sn * p.x + cs * p.y)};
}

bool Pose2::NearlyEquals(const Pose2& o) const {
    float tol = 1e-6f * (1.0f + std::max(std::fabs(p.x), std::fabs(p.y)));
    if (std::fabs(p.x - o.p.x) > tol || std::fabs(p.y - o.p.y) > tol) return false;
    // The remainder takes out whole turns, so angles just below pi and just above -pi compare as
    // neighbours.
    float da = std::remainder(angle - o.angle, 2.0f * b2_pi);
    return std::fabs(da) <= 1e-6f;
}

Pose2 PoseOf(const Transform& t) {
    Matrix4x4 m = t.localToWorldMatrix();
    // The angle is taken from the rotation and not from the matrix, where a negative x scale would
    // flip the axis by half a turn.
    Vector3 axis = t.rotation() * Vector3(1, 0, 0);
    Pose2 pose;
    pose.p = {m.m[3][0], m.m[3][1]};
    // If the x axis points along z, its xy part is only rounding noise and atan2 would return a
    // random angle; 0 is used instead.
    pose.angle = (std::fabs(axis.x) + std::fabs(axis.y) > 1e-6f) ? std::atan2(axis.y, axis.x) : 0.0f;
    return pose;
}

// ---------------------------------------------------------------------------------------------
// ShapeList

void ShapeList::AddCircle(Vector2 center, float radius) {
    // Written as a negated test so that a NaN radius is refused as well.
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y))
        return;
    b2CircleShape s;
    s.m_p = ToB2(center);
    s.m_radius = radius;
    circles.push_back(s);
}

void ShapeList::AddConvex(const Vector2* points, int count) {
    std::vector<Vector2> pts;
    for (int i = 0; i < count; ++i)
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) pts.push_back(points[i]);
    std::vector<Vector2> h = Hull(std::move(pts));
    if (h.size() < 3 || SignedArea(h) < kMinArea) return;
    auto emit = [this](const Vector2* p, int n) {
        std::vector<Vector2> part(p, p + n);
        // Tested again for each piece, because a slice of a large enough hull can still be too
        // thin.
        if (SignedArea(part) < kMinArea) return;
        b2Vec2 v[b2_maxPolygonVertices];
        for (int i = 0; i < n; ++i) v[i] = ToB2(p[i]);
        b2PolygonShape s;
        s.Set(v, n);
        polygons.push_back(s);
    };
    int n = static_cast<int>(h.size());
    if (n <= b2_maxPolygonVertices) {
        emit(h.data(), n);
        return;
    }
    // A fan of pieces around the first corner.
    for (int start = 1; start < n - 1; start += b2_maxPolygonVertices - 2) {
        // Each piece is h[0] plus a run of corners, and the next run begins on the last corner of
        // this one, so they share an edge. With a limit of 8, a hull of 10 gives h[0], h[1..7] and
        // then h[0], h[7..9].
        int len = std::min(b2_maxPolygonVertices - 1, n - start);
        Vector2 part[b2_maxPolygonVertices];
        part[0] = h[0];
        for (int i = 0; i < len; ++i) part[i + 1] = h[start + i];
        if (len + 1 >= 3) emit(part, len + 1);
    }
}

void ShapeList::AddPolygon(const std::vector<Vector2>& outline) {
    // Pieces already fit the vertex limit; going through AddConvex once more removes straight
    // corners that merging may have left.
    for (auto& piece : DecomposeConvex(outline, b2_maxPolygonVertices, kWeld))
        AddConvex(piece.data(), static_cast<int>(piece.size()));
}

void ShapeList::AddLine(const std::vector<Vector2>& input) {
    std::vector<Vector2> pts;
    pts.reserve(input.size());
    for (Vector2 p : input) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Compared with the last kept point only, so a line may return to or cross its earlier
        // points. Without this, zero-length edges would arise.
        if (!pts.empty() && (p - pts.back()).SqrMagnitude() <= kWeld * kWeld) continue;
        pts.push_back(p);
    }
    const size_t n = pts.size();
    if (n < 2) return;
    // Beyond the ends the line is taken to go straight on.
    auto at = [&](long i) {
        // For the line (0, 0), (1, 0) this makes (-1, 0) and the next case (2, 0). Box2D uses
        // these neighbours to avoid snagging at joints between edges.
        if (i < 0) return pts[0] * 2.0f - pts[1];
        if (i >= static_cast<long>(n)) return pts[n - 1] * 2.0f - pts[n - 2];
        return pts[static_cast<size_t>(i)];
    };
    for (long i = 0; i + 1 < static_cast<long>(n); ++i) {
        b2EdgeShape forward, backward;
        // One-sided edges collide on their right: the forward edge guards one side, the
        // reversed one the other.
        forward.SetOneSided(ToB2(at(i - 1)), ToB2(at(i)), ToB2(at(i + 1)), ToB2(at(i + 2)));
        // The neighbours swap roles along with the ends: what follows the forward edge precedes
        // the backward one. A line of n points thus yields 2 * (n - 1) edges.
        backward.SetOneSided(ToB2(at(i + 2)), ToB2(at(i + 1)), ToB2(at(i)), ToB2(at(i - 1)));
        edges.push_back(forward);
        edges.push_back(backward);
    }
}

// ---------------------------------------------------------------------------------------------
// Convex decomposition: ear clipping, then merging of triangles that share an edge.
//
// A stroke outline has hundreds of corners and is rebuilt every frame while it is drawn, so the
// "is another corner inside this ear" test looks only at corners in the grid cells the ear
// covers, and merging finds a triangle's neighbours through a map of open edges.

namespace {

// Uniform grid over the outline's bounding box that stores corner indices. It keeps a reference to
// the corner list, which must outlive it and stay unchanged. Cut corners are not taken out, so the
// callback has to skip them.
class CornerGrid {
  public:
    CornerGrid(const std::vector<Vector2>& v) : v_(v) {
        Vector2 lo = v[0], hi = v[0];
        for (Vector2 p : v) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        lo_ = lo;
        // The floor keeps a flat or very narrow box from giving a zero cell size.
        float w = std::max(hi.x - lo.x, 1e-6f), h = std::max(hi.y - lo.y, 1e-6f);
        // About two corners per cell.
        float cell = std::sqrt(w * h * 2.0f / static_cast<float>(v.size()));
        // Limits a long thin outline to about 256 cells along its longer side: a width of 512
        // forces cells of at least 2.
        cell = std::max(cell, std::max(w, h) / 256.0f);
        inv_ = 1.0f / std::max(cell, 1e-6f);
        cols_ = std::max(1, std::min(256, static_cast<int>(w * inv_) + 1));
        rows_ = std::max(1, std::min(256, static_cast<int>(h * inv_) + 1));
        cells_.resize(static_cast<size_t>(cols_ * rows_));
        for (int i = 0; i < static_cast<int>(v.size()); ++i)
            cells_[Index(Col(v[i].x), Row(v[i].y))].push_back(i);
    }
    // Calls fn(corner) for the corners in the cells that the box touches.
    template <class F>
    bool Any(Vector2 lo, Vector2 hi, F&& fn) const {
        // Stops and returns true as soon as fn does. A corner sits in exactly one cell, so it is
        // offered at most once per call.
        for (int r = Row(lo.y); r <= Row(hi.y); ++r)
            for (int c = Col(lo.x); c <= Col(hi.x); ++c)
                for (int k : cells_[Index(c, r)])
                    if (fn(k)) return true;
        return false;
    }

  private:
    // Clamping puts corners on the far border into the last column. Storing and searching share
    // this mapping, so rounding cannot hide a corner from a box that holds it.
    int Col(float x) const { return std::clamp(static_cast<int>((x - lo_.x) * inv_), 0, cols_ - 1); }
    int Row(float y) const { return std::clamp(static_cast<int>((y - lo_.y) * inv_), 0, rows_ - 1); }
    size_t Index(int c, int r) const { return static_cast<size_t>(r * cols_ + c); }
    const std::vector<Vector2>& v_;
    Vector2 lo_;
    float inv_ = 1;
    int cols_ = 1, rows_ = 1;
    std::vector<std::vector<int>> cells_;
};

// The key has a direction: (1, 2) and (2, 1) differ, which lets merging find the neighbour on the
// other side of an edge.
uint64_t EdgeKey(int from, int to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

}  // namespace

// Returns counter-clockwise convex pieces of at most maxVertices corners, or nothing for a
// degenerate outline. Triangles and pieces are lists of indices into v until the end, so shared
// corners match exactly without comparing coordinates.
std::vector<std::vector<Vector2>> DecomposeConvex(const std::vector<Vector2>& outline, int maxVertices,
                                                  float weld) {
    std::vector<Vector2> v;
    v.reserve(outline.size());
    for (Vector2 p : outline) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!v.empty() && (p - v.back()).SqrMagnitude() <= weld * weld) continue;
        v.push_back(p);
    }
    while (v.size() > 1 && (v.front() - v.back()).SqrMagnitude() <= weld * weld) v.pop_back();
    if (v.size() < 3) return {};
    float area = SignedArea(v);
    if (std::fabs(area) < kMinArea) return {};
    // From here on the outline runs counter-clockwise, so a positive turn means a convex corner.
    if (area < 0) std::reverse(v.begin(), v.end());

    const int n = static_cast<int>(v.size());
    // The remaining outline is a linked ring, so cutting a corner takes constant time and leaves v
    // and the grid's indices valid.
    std::vector<int> prev(n), next(n);
    std::vector<char> gone(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    CornerGrid grid(v);
    auto turn = [&](int i) { return Cross(v[i] - v[prev[i]], v[next[i]] - v[i]); };
    auto flat = [&](int i) {
        float l1 = (v[i] - v[prev[i]]).Magnitude(), l2 = (v[next[i]] - v[i]).Magnitude();
        // The turn equals l1 * l2 times the sine of the angle, so dividing out the lengths makes
        // this a test of the angle, whatever the outline's size.
        return std::fabs(turn(i)) <= 1e-6f * l1 * l2 || l1 <= weld || l2 <= weld;
    };
    auto coincident = [&](Vector2 p, Vector2 q) { return (p - q).SqrMagnitude() <= weld * weld; };
    // Another remaining corner strictly inside triangle (a, b, c); corners that sit on one of
    // the triangle's own corners (an outline touching itself there) do not count.
    auto blocked = [&](int ia, int ib, int ic) {
        Vector2 a = v[ia], b = v[ib], c = v[ic];
        Vector2 lo{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})};
        Vector2 hi{std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
        return grid.Any(lo, hi, [&](int j) {
            if (gone[static_cast<size_t>(j)] || j == ia || j == ib || j == ic) return false;
            Vector2 p = v[j];
            if (coincident(p, a) || coincident(p, b) || coincident(p, c)) return false;
            // Strictly left of all three edges means inside; a corner exactly on an edge does not
            // block the ear.
            return Cross(b - a, p - a) > 0 && Cross(c - b, p - b) > 0 && Cross(a - c, p - c) > 0;
        });
    };

    std::vector<std::array<int, 3>> triangles;
    triangles.reserve(static_cast<size_t>(n));
    int remaining = n;
    int i = 0;
    int misses = 0;
    auto removeVertex = [&](int k) {
        next[prev[k]] = next[k];
        prev[next[k]] = prev[k];
        gone[static_cast<size_t>(k)] = 1;
        --remaining;
    };
    while (remaining > 3) {
        if (flat(i)) {
            // A flat corner encloses no area and is dropped without a triangle. The walk steps
            // back to its predecessor, whose own angle has just changed.
            int p = prev[i];
            removeVertex(i);
            i = p;
            misses = 0;
            continue;
        }
        if (turn(i) > 0 && !blocked(prev[i], i, next[i])) {
            triangles.push_back({prev[i], i, next[i]});
            int p = prev[i];
            removeVertex(i);
            i = p;
            misses = 0;
            continue;
        }
        i = next[i];
        // More misses than corners means a full round without a cut.
        if (++misses > remaining) {
            // No clean ear (a self-crossing outline): cut the most convex corner anyway so the
            // loop always ends.
            int best = -1;
            float bestTurn = 0;
            int j = i;
            for (int k = 0; k < remaining; ++k, j = next[j])
                if (turn(j) > bestTurn) {
                    bestTurn = turn(j);
                    best = j;
                }
            // No convex corner is left, so the rest is given up while the triangles found so far
            // are kept.
            if (best < 0) break;
            triangles.push_back({prev[best], best, next[best]});
            i = prev[best];
            removeVertex(best);
            misses = 0;
        }
    }
    // The loop stops at three corners; they form the last triangle unless flat or turned the wrong
    // way.
    if (remaining == 3 && turn(i) > 0 && !flat(i)) triangles.push_back({prev[i], i, next[i]});

    // Merge each triangle into a piece that holds one of its edges the other way round, when
    // the union stays convex and small enough for Box2D.
    std::vector<std::vector<int>> pieces;
    std::unordered_map<uint64_t, size_t> openEdges;  // directed edge -> piece that has it
    auto convexAt = [&](const std::vector<int>& poly, size_t k) {
        size_t m = poly.size();
        Vector2 a = v[poly[(k + m - 1) % m]], b = v[poly[k]], c = v[poly[(k + 1) % m]];
        return Cross(b - a, c - b) >= 0;
    };
    auto addEdges = [&](size_t pieceIndex) {
        const auto& poly = pieces[pieceIndex];
        for (size_t k = 0; k < poly.size(); ++k)
            openEdges[EdgeKey(poly[k], poly[(k + 1) % poly.size()])] = pieceIndex;
    };
    for (auto& t : triangles) {
        bool merged = false;
        for (int e = 0; e < 3 && !merged; ++e) {
            int from = t[e], to = t[(e + 1) % 3], apex = t[(e + 2) % 3];
            // Two counter-clockwise triangles cross their shared edge in opposite directions,
            // hence the lookup with the ends swapped.
            auto it = openEdges.find(EdgeKey(to, from));
            if (it == openEdges.end()) continue;
            size_t pi = it->second;
            std::vector<int>& poly = pieces[pi];
            if (static_cast<int>(poly.size()) >= maxVertices) continue;
            auto pos = std::find(poly.begin(), poly.end(), to);
            if (pos == poly.end()) continue;
            size_t k = static_cast<size_t>(pos - poly.begin());
            // Confirms that the piece really runs from to straight to from, since the apex goes
            // between them.
            if (poly[(k + 1) % poly.size()] != from) continue;
            std::vector<int> candidate = poly;
            // For piece [0, 1, 2] and triangle {0, 2, 3} the shared edge is 2 to 0, so 3 is
            // inserted after 2, giving [0, 1, 2, 3].
            candidate.insert(candidate.begin() + static_cast<long>(k) + 1, apex);
            size_t at = k + 1;
            // Only the angles at to, the apex and from have changed, so the other corners need no
            // test.
            if (!convexAt(candidate, at - 1) || !convexAt(candidate, at) ||
                !convexAt(candidate, (at + 1) % candidate.size()))
                continue;
            // The shared edge is now interior and must not attract another triangle. Erasing comes
            // before the insertions below, which may rehash the map and invalidate the iterator.
            openEdges.erase(it);
            poly = std::move(candidate);
            openEdges[EdgeKey(to, apex)] = pi;
            openEdges[EdgeKey(apex, from)] = pi;
            merged = true;
        }
        if (!merged) {
            pieces.push_back({t[0], t[1], t[2]});
            addEdges(pieces.size() - 1);
        }
    }

    std::vector<std::vector<Vector2>> out;
    out.reserve(pieces.size());
    for (auto& poly : pieces) {
        std::vector<Vector2> pts;
        pts.reserve(poly.size());
        for (int k : poly) pts.push_back(v[k]);
        // Leaves out slivers, so the result can hold fewer pieces than were built.
        if (SignedArea(pts) >= kMinArea) out.push_back(std::move(pts));
    }
    return out;
}

}  // namespace Engine::PhysicsDetail

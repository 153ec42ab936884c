/*
 * Bends a flat sheet about a fold line set by a dragged corner and draws the result as quads.
 * PageCurlSheet holds the pose: a drag moves the corner, EndDrag picks the pose to settle to, and
 * Step moves there over time, while its flags decide which of these calls take effect. Deform maps
 * a flat point into the current pose, and BuildMesh samples it over a grid. PageCurl feeds the
 * sheet from the pointer and raises the events, and PageCurls ticks the enabled components in the
 * Animation phase.
 */
#include "engine/anim/page_curl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"

namespace Engine {
namespace {
constexpr float kTiny = 1e-6f;
}

// ---- the sheet ---------------------------------------------------------------------------------

Vector2 PageCurlSheet::Clamp(Vector2 point) const {
    // The paper is held at the hinge: the corner stays within one width of it.
    const Vector2 hinge{-size.x * 0.5f, corner_.y};
    const Vector2 arm = point - hinge;
    const float len = arm.Magnitude();
    // A longer arm is shortened along its own direction. With width 2 the hinge is at x = -1; a
    // drag level with it to x = 3 has an arm of 4, is scaled to 2 and ends at x = 1, the corner's
    // flat position.
    if (len > size.x && len > kTiny) return hinge + arm * (size.x / len);
    return point;
}

void PageCurlSheet::Grab(Vector2 point, Vector2 offset) {
    corner_ = {size.x * 0.5f, point.y >= 0 ? size.y * 0.5f : -size.y * 0.5f};
    grabOffset_ = offset;
    dragging_ = true;
    active_ = true;
    // Must follow the assignment of corner_, because Clamp places the hinge at that corner's
    // height.
    drag_ = Clamp(point + grabOffset_);
}

bool PageCurlSheet::BeginDrag(Vector2 point) {
    if (turned_ || settling_ || dragging_) return false;
    const float hw = size.x * 0.5f, hh = size.y * 0.5f;
    if (point.x < 0 || point.x > hw || point.y < -hh || point.y > hh) return false;
    // The corner keeps its offset from the finger, so grabbing mid-edge does not jump.
    const Vector2 corner{hw, point.y >= 0 ? hh : -hh};
    Grab(point, corner - point);
    return true;
}

void PageCurlSheet::SetDragPoint(Vector2 point) {
    if (turned_ || settling_) return;
    if (!dragging_) {
        // With no offset the corner goes straight to the point, and the point need not lie on the
        // sheet as BeginDrag demands.
        Grab(point, {});
        return;
    }
    drag_ = Clamp(point + grabOffset_);
}

float PageCurlSheet::progress() const {
    if (turned_) return 1;
    if (!active_ || size.x <= 0) return 0;
    // With width 2 the corner starts at x = 1. Dragged to x = 0 it has travelled 1 of 4, so
    // progress is 0.25.
    return Mathf::Clamp01((corner_.x - drag_.x) / (2 * size.x));
}

bool PageCurlSheet::EndDrag() {
    if (!dragging_) return false;
    dragging_ = false;
    const float p = progress();
    settleTurns_ = p >= flipThreshold;
    settleFrom_ = drag_;
    // A turned corner ends mirrored across the hinge, two widths to the left of its flat place.
    settleTo_ = settleTurns_ ? Vector2{corner_.x - 2 * size.x, corner_.y} : corner_;
    // The time shrinks with the distance left: a release at 0.6 that turns the page takes 0.4 of
    // settleDuration, 0.14 s by default.
    settleDuration_ = std::max(settleDuration * (settleTurns_ ? 1 - p : p), 0.0f);
    settleTime_ = 0;
    settling_ = true;
    return settleTurns_;
}

int PageCurlSheet::Step(float dt) {
    if (!settling_) return 0;
    settleTime_ += std::max(0.0f, dt);
    // A zero duration finishes on the first Step instead of dividing by zero.
    const float t = settleDuration_ > 0 ? Mathf::Clamp01(settleTime_ / settleDuration_) : 1.0f;
    drag_ = Vector2::Lerp(settleFrom_, settleTo_, t);
    if (t < 1) return 0;
    settling_ = false;
    if (settleTurns_) {
        // active_ stays set and drag_ stays at the target, so Deform goes on mirroring the turned
        // page. Settling back clears active_ and the sheet is plain again.
        turned_ = true;
        return 1;
    }
    active_ = false;
    return -1;
}

// Drops a settle in progress without a result: the next Step returns 0, so onSettled is not raised
// for it. The public settings are kept.
void PageCurlSheet::Reset() {
    dragging_ = settling_ = turned_ = active_ = false;
    drag_ = corner_ = grabOffset_ = {};
}

// Works on the distance d past the fold line. Points at or before the line stay put, the next
// stretch of length pi * r wraps round the cylinder, and the rest lies flat on the far side.
Vector2 PageCurlSheet::Deform(Vector2 p, float* shade, bool* back) const {
    if (shade) *shade = 1;
    if (back) *back = false;
    if (!active_ && !turned_) return p;
    const Vector2 toCorner = corner_ - drag_;
    const float len = toCorner.Magnitude();
    // A corner still at rest gives no direction for the fold, and dividing by its length would
    // fail.
    if (len < kTiny) return p;
    const Vector2 n = toCorner / len;
    const Vector2 mid = (corner_ + drag_) * 0.5f;
    const float d = Vector2::Dot(p - mid, n);
    if (d <= 0) return p;
    // The curl flattens as the page comes over, so a turned page lies exactly mirrored.
    const float r = curlRadius * size.x * (1 - progress());
    if (r <= kTiny) {
        if (back) *back = true;
        return p - n * (2 * d);
    }
    // Paper does not stretch, so distance along it is arc length and the angle is d / r. With r =
    // 0.1, a point 0.157 past the fold has gone about a quarter turn.
    const float theta = d / r;
    if (theta < Mathf::PI) {
        if (shade) *shade = 0.75f + 0.25f * std::cos(theta);
        if (back) *back = theta > Mathf::PI * 0.5f;
        // p - n * d is the foot on the fold line; the sine adds how far the cylinder bulges past
        // it, at most r.
        return p - n * d + n * (r * std::sin(theta));
    }
    if (back) *back = true;
    // At d = pi * r this equals p - n * d, the same place the cylinder branch ends, so the sheet
    // has no gap there.
    return p - n * (2 * d - Mathf::PI * r);
}

// Appends to out without clearing it. Corners come from one shared grid, so neighbouring cells
// meet exactly even where the sheet bends.
void PageCurlSheet::BuildMesh(const Rect& frontUv, const Rect& backUv, Color color,
                              std::vector<Cell>& out) const {
    const int cols = std::max(1, columns), rws = std::max(1, rows);
    const float w = size.x, h = size.y;
    struct Point {
        Vector2 pos;
        float shade;
        float u, v;
    };
    std::vector<Point> grid((cols + 1) * (rws + 1));
    for (int j = 0; j <= rws; ++j)
        for (int i = 0; i <= cols; ++i) {
            const float u = static_cast<float>(i) / cols, v = static_cast<float>(j) / rws;
            Point& pt = grid[j * (cols + 1) + i];
            pt.u = u;
            pt.v = v;
            pt.pos = Deform({-w * 0.5f + w * u, -h * 0.5f + h * v}, &pt.shade);
        }
    std::vector<Cell> backCells;
    for (int j = 0; j < rws; ++j)
        for (int i = 0; i < cols; ++i) {
            bool back = false;
            const float cu = (i + 0.5f) / cols, cv = (j + 0.5f) / rws;
            // The side is decided once, at the cell's centre, so all four corners of a quad use
            // the same texture rect and tint.
            Deform({-w * 0.5f + w * cu, -h * 0.5f + h * cv}, nullptr, &back);
            Cell cell;
            cell.back = back;
            const int idx[4] = {j * (cols + 1) + i, (j + 1) * (cols + 1) + i, (j + 1) * (cols + 1) + i + 1,
                                j * (cols + 1) + i + 1};  // bl, tl, tr, br
            for (int k = 0; k < 4; ++k) {
                const Point& pt = grid[idx[k]];
                Color c = color;
                const float s = pt.shade;
                c.r *= s * (back ? backTint.r : 1);
                c.g *= s * (back ? backTint.g : 1);
                c.b *= s * (back ? backTint.b : 1);
                const Rect& uv = back ? backUv : frontUv;
                const float u = back ? 1 - pt.u : pt.u;
                cell.v[k] = {{pt.pos.x, pt.pos.y, 0},
                             {uv.x + uv.width * u, uv.y + uv.height * pt.v},
                             Color32::From(c)};
            }
            (back ? backCells : out).push_back(cell);
        }
    // The part that came over lies on top.
    out.insert(out.end(), backCells.begin(), backCells.end());
}

// ---- the component ----------------------------------------------------------------------------

void PageCurl::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    // A null sprite keeps the previous size.
    if (sprite_) sheet_.size = sprite_->size();
}

void PageCurl::EndDrag() {
    if (!sheet_.EndDrag()) return;
    // Raised at the release, before any settling, so handlers still see turned() as false.
    onFlip.Invoke();
    onFlipCalls.Invoke();
}

bool PageCurl::PointerLocal(Vector2& out) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Vector3 world = cam->ScreenToWorldPoint(Input::mousePosition());
    out = transform()->InverseTransformPoint(world).xy();
    return true;
}

void PageCurl::Update() {
    if (!usePointer_) return;
    Vector2 p;
    if (Input::GetMouseButtonDown(0) && PointerLocal(p)) {
        sheet_.BeginDrag(p);
    } else if (sheet_.dragging() && Input::GetMouseButton(0) && PointerLocal(p)) {
        // The dragging() test matters: SetDragPoint starts a drag by itself, so without it a press
        // that BeginDrag refused would still grab the page.
        sheet_.SetDragPoint(p);
    }
    if (sheet_.dragging() && Input::GetMouseButtonUp(0)) {
        // Takes in the final position before the threshold is judged. Without a main camera the
        // drag still ends, from the last known point.
        if (PointerLocal(p)) sheet_.SetDragPoint(p);
        EndDrag();
    }
}

void PageCurl::Tick(float dt) {
    const int settled = sheet_.Step(dt);
    if (settled != 0) onSettled.Invoke(settled > 0);
}

void PageCurl::OnEnable() {
    PageCurls::Current().Add(this);
}

void PageCurl::OnDisable() {
    // Current() would install the service when it is absent; a component being disabled only looks
    // for an existing one.
    if (auto* rt = Runtime::TryCurrent())
        if (auto* s = rt->TryService<PageCurls>()) s->Remove(this);
}

void PageCurl::Submit(QuadBatch& batch, const Camera&) {
    if (!sprite_ || !sprite_->texture()) return;
    thread_local std::vector<PageCurlSheet::Cell> cells;
    // The buffer keeps its capacity between calls, and BuildMesh only appends, so it must be
    // emptied here.
    cells.clear();
    const Rect backUv = backSprite_ ? backSprite_->uvRect() : sprite_->uvRect();
    sheet_.BuildMesh(sprite_->uvRect(), backUv, color_, cells);
    const Matrix4x4 m = transform()->localToWorldMatrix();
    DrawState front;
    front.texture = sprite_->texture();
    front.material = material();
    DrawState back = front;
    if (backSprite_ && backSprite_->texture()) back.texture = backSprite_->texture();
    for (auto& cell : cells) {
        for (Vertex& v : cell.v) v.position = m.MultiplyPoint(v.position);
        batch.AddQuad(cell.back ? back : front, cell.v);
    }
}

// ---- the service -------------------------------------------------------------------------------

PageCurls& PageCurls::Of(Runtime& runtime) {
    PageCurls& s = runtime.Service<PageCurls>();
    // runtime_ also marks the hook as installed, so repeated calls add it once.
    if (!s.runtime_) {
        s.runtime_ = &runtime;
        runtime.AddFrameHook(
            FramePhase::Animation, "anim.pagecurl", [&s] { s.Update(s.runtime_->time().deltaTime); }, 30);
    }
    return s;
}

PageCurls::~PageCurls() {
    // The hook's lambda refers to this object, so it has to go first; the name must match the one
    // used in Of.
    if (runtime_) runtime_->RemoveFrameHook("anim.pagecurl");
}

void PageCurls::Add(PageCurl* p) {
    for (auto& r : curls_)
        if (r == p) return;
    curls_.push_back(p);
}

void PageCurls::Remove(PageCurl* p) {
    std::erase_if(curls_, [p](const Ref<PageCurl>& r) { return r == p; });
}

void PageCurls::Update(float dt) {
    std::erase_if(curls_, [](const Ref<PageCurl>& r) { return !r; });
    // onSettled handlers may enable, disable or destroy curls, so the walk uses a copy and checks
    // each reference again. A curl disabled meanwhile is still ticked in this round if it exists.
    auto walk = curls_;
    for (auto& r : walk)
        if (PageCurl* p = r.Get()) p->Tick(dt);
}

}  // namespace Engine

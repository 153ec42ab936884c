/*
 * Turns the trees of the registered canvases into a flat, sorted list of draw items, and runs the
 * sizing, layout and fades those trees need each frame. BuildFrame opens one group per active root
 * canvas and hands it to Walk, which goes down the tree carrying matrix, alpha, mask depth and
 * clip and appends items on the way; the groups are sorted only at the end. RunLayout is the frame
 * hook and sizes the canvases before it rebuilds their layout. The static functions convert
 * between screen, world and rect space and use no state of the service.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/graphics_device.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

namespace {
// Looks the service up without making it: null when there is no runtime or no canvas system in it
// yet.
UISystem* FindService() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->TryService<UISystem>() : nullptr;
}
}  // namespace

UISystem::UISystem() {
    // A canvas without events would be a picture: the event system comes with the first canvas.
    Runtime::Current().Service<EventSystem>();
    // The hook keeps a bare this, so the destructor has to remove it under the same name.
    Runtime::Current().AddFrameHook(FramePhase::Layout, "ui.layout", [this] { RunLayout(); });
    CanvasRenderer::Install(*this);
}

UISystem::~UISystem() {
    // The runtime may be gone already, and TryService avoids making a renderer just to remove
    // things from it.
    if (Runtime* rt = Runtime::TryCurrent()) {
        rt->RemoveFrameHook("ui.layout");
        rt->RemoveFrameHook("ui.render.prepare");
        if (Renderer* r = rt->TryService<Renderer>()) {
            r->RemovePass("ui.canvases");
            r->RemoveCameraSource("ui.canvases");
        }
    }
}

UISystem& UISystem::Current() {
    return Runtime::Current().Service<UISystem>();
}
UISystem* UISystem::TryCurrent() {
    return FindService();
}

void UISystem::Register(Canvas* c) {
    // Registering twice keeps the first place. Place matters: BuildFrame walks in this order, and
    // it settles ties between equal sorting orders.
    if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
    canvases_.push_back(c);
    canvasSeq_.push_back(nextSeq_++);
}

void UISystem::Unregister(Canvas* c) {
    for (size_t i = 0; i < canvases_.size(); ++i)
        if (canvases_[i] == c) {
            // The two vectors run in parallel, so both lose the same index. An unknown canvas
            // changes nothing.
            canvases_.erase(canvases_.begin() + static_cast<long>(i));
            canvasSeq_.erase(canvasSeq_.begin() + static_cast<long>(i));
            return;
        }
}

std::vector<Canvas*> UISystem::canvases() const {
    return canvases_;
}

Vector2 UISystem::screenSize() const {
    // Both sides must be positive, so {0, 0} falls through to the device's size.
    if (override_.x > 0 && override_.y > 0) return override_;
    int w = Screen::width(), h = Screen::height();
    if (w > 0 && h > 0) return {static_cast<float>(w), static_cast<float>(h)};
    return {1080, 1920};
}

void UISystem::AddFading(Graphic* g) {
    // One entry per graphic: a second would tick the same fade twice in a frame.
    for (auto& r : fading_)
        if (r.Get() == g) return;
    fading_.emplace_back(g);
}

// ---------------------------------------------------------------------------------------------

struct UISystem::Walk {
    UIFrame& f;
    int sequence = 0;
    // The enabled graphics of the object being visited, any number of them. One buffer for the
    // whole walk: each visit appends its own, uses them before it visits its children and cuts
    // them off again, so the walk allocates only when an object has more than any before it.
    std::vector<Graphic*> graphics;

    int NewGroup(Canvas* c, Canvas* root) {
        UIDrawGroup g;
        g.canvas = c;
        g.rootCanvas = root;
        g.sortingOrder = c->sortingOrder();
        // Overlay or not is the root's choice, so an overriding sub-canvas is sorted on the same
        // side as its root.
        g.overlay = root->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
        g.sequence = sequence++;
        f.groups.push_back(std::move(g));
        // Groups and clips are passed around by index because a later push_back may move the
        // vector's elements.
        return static_cast<int>(f.groups.size()) - 1;
    }

    int AddClip(RectTransform* rt, bool scissor, int parent, const Matrix4x4& world) {
        f.clips.push_back({rt, world, scissor, parent});
        return static_cast<int>(f.clips.size()) - 1;
    }

    // Group, alpha, blocking, stencil and clip come by value: what this object changes reaches its
    // own subtree and not its siblings.
    void Visit(SceneObject* o, const Matrix4x4& parentWorld, int g, float alpha, bool blocks, int stencil,
               int clip, bool groupRoot) {
        if (!o->activeInHierarchy()) return;
        Vector3 s = o->transform()->localScale();
        if (s.x == 0 || s.y == 0) return;  // flattened: nothing below draws or takes hits
        // World matrices are built on the way down: one multiply per object instead of a walk
        // to the root for every graphic.
        Matrix4x4 world = parentWorld * o->transform()->localMatrix();

        // One pass over the components (this walk runs for every raycast and every draw).
        Canvas* subCanvas = nullptr;
        Mask* mask = nullptr;
        RectMask2D* rectMask = nullptr;
        const size_t firstGraphic = graphics.size();
        // Everything is gathered before an item is made, so a CanvasGroup listed after a graphic
        // still applies to it.
        for (auto& comp : o->components()) {
            Component* c = comp.get();
            if (auto* gr = ComponentCast<Graphic>(c)) {
                if (gr->enabled()) graphics.push_back(gr);
            } else if (auto* cg = ComponentCast<CanvasGroup>(c)) {
                if (!cg->enabled()) continue;
                // With a parent alpha of 0.5 and an own alpha of 0.5 the result is 0.25, or 0.5
                // when parent groups are ignored.
                if (cg->ignoreParentGroups()) {
                    alpha = cg->alpha();
                    blocks = cg->blocksRaycasts();
                } else {
                    alpha *= cg->alpha();
                    blocks = blocks && cg->blocksRaycasts();
                }
            } else if (auto* cv = ComponentCast<Canvas>(c)) {
                if (!subCanvas && cv->enabled()) subCanvas = cv;
            } else if (auto* m = ComponentCast<Mask>(c)) {
                if (!mask && m->MaskEnabled()) mask = m;
            } else if (auto* rm = ComponentCast<RectMask2D>(c)) {
                if (!rectMask && rm->enabled() && rm->rectTransform()) rectMask = rm;
            }
        }
        // The root's own object already has its group from BuildFrame. A nested canvas without
        // overrideSorting goes on in the group it sits in.
        if (!groupRoot && subCanvas && subCanvas->overrideSorting())
            g = NewGroup(subCanvas, f.groups[g].rootCanvas);
        Graphic* maskGraphic = mask ? mask->graphic() : nullptr;
        // The outermost mask makes depth 1, one inside it 2, and so on; the depth stops growing at
        // 255.
        int maskDepth = std::min(stencil + 1, 255);

        for (size_t i = firstGraphic; i < graphics.size(); ++i) {
            Graphic* gr = graphics[i];
            UIDrawItem item;
            item.graphic = gr;
            item.alpha = alpha;
            item.blocksRaycasts = blocks;
            // The object's own masks clip its children, not itself, so its graphics take the clip
            // from outside.
            item.clip = clip;
            item.world = world;
            if (gr == maskGraphic) {
                item.kind = UIDrawItem::Kind::MaskPush;
                item.stencilDepth = maskDepth;
                item.showMaskGraphic = mask->showMaskGraphic();
            } else {
                item.stencilDepth = stencil;
            }
            auto& items = f.groups[g].items;
            // The depth is the index within the group, with mask items counted: a mask graphic at
            // 0 with two plain children at 1 and 2 has its pop at 3, so the next sibling gets 4.
            gr->depth_ = static_cast<int>(items.size());
            items.push_back(item);
        }
        graphics.resize(firstGraphic);

        int childStencil = stencil, childClip = clip;
        if (maskGraphic) {
            childStencil = maskDepth;
            childClip = AddClip(mask->rectTransform(), false, clip, world);
        }
        // With both masks on one object the rectangle clip is chained inside the stencil clip:
        // from -1, the mask makes clip 0, the rectangle clip 1 with parent 0, and the children get
        // 1.
        if (rectMask) childClip = AddClip(rectMask->rectTransform(), true, childClip, world);
        // Children by index: a handler may not change the tree during a walk, but be safe.
        const auto& kids = o->children();
        for (size_t i = 0; i < kids.size(); ++i)
            Visit(kids[i].get(), world, g, alpha, blocks, childStencil, childClip, false);

        if (maskGraphic) {
            // Closes the mask after the whole subtree, with the depth, clip and matrix of the
            // push.
            UIDrawItem pop;
            pop.kind = UIDrawItem::Kind::MaskPop;
            pop.graphic = maskGraphic;
            pop.stencilDepth = maskDepth;
            pop.showMaskGraphic = mask->showMaskGraphic();
            pop.clip = clip;
            pop.world = world;
            f.groups[g].items.push_back(pop);
        }
    }
};

void UISystem::BuildFrame(UIFrame& out) const {
    out.groups.clear();
    out.clips.clear();
    Walk w{out};
    for (Canvas* c : canvases_) {
        // Nested canvases are skipped here because Visit reaches them through their root.
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        int g = w.NewGroup(c, c);
        SceneObject* o = c->sceneObject();
        // A root canvas may have a parent object; Visit multiplies in the canvas's own matrix, so
        // the start is the parent's.
        Matrix4x4 parentWorld =
            o->parent() ? o->parent()->transform()->localToWorldMatrix() : Matrix4x4::identity();
        w.Visit(o, parentWorld, g, 1.0f, true, 0, -1, true);
    }
    // Sorting has to wait until the walk is over, since the walk addresses groups by index. A
    // camera canvas of order 5 still comes before an overlay of order 0.
    std::stable_sort(out.groups.begin(), out.groups.end(), [](const UIDrawGroup& a, const UIDrawGroup& b) {
        if (a.overlay != b.overlay) return !a.overlay;  // camera and world canvases first (behind)
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.sequence < b.sequence;
    });
}

void UISystem::UpdateCanvases() {
    // Walks a copy, so a canvas registered or removed by the update does not upset the loop.
    auto list = canvases_;
    for (Canvas* c : list)
        if (c->isActiveAndEnabled()) c->UpdateRoot();
}

void UISystem::RunLayout() {
    UpdateCanvases();
    auto list = canvases_;
    for (Canvas* c : list)
        if (c->isActiveAndEnabled() && c->isRootCanvas())
            if (auto* rt = c->rectTransform()) LayoutRebuilder::Rebuild(rt);

    const TimeState& t = Runtime::Current().time();
    auto fades = fading_;
    for (auto& r : fades)
        if (Graphic* g = r.Get()) g->TickFade(t.deltaTime, t.unscaledDeltaTime);
    // Drops graphics that have died or finished fading, after the tick that may have finished
    // them.
    std::erase_if(fading_, [](const Ref<Graphic>& r) { return !r || !r->fading(); });
}

void UISystem::ForceLayout(RectTransform* root) {
    if (root) LayoutRebuilder::Rebuild(root);
}

bool UISystem::ScreenPointToLocal(const RectTransform* rect, const Canvas* canvas, Vector2 screen,
                                  Vector2& local) {
    if (!rect) return false;
    if (!canvas) canvas = Canvas::NearestTo(rect->sceneObject());
    // With no canvas at all, the screen point itself is taken as the world point.
    Vector3 world{screen.x, screen.y, 0};
    if (canvas && !canvas->ScreenToWorldPoint(screen, world)) return false;
    Vector3 p = rect->InverseTransformPoint(world);
    // A rect scaled to nothing may have no usable inverse; local is written only on success.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = p.xy();
    return true;
}

bool UISystem::WorldPointInRect(const Matrix4x4& m, const Rect& r, Vector3 p, Vector3* hit) {
    // A rect turned out of the xy plane (a tilt about x or y) needs the exact inverse.
    bool flat = std::fabs(m.m[0][2]) < 1e-6f && std::fabs(m.m[1][2]) < 1e-6f;
    if (!flat) {
        // The local z is ignored, and the hit is put back on the rect's plane at z 0.
        Vector3 local = m.Inverse().MultiplyPoint(p);
        bool in = local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
        if (in && hit) *hit = m.MultiplyPoint({local.x, local.y, 0});
        return in;
    }
    Vector3 c[4] = {m.MultiplyPoint({r.xMin(), r.yMin(), 0}), m.MultiplyPoint({r.xMin(), r.yMax(), 0}),
                    m.MultiplyPoint({r.xMax(), r.yMax(), 0}), m.MultiplyPoint({r.xMax(), r.yMin(), 0})};
    // Inside a convex quad: on the same side of all four edges (either winding: mirrored rects).
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        Vector3 a = c[i], b = c[(i + 1) % 4];
        // For a rect from (0,0) to (10,4), the point (5,2) gives -20 on all four edges and is
        // inside. The point (12,2) gives -48 on the left edge but 8 on the right one, so the signs
        // differ and it is outside. A value near 0 counts for neither sign, so the border is
        // inside.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross > 1e-6f) pos = true;
        if (cross < -1e-6f) neg = true;
    }
    if (pos && neg) return false;
    if (hit) *hit = {p.x, p.y, c[0].z};
    return true;
}

Rect UISystem::ScreenRectOf(const RectTransform* rect, const Canvas* canvas) {
    if (!rect) return {};
    Vector3 c[4];
    rect->GetWorldCorners(c);
    // Starts inside out, so the first corner sets all four bounds. A 10 x 10 rect turned by 45
    // degrees gives a box about 14.1 wide.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& w : c) {
        Vector2 s = canvas ? canvas->WorldToScreenPoint(w) : w.xy();
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

}  // namespace Engine

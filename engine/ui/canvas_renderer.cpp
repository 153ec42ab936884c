#include "engine/ui/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/quad_batch.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Engine::CanvasRenderer {

namespace {

// The stencil writer of mask graphics (a built-in shader: transparent texels write nothing).
const std::shared_ptr<Material>& MaskMaterial() {
    static auto* m = new std::shared_ptr<Material>(std::make_shared<Material>("UI/StencilMask"));
    return *m;
}

CompareFunction FromStencilCompNumber(int v) {
    switch (v) {
        case 1:
            return CompareFunction::Never;
        case 2:
            return CompareFunction::Less;
        case 3:
            return CompareFunction::Equal;
        case 4:
            return CompareFunction::LessEqual;
        case 5:
            return CompareFunction::Greater;
        case 6:
            return CompareFunction::NotEqual;
        case 7:
            return CompareFunction::GreaterEqual;
        default:
            return CompareFunction::Always;
    }
}

// The scissor rectangle of the RectMask2D clips around an item, in group world space.
bool ClipRectFor(const UIFrame& f, int clip, Rect& out) {
    bool any = false;
    float x0 = -1e30f, y0 = -1e30f, x1 = 1e30f, y1 = 1e30f;
    for (int c = clip; c >= 0; c = f.clips[c].parent) {
        if (!f.clips[c].scissor) continue;
        Vector3 w[4];
        Rect r = f.clips[c].rect->rect();
        const Matrix4x4& m = f.clips[c].world;
        w[0] = m.MultiplyPoint({r.xMin(), r.yMin(), 0});
        w[1] = m.MultiplyPoint({r.xMin(), r.yMax(), 0});
        w[2] = m.MultiplyPoint({r.xMax(), r.yMax(), 0});
        w[3] = m.MultiplyPoint({r.xMax(), r.yMin(), 0});
        float ax0 = std::min({w[0].x, w[1].x, w[2].x, w[3].x}),
              ax1 = std::max({w[0].x, w[1].x, w[2].x, w[3].x});
        float ay0 = std::min({w[0].y, w[1].y, w[2].y, w[3].y}),
              ay1 = std::max({w[0].y, w[1].y, w[2].y, w[3].y});
        x0 = std::max(x0, ax0);
        y0 = std::max(y0, ay0);
        x1 = std::min(x1, ax1);
        y1 = std::min(y1, ay1);
        any = true;
    }
    if (any) out = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
    return any;
}

// One graphic's quads, ready to draw.
struct Drawn {
    DrawState state;
    size_t first = 0, count = 0;  // corners, four a quad
    Rect bounds;                  // where its quads can reach
    bool barrier = false;         // a mask's stencil write: nothing moves across it
};

// Graphics that share a draw state, drawn together.
struct Run {
    size_t front = 0;  // the first graphic's index (its state is the run's)
    std::vector<size_t> members;
    bool barrier = false;
};

bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Draws the graphics back to front in as few runs of one draw state as the picture allows: a
// graphic joins the latest earlier run of its state when it overlaps nothing drawn after that
// run (then the order between them cannot show), else it starts a run of its own. Masks are
// never moved and nothing moves across one.
void SubmitInRuns(QuadBatch& batch, const std::vector<Vertex>& corners, const std::vector<Drawn>& drawn,
                  UISystem::Stats& stats) {
    std::vector<Run> runs;
    for (size_t e = 0; e < drawn.size(); ++e) {
        const Drawn& d = drawn[e];
        int target = -1;
        if (!d.barrier) {
            for (size_t j = runs.size(); j-- > 0;) {
                const Run& r = runs[j];
                if (r.barrier) break;
                if (drawn[r.front].state.Batches(d.state)) {
                    target = static_cast<int>(j);
                    break;
                }
                bool overlap = false;
                for (size_t m : r.members)
                    if (Overlaps(drawn[m].bounds, d.bounds)) {
                        overlap = true;
                        break;
                    }
                if (overlap) break;
            }
        }
        if (target >= 0) {
            runs[static_cast<size_t>(target)].members.push_back(e);
        } else {
            runs.push_back({e, {e}, d.barrier});
        }
    }
    const DrawState* last = nullptr;
    for (const Run& r : runs)
        for (size_t m : r.members) {
            const Drawn& d = drawn[m];
            if (!last || !last->Batches(d.state)) ++stats.drawCalls;
            last = &d.state;
            for (size_t q = 0; q < d.count; q += 4) batch.AddQuad(d.state, &corners[d.first + q]);
        }
}

}  // namespace

void DrawGroup(QuadBatch& batch, const UIFrame& f, const UIDrawGroup& g, UISystem::Stats& stats) {
    std::vector<Vertex> corners;
    std::vector<Drawn> drawn;
    for (const UIDrawItem& item : g.items) {
        Graphic* gr = item.graphic;
        if (!gr || !gr->isActiveAndEnabled()) continue;
        RectTransform* rt = gr->rectTransform();
        if (!rt) continue;
        const UIMesh& mesh = gr->mesh();
        if (mesh.vertices.empty()) continue;

        Color base = gr->color() * gr->tint();
        base.a *= item.alpha;
        bool isMask = item.kind != UIDrawItem::Kind::Graphic;
        if (!isMask && base.a <= 0.0f) continue;

        DrawState st;
        st.texture = gr->mainTexture();
        std::shared_ptr<Material> mat;
        try {
            mat = gr->materialForRendering();
        } catch (const std::exception& e) {
            Log::Error("UI", Log::Cat("material of '", gr->objectName(), "' threw: ", e.what()));
        }
        if (isMask && (!mat || mat == Material::DefaultUI())) mat = MaskMaterial();
        st.material = mat ? mat : Material::DefaultUI();

        int depth = item.stencilDepth;
        switch (item.kind) {
            case UIDrawItem::Kind::Graphic:
                if (depth > 0 || (mat && mat->HasValue("_StencilComp"))) {
                    st.stencil.enabled = true;
                    st.stencil.compare = mat && mat->HasValue("_StencilComp")
                                             ? FromStencilCompNumber(mat->GetInt("_StencilComp"))
                                             : CompareFunction::Equal;
                    st.stencil.reference = static_cast<uint8_t>(depth);
                    st.stencil.writeMask = 0;
                    st.stencil.pass = StencilOp::Keep;
                }
                break;
            case UIDrawItem::Kind::MaskPush:
                st.stencil = {true,
                              CompareFunction::Equal,
                              static_cast<uint8_t>(depth - 1),
                              0xFF,
                              0xFF,
                              StencilOp::IncrementSaturate,
                              StencilOp::Keep};
                st.colorWrite = item.showMaskGraphic && base.a > 0;
                break;
            case UIDrawItem::Kind::MaskPop:
                st.stencil = {true,
                              CompareFunction::Equal,
                              static_cast<uint8_t>(depth),
                              0xFF,
                              0xFF,
                              StencilOp::DecrementSaturate,
                              StencilOp::Keep};
                st.colorWrite = false;
                break;
        }
        Rect clip;
        if (ClipRectFor(f, item.clip, clip)) {
            st.clip = true;
            st.clipRect = clip;
        }

        ++stats.graphics;

        Drawn d;
        d.state = std::move(st);
        d.barrier = isMask;
        d.first = corners.size();
        const Matrix4x4& m = item.world;
        const auto& v = mesh.vertices;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            for (int k = 0; k < 4; ++k) {
                const UIVertex& u = v[i + k];
                Vertex c;
                c.position = m.MultiplyPoint(u.position);
                c.uv = u.uv;
                c.color = Color32::From(base * u.color);
                x0 = std::min(x0, c.position.x);
                y0 = std::min(y0, c.position.y);
                x1 = std::max(x1, c.position.x);
                y1 = std::max(y1, c.position.y);
                corners.push_back(c);
            }
            ++stats.quads;
        }
        d.count = corners.size() - d.first;
        if (d.count == 0) continue;
        // A pixel of margin: quads that only touch still keep their order.
        d.bounds = Rect::MinMax(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
        drawn.push_back(std::move(d));
    }
    SubmitInRuns(batch, corners, drawn, stats);
}

void Install(UISystem& ui) {
    UISystem* self = &ui;
    Renderer& r = Renderer::Get();
    // Counters and root sizes are settled once per rendered frame, before the cameras run.
    Runtime::Current().AddFrameHook(
        FramePhase::Render, "ui.render.prepare",
        [self] {
            self->lastStats = {};
            self->UpdateCanvases();
        },
        -10);
    r.AddPass(kCanvasPassOrder, "ui.canvases", [self] {
        UIFrame frame;
        self->BuildFrame(frame);
        auto& device = GraphicsDevice::Instance();
        float w = static_cast<float>(device.width()), h = static_cast<float>(device.height());
        QuadBatch batch;
        batch.Begin(Matrix4x4::Ortho(0, w, 0, h, -100000, 100000));
        for (const UIDrawGroup& g : frame.groups)
            if (g.overlay) DrawGroup(batch, frame, g, self->lastStats);
        batch.End();
    });
    r.AddCameraSource("ui.canvases", [self](Camera& camera, RenderQueue& queue) {
        auto frame = std::make_shared<UIFrame>();
        self->BuildFrame(*frame);
        for (size_t i = 0; i < frame->groups.size(); ++i) {
            const UIDrawGroup& g = frame->groups[i];
            if (g.overlay) continue;
            Camera* cam = g.rootCanvas->eventCamera();
            if (cam != &camera) continue;
            queue.Add(0, g.sortingOrder, 0, [self, frame, i](QuadBatch& batch) {
                DrawGroup(batch, *frame, frame->groups[i], self->lastStats);
            });
        }
    });
}

}  // namespace Engine::CanvasRenderer

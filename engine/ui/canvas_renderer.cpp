#include "engine/ui/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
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
#include "engine/ui/text.h"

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
    // The graphic reads only the second texture (a text's glyphs, u shifted): any main texture
    // will do. / It reads only the main texture (u below the shift): any second will do.
    bool anyMain = false, anySecond = false;
};

// Graphics that share a draw state, drawn together.
struct Run {
    DrawState state;  // the members' textures together
    bool anyMain = false, anySecond = false;
    std::vector<size_t> members;
    // On a material with texture slots: the textures the members read (each member keeps its
    // own draw state, and the batch gives each texture a slot of the run's draw call).
    bool slotted = false;
    std::vector<const Texture*> textures;
};

// The textures a graphic's quads read: a text's glyphs (the second texture), a sprite's page
// (the first), or both for a mesh that reads both (null stands for the material's or white).
void TexturesRead(const Drawn& d, std::vector<const Texture*>& out) {
    if (!d.anySecond) out.push_back(d.state.secondTexture.get());
    if (!d.anyMain) out.push_back(d.state.texture.get());
}

// `textures` with those of `d` added, if they all fit the slots of one draw call.
bool AddTextures(std::vector<const Texture*>& textures, const Drawn& d, int slots) {
    std::vector<const Texture*> read;
    TexturesRead(d, read);
    std::vector<const Texture*> joined = textures;
    for (const Texture* t : read)
        if (std::find(joined.begin(), joined.end(), t) == joined.end()) joined.push_back(t);
    if (static_cast<int>(joined.size()) > slots) return false;
    textures = std::move(joined);
    return true;
}

// The same GPU state but for the textures.
bool SameButTextures(const DrawState& a, const DrawState& b) {
    return a.material == b.material && a.stencil == b.stencil && a.colorWrite == b.colorWrite &&
           a.clip == b.clip && (!a.clip || a.clipRect == b.clipRect);
}

int SlotsOf(const DrawState& s) {
    return s.material ? s.material->shader()->textureSlots() : 1;
}

// The run can take the graphic: the same GPU state, textures where both read them (or, with
// texture slots, all their textures fit one draw call).
bool Joins(const Run& r, const Drawn& d) {
    const DrawState &a = r.state, &b = d.state;
    if (!SameButTextures(a, b)) return false;
    if (r.slotted) {
        std::vector<const Texture*> textures = r.textures;
        return AddTextures(textures, d, SlotsOf(a));
    }
    return (r.anyMain || d.anyMain || a.texture == b.texture) &&
           (r.anySecond || d.anySecond || a.secondTexture == b.secondTexture);
}

void Join(Run& r, const Drawn& d, size_t index) {
    if (r.slotted) AddTextures(r.textures, d, SlotsOf(r.state));
    if (r.anyMain && !d.anyMain) r.state.texture = d.state.texture;
    if (r.anySecond && !d.anySecond) r.state.secondTexture = d.state.secondTexture;
    r.anyMain = r.anyMain && d.anyMain;
    r.anySecond = r.anySecond && d.anySecond;
    r.members.push_back(index);
}

Run StartRun(const Drawn& d, size_t index) {
    Run r{d.state, d.anyMain, d.anySecond, {index}, SlotsOf(d.state) > 1, {}};
    if (r.slotted) AddTextures(r.textures, d, SlotsOf(d.state));
    return r;
}

// Cuts an upright quad (bl, tl, tr, br, with texture coordinates and colour that the two
// triangles interpolate alike) to `clip` in place, so it needs no clip rect of the shader and
// can share a run with unclipped graphics. The pixels it covers are the ones the shader's
// test keeps (centres in [min, max)). False when the quad is not of that kind (rotated,
// skewed, a gradient): it keeps the shader's clip. `empty` says the clip leaves nothing.
bool ClipUprightQuad(Vertex* q, const Rect& clip, bool& empty) {
    empty = false;
    const Vector3 &bl = q[0].position, &tl = q[1].position, &tr = q[2].position, &br = q[3].position;
    const float slack = 1e-4f * (std::fabs(tr.x - bl.x) + std::fabs(tr.y - bl.y));
    auto same = [slack](float a, float b) { return std::fabs(a - b) <= slack; };
    if (!same(bl.x, tl.x) || !same(br.x, tr.x) || !same(bl.y, br.y) || !same(tl.y, tr.y)) return false;
    if (bl.z != tl.z || bl.z != tr.z || bl.z != br.z) return false;
    for (int k = 1; k < 4; ++k)
        if (q[k].color.r != q[0].color.r || q[k].color.g != q[0].color.g || q[k].color.b != q[0].color.b ||
            q[k].color.a != q[0].color.a)
            return false;
    // The texture coordinates must be affine in the position (the same across either diagonal).
    // Copies: the corners are rewritten below while the mapping is still read.
    const Vector2 ubl = q[0].uv, utl = q[1].uv, utr = q[2].uv, ubr = q[3].uv;
    if (std::fabs(utl.x + ubr.x - ubl.x - utr.x) > 1e-6f || std::fabs(utl.y + ubr.y - ubl.y - utr.y) > 1e-6f)
        return false;
    float x0 = bl.x, x1 = br.x, y0 = bl.y, y1 = tl.y;
    if (x0 > x1 || y0 > y1) return false;  // mirrored: leave it to the shader
    float cx0 = std::max(x0, clip.xMin()), cx1 = std::min(x1, clip.xMax());
    float cy0 = std::max(y0, clip.yMin()), cy1 = std::min(y1, clip.yMax());
    if (cx0 >= cx1 || cy0 >= cy1) {
        empty = true;
        return true;
    }
    if (cx0 == x0 && cx1 == x1 && cy0 == y0 && cy1 == y1) return true;
    // uv at (x, y) = ubl + (x - x0) * du/dx + (y - y0) * du/dy
    const float w = x1 - x0, h = y1 - y0;
    const Vector2 perX = w > 0 ? Vector2{(ubr.x - ubl.x) / w, (ubr.y - ubl.y) / w} : Vector2{0, 0};
    const Vector2 perY = h > 0 ? Vector2{(utl.x - ubl.x) / h, (utl.y - ubl.y) / h} : Vector2{0, 0};
    auto at = [&](float x, float y) {
        return Vector2{ubl.x + (x - x0) * perX.x + (y - y0) * perY.x,
                       ubl.y + (x - x0) * perX.y + (y - y0) * perY.y};
    };
    const float z = bl.z;
    q[0].position = {cx0, cy0, z};
    q[1].position = {cx0, cy1, z};
    q[2].position = {cx1, cy1, z};
    q[3].position = {cx1, cy0, z};
    q[0].uv = at(cx0, cy0);
    q[1].uv = at(cx0, cy1);
    q[2].uv = at(cx1, cy1);
    q[3].uv = at(cx1, cy0);
    return true;
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Draws the graphics back to front in as few runs of one draw state as the picture allows: a
// graphic joins the earliest run of its state that it overlaps nothing drawn after (then the
// order between them cannot show), else it starts a run of its own. The earliest, so that a
// list of alike cells lays its second cell into the first cell's runs, not into its last. Masks' stencil
// writes move by the same rule: a graphic only reads and writes the colour and stencil under its
// own quads, so two that share no pixel draw alike in either order (side-by-side round avatars
// write their stencils in one run, show their pictures in the next and undo the stencils in a
// third).
void SubmitInRuns(QuadBatch& batch, const std::vector<Vertex>& corners, const std::vector<Drawn>& drawn,
                  UISystem::Stats& stats) {
    std::vector<Run> runs;
    for (size_t e = 0; e < drawn.size(); ++e) {
        const Drawn& d = drawn[e];
        int target = -1;
        for (size_t j = runs.size(); j-- > 0;) {
            const Run& r = runs[j];
            if (Joins(r, d)) target = static_cast<int>(j);
            bool overlap = false;
            for (size_t m : r.members)
                if (Overlaps(drawn[m].bounds, d.bounds)) {
                    overlap = true;
                    break;
                }
            if (overlap) break;
        }
        if (target >= 0) {
            Join(runs[static_cast<size_t>(target)], d, e);
        } else {
            runs.push_back(StartRun(d, e));
        }
    }
    // The draw calls as the batch makes them: runs of one GPU state go on in the same call
    // while their textures fit its slots.
    const DrawState* last = nullptr;
    std::vector<const Texture*> callTextures;
    for (const Run& r : runs) {
        bool sameCall = last && (r.slotted ? SameButTextures(*last, r.state) : last->Batches(r.state));
        if (sameCall && r.slotted) {
            std::vector<const Texture*> textures = callTextures;
            for (size_t m : r.members)
                sameCall = sameCall && AddTextures(textures, drawn[m], SlotsOf(r.state));
            if (sameCall) callTextures = std::move(textures);
        }
        if (!sameCall) {
            ++stats.drawCalls;
            callTextures = r.textures;
        }
        last = &r.state;
        for (size_t m : r.members) {
            const Drawn& d = drawn[m];
            const DrawState& state = r.slotted ? d.state : r.state;
            for (size_t q = 0; q < d.count; q += 4) batch.AddQuad(state, &corners[d.first + q]);
        }
    }
}

// The default UI material with blending off: the cover's texels are all opaque, so writing them
// as they are shows the same picture and spares reading the screen under it.
const std::shared_ptr<Material>& OpaqueUIMaterial() {
    static auto* m = new std::shared_ptr<Material>([] {
        auto copy = Material::Copy(*Material::DefaultUI());
        copy->SetBlendOverride(BlendMode::Opaque);
        copy->SetName("UI/Default unblended");  // how the draw-call trace tells its draws
        return copy;
    }());
    return *m;
}

// Whether one of the item's quads is upright and reaches over all of `area` (world space).
bool AQuadSpans(const UIMesh& mesh, const Matrix4x4& world, const Rect& area) {
    const auto& v = mesh.vertices;
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        Vector3 c[4];
        for (int k = 0; k < 4; ++k) c[k] = world.MultiplyPoint(v[i + k].position);
        // bl, tl, tr, br: an upright quad shares x on its left and right edges, y on its top and bottom.
        if (c[0].x != c[1].x || c[2].x != c[3].x || c[0].y != c[3].y || c[1].y != c[2].y) continue;
        const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
        const float y0 = std::min(c[0].y, c[1].y), y1 = std::max(c[0].y, c[1].y);
        if (x0 <= area.xMin() && y0 <= area.yMin() && x1 >= area.xMax() && y1 >= area.yMax()) return true;
    }
    return false;
}

// Whether the item paints every pixel of `area` opaquely, so nothing drawn before it can show
// there: an enabled graphic at full alpha (its colour, tint, groups and vertices), outside every
// mask, unclipped there, on the default material (which draws an opaque texel as it is) or one
// whose shader keeps opaque texels opaque (a blur), whose texels are all opaque and one of whose
// quads spans the area.
bool PaintsOver(const UIFrame& f, const UIDrawItem& item, const Rect& area) {
    if (item.kind != UIDrawItem::Kind::Graphic || item.stencilDepth != 0) return false;
    Graphic* gr = item.graphic;
    if (!gr || !gr->isActiveAndEnabled() || !gr->rectTransform() || !gr->opaqueTexels()) return false;
    if ((gr->color() * gr->tint()).a * item.alpha < 1.0f) return false;
    const UIMesh& mesh = gr->mesh();
    if (mesh.vertices.empty()) return false;
    for (const UIVertex& u : mesh.vertices)
        if (u.color.a < 1.0f) return false;
    if (!AQuadSpans(mesh, item.world, area)) return false;
    Rect clip;
    if (ClipRectFor(f, item.clip, clip) && (clip.xMin() > area.xMin() || clip.yMin() > area.yMin() ||
                                            clip.xMax() < area.xMax() || clip.yMax() < area.yMax()))
        return false;
    std::shared_ptr<Material> mat;
    try {
        mat = gr->materialForRendering();
    } catch (const std::exception&) {
        return false;  // drawing it logs the fault
    }
    if (!mat || mat == Material::DefaultUI()) return true;
    return mat->shader()->opaqueFromOpaque() && mat->blend() == mat->shader()->blend();
}

// Below this alpha a graphic on a material that blends by it changes no pixel by more than one
// level of 255: its vertices' alpha rounds to 1 of 255 at most, and a texel weighted by that moves
// what lies beneath by at most 1/255.
constexpr float kUnseenAlpha = 1.5f / 255.0f;

// The material weighs the graphic's texels by its vertex alpha and blends them over what lies
// beneath: the default UI shader, blending by alpha or adding, with a _Color of alpha 1 at most.
bool BlendsByAlpha(const std::shared_ptr<Material>& mat) {
    if (!mat || mat == Material::DefaultUI()) return true;
    if (mat->shader() != Material::DefaultUI()->shader()) return false;
    const BlendMode blend = mat->blend();
    return (blend == BlendMode::PremultipliedAlpha || blend == BlendMode::Alpha ||
            blend == BlendMode::Additive) &&
           mat->color().a <= 1.0f;
}

// Whether DrawGroup draws the item: what shows nothing is passed over before its mesh is built. A
// graphic a player cannot see (alpha 0, a group faded out, or so faint that no pixel changes by
// more than a level: a tap area tinted #FFFFFF01) is not drawn; it still takes taps.
bool Shows(const UIDrawItem& item) {
    Graphic* gr = item.graphic;
    if (!gr || !gr->isActiveAndEnabled() || !gr->rectTransform()) return false;
    if (item.kind != UIDrawItem::Kind::Graphic) return true;  // masks write the stencil
    const float alpha = (gr->color() * gr->tint()).a * item.alpha;
    if (alpha <= 0.0f) return false;
    if (alpha >= kUnseenAlpha) return true;
    std::shared_ptr<Material> mat;
    try {
        mat = gr->materialForRendering();
    } catch (const std::exception&) {
        return true;  // drawing it logs the fault
    }
    return !BlendsByAlpha(mat);
}

// The batch's whole target in the world space its matrix maps from; false when the matrix turns
// it (then no quad is tested against it).
bool TargetInWorld(const QuadBatch& batch, Rect& area) {
    const Matrix4x4 toWorld = batch.viewProjection().Inverse();
    const Vector3 bl = toWorld.MultiplyPoint({-1, -1, 0}), tl = toWorld.MultiplyPoint({-1, 1, 0});
    const Vector3 tr = toWorld.MultiplyPoint({1, 1, 0}), br = toWorld.MultiplyPoint({1, -1, 0});
    const float slack = 1e-4f * (std::fabs(tr.x - bl.x) + std::fabs(tr.y - bl.y));
    auto same = [slack](float a, float b) { return std::fabs(a - b) <= slack; };
    if (!same(bl.x, tl.x) || !same(br.x, tr.x) || !same(bl.y, br.y) || !same(tl.y, tr.y)) return false;
    area =
        Rect::MinMax(std::min(bl.x, tr.x), std::min(bl.y, tr.y), std::max(bl.x, tr.x), std::max(bl.y, tr.y));
    return true;
}

}  // namespace

void LayOutTextsAhead(const UIFrame& frame, const UICover& cover) {
    std::vector<Text*> texts;
    for (size_t g = cover.found ? cover.group : 0; g < frame.groups.size(); ++g) {
        const UIDrawGroup& group = frame.groups[g];
        if (cover.found && !group.overlay) continue;  // drawn by a camera left out this frame
        for (size_t i = cover.found && g == cover.group ? cover.item : 0; i < group.items.size(); ++i) {
            const UIDrawItem& item = group.items[i];
            if (item.kind != UIDrawItem::Kind::Graphic || !Shows(item)) continue;
            if (auto* text = dynamic_cast<Text*>(item.graphic)) {
                text->mesh();
                texts.push_back(text);
            }
        }
    }
    // A text laid out before the atlas grew lays out again here, and the atlas goes up once.
    for (Text* text : texts) text->mainTexture();
}

UICover FindScreenCover(const UIFrame& frame, const Rect& screen) {
    for (size_t g = frame.groups.size(); g-- > 0;) {
        const UIDrawGroup& group = frame.groups[g];
        if (!group.overlay) continue;
        for (size_t i = group.items.size(); i-- > 0;)
            if (PaintsOver(frame, group.items[i], screen)) return {true, g, i};
    }
    return {};
}

void DrawGroup(QuadBatch& batch, const UIFrame& f, const UIDrawGroup& g, UISystem::Stats& stats,
               size_t firstItem, bool firstCovers) {
    std::vector<Vertex> corners;
    std::vector<Drawn> drawn;
    // A graphic that paints the whole target opaquely (a stage's backdrop) draws without
    // blending: over an opaque texel at full alpha, blending gives the texel itself, and the
    // software renderer then skips reading the pixels beneath.
    Rect target;
    const bool targetKnown = TargetInWorld(batch, target);
    for (size_t index = firstItem; index < g.items.size(); ++index) {
        const UIDrawItem& item = g.items[index];
        // What shows nothing is passed over before its mesh is built: a text under a faded-out
        // group lays out (and renders its glyphs) only once it shows.
        if (!Shows(item)) continue;
        Graphic* gr = item.graphic;
        Color base = gr->color() * gr->tint();
        base.a *= item.alpha;
        bool isMask = item.kind != UIDrawItem::Kind::Graphic;
        const UIMesh& mesh = gr->mesh();
        if (mesh.vertices.empty()) continue;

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
        // A cover on a material of its own (a blur) keeps it: over opaque texels it blends to them.
        if (st.material == Material::DefaultUI() &&
            ((firstCovers && index == firstItem) || (!isMask && targetKnown && PaintsOver(f, item, target))))
            st.material = OpaqueUIMaterial();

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
        bool clipped = ClipRectFor(f, item.clip, clip);
        // Only a shader that clips by the rectangle is clipped (on the CPU where it can be).
        if (clipped && !st.material->shader()->HasProperty("_ClipRect")) clipped = false;

        ++stats.graphics;

        Drawn d;
        d.first = corners.size();
        const Matrix4x4& m = item.world;
        const auto& v = mesh.vertices;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        bool shaderClips = false;  // a quad the CPU could not cut keeps the shader's clip
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            Vertex q[4];
            for (int k = 0; k < 4; ++k) {
                const UIVertex& u = v[i + k];
                q[k].position = m.MultiplyPoint(u.position);
                q[k].uv = u.uv;
                q[k].color = Color32::From(base * u.color);
            }
            ++stats.quads;
            if (clipped && !shaderClips) {
                bool empty = false;
                if (!ClipUprightQuad(q, clip, empty))
                    shaderClips = true;
                else if (empty)
                    continue;
            }
            for (const Vertex& c : q) {
                x0 = std::min(x0, c.position.x);
                y0 = std::min(y0, c.position.y);
                x1 = std::max(x1, c.position.x);
                y1 = std::max(y1, c.position.y);
                corners.push_back(c);
            }
        }
        if (shaderClips) {
            st.clip = true;
            st.clipRect = clip;
        }
        d.count = corners.size() - d.first;
        // On the default material a text's glyphs and the sprites around it share a run: the
        // glyphs' u moves to the second texture's range.
        if (!isMask && st.material == Material::DefaultUI() && dynamic_cast<Text*>(gr)) {
            for (size_t i = d.first; i < corners.size(); ++i) corners[i].uv.x += kSecondTextureU;
            st.secondTexture = std::move(st.texture);
            st.texture = nullptr;
            d.anyMain = true;
        } else if (!isMask && st.material->shader()->textureSlots() > 1) {
            d.anySecond = std::all_of(corners.begin() + static_cast<std::ptrdiff_t>(d.first), corners.end(),
                                      [](const Vertex& c) { return c.uv.x < kSecondTextureU * 0.5f; });
        }
        d.state = std::move(st);
        if (d.count == 0) continue;
        // A pixel of margin: quads that only touch still keep their order.
        d.bounds = Rect::MinMax(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
        drawn.push_back(std::move(d));
    }
    SubmitInRuns(batch, corners, drawn, stats);
}

void DrawOverlays(const UIFrame& frame, const UICover& cover, const Rect& screen, UISystem::Stats& stats) {
    QuadBatch batch;
    batch.Begin(Matrix4x4::Ortho(0, screen.width, 0, screen.height, -100000, 100000));
    // What the cover hides is left out: the groups before it and its own group's items before it.
    for (size_t i = cover.found ? cover.group : 0; i < frame.groups.size(); ++i)
        if (frame.groups[i].overlay)
            DrawGroup(batch, frame, frame.groups[i], stats, cover.found && i == cover.group ? cover.item : 0,
                      cover.found && i == cover.group);
    batch.End();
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
    // The overlay frame is built once, when the renderer asks before its cameras whether the
    // screen is covered, and drawn by the pass after them (the cameras change no canvas).
    struct Pending {
        UIFrame frame;
        UICover cover;
        int renderedFrame = -1;
    };
    auto pending = std::make_shared<Pending>();
    auto screenRect = [] {
        auto& device = GraphicsDevice::Instance();
        return Rect(0, 0, static_cast<float>(device.width()), static_cast<float>(device.height()));
    };
    auto build = [self, pending, screenRect] {
        pending->frame = {};
        self->BuildFrame(pending->frame);
        pending->cover = FindScreenCover(pending->frame, screenRect());
        LayOutTextsAhead(pending->frame, pending->cover);
        pending->renderedFrame = Renderer::Get().framesRendered();
    };
    r.SetScreenCoverQuery([pending, build] {
        build();
        return pending->cover.found;
    });
    r.AddPass(kCanvasPassOrder, "ui.canvases", [self, pending, build, screenRect] {
        if (pending->renderedFrame != Renderer::Get().framesRendered()) build();
        DrawOverlays(pending->frame, pending->cover, screenRect(), self->lastStats);
        pending->frame = {};
        pending->renderedFrame = -1;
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

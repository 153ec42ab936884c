/*
 * Collects quads and triangles into one vertex and index list for as long as their draw state
 * allows, then draws the list as one run. AddQuad and AddTriangles first call Switch, or
 * SwitchSlotted for shaders that read several textures, and these flush the pending run when the
 * new state cannot join it. FlushRun turns the run into one draw, or into several when
 * PlanPageSplit finds that cheaper, and hands each to DrawNow. DrawNow either gives a copy to
 * ScreenDamage for later or draws at once through DrawGeometry. Begin must come before geometry is
 * flushed, since it sets the target, viewport and matrix.
 */
#include "engine/render/quad_batch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/render/gl_state.h"
#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_target.h"
#include "engine/render/screen_damage.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"

namespace Engine {
namespace {

using RenderInternal::State;

// One vertex array and its two buffers, shared by every batch of the current context.
struct SharedBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // The device generation in which the names above were made; they mean nothing in a later one.
    uint64_t generation = 0;
};

SharedBuffers& Buffers() {
    static auto* buffers = new SharedBuffers();
    SharedBuffers& b = *buffers;
    auto& device = GraphicsDevice::Instance();
    // Reused while the device generation is the same. After a change the old names are simply
    // overwritten, not deleted, because in the new context they could belong to other objects.
    if (b.vao != 0 && b.generation == device.generation()) return b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    b.generation = device.generation();
    // The vertex array records the element buffer binding and, through each glVertexAttribPointer
    // call, the array buffer bound at that moment. So both buffers must be bound before the
    // attributes are described.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // Normalised bytes: a colour channel of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    return b;
}

const std::shared_ptr<Material>& MaterialOf(const DrawState& state) {
    return state.material ? state.material : Material::DefaultSprite();
}

// The texture a draw of `state` reads in its slot `source` (0: texture, 1: second texture):
// the state's, else the material's, else white.
std::shared_ptr<Texture> SourceTexture(const DrawState& state, int source) {
    const std::shared_ptr<Texture>& own = source == 0 ? state.texture : state.secondTexture;
    if (own) return own;
    if (const Material::Value* v = MaterialOf(state)->Find(TextureSlotName(source));
        v && v->isTexture && v->texture)
        return v->texture;
    return Texture2D::whiteTexture();
}

// The area of a convex polygon inside the clip square [-1, 1] x [-1, 1].
double ClippedArea(std::vector<Vector2> polygon) {
    // Cuts the polygon by one side of the square per pass: x <= 1, x >= -1, y <= 1, y >= -1. Each
    // pass works on what the previous one kept, and an empty result ends the loop with area 0.
    for (int edge = 0; edge < 4 && !polygon.empty(); ++edge) {
        const int axis = edge / 2;
        const float sign = edge % 2 ? -1.0f : 1.0f;  // keep sign * coordinate <= 1
        auto inside = [&](const Vector2& p) { return sign * (axis ? p.y : p.x) <= 1.0f; };
        std::vector<Vector2> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Vector2 &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
            if (inside(a)) kept.push_back(a);
            if (inside(a) != inside(b)) {
                const float ca = axis ? a.y : a.x, cb = axis ? b.y : b.x;
                // The side lies at coordinate `sign`: from a.x = 0 to b.x = 2 with sign 1, t is
                // 0.5. The divisor is not zero, since one end is inside and the other is not.
                const float t = (sign - ca) / (cb - ca);
                kept.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            }
        }
        polygon = std::move(kept);
    }
    // The shoelace sum gives twice the signed area; the absolute value below makes the winding
    // order irrelevant.
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2.0;
}

// A vertex names its texture through its u coordinate: those for the second texture are shifted up
// by kSecondTextureU. Testing at half the shift leaves room for u values a little outside 0 to 1.
int SourceOf(const Vertex& v) {
    return v.uv.x >= kSecondTextureU * 0.5f ? 1 : 0;
}

// Geometry that cannot change a pixel: every vertex fully transparent, drawn by a tinting
// shader (its output is texel x vertex colour, premultiplied) that writes no stencil. Invisible
// full-screen input blockers are such quads, and a software renderer would pay a whole fill for
// each.
bool ChangesNothing(const DrawState& state, const Vertex* vertices, size_t count) {
    if (state.stencil.enabled) return false;
    for (size_t i = 0; i < count; ++i)
        if (vertices[i].color.a != 0) return false;
    const std::shared_ptr<Material>& material = MaterialOf(state);
    // With premultiplied blending a source of zero colour and zero alpha leaves the target as it
    // was. Having more than one texture slot is what marks a shader as a tinting one here.
    return material->blend() == BlendMode::PremultipliedAlpha && material->shader()->textureSlots() > 1;
}

}  // namespace

QuadBatch::QuadBatch() = default;
QuadBatch::~QuadBatch() = default;

void QuadBatch::Begin(const Matrix4x4& viewProjection) {
    // Pending geometry belongs to the target and matrix of the previous Begin, so it is drawn
    // before either changes.
    Flush();
    RenderInternal::TargetInfo target = RenderInternal::BindActiveTarget();
    Begin(viewProjection, RectInt{0, 0, target.width, target.height});
}

void QuadBatch::Begin(const Matrix4x4& viewProjection, const RectInt& viewport) {
    Flush();
    RenderInternal::TargetInfo target = RenderInternal::BindActiveTarget();
    framebuffer_ = target.fbo;
    targetOk_ = target.ok;
    viewport_ = viewport;
    viewProjection_ = viewProjection;
    begun_ = true;
    drawCalls_ = 0;
    // The first geometry after Begin thus starts a new run, whatever state came before.
    hasState_ = false;
}

void QuadBatch::SetViewProjection(const Matrix4x4& viewProjection) {
    // The matrix is a uniform applied at draw time, so vertices already collected must be drawn
    // with the old one first.
    Flush();
    viewProjection_ = viewProjection;
}

void QuadBatch::Switch(const DrawState& state) {
    if (hasState_ && !slotted_ && state_.Batches(state)) return;
    // Must precede the assignment to state_, because the flush draws the old run from it.
    FlushRun(hasState_ ? state_.Difference(state) : BatchBreak::Flush);
    state_ = state;
    hasState_ = true;
    slotted_ = false;
}

// Finds the texture's slot in the current run or takes the next free one; -1 means the run already
// uses maxSlots textures. Slots are filled from 0 without gaps, so slotCount_ alone tells which
// are in use.
int QuadBatch::SlotOf(const std::shared_ptr<Texture>& texture, int maxSlots) {
    for (int k = 0; k < slotCount_; ++k)
        if (slots_[k] == texture) return k;
    if (slotCount_ >= maxSlots) return -1;
    slots_[slotCount_] = texture;
    return slotCount_++;
}

// Gives the textures these vertices read a slot in the pending run, or starts a new run for them,
// then rewrites each u so that it names the slot. This lets draws with different textures share
// one draw call. The vertices are changed in place, so callers pass a copy.
void QuadBatch::SwitchSlotted(const DrawState& state, Vertex* vertices, size_t count) {
    const int maxSlots = MaterialOf(state)->shader()->textureSlots();
    bool reads[2] = {false, false};
    // Only textures that some vertex refers to claim a slot; one set in the state but not read
    // costs nothing.
    for (size_t i = 0; i < count; ++i) reads[SourceOf(vertices[i])] = true;
    std::shared_ptr<Texture> textures[2];
    // White needs no slot: the shader gives white to the untextured band without reading.
    bool untextured[2] = {false, false};
    for (int source = 0; source < 2; ++source)
        if (reads[source]) {
            textures[source] = SourceTexture(state, source);
            untextured[source] = textures[source] == Texture2D::whiteTexture();
            reads[source] = !untextured[source];
        }

    // The same GPU state but for the textures: the pending run goes on if they find slots.
    DrawState rest = state_;
    rest.texture = state.texture;
    rest.secondTexture = state.secondTexture;
    bool joins = hasState_ && slotted_ && rest.Batches(state);
    int slot[2] = {0, 0};
    if (joins) {
        // The first texture may find a slot and the second not. The slots added on the way are
        // then given back, so that the pending run is flushed with only the textures it uses.
        const int countBefore = slotCount_;
        for (int source = 0; source < 2 && joins; ++source)
            if (reads[source]) joins = (slot[source] = SlotOf(textures[source], maxSlots)) >= 0;
        if (!joins) {
            for (int k = countBefore; k < slotCount_; ++k) slots_[k].reset();
            slotCount_ = countBefore;
        }
    }
    if (!joins) {
        FlushRun(!hasState_ ? BatchBreak::Flush
                 : slotted_ ? rest.Difference(state)
                            : state_.Difference(state));
        state_ = state;
        // The textures live in slots_ from here on; comparisons with the next state fill these two
        // fields in from that state.
        state_.texture = state_.secondTexture = nullptr;
        hasState_ = true;
        slotted_ = true;
        // Needed although FlushRun releases slots too: it returns early when no indices are
        // pending, for example after a rejected mesh, and leaves them taken.
        for (auto& t : slots_) t.reset();
        slotCount_ = 0;
        // Cannot run out: the run is empty, at most two textures are needed, and callers come here
        // only when the shader has more than one slot.
        for (int source = 0; source < 2; ++source)
            if (reads[source]) slot[source] = SlotOf(textures[source], maxSlots);
    }
    for (size_t i = 0; i < count; ++i) {
        const int source = SourceOf(vertices[i]);
        // The shift counts from the band the vertex is already in. A first-texture vertex given
        // slot 2 moves up two bands; a second-texture vertex given slot 1 is in place and moves by
        // 0.
        const int to = untextured[source] ? kUntexturedSlot : slot[source];
        vertices[i].uv.x += kTextureSlotU * static_cast<float>(to - source);
    }
}

void QuadBatch::AddQuad(const DrawState& state, const Vertex* corners) {
    if (ChangesNothing(state, corners, 4)) return;
    if (MaterialOf(state)->shader()->textureSlots() > 1) {
        // Copied because SwitchSlotted rewrites u and the caller's corners are const.
        scratch_.assign(corners, corners + 4);
        SwitchSlotted(state, scratch_.data(), 4);
        corners = scratch_.data();
    } else {
        Switch(state);
    }
    // Read only after the switch, which may have flushed and emptied vertices_; an earlier value
    // would make the indices point past the new run.
    auto base = static_cast<uint32_t>(vertices_.size());
    const size_t firstIndex = indices_.size();
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // Corners go round the outline, and the two triangles share the diagonal from corner 0 to
    // corner 2. With base 4 the indices are 4, 5, 6, 6, 7, 4.
    const uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
    indices_.insert(indices_.end(), quad, quad + 6);
    RecordItem(base, firstIndex);
}

void QuadBatch::AddTriangles(const DrawState& state, const Vertex* vertices, size_t vertexCount,
                             const uint32_t* indices, size_t indexCount) {
    if (vertexCount == 0 || indexCount < 3 || ChangesNothing(state, vertices, vertexCount)) return;
    if (MaterialOf(state)->shader()->textureSlots() > 1) {
        scratch_.assign(vertices, vertices + vertexCount);
        SwitchSlotted(state, scratch_.data(), vertexCount);
        vertices = scratch_.data();
    } else {
        Switch(state);
    }
    auto base = static_cast<uint32_t>(vertices_.size());
    const size_t firstIndex = indices_.size();
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    // Indices left over after the last whole triangle are dropped: of 8, the first 6 are used.
    size_t usable = indexCount - indexCount % 3;
    for (size_t i = 0; i < usable; ++i) {
        if (indices[i] >= vertexCount) {
            Log::Error("Render", Log::Cat("AddTriangles: index ", indices[i], " is past the ", vertexCount,
                                          " vertices given; the mesh is skipped"));
            // Takes back this mesh's vertices and the i indices appended so far, leaving the run's
            // earlier geometry intact.
            vertices_.resize(base);
            indices_.resize(indices_.size() - i);
            return;
        }
        indices_.push_back(base + indices[i]);
    }
    RecordItem(base, firstIndex);
}

std::string QuadBatch::TraceLine(BatchBreak reason, const std::string& textures, const std::string& material,
                                 const std::vector<Vertex>& vertices,
                                 const std::vector<uint32_t>& indices) const {
    // The share of the viewport the run's triangles cover (overdraw counts each time).
    double area = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::vector<Vector2> polygon;
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = viewProjection_.MultiplyPoint(vertices[indices[i + k]].position);
            polygon.push_back({p.x, p.y});
        }
        // The clip square has area 4, so dividing by 4 gives a share of the viewport: a
        // full-screen quad is two triangles of area 2, 0.5 each, and reports 100%.
        area += ClippedArea(std::move(polygon)) / 4.0;
    }
    return Log::Cat(BatchBreakName(reason), ' ', textures, ' ', material, ' ', vertices.size(), " cover ",
                    static_cast<int>(area * 100 + 0.5), '%');
}

void QuadBatch::Flush() {
    FlushRun(BatchBreak::Flush);
}

// Notes where an item starts, which slot it reads and its box in pixels, for PlanPageSplit. It
// must follow the append directly, as it takes all vertices from firstVertex to the end as the
// item's own. Runs without slots are not split and need no record.
void QuadBatch::RecordItem(size_t firstVertex, size_t firstIndex) {
    if (!slotted_) return;
    RunItem item{firstVertex, firstIndex, {}};
    // -2 means no vertex seen yet and -1 means the vertices disagree. Bands 1, 1, 2 give 1, 1, -1,
    // and -1 then stays, since no band equals it.
    int slot = -2;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = firstVertex; i < vertices_.size(); ++i) {
        const Vertex& v = vertices_[i];
        // Rounds to the nearest band, so a u slightly below its band's start still counts as that
        // band; the clamp keeps the result a valid slot number.
        const int band =
            std::clamp(static_cast<int>(std::floor(v.uv.x / kTextureSlotU + 0.5f)), 0, kUntexturedSlot);
        slot = slot == -2 || slot == band ? band : -1;
        const Vector3 p = viewProjection_.MultiplyPoint(v.position);
        // Maps -1 to 1 onto the viewport: in one at x 100 and 200 wide, p.x = 0 lands on pixel
        // 200.
        const float px =
            static_cast<float>(viewport_.x) + (p.x + 1.0f) * 0.5f * static_cast<float>(viewport_.width);
        const float py =
            static_cast<float>(viewport_.y) + (p.y + 1.0f) * 0.5f * static_cast<float>(viewport_.height);
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    item.split = {slot, Rect::MinMax(x0, y0, x1, y1)};
    items_.push_back(item);
}

// Decides whether a run with several textures is cheaper as separate draws by slot. An empty
// result means the run is drawn whole.
std::vector<SlotDraw> QuadBatch::PlanPageSplit() {
    if (!slotted_ || slotCount_ < 2 || items_.empty()) return {};
    const double target = static_cast<double>(viewport_.width) * viewport_.height;
    if (target <= 0) return {};
    const Rect view(static_cast<float>(viewport_.x), static_cast<float>(viewport_.y),
                    static_cast<float>(viewport_.width), static_cast<float>(viewport_.height));
    double covered = 0;
    for (const RunItem& item : items_) {
        // Only the part inside the viewport produces fragments. Overlapping items are counted each
        // time, as each is shaded again.
        const Rect& b = item.split.box;
        const double w = std::min(b.xMax(), view.xMax()) - std::max(b.xMin(), view.xMin());
        const double h = std::min(b.yMax(), view.yMax()) - std::max(b.yMin(), view.yMin());
        if (w > 0 && h > 0) covered += w * h;
    }
    // Each fragment of a slotted draw reads every slot; drawn apart, each reads one. Worth a
    // draw call or two only when that saves at least the reads of a whole target.
    if (covered * (slotCount_ - 1) < target * kPageSplitSavingTargets) return {};
    std::vector<SlotRunItem> plan;
    plan.reserve(items_.size());
    for (const RunItem& item : items_) plan.push_back(item.split);
    // The allowance of extra draws is shared by all batches through the current stats, so an early
    // run can use it up for later ones.
    const int spare = kMaxSplitDrawsPerFrame - RenderStats::current().splitDraws;
    if (spare <= 0) return {};
    // At most one draw per slot plus one for untextured items. The 1 added to spare is the draw
    // the run costs anyway: with 3 slots and spare 1 the limit is 2.
    std::vector<SlotDraw> split = SplitBySlot(plan, static_cast<size_t>(std::min(slotCount_ + 1, 1 + spare)));
    // Only draws beyond the first are charged: a split into 3 adds 2.
    if (!split.empty()) RenderStats::current().splitDraws += static_cast<int>(split.size()) - 1;
    return split;
}

// Draws the pending run and empties the lists. `reason` says what ended the run and is counted in
// the stats with the draw.
void QuadBatch::FlushRun(BatchBreak reason) {
    // Nothing to draw: the state and slots are kept, so the next geometry can still join them.
    if (indices_.empty()) {
        vertices_.clear();
        items_.clear();
        return;
    }
    if (!begun_) {
        Log::Error("Render", "QuadBatch: geometry was submitted outside Begin/End and is dropped");
        vertices_.clear();
        indices_.clear();
        items_.clear();
        return;
    }
    const std::shared_ptr<Material>& material = MaterialOf(state_);
    Shader::DrawUniforms uniforms;
    uniforms.viewProjection = viewProjection_;
    uniforms.clip = state_.clip;
    uniforms.clipRect = state_.clipRect;
    auto name = [](const std::shared_ptr<Texture>& t) {
        return !t ? std::string("-") : t->name().empty() ? std::string("(unnamed)") : t->name();
    };
    const std::vector<SlotDraw> split = PlanPageSplit();
    if (!split.empty()) {
        Shader& shader = *material->shader();
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        for (size_t d = 0; d < split.size(); ++d) {
            const SlotDraw& draw = split[d];
            vertices.clear();
            indices.clear();
            for (size_t i : draw.items) {
                const RunItem& item = items_[i];
                // Items lie one after another, so an item ends where the next begins and the last
                // one ends with the list.
                const size_t vertexEnd = i + 1 < items_.size() ? items_[i + 1].firstVertex : vertices_.size();
                const size_t indexEnd = i + 1 < items_.size() ? items_[i + 1].firstIndex : indices_.size();
                // Signed, as items often move towards the front: one that started at vertex 8 and
                // is copied to position 4 has base -4, and its index 9 becomes 5.
                const auto base =
                    static_cast<int64_t>(vertices.size()) - static_cast<int64_t>(item.firstVertex);
                for (size_t v = item.firstVertex; v < vertexEnd; ++v) {
                    Vertex moved = vertices_[v];
                    // Back to the first slot's band, the one a single-texture draw reads.
                    if (item.split.slot != kUntexturedSlot)
                        moved.uv.x -= kTextureSlotU * static_cast<float>(draw.slot);
                    vertices.push_back(moved);
                }
                for (size_t k = item.firstIndex; k < indexEnd; ++k)
                    indices.push_back(static_cast<uint32_t>(static_cast<int64_t>(indices_[k]) + base));
            }
            Shader::DrawUniforms one = uniforms;
            const bool white = draw.slot == kUntexturedSlot;
            one.textures[0] = white ? nullptr : slots_[draw.slot].get();
            TextureHolds holds{};
            if (!white) holds[0] = slots_[draw.slot];
            // Only the last part carries the reason that ended the run; the earlier ones count as
            // texture breaks, which is what separates them.
            DrawNow(shader, *material, one, holds, vertices, indices,
                    d + 1 < split.size() ? BatchBreak::Texture : reason,
                    white ? std::string("white") : name(slots_[draw.slot]));
        }
    } else {
        std::string textures;
        TextureHolds holds{};
        if (slotted_) {
            for (int k = 0; k < slotCount_; ++k) {
                uniforms.textures[k] = slots_[k].get();
                holds[k] = slots_[k];
            }
            // The joined names are built only for a trace, sparing the string work on ordinary
            // frames.
            if (RenderStats::tracing()) {
                for (int k = 0; k < slotCount_; ++k) textures += (k ? "+" : "") + name(slots_[k]);
                if (slotCount_ == 0) textures = "white";
            }
        } else {
            uniforms.textures[0] = state_.texture.get();
            uniforms.textures[1] = state_.secondTexture.get();
            holds[0] = state_.texture;
            holds[1] = state_.secondTexture;
            textures = name(state_.texture);
        }
        // A slotted run uses the shader variant for the number of slots it filled, while a plain
        // run uses the material's shader as it is.
        Shader& shader = slotted_ ? material->shader()->ForSlots(slotCount_) : *material->shader();
        DrawNow(shader, *material, uniforms, holds, vertices_, indices_, reason, textures);
    }
    vertices_.clear();
    indices_.clear();
    items_.clear();
    for (int k = 0; k < slotCount_; ++k) slots_[k].reset();
    slotCount_ = 0;
    // A slotted run has just lost its textures, so the next draw must start a new one. A plain run
    // keeps its state, and matching geometry continues without another switch.
    hasState_ = hasState_ && !slotted_;
}

namespace {

// Makes the GPU images of what a draw reads before its program is bound: an upload can make the
// screen's kept draws be drawn first (ScreenDamage), which must not happen halfway through a bind.
void MakeImagesOf(const Material& material, const Shader::DrawUniforms& uniforms) {
    // Called for its effect of creating the image; the returned name is not needed here.
    for (Texture* t : uniforms.textures)
        if (t) t->BindableName();
    for (const Material::Value& v : material.values())
        if (v.isTexture && v.texture) v.texture->BindableName();
}

// One draw into `framebuffer`, counted; false when its shader cannot draw.
bool DrawGeometry(Shader& shader, const Material& material, const Shader::DrawUniforms& uniforms,
                  uint32_t framebuffer, const RectInt& viewport, const StencilState& stencil, bool colorWrite,
                  const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                  BatchBreak reason, const RectInt* scissor, double* milliseconds) {
    auto& stats = RenderStats::current();
    MakeImagesOf(material, uniforms);
    // Bind (which may make GPU images for the textures) before the target is rebound.
    if (!shader.Bind(&material, uniforms)) {
        ++stats.skippedDraws;
        return false;
    }
    State().BindFramebuffer(framebuffer);
    State().SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    State().SetBlend(material.blend());
    State().SetStencil(stencil);
    State().SetColorWrite(colorWrite);
    if (scissor)
        State().SetScissor(true, scissor->x, scissor->y, scissor->width, scissor->height);
    else
        State().SetScissor(false);
    SharedBuffers& b = Buffers();
    // Bound before the index buffer, because the element buffer binding belongs to whichever
    // vertex array is current.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    // Each draw replaces the whole buffer contents, so indices count from 0 in this draw's own
    // vertices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    std::chrono::steady_clock::time_point start;
    if (milliseconds) {
        // Waits for earlier GPU work, so that it is not charged to this draw; the second glFinish
        // waits for the draw itself. This stalls the pipeline and therefore happens only when a
        // time is asked for.
        glFinish();
        start = std::chrono::steady_clock::now();
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    if (milliseconds) {
        glFinish();
        *milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // Leaves the scissor test off, so a limited redraw does not cut what is drawn afterwards.
    if (scissor) State().SetScissor(false);
    ++stats.drawCalls;
    ++stats.breaks[static_cast<int>(reason)];
    stats.vertices += static_cast<int>(vertices.size());
    stats.triangles += static_cast<int>(indices.size() / 3);
    return true;
}

}  // namespace

void QuadBatch::DrawNow(Shader& shader, Material& material, const Shader::DrawUniforms& uniforms,
                        const TextureHolds& holds, const std::vector<Vertex>& vertices,
                        const std::vector<uint32_t>& indices, BatchBreak reason,
                        const std::string& textures) {
    auto& stats = RenderStats::current();
    if (!targetOk_ || !RenderInternal::DeviceReady("drawing")) return;
    ScreenDamage& screen = ScreenDamage::Get();
    // When ScreenDamage takes this framebuffer, the draw is stored with everything needed to
    // repeat it, since the batch's lists and state change right after this call.
    if (screen.Takes(framebuffer_)) {
        ScreenDraw draw;
        draw.shader = &shader;
        // A copy, so that later changes to the shared material do not alter a draw already
        // submitted.
        draw.material = Material::Copy(material);
        draw.uniforms = uniforms;
        draw.textures = holds;
        // The uniforms hold plain pointers; they are aimed at the textures that draw.textures
        // owns, which keeps them alive for as long as the stored draw exists.
        for (int k = 0; k < kMaxTextureSlots; ++k) draw.uniforms.textures[k] = draw.textures[k].get();
        draw.framebuffer = framebuffer_;
        draw.viewport = viewport_;
        draw.blend = material.blend();
        draw.stencil = state_.stencil;
        draw.colorWrite = state_.colorWrite;
        draw.reason = reason;
        draw.vertices = vertices;
        draw.indices = indices;
        // Traced before the draw is moved away, and without a time because nothing has been drawn
        // yet.
        if (RenderStats::tracing())
            stats.trace.push_back(TraceLine(reason, textures, material.name(), vertices, indices));
        ++drawCalls_;
        screen.Submit(std::move(draw));
        return;
    }
    if (framebuffer_ == GraphicsDevice::Instance().screenFramebuffer()) screen.ScreenDrawnOutsideFrame();
    double ms = 0;
    const bool timing = RenderStats::timingDraws();
    // A draw whose shader fails to bind is neither counted in drawCalls_ nor traced.
    if (!DrawGeometry(shader, material, uniforms, framebuffer_, viewport_, state_.stencil, state_.colorWrite,
                      vertices, indices, reason, nullptr, timing ? &ms : nullptr))
        return;
    ++drawCalls_;
    if (RenderStats::tracing())
        stats.trace.push_back(TraceLine(reason, textures, material.name(), vertices, indices) +
                              (timing ? Log::Cat(' ', ms, " ms") : std::string()));
}

namespace RenderInternal {

// Performs a stored draw, which can be repeated as it is only read. A non-null scissor limits it
// to that rectangle; null draws over the whole viewport.
bool DrawScreenDraw(const ScreenDraw& draw, const RectInt* scissor) {
    if (!draw.shader || !draw.material || !DeviceReady("drawing")) return false;
    return DrawGeometry(*draw.shader, *draw.material, draw.uniforms, draw.framebuffer, draw.viewport,
                        draw.stencil, draw.colorWrite, draw.vertices, draw.indices, draw.reason, scissor,
                        nullptr);
}

}  // namespace RenderInternal

}  // namespace Engine

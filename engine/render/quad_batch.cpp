#include "engine/render/quad_batch.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/render/gl_state.h"
#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_target.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"

namespace Engine {
namespace {

using RenderInternal::State;

// One vertex array and its two buffers, shared by every batch of the current context.
struct SharedBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t generation = 0;
};

SharedBuffers& Buffers() {
    static auto* buffers = new SharedBuffers();
    SharedBuffers& b = *buffers;
    auto& device = GraphicsDevice::Instance();
    if (b.vao != 0 && b.generation == device.generation()) return b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    b.generation = device.generation();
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
                const float t = (sign - ca) / (cb - ca);
                kept.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            }
        }
        polygon = std::move(kept);
    }
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2.0;
}

int SourceOf(const Vertex& v) {
    return v.uv.x >= kSecondTextureU * 0.5f ? 1 : 0;
}

}  // namespace

QuadBatch::QuadBatch() = default;
QuadBatch::~QuadBatch() = default;

void QuadBatch::Begin(const Matrix4x4& viewProjection) {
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
    hasState_ = false;
}

void QuadBatch::SetViewProjection(const Matrix4x4& viewProjection) {
    Flush();
    viewProjection_ = viewProjection;
}

void QuadBatch::Switch(const DrawState& state) {
    if (hasState_ && !slotted_ && state_.Batches(state)) return;
    FlushRun(hasState_ ? state_.Difference(state) : BatchBreak::Flush);
    state_ = state;
    hasState_ = true;
    slotted_ = false;
}

int QuadBatch::SlotOf(const std::shared_ptr<Texture>& texture, int maxSlots) {
    for (int k = 0; k < slotCount_; ++k)
        if (slots_[k] == texture) return k;
    if (slotCount_ >= maxSlots) return -1;
    slots_[slotCount_] = texture;
    return slotCount_++;
}

void QuadBatch::SwitchSlotted(const DrawState& state, Vertex* vertices, size_t count) {
    const int maxSlots = MaterialOf(state)->shader()->textureSlots();
    bool reads[2] = {false, false};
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
        state_.texture = state_.secondTexture = nullptr;
        hasState_ = true;
        slotted_ = true;
        for (auto& t : slots_) t.reset();
        slotCount_ = 0;
        for (int source = 0; source < 2; ++source)
            if (reads[source]) slot[source] = SlotOf(textures[source], maxSlots);
    }
    for (size_t i = 0; i < count; ++i) {
        const int source = SourceOf(vertices[i]);
        const int to = untextured[source] ? kUntexturedSlot : slot[source];
        vertices[i].uv.x += kTextureSlotU * static_cast<float>(to - source);
    }
}

void QuadBatch::AddQuad(const DrawState& state, const Vertex* corners) {
    if (MaterialOf(state)->shader()->textureSlots() > 1) {
        scratch_.assign(corners, corners + 4);
        SwitchSlotted(state, scratch_.data(), 4);
        corners = scratch_.data();
    } else {
        Switch(state);
    }
    auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    const uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
    indices_.insert(indices_.end(), quad, quad + 6);
}

void QuadBatch::AddTriangles(const DrawState& state, const Vertex* vertices, size_t vertexCount,
                             const uint32_t* indices, size_t indexCount) {
    if (vertexCount == 0 || indexCount < 3) return;
    if (MaterialOf(state)->shader()->textureSlots() > 1) {
        scratch_.assign(vertices, vertices + vertexCount);
        SwitchSlotted(state, scratch_.data(), vertexCount);
        vertices = scratch_.data();
    } else {
        Switch(state);
    }
    auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    size_t usable = indexCount - indexCount % 3;
    for (size_t i = 0; i < usable; ++i) {
        if (indices[i] >= vertexCount) {
            Log::Error("Render", Log::Cat("AddTriangles: index ", indices[i], " is past the ", vertexCount,
                                          " vertices given; the mesh is skipped"));
            vertices_.resize(base);
            indices_.resize(indices_.size() - i);
            return;
        }
        indices_.push_back(base + indices[i]);
    }
}

std::string QuadBatch::TraceLine(BatchBreak reason, const std::string& material) const {
    auto name = [](const std::shared_ptr<Texture>& t) {
        return !t ? std::string("-") : t->name().empty() ? std::string("(unnamed)") : t->name();
    };
    std::string textures = slotted_ ? "" : name(state_.texture);
    for (int k = 0; slotted_ && k < slotCount_; ++k) textures += (k ? "+" : "") + name(slots_[k]);
    if (slotted_ && slotCount_ == 0) textures = "white";
    // The share of the viewport the run's triangles cover (overdraw counts each time).
    double area = 0;
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        std::vector<Vector2> polygon;
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = viewProjection_.MultiplyPoint(vertices_[indices_[i + k]].position);
            polygon.push_back({p.x, p.y});
        }
        area += ClippedArea(std::move(polygon)) / 4.0;
    }
    return Log::Cat(BatchBreakName(reason), ' ', textures, ' ', material, ' ', vertices_.size(), " cover ",
                    static_cast<int>(area * 100 + 0.5), '%');
}

void QuadBatch::Flush() {
    FlushRun(BatchBreak::Flush);
}

void QuadBatch::FlushRun(BatchBreak reason) {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    if (!begun_) {
        Log::Error("Render", "QuadBatch: geometry was submitted outside Begin/End and is dropped");
        vertices_.clear();
        indices_.clear();
        return;
    }
    auto& stats = RenderStats::current();
    const std::shared_ptr<Material>& material = MaterialOf(state_);
    Shader::DrawUniforms uniforms;
    uniforms.viewProjection = viewProjection_;
    if (slotted_) {
        for (int k = 0; k < slotCount_; ++k) uniforms.textures[k] = slots_[k].get();
    } else {
        uniforms.textures[0] = state_.texture.get();
        uniforms.textures[1] = state_.secondTexture.get();
    }
    uniforms.clip = state_.clip;
    uniforms.clipRect = state_.clipRect;
    Shader& shader = slotted_ ? material->shader()->ForSlots(slotCount_) : *material->shader();
    bool drawable = targetOk_ && RenderInternal::DeviceReady("drawing");
    // Bind (which may make GPU images for the textures) before the target is rebound.
    if (drawable && !shader.Bind(material.get(), uniforms)) {
        ++stats.skippedDraws;
        drawable = false;
    }
    if (drawable) {
        State().BindFramebuffer(framebuffer_);
        State().SetViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        State().SetBlend(material->blend());
        State().SetStencil(state_.stencil);
        State().SetColorWrite(state_.colorWrite);
        State().SetScissor(false);
        SharedBuffers& b = Buffers();
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                     indices_.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.breaks[static_cast<int>(reason)];
        ++drawCalls_;
        if (RenderStats::tracing()) stats.trace.push_back(TraceLine(reason, material->name()));
        stats.vertices += static_cast<int>(vertices_.size());
        stats.triangles += static_cast<int>(indices_.size() / 3);
    }
    vertices_.clear();
    indices_.clear();
    for (int k = 0; k < slotCount_; ++k) slots_[k].reset();
    slotCount_ = 0;
    hasState_ = hasState_ && !slotted_;
}

}  // namespace Engine

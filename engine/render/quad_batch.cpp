#include "engine/render/quad_batch.h"

#include <cstddef>

#include "engine/core/log.h"
#include "engine/render/gl_state.h"
#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_target.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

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
    if (hasState_ && state_.Batches(state)) return;
    FlushRun(hasState_ ? state_.Difference(state) : BatchBreak::Flush);
    state_ = state;
    hasState_ = true;
}

void QuadBatch::AddQuad(const DrawState& state, const Vertex* corners) {
    Switch(state);
    auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    const uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
    indices_.insert(indices_.end(), quad, quad + 6);
}

void QuadBatch::AddTriangles(const DrawState& state, const Vertex* vertices, size_t vertexCount,
                             const uint32_t* indices, size_t indexCount) {
    if (vertexCount == 0 || indexCount < 3) return;
    Switch(state);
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
    const std::shared_ptr<Material>& material = state_.material ? state_.material : Material::DefaultSprite();
    Shader::DrawUniforms uniforms;
    uniforms.viewProjection = viewProjection_;
    uniforms.mainTexture = state_.texture.get();
    uniforms.secondTexture = state_.secondTexture.get();
    uniforms.clip = state_.clip;
    uniforms.clipRect = state_.clipRect;
    bool drawable = targetOk_ && RenderInternal::DeviceReady("drawing");
    // Bind (which may make GPU images for the textures) before the target is rebound.
    if (drawable && !material->shader()->Bind(material.get(), uniforms)) {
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
        if (RenderStats::tracing())
            stats.trace.push_back(Log::Cat(BatchBreakName(reason), ' ',
                                           !state_.texture                  ? std::string("-")
                                           : state_.texture->name().empty() ? std::string("(unnamed)")
                                                                            : state_.texture->name(),
                                           ' ', material->name(), ' ', vertices_.size()));
        stats.vertices += static_cast<int>(vertices_.size());
        stats.triangles += static_cast<int>(indices_.size() / 3);
    }
    vertices_.clear();
    indices_.clear();
}

}  // namespace Engine

/*
 * Redraws only the part of the screen that changed since the last frame. Between BeginFrame and
 * EndFrame the screen's draws and clears are collected in frame_ instead of being issued; EndFrame
 * compares them with last_, the previous frame's list, and replays those that touch the damaged
 * rectangle, scissored to it. This relies on the screen still holding the last frame's pixels, and
 * wholeNext_ forces a full repaint when it may not. If the screen is read or a texture waiting to
 * be drawn changes, DrawKeptNow issues everything collected so far and the rest of the frame is
 * drawn directly.
 */
#include "engine/render/screen_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/render/gl_state.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "engine/render/texture.h"

namespace Engine {
namespace {

bool& EnabledFlag() {
    static bool on = true;
    return on;
}

bool IsEmpty(const RectInt& r) {
    return r.width <= 0 || r.height <= 0;
}

// The smallest rectangle around both, gaps included. Empty ones are skipped because they would
// drag the result to their corner: {0,0,0,0} with {100,100,10,10} would give {0,0,110,110}.
RectInt Union(const RectInt& a, const RectInt& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

RectInt Intersect(const RectInt& a, const RectInt& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch count as empty, so a negative size never comes out.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixels of `viewport` that vertices `first`..`first + count` of a draw can reach (with a
// pixel of margin for rounding); the whole viewport when one lies behind a perspective camera.
class PixelBox {
  public:
    PixelBox(const Matrix4x4& viewProjection, const RectInt& viewport)
        : viewProjection_(viewProjection), viewport_(viewport) {}
    void Add(const Vertex& v) {
        const Vector4 clip = viewProjection_ * Vector4{v.position.x, v.position.y, v.position.z, 1.0f};
        // Written as a negated test so that a NaN w also takes this branch.
        if (!(clip.w > 1e-6f)) {
            whole_ = true;
            return;
        }
        // Maps clip space -1..1 onto the viewport: with x 0 and width 800, a value of 0.5 becomes
        // 0.75 * 800 = 600.
        const float x = viewport_.x + (clip.x / clip.w * 0.5f + 0.5f) * viewport_.width;
        const float y = viewport_.y + (clip.y / clip.w * 0.5f + 0.5f) * viewport_.height;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            whole_ = true;
            return;
        }
        x0_ = std::min(x0_, x);
        y0_ = std::min(y0_, y);
        x1_ = std::max(x1_, x);
        y1_ = std::max(y1_, y);
    }
    RectInt Box() const {
        if (whole_) return viewport_;
        // The bounds still stand at their inverted start values, so no vertex was added.
        if (x1_ < x0_) return {};
        // Converting a float outside int's range is undefined, so it is clamped first; the limits
        // also keep the width's subtraction from overflowing.
        const auto clampTo = [](float v) { return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f)); };
        // Rounds outwards, then adds the margin: 10.4 to 20.2 becomes 9 to 22.
        const int x0 = clampTo(std::floor(x0_)) - 1, y0 = clampTo(std::floor(y0_)) - 1;
        const int x1 = clampTo(std::ceil(x1_)) + 1, y1 = clampTo(std::ceil(y1_)) + 1;
        return Intersect({x0, y0, x1 - x0, y1 - y0}, viewport_);
    }

  private:
    Matrix4x4 viewProjection_;
    RectInt viewport_;
    bool whole_ = false;
    float x0_ = 1e30f, y0_ = 1e30f, x1_ = -1e30f, y1_ = -1e30f;
};

// Compares bytes, so 0.0 against -0.0 counts as a change; that costs a redraw but never misses
// one.
bool SameVertex(const Vertex& a, const Vertex& b) {
    return std::memcmp(&a, &b, sizeof(Vertex)) == 0;
}

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

void ClearNow(const ScreenClear& clear, uint32_t framebuffer, int width, int height, const RectInt* scissor) {
    RectInt area = clear.whole ? RectInt{0, 0, width, height} : clear.rect;
    if (scissor) area = Intersect(area, *scissor);
    if (IsEmpty(area)) return;
    auto& state = RenderInternal::State();
    state.BindFramebuffer(framebuffer);
    state.PrepareClear();
    // glClear ignores the viewport but obeys the scissor box, so the box is what confines it to
    // the area.
    state.SetScissor(true, area.x, area.y, area.width, area.height);
    GLbitfield bits = 0;
    if (clear.color) {
        glClearColor(clear.value.r, clear.value.g, clear.value.b, clear.value.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clear.depthStencil) {
        glClearDepthf(1.0f);
        glClearStencil(0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    state.SetScissor(false);
}

}  // namespace

ScreenDamage& ScreenDamage::Get() {
    static auto* damage = new ScreenDamage();
    return *damage;
}

void ScreenDamage::SetEnabled(bool on) {
    EnabledFlag() = on;
    // What the screen holds may not match last_ after a switch, so the next comparison is skipped
    // and all of it is repainted.
    Get().wholeNext_ = true;
}

bool ScreenDamage::enabled() {
    return EnabledFlag();
}

void ScreenDamage::BeginFrame() {
    auto& device = GraphicsDevice::Instance();
    frame_.clear();
    pendingReads_.clear();
    // Timed draws each wait for the GPU on their own: such frames are drawn whole, as they come.
    inFrame_ =
        device.isInitialised() && device.screenKeepsItsPixels() && enabled() && !RenderStats::timingDraws();
    deferring_ = inFrame_;
    // An untracked frame leaves nothing to compare with, so the next tracked one must be drawn
    // whole.
    if (!inFrame_) {
        last_.clear();
        wholeNext_ = true;
        return;
    }
    // With another size, device generation or framebuffer, the old pixels can't be built upon.
    // last_ may stay, as Damage doesn't look at it while wholeNext_ is set.
    if (device.width() != width_ || device.height() != height_ || device.generation() != generation_ ||
        device.screenFramebuffer() != screen_) {
        width_ = device.width();
        height_ = device.height();
        generation_ = device.generation();
        screen_ = device.screenFramebuffer();
        wholeNext_ = true;
    }
}

// False while resolving, so that a replayed draw isn't collected again, which would also grow
// frame_ during the loop over it.
bool ScreenDamage::Takes(uint32_t framebuffer) const {
    return inFrame_ && !resolving_ && framebuffer == screen_;
}

// Notes each texture with its content version, since one edited in place keeps its address and
// would otherwise compare as unchanged. A null texture is noted too, which keeps the slots
// aligned.
void ScreenDamage::NoteReads(Command& command) const {
    command.reads.clear();
    command.values.clear();
    if (command.isClear) return;
    for (const auto& t : command.draw.textures)
        command.reads.push_back({t.get(), t ? t->contentVersion() : 0});
    if (const Material* m = command.draw.material.get()) {
        command.materialShader = m->shader().get();
        for (const Material::Value& v : m->values()) {
            MaterialValue value{v.name, v.isTexture, v.number, {}};
            if (v.isTexture && v.texture) value.texture = {v.texture.get(), v.texture->contentVersion()};
            command.values.push_back(std::move(value));
        }
    }
}

void ScreenDamage::Execute(Command& command, const RectInt* scissor) {
    if (command.isClear) {
        ClearNow(command.clear, screen_, width_, height_, scissor);
    } else {
        RenderInternal::DrawScreenDraw(command.draw, scissor);
    }
    // Noted after drawing, so the versions kept include any upload that the draw itself caused.
    NoteReads(command);
}

void ScreenDamage::Submit(ScreenDraw draw) {
    Command command;
    PixelBox box(draw.uniforms.viewProjection, draw.viewport);
    // Goes by the indices, so vertices no triangle uses don't enlarge the box.
    for (uint32_t i : draw.indices)
        if (i < draw.vertices.size()) box.Add(draw.vertices[i]);
    command.box = Intersect(box.Box(), {0, 0, width_, height_});
    command.draw = std::move(draw);
    // A deferred draw refers to its textures without copying their pixels, so they are listed for
    // TextureChanging to watch. A direct draw is still added to frame_, because the next frame is
    // compared with it.
    if (deferring_) {
        for (const auto& t : command.draw.textures)
            if (t) pendingReads_.push_back(t.get());
        for (const Material::Value& v : command.draw.material->values())
            if (v.isTexture && v.texture) pendingReads_.push_back(v.texture.get());
    } else {
        Execute(command, nullptr);
    }
    frame_.push_back(std::move(command));
}

void ScreenDamage::Submit(const ScreenClear& clear) {
    Command command;
    command.isClear = true;
    command.clear = clear;
    command.box =
        Intersect(clear.whole ? RectInt{0, 0, width_, height_} : clear.rect, {0, 0, width_, height_});
    if (!deferring_) Execute(command, nullptr);
    frame_.push_back(std::move(command));
}

// Replays the collected commands in order and unscissored. They stay in frame_, so that EndFrame
// can still hand a complete list to the next frame.
void ScreenDamage::DrawKeptNow() {
    if (!deferring_) return;
    deferring_ = false;
    resolving_ = true;
    for (Command& command : frame_) Execute(command, nullptr);
    resolving_ = false;
    pendingReads_.clear();
}

void ScreenDamage::ScreenDrawnOutsideFrame() {
    // The screen now shows something last_ doesn't describe, so a comparison would miss it.
    if (!inFrame_) wholeNext_ = true;
}

void ScreenDamage::ScreenRead() {
    // While draws are held back the screen still shows the last frame, so they must be issued
    // before anyone reads it.
    if (inFrame_) DrawKeptNow();
}

// Has to be called before the contents change: a collected draw must still see the old pixels, or
// it would show a later state than the one it was submitted with.
void ScreenDamage::TextureChanging(const Texture* texture) {
    // Textures made on a loading thread are not yet read by any draw.
    if (GraphicsDevice::Instance().mainThread() != std::this_thread::get_id()) return;
    if (!deferring_ || resolving_ || pendingReads_.empty()) return;
    if (std::find(pendingReads_.begin(), pendingReads_.end(), texture) != pendingReads_.end()) DrawKeptNow();
}

// Moves the vertices, indices and noted reads out instead of copying them, so the command can't be
// drawn afterwards.
ScreenDamage::Kept ScreenDamage::KeepOf(Command&& command) {
    Kept kept;
    kept.isClear = command.isClear;
    kept.clear = command.clear;
    kept.box = command.box;
    kept.reads = std::move(command.reads);
    kept.values = std::move(command.values);
    if (!command.isClear) {
        const ScreenDraw& d = command.draw;
        kept.shader = d.shader;
        kept.materialShader = command.materialShader;
        kept.blend = d.blend;
        kept.stencil = d.stencil;
        kept.colorWrite = d.colorWrite;
        kept.viewport = d.viewport;
        kept.viewProjection = d.uniforms.viewProjection;
        kept.clip = d.uniforms.clip;
        kept.clipRect = d.uniforms.clipRect;
        kept.vertices = std::move(command.draw.vertices);
        kept.indices = std::move(command.draw.indices);
    }
    return kept;
}

// Where a whole command differs, both its old and its new box are damaged: the place it left must
// be repainted as well as the one it now covers.
void ScreenDamage::AddDifference(const Kept& before, const Command& now, RectInt& damage) const {
    const RectInt whole = Union(before.box, now.box);
    if (before.isClear != now.isClear) {
        damage = Union(damage, whole);
        return;
    }
    if (now.isClear) {
        const ScreenClear &a = before.clear, &b = now.clear;
        // Values that have no effect are left out: the rectangle of a whole clear, and the colour
        // when colour isn't cleared.
        const bool same = a.color == b.color && a.depthStencil == b.depthStencil && a.whole == b.whole &&
                          (a.whole || a.rect == b.rect) &&
                          (!a.color || (a.value.r == b.value.r && a.value.g == b.value.g &&
                                        a.value.b == b.value.b && a.value.a == b.value.a));
        if (!same) damage = Union(damage, whole);
        return;
    }
    const ScreenDraw& d = now.draw;
    const bool sameState =
        before.shader == d.shader && before.materialShader == now.materialShader && before.blend == d.blend &&
        before.stencil == d.stencil && before.colorWrite == d.colorWrite && before.viewport == d.viewport &&
        SameMatrix(before.viewProjection, d.uniforms.viewProjection) && before.clip == d.uniforms.clip &&
        (!d.uniforms.clip || before.clipRect == d.uniforms.clipRect) && before.reads == now.reads &&
        before.values == now.values;
    if (!sameState || before.vertices.size() != d.vertices.size() || before.indices != d.indices) {
        damage = Union(damage, whole);
        return;
    }
    if (std::memcmp(before.vertices.data(), d.vertices.data(), d.vertices.size() * sizeof(Vertex)) == 0)
        return;
    // The same triangles: only those whose corners moved or changed count, then and now.
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
        const uint32_t i0 = d.indices[t], i1 = d.indices[t + 1], i2 = d.indices[t + 2];
        if (i0 >= d.vertices.size() || i1 >= d.vertices.size() || i2 >= d.vertices.size()) continue;
        if (SameVertex(before.vertices[i0], d.vertices[i0]) &&
            SameVertex(before.vertices[i1], d.vertices[i1]) &&
            SameVertex(before.vertices[i2], d.vertices[i2]))
            continue;
        // A triangle that moved from x 10..20 to 30..40 damages 9..41, margin included; unchanged
        // triangles of the same draw add nothing.
        PixelBox then(before.viewProjection, before.viewport), nowBox(d.uniforms.viewProjection, d.viewport);
        for (uint32_t i : {i0, i1, i2}) {
            then.Add(before.vertices[i]);
            nowBox.Add(d.vertices[i]);
        }
        damage = Union(damage, Union(then.Box(), nowBox.Box()));
    }
}

// Commands are paired by position. If A, B becomes X, A, B, then A meets X, B meets A and the last
// B stands alone, so one insertion can damage the boxes of all that follow.
RectInt ScreenDamage::Damage() const {
    const RectInt screen{0, 0, width_, height_};
    if (wholeNext_) return screen;
    RectInt damage{};
    const size_t common = std::min(last_.size(), frame_.size());
    for (size_t i = 0; i < common; ++i) AddDifference(last_[i], frame_[i], damage);
    // Commands that are gone still damage their old place, where whatever lay beneath must show
    // again.
    for (size_t i = common; i < last_.size(); ++i) damage = Union(damage, last_[i].box);
    for (size_t i = common; i < frame_.size(); ++i) damage = Union(damage, frame_[i].box);
    return Intersect(damage, screen);
}

void ScreenDamage::EndFrame() {
    if (!inFrame_) return;
    const double screenArea = static_cast<double>(width_) * height_;
    if (deferring_) {
        resolving_ = true;
        // Pending uploads first, so the versions compared are those the draws will read.
        for (Command& command : frame_) {
            if (command.isClear) continue;
            for (const auto& t : command.draw.textures)
                if (t) t->BindableName();
            for (const Material::Value& v : command.draw.material->values())
                if (v.isTexture && v.texture) v.texture->BindableName();
            NoteReads(command);
        }
        const RectInt damage = Damage();
        // With no damage nothing is issued and the last picture stays. Otherwise unchanged
        // commands that touch the area are replayed too, in order, because it is rebuilt from the
        // bottom up.
        if (!IsEmpty(damage))
            for (Command& command : frame_)
                if (!IsEmpty(Intersect(command.box, damage))) Execute(command, &damage);
        resolving_ = false;
        // A 100x50 damage on a 1000x500 screen gives 5000 / 500000 = 0.01.
        lastShare_ = screenArea > 0 ? static_cast<double>(damage.width) * damage.height / screenArea : 0;
    } else {
        lastShare_ = 1.0;
    }
    RenderStats::current().redrawnShare = lastShare_;
    last_.clear();
    last_.reserve(frame_.size());
    // Done for frames drawn directly as well, so that the next one can be compared and deferred
    // again.
    for (Command& command : frame_) last_.push_back(KeepOf(std::move(command)));
    frame_.clear();
    pendingReads_.clear();
    wholeNext_ = false;
    inFrame_ = deferring_ = false;
}

}  // namespace Engine

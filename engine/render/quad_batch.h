#pragma once
// QuadBatch: the one way geometry reaches the GPU — cameras, Graphics, canvases, skeletons,
// particles and debug lines all submit quads or indexed triangles here.
//
// Consecutive submissions with the same DrawState (same texture object, same material
// object, same stencil state, colour writes and clip rect) share one draw call; any change
// flushes the pending run first, so submission order is draw order. On a material whose shader
// has texture slots (Sprites/Default, UI/Default) the texture may change too: a run holds up to
// kMaxTextureSlots textures, and each quad's u is moved into the band of its texture's slot;
// a texture that finds no free slot ends the run. A slotted run that covers its target several
// times over is drawn as draws of one texture each where that changes no pixel (a software
// renderer reads every slot for every fragment of a slotted draw). Vertices are in any
// space the caller likes; `viewProjection` maps that space to clip space. Faces are never
// culled, so winding does not matter.
//
// Use (inside a frame's render, e.g. from a Renderer pass):
//     QuadBatch batch;
//     batch.Begin(Matrix4x4::Ortho(0, w, 0, h, -1, 1));  // into RenderTexture::active / the screen
//     batch.AddQuad(state, quad);                        // bl, tl, tr, br
//     batch.End();                                       // flushes
// A batch keeps the texture and material of the pending run alive until it flushes.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/render/render_state.h"
#include "engine/render/render_stats.h"
#include "engine/render/shader.h"
#include "engine/render/slot_split.h"

namespace Engine {

class Material;
class Texture;

struct Vertex {
    Vector3 position;
    Vector2 uv;     // 0..1, v = 0 at the texture's bottom row
    Color32 color;  // multiplies the texel (white = untinted)
};
static_assert(sizeof(Vertex) == 24, "Vertex is uploaded as it lies in memory");

// Quads whose u is shifted by this read the state's second texture instead of its first (on a
// material with texture slots): a panel's text draws in one run with its sprites.
inline constexpr float kSecondTextureU = kTextureSlotU;

// A slotted run is split by texture when that saves the texture reads of at least this many
// whole targets (its cover times its slots but one).
inline constexpr double kPageSplitSavingTargets = 1.0;
// The draw calls such splits may add in one frame (RenderStats::splitDraws): the first large runs
// of a frame (a character on stage) take them.
inline constexpr int kMaxSplitDrawsPerFrame = 2;

struct DrawState {
    std::shared_ptr<Texture> texture;        // bound as _MainTex; null: the material's _MainTex, else white
    std::shared_ptr<Texture> secondTexture;  // bound as _SecondTex; null: the material's, else white
    std::shared_ptr<Material> material;      // null: Material::DefaultSprite()
    StencilState stencil;
    bool colorWrite = true;  // false: only the stencil is written (hidden mask graphics)
    bool clip = false;       // discard fragments outside clipRect (shaders with _ClipRect)
    Rect clipRect;           // in the space of the submitted positions
    // Same GPU state: the two can share a draw call.
    bool Batches(const DrawState& o) const {
        return texture == o.texture && secondTexture == o.secondTexture && material == o.material &&
               stencil == o.stencil && colorWrite == o.colorWrite && clip == o.clip &&
               (!clip || clipRect == o.clipRect);
    }
    // Which of the GPU state differs first (for the draw-call statistics); Flush when none does.
    BatchBreak Difference(const DrawState& o) const {
        if (texture != o.texture || secondTexture != o.secondTexture) return BatchBreak::Texture;
        if (material != o.material) return BatchBreak::Material;
        if (!(stencil == o.stencil)) return BatchBreak::Stencil;
        if (colorWrite != o.colorWrite) return BatchBreak::ColorWrite;
        if (clip != o.clip || (clip && !(clipRect == o.clipRect))) return BatchBreak::Clip;
        return BatchBreak::Flush;
    }
};

class QuadBatch {
  public:
    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Starts drawing into the active target (RenderTexture::active, or the screen) over all
    // of it, or over `viewport` (pixels, bottom-left origin) when given.
    void Begin(const Matrix4x4& viewProjection);
    void Begin(const Matrix4x4& viewProjection, const RectInt& viewport);
    // Flushes what is pending, then uses the new matrix.
    void SetViewProjection(const Matrix4x4& viewProjection);
    const Matrix4x4& viewProjection() const { return viewProjection_; }

    // Four corners: bottom-left, top-left, top-right, bottom-right (two triangles 0-1-2, 2-3-0).
    void AddQuad(const DrawState& state, const Vertex* corners);
    // Indexed triangles; indices refer to `vertices` (0-based).
    void AddTriangles(const DrawState& state, const Vertex* vertices, size_t vertexCount,
                      const uint32_t* indices, size_t indexCount);

    void Flush();
    void End() {
        Flush();
        begun_ = false;
    }
    bool begun() const { return begun_; }
    // Draw calls this batch issued since Begin.
    int drawCalls() const { return drawCalls_; }

  private:
    void Switch(const DrawState& state);
    // Takes `state` into a run that reads the textures by slot, and moves the vertices' u into
    // the bands of their textures' slots (ending the pending run when they do not fit).
    void SwitchSlotted(const DrawState& state, Vertex* vertices, size_t count);
    // The slot of `texture` in the pending run, taking a free one; -1 when none is left.
    int SlotOf(const std::shared_ptr<Texture>& texture, int maxSlots);
    // Draws what is pending; `reason` is what ended the run (counted in RenderStats).
    void FlushRun(BatchBreak reason);
    // One submission of a slotted run: where its geometry starts, its slot and pixel box.
    struct RunItem {
        size_t firstVertex = 0, firstIndex = 0;
        SlotRunItem split;
    };
    // Notes the submission that ends the pending geometry and began at these offsets.
    void RecordItem(size_t firstVertex, size_t firstIndex);
    // The pending slotted run as draws of one texture each; empty: draw it as one run.
    std::vector<SlotDraw> PlanPageSplit();
    // The textures a draw's uniforms point to, held until it is drawn (a screen draw waits for
    // the frame's end: ScreenDamage).
    using TextureHolds = std::array<std::shared_ptr<Texture>, kMaxTextureSlots>;
    void DrawNow(Shader& shader, Material& material, const Shader::DrawUniforms& uniforms,
                 const TextureHolds& holds, const std::vector<Vertex>& vertices,
                 const std::vector<uint32_t>& indices, BatchBreak reason, const std::string& textures);
    std::string TraceLine(BatchBreak reason, const std::string& textures, const std::string& material,
                          const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) const;
    Matrix4x4 viewProjection_;
    DrawState state_;
    bool hasState_ = false;
    // The pending run reads its textures by slot (a material with texture slots).
    bool slotted_ = false;
    std::shared_ptr<Texture> slots_[kMaxTextureSlots];
    int slotCount_ = 0;
    std::vector<Vertex> scratch_;
    bool begun_ = false;
    uint32_t framebuffer_ = 0;
    RectInt viewport_{};
    bool targetOk_ = false;
    int drawCalls_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<RunItem> items_;  // the pending run's submissions, while it is slotted
};

}  // namespace Engine

#pragma once
// ScreenDamage: a frame draws the screen again only where its picture can have changed since the
// last frame. A software renderer pays for every pixel each draw covers, and most frames of a 2D
// game change a small part of the screen: a blink, a tool that moves, a pulsing button.
//
// Between BeginFrame and EndFrame (the Renderer's frame) every draw and clear aimed at the screen
// is kept, not drawn. EndFrame compares them, in order, with the last frame's: a draw whose GPU
// state, textures (by contentVersion) or material values differ counts with the boxes it covers
// now and covered then; one that differs only in some triangles counts with those triangles'
// boxes; draws one frame has and the other has not count whole. The damage is the box around all
// of that. The frame's draws are then made with the scissor on the damage, each skipped where it
// cannot reach it: inside, every pixel comes out as a whole redraw would make it; outside, the
// last frame's pixels are what this frame would have drawn there. No damage: nothing is drawn.
//
// The kept draws are made at once, and the rest of the frame drawn as it comes, when waiting would
// change what they show: a texture they read is about to change (an upload, a render texture bound
// as a target), or the screen is read. The whole screen is drawn again after anything that may
// have changed its pixels behind the frame's back: the first frame, a new size or context, a draw
// into the screen outside a frame. Only for screens that keep their pixels between frames (the
// headless screen and a window's own framebuffer). Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <string>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_state.h"
#include "engine/render/shader.h"

namespace Engine {

class Material;
class Texture;

// A draw aimed at the screen, as the batcher would make it.
struct ScreenDraw {
    Shader* shader = nullptr;
    std::shared_ptr<Material> material;  // a copy: its values as they were when the draw was given
    Shader::DrawUniforms uniforms;       // its textures are those below
    std::array<std::shared_ptr<Texture>, kMaxTextureSlots> textures;
    uint32_t framebuffer = 0;
    RectInt viewport{};
    BlendMode blend = BlendMode::PremultipliedAlpha;
    StencilState stencil;
    bool colorWrite = true;
    BatchBreak reason = BatchBreak::Flush;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// A clear of the screen, or of a rectangle of it (a camera's viewport).
struct ScreenClear {
    bool color = false;
    bool depthStencil = false;
    Color value;
    bool whole = true;
    RectInt rect{};  // when not whole
};

class ScreenDamage {
  public:
    static ScreenDamage& Get();

    // Off: every frame is drawn whole, as it comes (tests compare the two; the bench measures both).
    static void SetEnabled(bool on);
    static bool enabled();

    void BeginFrame();
    void EndFrame();

    // True when a draw into `framebuffer` is to be handed to Submit rather than drawn.
    bool Takes(uint32_t framebuffer) const;
    void Submit(ScreenDraw draw);
    void Submit(const ScreenClear& clear);

    // Something drew into the screen outside a frame: the next frame draws all of it.
    void ScreenDrawnOutsideFrame();
    // Before the screen is read: what the frame has kept so far is drawn.
    void ScreenRead();
    // Before `texture` changes: the kept draws are drawn first when one reads it.
    void TextureChanging(const Texture* texture);

    // The share of the screen the last ended frame drew again (0: none, 1: all of it).
    double lastRedrawnShare() const { return lastShare_; }

  private:
    ScreenDamage() = default;
    struct TextureUse {
        const Texture* texture = nullptr;
        uint64_t version = 0;
        bool operator==(const TextureUse&) const = default;
    };
    struct MaterialValue {
        std::string name;
        bool isTexture = false;
        Vector4 number;
        TextureUse texture;
        bool operator==(const MaterialValue&) const = default;
    };
    struct Command {
        bool isClear = false;
        ScreenClear clear;
        ScreenDraw draw;
        RectInt box{};  // the pixels it can change (empty: none)
        std::vector<TextureUse> reads;
        std::vector<MaterialValue> values;
        const Shader* materialShader = nullptr;
    };
    // The commands of the last frame, as they were drawn (what comparing needs, holding nothing).
    struct Kept {
        bool isClear = false;
        ScreenClear clear;
        const Shader* shader = nullptr;
        const Shader* materialShader = nullptr;
        BlendMode blend = BlendMode::PremultipliedAlpha;
        StencilState stencil;
        bool colorWrite = true;
        RectInt viewport{};
        Matrix4x4 viewProjection;
        bool clip = false;
        Rect clipRect;
        std::vector<TextureUse> reads;
        std::vector<MaterialValue> values;
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        RectInt box{};
    };

    // Draws what the frame kept so far, whole, and the rest of the frame as it comes.
    void DrawKeptNow();
    // Draws `command` (within `scissor` when given) and notes the textures it read as drawn.
    void Execute(Command& command, const RectInt* scissor);
    void NoteReads(Command& command) const;
    // The box around what differs from the last frame (the whole screen when it cannot be told).
    RectInt Damage() const;
    void AddDifference(const Kept& before, const Command& now, RectInt& damage) const;
    static Kept KeepOf(Command&& command);

    bool inFrame_ = false;
    bool deferring_ = false;  // the frame's screen draws wait for EndFrame
    bool resolving_ = false;  // EndFrame is drawing them
    bool wholeNext_ = true;
    int width_ = 0, height_ = 0;
    uint64_t generation_ = 0;
    uint32_t screen_ = 0;
    std::vector<Command> frame_;
    std::vector<const Texture*> pendingReads_;
    std::vector<Kept> last_;
    double lastShare_ = 1.0;
};

}  // namespace Engine

namespace Engine::RenderInternal {
// Makes `draw` into its framebuffer (counted in RenderStats), within `scissor` when given; false
// when its shader cannot draw. engine/render internal (quad_batch.cpp).
bool DrawScreenDraw(const ScreenDraw& draw, const RectInt* scissor);
}  // namespace Engine::RenderInternal

#pragma once
// Shader: a GLSL ES 3.00 program known by name ("Sprites/Default", "Custom/SpriteMask"...).
//
// Writing a shader for this engine. The vertex stage gets
//     layout(location = 0) in vec3 a_position;   // in the space the draw was submitted in
//     layout(location = 1) in vec2 a_uv;
//     layout(location = 2) in vec4 a_color;      // the vertex colour (tint), 0..1
//     uniform mat4 u_viewProjection;             // submitted space -> clip space
// (leave the vertex source empty to use the standard one, which passes v_uv, v_color and
// v_pos = a_position.xy on). Uniforms the engine sets when the fragment stage declares them:
//     uniform sampler2D _MainTex;        // the draw's texture (else the material's, else white)
//     uniform vec4 _MainTex_TexelSize;   // (1/w, 1/h, w, h) of _MainTex
//     uniform vec4 _ClipRect;            // (xMin, yMin, xMax, yMax) in submitted space; huge when unclipped
// Every other uniform is a material property of the same name: float, int, bool, vec2..4 and
// sampler2D (textures default to white, numbers to the shader's defaults, else 0). The
// output colour must be premultiplied when the blend mode is PremultipliedAlpha (the default).
//
// Texture slots: a shader may come in variants that read up to kMaxTextureSlots textures in one
// draw, so quads of different pages share a draw call. A vertex of slot k has its u moved up by
// k * kTextureSlotU and reads the k-th of _MainTex, _SecondTex, _ThirdTex, _FourthTex (u below
// kTextureSlotU / 2 reads _MainTex). ShaderOptions::slotFragments holds the fragment sources
// that read 2, 3, ... slots; a draw uses the variant of as many slots as its quads read, so a
// draw of one texture pays for one texture read. Every variant gives the band of slot
// kUntexturedSlot plain white without reading a texture (colour fills need no slot).
//
// A shader that fails to compile or link is logged once with its name and stays in the
// registry as unsupported: materials using it draw nothing (no crash, no magenta).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/matrix4x4.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/render/render_state.h"

namespace Engine {

class Material;
class Texture;

inline constexpr int kMaxTextureSlots = 4;
inline constexpr float kTextureSlotU = 16.0f;
inline constexpr int kUntexturedSlot = kMaxTextureSlots;
// The sampler each texture slot binds: _MainTex, _SecondTex, _ThirdTex, _FourthTex.
const char* TextureSlotName(int slot);

struct ShaderPropertyDefault {
    std::string name;
    Vector4 value;  // a float or int uses x; a colour is (r, g, b, a)
};

struct ShaderOptions {
    BlendMode blend = BlendMode::PremultipliedAlpha;
    std::vector<ShaderPropertyDefault> defaults;
    // The fragment stage reading 2, 3, ... texture slots (at most kMaxTextureSlots - 1 sources).
    std::vector<std::string> slotFragments;
    // Whatever its properties, drawn from opaque texels at full vertex alpha every fragment it
    // writes is opaque (a blur of them): over the whole screen it hides what lies beneath.
    bool opaqueFromOpaque = false;
};

class Shader : public Object {
  public:
    // Adds (or replaces) the shader called `name`. It compiles on first use once a device runs.
    static std::shared_ptr<Shader> Register(const std::string& name, std::string vertexSource,
                                            std::string fragmentSource, ShaderOptions options = {});
    // nullptr (and one log line per name) when no shader of that name is registered.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // The stand-in for missing shaders: never supported, draws nothing.
    static const std::shared_ptr<Shader>& ErrorShader();

    Shader(std::string name, std::string vertexSource, std::string fragmentSource, ShaderOptions options);
    ~Shader() override;

    // Compiled and linked on the current device (compiles now if it has not yet).
    bool isSupported();
    // The program declares a uniform of that name (false while unsupported).
    bool HasProperty(const std::string& property);
    BlendMode blend() const { return options_.blend; }
    bool opaqueFromOpaque() const { return options_.opaqueFromOpaque; }
    // The shader's default for a numeric property, or nullptr.
    const Vector4* DefaultValue(const std::string& property) const;

    // How many textures one draw of this shader can read (1 without slot variants).
    int textureSlots() const { return 1 + static_cast<int>(options_.slotFragments.size()); }
    // The variant reading `slots` textures (this one for 1; clamped to textureSlots()).
    Shader& ForSlots(int slots);

    // engine/render internal: makes the program current and sets every uniform it declares
    // from `material` (may be null) and the draw's values. False when nothing should be drawn.
    struct DrawUniforms {
        Matrix4x4 viewProjection;
        // Slot k overrides the material's texture of TextureSlotName(k) when given.
        Texture* textures[kMaxTextureSlots] = {};
        bool clip = false;
        Rect clipRect;
    };
    bool Bind(const Material* material, const DrawUniforms& uniforms);

  private:
    bool Build();
    void ReleaseProgram();
    struct Uniform {
        std::string name;
        int location = -1;
        unsigned type = 0;
        int unit = -1;  // samplers: texture unit
    };
    std::string vertexSource_;
    std::string fragmentSource_;
    ShaderOptions options_;
    uint32_t program_ = 0;
    uint64_t generation_ = 0;
    bool failed_ = false;  // failed on the current generation; logged once
    uint64_t failedGeneration_ = 0;
    bool error_ = false;  // the registry's error shader
    std::vector<Uniform> uniforms_;
    std::vector<std::shared_ptr<Shader>> slotVariants_;  // made on first use: 2, 3, ... slots
    int viewProjection_ = -1;
    int clipRect_ = -1;
    int mainTexelSize_ = -1;
    friend class ShaderRegistryAccess;
};

}  // namespace Engine

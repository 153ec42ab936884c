// The shaders every build has. Colours leave the fragment stage premultiplied (blend One,
// OneMinusSrcAlpha) so that drawing into a transparent render texture accumulates alpha the
// way "over" should: two stamps of alpha 0.3 give 0.51, not 0.3 * 0.3 + ...
#include <string>

#include "engine/render/shader.h"

namespace Engine {

extern const char* const kStandardVertexShader;
const char* const kStandardVertexShader = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_pos;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_pos = a_position.xy;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

namespace {

const char* const kHeader = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_pos;
uniform vec4 _ClipRect;
out vec4 fragColor;
void Clip() {
    if (v_pos.x < _ClipRect.x || v_pos.y < _ClipRect.y || v_pos.x >= _ClipRect.z || v_pos.y >= _ClipRect.w) discard;
}
)";

std::string Fragment(const char* body) {
    return std::string(kHeader) + body;
}

const Vector4 kWhite{1, 1, 1, 1};

// The tinted texel of a shader reading `slots` textures: a quad of slot k has its u moved up by
// k * kTextureSlotU; one of kUntexturedSlot is white. A quad is of one slot throughout, so each 2 x 2 block
// of fragments inside it takes one branch.
std::string Tinted(int slots) {
    std::string body = "uniform vec4 _Color;\n";
    for (int k = 0; k < slots; ++k) body += std::string("uniform sampler2D ") + TextureSlotName(k) + ";\n";
    body += "vec4 Texel() {\n";
    body += "    if (v_uv.x >= " +
            std::to_string(static_cast<int>(kTextureSlotU) * kUntexturedSlot -
                           static_cast<int>(kTextureSlotU) / 2) +
            ".0) return vec4(1.0);\n";
    for (int k = slots - 1; k >= 1; --k) {
        const std::string shift = std::to_string(static_cast<int>(kTextureSlotU) * k) + ".0";
        const std::string from =
            std::to_string(static_cast<int>(kTextureSlotU) * k - static_cast<int>(kTextureSlotU) / 2) + ".0";
        body += "    if (v_uv.x >= " + from + ") return texture(" + TextureSlotName(k) + ", v_uv - vec2(" +
                shift + ", 0.0));\n";
    }
    body += R"(    return texture(_MainTex, v_uv);
}
void main() {
    Clip();
    vec4 c = Texel() * v_color * _Color;
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";
    return Fragment(body.c_str());
}

}  // namespace

void RegisterBuiltinShaders() {
    // Texel x vertex colour x _Color, for sprites and canvases alike (on a canvas _ClipRect
    // comes from rectangular masks). Both come in texture-slot variants, so a character's pages,
    // a panel's atlases and a text's glyphs draw in one run.
    ShaderOptions tintedOptions{BlendMode::PremultipliedAlpha, {{"_Color", kWhite}}, {}};
    for (int slots = 2; slots <= kMaxTextureSlots; ++slots)
        tintedOptions.slotFragments.push_back(Tinted(slots));
    Shader::Register("Sprites/Default", "", Tinted(1), tintedOptions);
    Shader::Register("UI/Default", "", Tinted(1), tintedOptions);

    // The default UI shader with transparent texels discarded, so a mask graphic writes the
    // stencil only where it shows (a round icon masks a round area).
    Shader::Register("UI/StencilMask", "", Fragment(R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() {
    Clip();
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
    if (c.a < 0.004) discard;
    fragColor = vec4(c.rgb * c.a, c.a);
}
)"),
                     {BlendMode::PremultipliedAlpha, {{"_Color", kWhite}}});

    // A layer seen through a painted mask that covers its whole texture (same UVs). Draw
    // (_MaskReverse 0): visible where the mask is painted. Erase (1): where it is not.
    Shader::Register("Custom/SpriteMask", "", Fragment(R"(
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform int _MaskReverse;
uniform vec4 _Color;
void main() {
    Clip();
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
    float m = texture(_MaskTex, v_uv).a;
    if (_MaskReverse != 0) m = 1.0 - m;
    c.a *= m;
    fragColor = vec4(c.rgb * c.a, c.a);
}
)"),
                     {BlendMode::PremultipliedAlpha, {{"_Color", kWhite}, {"_MaskReverse", {0, 0, 0, 0}}}});

    // One brush stamp into a mask: the stamp texture with its alpha scaled by _Alpha.
    Shader::Register("Custom/Brush", "", Fragment(R"(
uniform sampler2D _MainTex;
uniform float _Alpha;
void main() {
    Clip();
    vec4 c = texture(_MainTex, v_uv) * v_color;
    c.a *= _Alpha;
    fragColor = vec4(c.rgb * c.a, c.a);
}
)"),
                     {BlendMode::PremultipliedAlpha, {{"_Alpha", {1, 0, 0, 0}}}});

    // 3x3 Gaussian taps spaced _Size texels apart (weights summing to one: opaque texels blur
    // opaque).
    Shader::Register("Custom/Blur", "", Fragment(R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Size;
vec4 Tap(float dx, float dy) {
    vec4 c = texture(_MainTex, v_uv + vec2(dx, dy) * _MainTex_TexelSize.xy * _Size);
    return vec4(c.rgb * c.a, c.a);
}
void main() {
    Clip();
    vec4 sum = Tap(0.0, 0.0) * 4.0;
    sum += (Tap(-1.0, 0.0) + Tap(1.0, 0.0) + Tap(0.0, -1.0) + Tap(0.0, 1.0)) * 2.0;
    sum += Tap(-1.0, -1.0) + Tap(1.0, -1.0) + Tap(-1.0, 1.0) + Tap(1.0, 1.0);
    fragColor = sum / 16.0 * v_color.a;
}
)"),
                     {BlendMode::PremultipliedAlpha, {{"_Size", {1, 0, 0, 0}}}, {}, true});

    // Graphics::Blit's default: copy texels as they are, replacing the target.
    Shader::Register("Hidden/BlitCopy", "", Fragment(R"(
uniform sampler2D _MainTex;
void main() {
    fragColor = texture(_MainTex, v_uv);
}
)"),
                     {BlendMode::Opaque, {}});
}

}  // namespace Engine

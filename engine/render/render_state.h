#pragma once
// Fixed-function state a draw can ask for: blending, stencil (UI masks) and colour writes.
// Plain values, compared by value when the batcher decides whether two draws may share a call.
#include <cstdint>

namespace Engine {

// How a fragment's colour combines with the target. Built-in shaders output premultiplied
// colour (rgb already multiplied by alpha), so PremultipliedAlpha is the usual "over".
enum class BlendMode : uint8_t {
    Opaque,              // replace
    Alpha,               // src.a, 1 - src.a for colour and alpha (straight alpha)
    PremultipliedAlpha,  // 1, 1 - src.a: "over" with correct alpha in render textures
    Additive,            // 1, 1 (premultiplied colour added)
    Multiply,            // dst * src
};

enum class CompareFunction : uint8_t {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};

enum class StencilOp : uint8_t {
    Keep,
    Zero,
    Replace,
    IncrementSaturate,
    DecrementSaturate,
    Invert,
    IncrementWrap,
    DecrementWrap,
};

// The stencil test and update of one draw. Disabled means "no test, no writes".
// UI masks: the mask graphic draws with {enabled, Always, ref = depth, pass = Replace} (and
// colourWrite off when the mask graphic is hidden); its children draw with
// {enabled, Equal, ref = depth, readMask = all mask bits, pass = Keep}.
struct StencilState {
    bool enabled = false;
    CompareFunction compare = CompareFunction::Always;
    uint8_t reference = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    StencilOp pass = StencilOp::Keep;  // stencil and depth test pass
    StencilOp fail = StencilOp::Keep;  // stencil test fails
    bool operator==(const StencilState&) const = default;
};

}  // namespace Engine

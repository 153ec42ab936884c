/*
 * Does per-channel colour arithmetic in floats and converts to and from 8-bit channels. Results in
 * Color may leave 0..1; Color32::From clamps them only on conversion, so overshoot survives the
 * steps before it. The operators treat alpha like the other channels.
 */
#pragma once
// Linear RGBA colour, components 0..1 (values outside are allowed while blending).
#include <cstdint>

#include "engine/core/mathf.h"

namespace Engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too: white() * 0.5f has alpha 0.5, so follow with WithAlpha to keep a colour
    // opaque.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
    // Holds t to 0..1, so t = 1.5 stops at y; LerpUnclamped from 0.2 to 0.6 would go on to 0.8.
    static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
};

// 8-bit RGBA as stored in textures and read back from render targets.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(const Color& c) {
        // Clamping first keeps the cast within a byte: 1.5 becomes 255 and -0.2 becomes 0, while
        // 0.2 gives 51.
        auto q = [](float v) { return static_cast<uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(v) * 255.0f)); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace Engine

/*
 * Converts a time fraction to an eased fraction with closed formulas, and translates eases to and
 * from their text names. EaseSettings::Evaluate is the way in for stored settings: a custom
 * function takes over completely when set, otherwise the stored parameters go to Eases::Evaluate.
 * That function settles both ends first, so the formulas in its switch work on the open range
 * between them, with the elastic and bounce shapes left to two local helpers. Name and ParseName
 * search the same table, and no state is kept between calls.
 */
#include "engine/anim/ease.h"

#include <cmath>
#include <cstring>

#include "engine/core/mathf.h"

namespace Engine {
namespace {

constexpr float kPi = Mathf::PI;

// Four parabolas of equal curvature, each lifted so that it meets its neighbour at height 1. At t
// = 2 / 2.75 the second piece gives 0.25 + 0.75 and the third 0.0625 + 0.9375, both 1. Changing
// one offset alone opens a jump.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic with an amplitude below 1 would not reach the end; it is raised to 1 and the
// phase shifted, the usual way of keeping the curve continuous.
float Elastic(float t, float amplitude, float period, bool in) {
    float a = amplitude;
    float s;
    if (a < 1.0f) {
        a = 1.0f;
        s = period / 4.0f;
    } else {
        // asin needs an argument no greater than 1, which a >= 1 ensures. At a = 1 this gives
        // period / 4, the same as the other branch, so the two agree where they meet.
        s = period / (2.0f * kPi) * std::asin(1.0f / a);
    }
    if (in) {
        float u = t - 1.0f;
        return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * (2.0f * kPi) / period));
    }
    // The shift s makes the sine equal -1 / a at t = 0, so the sum there is a * (-1 / a) + 1 = 0.
    // The power of two then fades the swing around 1.
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period) + 1.0f;
}

struct NameEntry {
    Ease ease;
    const char* name;
};
// The lookups compare the ease field, so row order is free. An ease without a row is reported as
// "Linear" by Name and cannot be parsed.
constexpr NameEntry kNames[] = {
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

}  // namespace

float Eases::Evaluate(Ease ease, float t, float s, float amplitude, float period) {
    t = Mathf::Clamp01(t);
    // The ends are exact for every ease, whatever rounding the formulas below would give.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // In the InOut powers the factor makes each half reach 0.5 at the middle: 2 * 0.25
            // here, 4 * 0.125 for the cubic, and so on. The second half is the first one turned
            // about that point.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = 1.0f - t;
            return 1.0f - u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 16.0f * u * u * u * u * u;
        }
        case Ease::InExpo:
            // At t = 0 this would give 2^-10, about 0.001, so the early return above is what
            // supplies the exact 0. OutExpo misses 1 by the same amount.
            return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc:
            // With t below 0.5, 4 * t * t stays below 1 and the root is real.
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            {
                float u = 2.0f * t - 2.0f;
                return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
            }
        case Ease::InElastic:
            // Elastic divides by the period, so the fallback also keeps zero out of it.
            return Elastic(t, amplitude, period > 0 ? period : 0.3f, true);
        case Ease::OutElastic:
            return Elastic(t, amplitude, period > 0 ? period : 0.3f, false);
        case Ease::InOutElastic: {
            float p = period > 0 ? period : 0.45f;
            if (t < 0.5f) return 0.5f * Elastic(2.0f * t, amplitude, p, true);
            return 0.5f * Elastic(2.0f * t - 1.0f, amplitude, p, false) + 0.5f;
        }
        case Ease::InBack:
            // The bracket is negative until t = s / (s + 1), about 0.63 for the default s, which
            // is where the curve dips below 0.
            return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, which would halve the swing too. Raising s from 1.70158
            // to about 2.595 brings the default dip back to about 0.1.
            float k = s * 1.525f;
            if (t < 0.5f) {
                float u = 2.0f * t;
                return 0.5f * (u * u * ((k + 1.0f) * u - k));
            }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
        }
        case Ease::InBounce:
            // The bounce run backwards and upside down: t = 0.25 gives 1 - OutBounce(0.75), about
            // 0.027.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
            return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached only by a value that is no listed enumerator, such as a cast integer; it is treated
    // as linear.
    return t;
}

float EaseSettings::Evaluate(float t) const {
    // Only the input is clamped. The result is passed on as it is, so a custom curve must supply
    // its own 0 and 1 at the ends.
    if (custom) return custom(Mathf::Clamp01(t));
    return Eases::Evaluate(ease, t, overshoot, amplitude, period);
}

const char* Eases::Name(Ease ease) {
    for (const auto& e : kNames)
        if (e.ease == ease) return e.name;
    return "Linear";
}

// The match is exact and case-sensitive. On failure out is left untouched, so a default set by the
// caller survives.
bool Eases::ParseName(const char* name, Ease& out) {
    if (!name) return false;
    for (const auto& e : kNames)
        if (std::strcmp(e.name, name) == 0) {
            out = e.ease;
            return true;
        }
    return false;
}

}  // namespace Engine

#pragma once
// Eases: maps a fraction of a tween's time (0..1) to a fraction of its change. Every ease
// gives exactly 0 at 0 and exactly 1 at 1; Back and Elastic overshoot in between (values
// outside 0..1), Bounce stays inside.
//
// One default ease, kDefaultEase (OutQuad), is used by every tween that names none.
// Sequences are the exception: their own timeline is linear unless SetEase names an ease,
// so the items inside keep their own timing.
#include <functional>

namespace Engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kBackOvershoot = 1.70158f;

// A custom curve: fraction of time in 0..1 to fraction of change (1 expected at 1).
using EaseFunction = std::function<float(float)>;

// The ease a tween carries: a named ease with its parameter, or a custom curve.
//   overshoot: Back only (how far past the end it swings; 1.70158 is about 10 %).
//   amplitude/period: Elastic only; period <= 0 takes 0.3 (0.45 for InOutElastic).
struct EaseSettings {
    Ease ease = kDefaultEase;
    float overshoot = kBackOvershoot;
    float amplitude = 1.0f;
    float period = 0.0f;
    EaseFunction custom;

    float Evaluate(float t) const;
};

namespace Eases {
// t is clamped to 0..1 first.
float Evaluate(Ease ease, float t, float overshoot = kBackOvershoot, float amplitude = 1.0f,
               float period = 0.0f);
// "OutQuad" for logs and data files; ParseName returns false for an unknown name.
const char* Name(Ease ease);
bool ParseName(const char* name, Ease& out);
}  // namespace Eases

}  // namespace Engine

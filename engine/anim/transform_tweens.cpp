/*
 * Turns pairs of Transform getters and setters into tweens. AxisTween and WholeTween take one
 * component or the whole vector from its value at the start to a given end, while Driven runs a
 * progress value from 0 to 1 and adds an offset computed from it to a remembered origin. Punches
 * compute that offset from a damped sine; shakes look it up in a path of random points made in
 * advance. The builders pass their tween through detail::Bind, which ties it to the transform.
 */
#include "engine/anim/transform_tweens.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/random.h"

namespace Engine::Tweens {
namespace {

// The property accessors are template arguments so the lambdas hold only the transform and
// stay inside std::function's small buffer (no allocation, one less cache miss per update).
template <Vector3 (Transform::*Get)() const, void (Transform::*Set)(Vector3), int Axis>
FloatTween* AxisTween(Transform* t, float to, float duration) {
    auto* tween = Tween::To(
        [t] {
            Vector3 v = (t->*Get)();
            return Axis == 0 ? v.x : Axis == 1 ? v.y : v.z;
        },
        [t](float value) {
            // The vector is read afresh at each update and one component replaced, so tweens on x
            // and y of the same property can run together without undoing each other.
            Vector3 v = (t->*Get)();
            (Axis == 0 ? v.x : Axis == 1 ? v.y : v.z) = value;
            (t->*Set)(v);
        },
        to, duration);
    return detail::Bind(t, tween);
}

template <Vector3 (Transform::*Get)() const, void (Transform::*Set)(Vector3)>
Vector3Tween* WholeTween(Transform* t, Vector3 to, float duration) {
    auto* tween = Tween::To([t] { return (t->*Get)(); }, [t](Vector3 v) { (t->*Set)(v); }, to, duration);
    return detail::Bind(t, tween);
}

// A 0..1 driver whose setter places the property at origin + offset(progress). The origin is
// read at the first update that shows the tween (its start), so a punch queued behind another
// tween swings around where that one ended.
template <class Get, class Set, class Offset>
FloatTween* Driven(Transform* t, float duration, Get get, Set set, Offset offset) {
    // Shared, because copies of the setter lambda must see one origin. It is filled once and not
    // cleared, so later loops and restarts swing around the same point.
    auto origin = std::make_shared<std::optional<Vector3>>();
    auto* tween = Tween::To([] { return 0.0f; },
                            [t, get, set, origin, offset](float progress) {
                                if (!*origin) *origin = (t->*get)();
                                (t->*set)(**origin + offset(progress));
                            },
                            1.0f, duration);
    // The offset functions shape the motion over progress themselves; the default ease would bend
    // their timing.
    tween->SetEase(Ease::Linear);
    return detail::Bind(t, tween);
}

Vector3 PunchOffset(Vector3 punch, int vibrato, float elasticity, float p) {
    // Zero at and beyond both ends, so an ease that overshoots 0..1 adds no offset there.
    if (p <= 0.0f || p >= 1.0f) return {};
    const int swings = vibrato < 1 ? 1 : vibrato;
    // A swing is half a sine period, and the factor 1 - p shrinks it. With vibrato 2 and
    // elasticity 0.5, p = 0.25 gives 1 * 0.75 = 0.75 of the punch, and p = 0.75 gives -1 * 0.5 *
    // 0.25 = -0.125.
    float wave = std::sin(Mathf::PI * static_cast<float>(swings) * p);
    if (wave < 0) wave *= Mathf::Clamp01(elasticity);
    return punch * (wave * (1.0f - p));
}

// A polyline of offsets sampled by progress. It is fixed once made, so looping the tween replays
// the same shake.
struct ShakePath {
    std::vector<Vector3> points;  // offsets at evenly spaced times, first and last zero
    Vector3 At(float p) const {
        if (points.size() < 2 || p <= 0.0f || p >= 1.0f) return {};
        // Progress is scaled to segments: with 4 points, p = 0.5 gives x = 1.5, halfway between
        // points 1 and 2, and the fade then halves the result.
        const float x = p * static_cast<float>(points.size() - 1);
        const size_t i = static_cast<size_t>(x);
        const float f = x - static_cast<float>(i);
        const Vector3 a = points[i];
        // For p just under 1 the product can round up to the last index, so the neighbour is
        // clamped to stay inside the vector.
        const Vector3 b = points[std::min(i + 1, points.size() - 1)];
        return Vector3::LerpUnclamped(a, b, f) * (1.0f - p);
    }
};

std::shared_ptr<ShakePath> MakeShake(float duration, Vector3 strength, int vibrato) {
    auto path = std::make_shared<ShakePath>();
    // 0.5 s at vibrato 10 gives 5 random points, 7 with the zero ends. A zero or negative duration
    // still gets one.
    const int count =
        std::max(1, static_cast<int>(std::lround(std::max(0.0f, duration) * std::max(1, vibrato))));
    path->points.push_back({});
    // Braces evaluate left to right, so a point draws x, y, z in that order; changing the order or
    // number of draws changes what a seeded run shows.
    for (int i = 0; i < count; ++i)
        path->points.push_back({Random::Range(-strength.x, strength.x),
                                Random::Range(-strength.y, strength.y),
                                Random::Range(-strength.z, strength.z)});
    path->points.push_back({});
    return path;
}

}  // namespace

Vector3Tween* Move(Transform* t, Vector3 to, float d) {
    return WholeTween<&Transform::position, &Transform::SetPosition>(t, to, d);
}
FloatTween* MoveX(Transform* t, float to, float d) {
    return AxisTween<&Transform::position, &Transform::SetPosition, 0>(t, to, d);
}
FloatTween* MoveY(Transform* t, float to, float d) {
    return AxisTween<&Transform::position, &Transform::SetPosition, 1>(t, to, d);
}
FloatTween* MoveZ(Transform* t, float to, float d) {
    return AxisTween<&Transform::position, &Transform::SetPosition, 2>(t, to, d);
}
Vector3Tween* LocalMove(Transform* t, Vector3 to, float d) {
    return WholeTween<&Transform::localPosition, &Transform::SetLocalPosition>(t, to, d);
}
FloatTween* LocalMoveX(Transform* t, float to, float d) {
    return AxisTween<&Transform::localPosition, &Transform::SetLocalPosition, 0>(t, to, d);
}
FloatTween* LocalMoveY(Transform* t, float to, float d) {
    return AxisTween<&Transform::localPosition, &Transform::SetLocalPosition, 1>(t, to, d);
}
FloatTween* LocalMoveZ(Transform* t, float to, float d) {
    return AxisTween<&Transform::localPosition, &Transform::SetLocalPosition, 2>(t, to, d);
}

Vector3Tween* Scale(Transform* t, Vector3 to, float d) {
    return WholeTween<&Transform::localScale, &Transform::SetLocalScale>(t, to, d);
}
Vector3Tween* Scale(Transform* t, float uniform, float d) {
    // The axes start from their own values and meet at `uniform`: (1, 2, 3) scaled to 2 passes
    // (1.5, 2, 2.5) at half the eased progress.
    return Scale(t, Vector3{uniform, uniform, uniform}, d);
}
FloatTween* ScaleX(Transform* t, float to, float d) {
    return AxisTween<&Transform::localScale, &Transform::SetLocalScale, 0>(t, to, d);
}
FloatTween* ScaleY(Transform* t, float to, float d) {
    return AxisTween<&Transform::localScale, &Transform::SetLocalScale, 1>(t, to, d);
}

Vector3Tween* Rotate(Transform* t, Vector3 euler, float d) {
    // The angles interpolate component by component, with no shortest way round: 350 to 10 runs
    // down through 180.
    return WholeTween<&Transform::eulerAngles, &Transform::SetEulerAngles>(t, euler, d);
}
Vector3Tween* LocalRotate(Transform* t, Vector3 euler, float d) {
    return WholeTween<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>(t, euler, d);
}

FloatTween* PunchScale(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    // The lambda copies the parameters, since it runs after this call has returned.
    return Driven(t, d, &Transform::localScale, &Transform::SetLocalScale,
                  [=](float p) { return PunchOffset(punch, vibrato, elasticity, p); });
}
FloatTween* PunchPosition(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return Driven(t, d, &Transform::localPosition, &Transform::SetLocalPosition,
                  [=](float p) { return PunchOffset(punch, vibrato, elasticity, p); });
}
FloatTween* ShakePosition(Transform* t, float d, Vector3 strength, int vibrato) {
    // The number of points is settled here from d and vibrato, before the tween starts.
    auto path = MakeShake(d, strength, vibrato);
    return Driven(t, d, &Transform::localPosition, &Transform::SetLocalPosition,
                  [path](float p) { return path->At(p); });
}
FloatTween* ShakeScale(Transform* t, float d, Vector3 strength, int vibrato) {
    // Offsets are added to the scale, not multiplied: strength 0.1 on a scale of 2 stays within
    // 1.9 to 2.1.
    auto path = MakeShake(d, strength, vibrato);
    return Driven(t, d, &Transform::localScale, &Transform::SetLocalScale,
                  [path](float p) { return path->At(p); });
}

}  // namespace Engine::Tweens

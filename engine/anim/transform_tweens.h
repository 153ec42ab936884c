#pragma once
// Tween shortcuts for transforms. Each binds the transform as its target (the tween dies
// silently with it; a null transform gives a tween that dies at its first update) and uses
// the default ease unless told otherwise.
//
// Rotations tween the Euler angles as plain values from the angles read at the start (read
// back in [0, 360)) to the angles given: 0 -> -180 turns through -90, and a looped Restart
// jumps back to 0 each loop. Rotate works on the world rotation, LocalRotate on the local one.
#include "engine/anim/tween.h"
#include "engine/core/transform.h"

namespace Engine::Tweens {

Vector3Tween* Move(Transform* t, Vector3 to, float duration);
FloatTween* MoveX(Transform* t, float to, float duration);
FloatTween* MoveY(Transform* t, float to, float duration);
FloatTween* MoveZ(Transform* t, float to, float duration);
Vector3Tween* LocalMove(Transform* t, Vector3 to, float duration);
FloatTween* LocalMoveX(Transform* t, float to, float duration);
FloatTween* LocalMoveY(Transform* t, float to, float duration);
FloatTween* LocalMoveZ(Transform* t, float to, float duration);

Vector3Tween* Scale(Transform* t, Vector3 to, float duration);
Vector3Tween* Scale(Transform* t, float uniform, float duration);
FloatTween* ScaleX(Transform* t, float to, float duration);
FloatTween* ScaleY(Transform* t, float to, float duration);

Vector3Tween* Rotate(Transform* t, Vector3 eulerDegrees, float duration);
Vector3Tween* LocalRotate(Transform* t, Vector3 eulerDegrees, float duration);

// Swings the local scale / local position by `punch` and back to where it was, `vibrato`
// half-swings in all, each smaller than the last; elasticity 0..1 is how far the swings go
// past the start value (0: never). Ends exactly at the value it started from. Linear time.
FloatTween* PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                       float elasticity = 1.0f);
FloatTween* PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                          float elasticity = 1.0f);
// Shakes the local position by random offsets up to `strength` (per axis), `vibrato` new
// offsets per second, fading to nothing; ends exactly where it started. The offsets come from
// Engine::Random when the shake is made, so a seeded run repeats. Linear time.
FloatTween* ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10);
FloatTween* ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10);

}  // namespace Engine::Tweens

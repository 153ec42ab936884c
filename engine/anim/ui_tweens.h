#pragma once
// Tween shortcuts for UI objects. Each binds its component as the target (the tween dies
// silently with it; a null one gives a tween that dies at its first update) and uses the
// default ease unless told otherwise. Graphic covers Image, RawImage and Text.
#include "engine/anim/tween.h"

namespace Engine {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
}  // namespace Engine

namespace Engine::Tweens {

Vector2Tween* AnchorPos(RectTransform* rt, Vector2 to, float duration);
FloatTween* AnchorPosX(RectTransform* rt, float to, float duration);
FloatTween* AnchorPosY(RectTransform* rt, float to, float duration);
Vector2Tween* SizeDelta(RectTransform* rt, Vector2 to, float duration);

// The graphic's own colour (not the button tint); Fade moves only its alpha.
ColorTween* ColorTo(Graphic* g, Color to, float duration);
FloatTween* Fade(Graphic* g, float alpha, float duration);
FloatTween* Fade(CanvasGroup* group, float alpha, float duration);
FloatTween* FillAmount(Image* image, float to, float duration);  // 0..1

}  // namespace Engine::Tweens

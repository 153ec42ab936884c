#pragma once
// Tween shortcuts for sprite renderers and materials. Each binds its object as the target
// (the tween dies silently with it; it does not keep a material alive) and uses the default
// ease unless told otherwise. Material tweens change the material itself, so every renderer
// sharing it changes too (take materialInstance() first for one renderer alone).
#include <string>

#include "engine/anim/tween.h"

namespace Engine {
class Material;
class SpriteRenderer;
}  // namespace Engine

namespace Engine::Tweens {

ColorTween* ColorTo(SpriteRenderer* r, Color to, float duration);
FloatTween* Fade(SpriteRenderer* r, float alpha, float duration);

ColorTween* ColorTo(Material* m, Color to, float duration);  // "_Color"
ColorTween* ColorTo(Material* m, const std::string& property, Color to, float duration);
FloatTween* Fade(Material* m, float alpha, float duration);  // alpha of "_Color"
FloatTween* MaterialFloat(Material* m, const std::string& property, float to, float duration);

}  // namespace Engine::Tweens

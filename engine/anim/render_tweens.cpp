/*
 * Each function hands Tween::To a getter and a setter lambda over a raw pointer, then passes the
 * tween to Bind with that same object, which ties the tween to what the lambdas point at.
 */
#include "engine/anim/render_tweens.h"

#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"

namespace Engine::Tweens {
using detail::Bind;

ColorTween* ColorTo(SpriteRenderer* r, Color to, float d) {
    return Bind(r, Tween::To([r] { return r->color(); }, [r](Color c) { r->SetColor(c); }, to, d));
}

FloatTween* Fade(SpriteRenderer* r, float alpha, float d) {
    // Reads the colour again at each write and replaces only alpha, so red, green and blue set by
    // other code during the fade survive.
    return Bind(r, Tween::To([r] { return r->color().a; },
                             [r](float a) { r->SetColor(r->color().WithAlpha(a)); }, alpha, d));
}

ColorTween* ColorTo(Material* m, Color to, float d) {
    return ColorTo(m, "_Color", to, d);
}

ColorTween* ColorTo(Material* m, const std::string& property, Color to, float d) {
    // The property name is captured by value because the lambdas outlive the caller's string.
    return Bind(m, Tween::To([m, property] { return m->GetColor(property); },
                             [m, property](Color c) { m->SetColor(property, c); }, to, d));
}

FloatTween* Fade(Material* m, float alpha, float d) {
    return Bind(m, Tween::To([m] { return m->color().a; },
                             [m](float a) { m->SetColor(m->color().WithAlpha(a)); }, alpha, d));
}

FloatTween* MaterialFloat(Material* m, const std::string& property, float to, float d) {
    return Bind(m, Tween::To([m, property] { return m->GetFloat(property); },
                             [m, property](float v) { m->SetFloat(property, v); }, to, d));
}

}  // namespace Engine::Tweens

/*
 * Each shortcut builds a tween from two lambdas, one reading the property and one writing it, with
 * the end value and duration, and passes it through Bind with the same component. The lambdas hold
 * that component as a raw pointer, so the binding matters: it is what ties the tween's life to the
 * object they touch.
 */
#include "engine/anim/ui_tweens.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Engine::Tweens {
using detail::Bind;

Vector2Tween* AnchorPos(RectTransform* rt, Vector2 to, float d) {
    return Bind(rt, Tween::To([rt] { return rt->anchoredPosition(); },
                              [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, to, d));
}

FloatTween* AnchorPosX(RectTransform* rt, float to, float d) {
    return Bind(rt, Tween::To([rt] { return rt->anchoredPosition().x; },
                              [rt](float x) {
                                  // The y is read again at each step, so an X and a Y tween can
                                  // run on one rect together: if the other tween has just moved y
                                  // to 40, this writes {x, 40} and not an old y.
                                  rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
                              },
                              to, d));
}

FloatTween* AnchorPosY(RectTransform* rt, float to, float d) {
    return Bind(rt, Tween::To([rt] { return rt->anchoredPosition().y; },
                              [rt](float y) {
                                  rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
                              },
                              to, d));
}

Vector2Tween* SizeDelta(RectTransform* rt, Vector2 to, float d) {
    return Bind(rt,
                Tween::To([rt] { return rt->sizeDelta(); }, [rt](Vector2 v) { rt->SetSizeDelta(v); }, to, d));
}

ColorTween* ColorTo(Graphic* g, Color to, float d) {
    return Bind(g, Tween::To([g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, to, d));
}

FloatTween* Fade(Graphic* g, float alpha, float d) {
    // Only the alpha is replaced and the rest of the colour is read at each step. ColorTo writes
    // the whole colour, so when both run on one graphic the last to write in an update decides its
    // alpha.
    return Bind(g, Tween::To([g] { return g->color().a; },
                             [g](float a) { g->SetColor(g->color().WithAlpha(a)); }, alpha, d));
}

FloatTween* Fade(CanvasGroup* group, float alpha, float d) {
    return Bind(group, Tween::To([group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); },
                                 alpha, d));
}

FloatTween* FillAmount(Image* image, float to, float d) {
    return Bind(image, Tween::To([image] { return image->fillAmount(); },
                                 [image](float f) { image->SetFillAmount(f); }, to, d));
}

}  // namespace Engine::Tweens

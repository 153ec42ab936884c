/*
 * Turns pointer events and interactability into one of four states and tints the target graphic to
 * match. The handlers only set the pressed and inside flags and then call Evaluate, which derives
 * the state afresh and starts a fade if it differs from the last one shown. Update repeats the
 * check each frame.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace Engine {

void Selectable::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    Evaluate(false);
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::EffectAt(sceneObject()).interactable;
}

void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    // The new graphic has not yet been tinted for the current state, so the tint is snapped rather
    // than faded.
    hasShown_ = false;
    Evaluate(true);
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // Order is priority: Disabled beats a held press. Dragging off keeps pointerDown_ set, so
    // coming back shows Pressed again.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Evaluate(bool instant) {
    SelectionState s = isActiveAndEnabled() ? currentSelectionState() : SelectionState::Normal;
    // Update calls this every frame, so an unchanged state must return here or a new fade would be
    // issued each time.
    if (hasShown_ && s == shown_ && !instant) return;
    hasShown_ = true;
    shown_ = s;
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic_.Get();
    if (!g) return;
    Color c;
    switch (s) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    pointerDown_ = true;
    Evaluate(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    pointerDown_ = false;
    Evaluate(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    Evaluate(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    Evaluate(false);
}

void Selectable::Awake() {
    // A selectable without a target tints the graphic on its own object, as authored UI expects.
    if (!targetGraphic_ && sceneObject()) targetGraphic_ = sceneObject()->Get<Graphic>();
}

void Selectable::OnEnable() {
    hasShown_ = false;
    Evaluate(true);
}

void Selectable::OnDisable() {
    // Clearing both flags keeps a press held at this moment from showing as Pressed after
    // re-enabling.
    pointerDown_ = false;
    pointerInside_ = false;
    hasShown_ = false;
    if (transition == Transition::ColorTint)
        if (Graphic* g = targetGraphic_.Get())
            g->CrossFadeColor(colors.normalColor * colors.colorMultiplier, 0, true, true);
}

void Selectable::Update() {
    // A CanvasGroup above may have changed interactability without telling us.
    Evaluate(false);
}

}  // namespace Engine

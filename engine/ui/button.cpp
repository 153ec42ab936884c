/*
 * Turns clicks and calls from code into button events and on/off changes, and keeps grouped
 * toggles exclusive. Clicks on a toggle and its setters meet in Toggle::Set(), which stores the
 * value, lets the group respond, then updates the graphic and raises the event. Enabling a toggle
 * registers it with its group and disabling takes it out, so an inactive toggle does not count
 * there.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/ui/graphic.h"

namespace Engine {

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    Press();
}

// ---------------------------------------------------------------------------------------------

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    ShowGraphic(true);
}

// Leaves the old group before joining the new one. An inactive toggle only stores the group, and
// OnEnable() joins it later.
void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    bool was = isOn_;
    // Stored before the group is asked, so AnyTogglesOn() answers for the other toggles. If B is
    // set while A is on, A goes off and raises false before B raises true.
    isOn_ = on;
    if (ToggleGroup* g = group_.Get(); g && isActiveAndEnabled()) {
        // The last toggle of a group that may not be empty stays on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    if (isOn_ == was) return;  // kept on by its group: nothing changed, nothing to tell
    ShowGraphic(toggleTransition == ToggleTransition::None);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic(bool instant) {
    Graphic* g = graphic_.Get();
    if (!g) return;
    g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.Get()) {
        g->RegisterToggle(this);
        // A toggle that was on when disabled is still on here, so the others must give way.
        if (isOn_) g->NotifyToggleOn(this, true);
    }
    ShowGraphic(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

// ---------------------------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle* t) {
    for (auto& r : toggles_)
        if (r.Get() == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Entries whose toggle no longer exists are dropped along the way.
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Loops over a copy, since a handler may enable, disable or regroup toggles and so change
    // toggles_.
    auto list = toggles_;
    for (auto& r : list)
        if (Toggle* t = r.Get(); t && t != toggle && t->isOn()) {
            t->isOn_ = false;
            t->ShowGraphic(t->toggleTransition == Toggle::ToggleTransition::None);
            if (notify) t->onValueChanged.Invoke(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool saved = allowSwitchOff;
    // Without this, Set() would find no other toggle on when it reached the last one, and keep it
    // on.
    allowSwitchOff = true;
    auto list = toggles_;
    for (auto& r : list)
        if (Toggle* t = r.Get()) t->Set(false, notify);
    allowSwitchOff = saved;
}

}  // namespace Engine

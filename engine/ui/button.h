#pragma once
// Button: raises onClick when clicked with the primary button while interactable (and when
// Press() is called in code under the same condition). Toggle: an on/off switch; ToggleGroup
// keeps at most one of its toggles on (exactly one unless allowSwitchOff).
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace Engine {

class Graphic;
class ToggleGroup;

class Button : public Selectable, public IPointerClickHandler {
  public:
    UIEvent<> onClick;
    // Clicks it as a tap would: nothing when inactive, disabled or not interactable.
    void Press();
    void OnPointerClick(PointerEventData& e) override;
    static void Describe(TypeBuilder<Button>& t);
};

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    UIEvent<bool> onValueChanged;
    ToggleTransition toggleTransition = ToggleTransition::Fade;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes (a group may keep the last toggle on).
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // The check mark: shown (alpha 1) while on, hidden (alpha 0) while off.
    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* g);
    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Toggle>& t);

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic(bool instant);
    bool isOn_ = true;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Behaviour {
  public:
    bool allowSwitchOff = false;

    // Turns every other toggle of the group off (raising their events).
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // The member toggles (active and enabled ones), in the order they joined.
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    static void Describe(TypeBuilder<ToggleGroup>& t);

  private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace Engine

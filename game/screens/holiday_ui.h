#pragma once
// HolidayUI: the holiday gift popup, shown once by the home screen. The egg idles ("daiji",
// looping) under a slowly turning glow; tapping it cracks it ("dianji_1", then "dianji_2"),
// flies the gift icons (the children of hdIcons) into a row and turns in the collect button.
// When its turn has completed, "isFirstShowfhjwindow" = 1 is stored and the button starts to
// close the popup (before that a tap does nothing).
//
// The popup draws above the other screens: its own canvas and the collect button's canvas sort
// on the "Hint" level (override sorting at kHintSortingOrder).
#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class Image;
class SkeletonGraphic;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class HolidayUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::HolidayUI;
    static constexpr const char* kShownKey = "isFirstShowfhjwindow";
    static constexpr int kHintSortingOrder = 100;

    Engine::Ref<Engine::Image> hdGuang;
    Engine::Ref<Engine::Button> eggBtn;
    Engine::Ref<Engine::SkeletonGraphic> egg;
    Engine::Ref<Engine::Transform> hdIcons;
    Engine::Ref<Engine::Button> btnGetObj;

    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClickEgg();
    // True once the collect button has finished turning in and takes taps.
    bool collectReady() const { return collectBound_; }

    static void Describe(Engine::TypeBuilder<HolidayUI>& t);

  private:
    void OnCollect();
    bool eggBound_ = false;
    bool collectBound_ = false;
};

#pragma once
// NotificationMgrUI: the top banner. Opened with a one-item list holding the message; it starts
// at local y 50 (above the screen's top), waits 2 s, slides down to y -(250 + notchSize) in
// 1.5 s, stays 3 s, slides back to 50 in 1.5 s and closes itself through the screen manager
// when the sequence ends. The OutBack ease is set on the whole 8-second sequence: it shapes the
// timeline, not each move, so the moves come early and the overshoot holds the timeline at its
// end until the 8 s are over. Opening it again while a banner runs restarts the sequence, so the first
// banner's close never cuts the second short.
#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class Sequence;
class Tween;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class NotificationMgrUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::NotificationMgrUI;
    static constexpr float AnimDuration = 1.5f;

    static NotificationMgrUI* Ins() { return ins_.Get(); }

    Engine::Ref<Engine::Text> msgText;
    float notchSize = 150;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;

    static void Describe(Engine::TypeBuilder<NotificationMgrUI>& t);

  private:
    static inline Engine::Ref<NotificationMgrUI> ins_;
    Engine::Ref<Engine::Tween> sequence_;
};

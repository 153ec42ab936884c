#pragma once
// LeaveForHome: the way home from a leave question's "Leave" (the makeover's QuitGameUI, DIY
// mode's DIYWindowUI), in an order that never holds the character's pages and the home's art
// together: the guide's pictures read ahead go, a still of the screen stands in for the game, the
// character goes a frame later, and the home's art (with the story's on it) is decoded in the
// background; the home opens once it has arrived, kHomeWaitSeconds at most after she has gone.
// Meanwhile the question's window lies over the screen with its dim made clear and its body flat
// (the game takes no taps). A window without a "Dim" image, or a screen that cannot be pictured,
// skips the still and the wait for her: the home's art is then decoded while she is held.
// Main thread only.
#include <functional>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/screens/veil_still.h"

namespace Core::Base::UI {
class BaseUI;
}
namespace Engine {
class RectTransform;
}

class LeaveForHome {
  public:
    static constexpr double kHomeWaitSeconds = 0.5;

    // Starts the way home as a routine of `window`, whose body is `panel`; `openHome` leaves for
    // the home screen at its end (once). Nothing while already on the way.
    void Start(Core::Base::UI::BaseUI& window, Engine::RectTransform* panel, std::function<void()> openHome);
    // The window opens or closes: the way home stops and the still goes.
    void Stop(Core::Base::UI::BaseUI& window);
    bool leaving() const { return leaving_; }

  private:
    Engine::Routine Run(Core::Base::UI::BaseUI& window, Engine::Ref<Engine::RectTransform> panel);
    bool ShowStill(Core::Base::UI::BaseUI& window, Engine::RectTransform* panel);
    void HideStill(Core::Base::UI::BaseUI& window);

    bool leaving_ = false;
    VeilStill still_;
    Engine::Color dimColour_{0, 0, 0, 0};
    std::function<void()> openHome_;
};

#pragma once
// StepsDescriptionUI: the step hint, a one-line text that slides down from the top of the screen
// when a tool starts and slides away when the tool is done. A cached screen (Prefabs/UI/
// StepsDescriptionUI), opened through UIMgr with the hint text already localised:
//
//   ToolKit::OpenStepHint("ID_141");      // a tool starting (makeover/tools/tool_kit.h)
//   UIMgr::Ins()->OnClose<StepsDescriptionUI>();
//
// Two resting places (local y): shown kShownY, away kAwayY, each reached in kSlideSeconds
// (linear). OnOpen sets the text (in the current language's font), shows the screen and slides
// it in; OnClose slides it away and, when it is there, clears the text and closes the screen.
// Each opening or closing replaces the slide under way (a pending close never completes), so a
// quick close-then-open ends shown with the new text. The heights are for a canvas 1920 high;
// on another height they keep their distance from the top edge. Main thread only.
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class Text;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StepsDescriptionUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::StepsDescriptionUI;
    static constexpr float kShownY = 1325;
    static constexpr float kAwayY = 1740;
    static constexpr float kSlideSeconds = 0.5f;

    Engine::Ref<Engine::Text> descriptionText;  // template value
    Engine::Ref<Engine::Tween> _sequence;       // the slide under way

    // The hint with the localised text of `key` (the key itself without a language table).
    static void Open(const std::string& key);

    void OnInit() override;
    // args: (std::string text)
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;
    void OnDestroy() override;

    static void Describe(Engine::TypeBuilder<StepsDescriptionUI>& t);

  private:
    void Slide(float toY, bool thenClose);
    float TopOffset() const;
};

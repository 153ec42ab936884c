#pragma once
// StepSelectPanel: the DIY step strip, a row at the bottom of the screen with one icon per DIY
// step (level 0's tools of the DIY character's plan, in plan order). Tapping an icon leaves the
// step under way and starts the chosen one. A cached screen (Prefabs/UI/StepSelectPanel),
// opened by the DIY load and by the photo booth's return; rebuilt at every opening.
//
// Opening: the icons are copies of `iconTemplate` (child 0 of `content`, kept) named after
// their tool, their "Image" showing the tool's picture of the atlas "ToolIcon" dimmed (alpha
// kDimmedAlpha); 0.5 s later the strip slides up to local y kShownY (0.5 s, out-back) and the
// current step's icon is marked ("xzImage" shown, picture opaque); the row scrolls to it.
// Under a step without styles (no style strip open over it) it stands kBareDrop lower, its row
// of steps still whole, so the tool waiting above it shows; the style strip's opening and
// closing move it up and down (FitStyles).
//
// Row position (SetPos, i = the current step, n = the step count, kPitch the icon pitch):
//   x = 0 for i <= 2; -kPitch * i for 2 < i <= n - 4; kPitch * 4 - kPitch * n past that (the
//   row stops when its last four icons are in view); y kept.
//
// A tap (OnClickIcon) while the style strip applies a pick does nothing. Otherwise: a finished
// current step stays finished on the HUD's DIY bar; an unfinished one loses its partial look
// (SetLevelState, the step clean-up table of makeover/look_tables.h) and its bar item goes back
// to pending; what the step had moving stops (CanvasController::KillStepTweens: the tool, the
// stage and the outline only; the input blocker ends hidden), the outline and the tool go, the
// hint slides away; the chosen step becomes current (mark, bar, row) and its tool starts.
// Main thread only.
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"

namespace Engine {
class RectTransform;
class SceneObject;
class Transform;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StepSelectPanel : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::StepSelectPanel;
    static constexpr float kPitch = 298;
    static constexpr float kShownY = -1250;
    static constexpr float kHiddenY = -1850;
    static constexpr float kDimmedAlpha = 0.45f;
    static constexpr float kBareDrop = 260;
    static constexpr float kFitSeconds = 0.3f;

    // ---- template values ----
    Engine::Ref<Engine::SceneObject> iconTemplate;  // child 0 of content
    Engine::Ref<Engine::RectTransform> content;     // the row
    Engine::Ref<Engine::Transform> imgT;            // the "Image" child of the icon being built

    // The strip when it exists (open or hidden), else nullptr.
    static StepSelectPanel* Get();
    // The row's x for step `index` of `count` steps.
    static float RowX(int index, int count);

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnClickIcon(const std::string& name);
    void SetPos();
    // A style strip opened (true) or closed (false) over this one: it moves to where it stands
    // with or without one (0.3 s; a slide-in still to come goes there).
    void FitStyles(bool withStyles);
    // Its local y where it stands shown, with or without a style strip over it.
    float ShownY() const;
    // The step clean-up table on the controller's layer binding (the style strip calls it in
    // DIY mode before another style goes on).
    static void SetLevelState(const std::string& toolName);

    static void Describe(Engine::TypeBuilder<StepSelectPanel>& t);

  private:
    void MarkIcon(const std::string& name);
    float BottomOffset() const;
    Engine::Ref<Engine::Tween> slide_;
    uint64_t openSerial_ = 0;
    bool withStyles_ = false;
    bool slidIn_ = false;  // the opening's slide up has begun
};

#pragma once
// LoadingUI: the full-screen progress overlay shown while a character loads, with a random tip,
// a progress fill that reports when it is full, and a fade-out.
//
//   OnOpen(args)              args may be a one-item list holding the end callback
//                             (std::function<void()>); anything else means none. Alpha 1,
//                             fill 0, tip = the text of "ID_20", "ID_21" or "ID_22" (uniform),
//                             and the open time is noted. Opening again while the overlay is
//                             still fading out stops that fade, so the old close never hides
//                             the new load.
//   UpdateImgProgress(p)      p clamped to 0..1; the fill moves to p in 0.5 s; when that tween
//                             completes and p is exactly 1 the end callback (if any) runs —
//                             every call starts its own tween, so each call with 1 runs it.
//   OnClose()                 analytics "loading" with "wait" = seconds from the open to this
//                             call; the overlay fades to alpha 0 in 1 s, and only then the base
//                             close runs and the tip is cleared (so it keeps catching touches
//                             while it fades). A second close while fading is ignored.
#include <functional>
#include <string>

#include "game/core/base_ui.h"
#include "game/core/date_time.h"
#include "engine/core/object.h"

namespace Engine {
class CanvasGroup;
class Image;
class Text;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class LoadingUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::LoadingUI;
    // Makes this screen the bundle loader's default overlay (done at load).
    static void InstallOverlay();
    static constexpr float kFillSeconds = 0.5f;
    static constexpr float kFadeSeconds = 1.0f;

    Engine::Ref<Engine::Image> imgProgress;
    Engine::Ref<Engine::Text> txtTips;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    std::function<void()> _animaEndCb;
    Core::DateTime preOpenTime;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;
    void UpdateImgProgress(float progress);

    // The tip key last chosen ("ID_20".."ID_22").
    const std::string& tipKey() const { return tipKey_; }
    bool fadingOut() const { return static_cast<bool>(fade_); }

    static void Describe(Engine::TypeBuilder<LoadingUI>& t);

  private:
    void RunEndCallback();
    std::string tipKey_;
    double openedAt_ = 0;  // unscaled seconds at the last open
    Engine::Ref<Engine::Tween> fade_;
};

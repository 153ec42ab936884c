#pragma once
// ConfirmUI: the story mode's confirmation panel, a scene singleton bound to scene buttons and
// events (it is not a managed screen). isShowing is read by the story dialogues, which ignore
// taps while it is true.
//
//   OnShow()               shows the object; isShowing = true; the background fades 0 -> 1 in
//                          `duration`, then the panel scales 0 -> 1 in `duration` (OutBack)
//   OnQuit(), OnCancel()   isShowing = false; the panel scales to 0 while the background fades
//                          to 0 (both `duration`); then the object is hidden
#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"

namespace Engine {
class CanvasGroup;
class RectTransform;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ConfirmUI : public ZuSingleMono<ConfirmUI> {
  public:
    static inline bool isShowing = false;

    float duration = 0.5f;
    Engine::Ref<Engine::RectTransform> panel;
    Engine::Ref<Engine::CanvasGroup> background;

    void OnShow();
    void OnQuit();
    void OnCancel();

    static void Describe(Engine::TypeBuilder<ConfirmUI>& t);

  private:
    void Hide();
    Engine::Ref<Engine::Tween> running_;
};

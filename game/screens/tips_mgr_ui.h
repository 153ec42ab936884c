#pragma once
// TipsMgrUI: the toast layer, opened once at start-up and kept open (it never hides itself),
// and Tip, one toast.
//
//   ShowTip(msg)   takes a toast from the object pool under the key = the toast template's
//                  name (a new copy of the template only when no earlier toast is free), places
//                  it under this layer at local (0, 0, 0) and starts it. Util::ShowTips reaches
//                  it once the layer exists.
//                  One toast shows at a time: one asked for while another is up waits for it
//                  to go (the same words already up or waiting are not shown twice).
//   Tip::OnInit    text = msg in the language's font; anchored at startPoint (0, 600), moved up
//                  or down to the nearest place where, as it rises, it lies over no button of
//                  the screens below (ClearBand), with alpha 0; fades in over 0.5 s while a
//                  sequence rises it by kRise in AnimDuration (2.5 s), waits 0.5 s and fades it
//                  out in 0.5 s; then the toast goes back to the pool (deactivated) and `done`
//                  runs. A toast lives 3.5 s.
// The template sits inside the layer's prefab as an inactive child (template value tipTemplate).
// tipSound (template value, may be empty) plays through the makeover sound player with each
// toast, so the settings' sound switch silences it.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class AudioClip;
class CanvasGroup;
class RectTransform;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class Tip : public Engine::Behaviour {
  public:
    static constexpr float kRise = 120;  // canvas units it rises while it shows
    static constexpr float AnimDuration = 2.5f;

    Engine::Ref<Engine::Text> txt;
    Engine::Ref<Engine::RectTransform> rectTrans;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::Vector2 startPoint{0, 600};

    void OnInit(const std::string& msg, std::function<void()> done = nullptr);
    void OnCollect();
    // The toast is up (from OnInit until it goes back to the pool).
    bool showing() const;

    static void Describe(Engine::TypeBuilder<Tip>& t);
};

class TipsMgrUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::TipsMgrUI;
    // Fills the makeover table's toast-layer entry (done at load; tests call it again).
    static void InstallLinks();

    // The toast layer, or nullptr before it was made (and after it is gone).
    static TipsMgrUI* Ins() { return ins_.Get(); }

    Engine::Ref<Tip> tipTemplate;
    std::shared_ptr<Engine::AudioClip> tipSound;

    void OnInit() override;
    void OnDestroy() override;
    void ShowTip(const std::string& msg);

    static void Describe(Engine::TypeBuilder<TipsMgrUI>& t);

  private:
    void ShowNext();
    static inline Engine::Ref<TipsMgrUI> ins_;
    Engine::Ref<Tip> shown_;
    std::deque<std::string> waiting_;
};

#pragma once
// GuidePanelUI: the finger guide a makeup tool shows while the player holds it, until that tool
// has been finished once (the int key named exactly like the tool, e.g. "KouHong", reads 1;
// then the guide never shows for it again, on any character).
//
//   OnOpen    n = the current tool's name. Key n is 1: nothing at all. Otherwise the screen is
//             shown, the running animation stopped, the picture n of the sprite group
//             "GuideImage" set (empty when there is none), and the screen scales to (1, 1, 0) in
//             0.5 s (OutBack).
//             The picture is then placed clear of the area the tool works on (its dotted
//             outline, ScreenLinks::ToolTargetOnScreen): at its template place when that covers
//             none of it, else beside, below or above the area, wherever it covers least
//             (ClearSpot), inside the screen and above the strips shown along its bottom (a
//             style strip, DIY's step strip), which would cut it.
//   OnClose   stops the running animation and scales the screen to 0 in 0.5 s (OutBack); then
//             the picture is cleared and the base close runs. A press during that animation
//             (OnOpen) stops it, so the guide stays.
#include <memory>
#include <optional>
#include <string>

#include "game/core/base_ui.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace Engine {
class Image;
class Sprite;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class GuidePanelUI : public Core::Base::UI::BaseUI {
  public:
    // Fills the makeover table's guide entries (done at load; tests call it again).
    static void InstallLinks();
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::GuidePanelUI;
    static constexpr const char* kSpriteGroup = "GuideImage";

    Engine::Ref<Engine::Image> guideImage;
    Engine::Ref<Engine::Tween> _sequence;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    // The makeover's tools are over (the photo booth, the home screen): the guide's pictures are
    // let go, kept or prewarmed, until a tool asks for the guide again.
    static void LetGoOfPictures();
    // A tool will ask for the guide soon (the chat is read, DIY's steps show): the
    // panel and its pictures are loaded ahead, so the first tool's frame does not read them.
    static void PrewarmPictures();

    static void Describe(Engine::TypeBuilder<GuidePanelUI>& t);

    // The centre for a picture of `size` inside `panel` (both in one space) that covers as
    // little of `target` as it can: `spot` itself (moved into the panel, when the panel leaves
    // part of it out) when it covers none of it; else the first
    // of right of, left of, below and above the target (a small gap away, kept inside the
    // panel) that covers none, or the one that covers least.
    static Engine::Vector2 ClearSpot(const Engine::Rect& panel, Engine::Vector2 size,
                                     const Engine::Rect& target, Engine::Vector2 spot);

  private:
    void ShowPicture(const std::string& name);
    void PlaceClearOfTarget();
    // The picture's template place, kept the first time it is moved.
    std::optional<Engine::Vector2> homePosition_;
    // The last picture shown, kept while the screen exists although the image is cleared when it
    // closes: the guide opens on every press of a tool, and its pictures share one large atlas
    // that would otherwise be dropped at each close and decoded again for the next press.
    std::shared_ptr<Engine::Sprite> lastPicture_;
};

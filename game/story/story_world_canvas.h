#pragma once
// StoryWorldCanvas: on the root of a story level whose canvas is a world-space canvas seen by
// the main camera (the line-drawing and line-matching levels: their strokes and lines are line
// renderers, their balls physics bodies, and the pointer is read through the main camera, so
// the level's UI has to share the camera's world units). Screen-space overlay screens draw
// above everything a camera draws, so while such a level is shown the screens that stay open
// under the story mode (the home screen, and the makeover HUD once a makeover has opened it)
// are hidden by scale (they neither draw nor take presses); they are shown again when the
// level goes away. A screen hidden by someone else is left as it is. While hidden, a screen's
// page hold (Engine::AtlasPagesHold) is off, so its art holds no pixels under the level, and its
// scroll views are switched off: they neither take a drag or the wheel nor move their content
// (a scroll view measured at scale 0 would spring it somewhere else), so the home's carousel
// comes back where the player left it.
//
// HoldScreensArtAhead(): the level is about to go (the menu is coming back over it): the art of
// the screens it hid starts decoding in the background, so the frame that shows them again (and
// turns their holds back on) finds the pixels there instead of decoding them in place. These
// holds end when the level goes. Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"

#include <memory>
#include <vector>

namespace Engine {
class AtlasPagesHold;
class SceneObject;
class ScrollRect;
class SpriteAtlas;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StoryWorldCanvas : public Engine::Behaviour {
  public:
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void HoldScreensArtAhead();
    static void Describe(Engine::TypeBuilder<StoryWorldCanvas>& t);

    // A screen this canvas hid, its page hold when this canvas turned it off, and the scroll
    // views it stopped.
    struct Hidden {
        Engine::Ref<Engine::SceneObject> screen;
        Engine::Ref<Engine::AtlasPagesHold> hold;
        std::vector<Engine::Ref<Engine::ScrollRect>> scrolls;
    };

  private:
    void HideScreens();
    void ReleaseArtAhead();
    std::vector<Hidden> hidden_;
    std::vector<std::shared_ptr<Engine::SpriteAtlas>> heldAhead_;
};

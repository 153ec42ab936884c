#pragma once
// StoryArtHold: on the story canvas, holds the pages of the atlases the story's own art comes
// from (`atlases`: the HUD, the dialogue box, the menu and its level icons, the bottom bar; all
// with pages on request) while any of it can be seen, and lets them go while nothing of the
// story can (a makeover from the character's load to the result), so they hold no pixels then.
//
// What the story needs, judged every LateUpdate (the frame the tab bar shows or hides):
//   Now    the home screen is shown with no other screen over it (the bottom bar shows there),
//          a story level is open, or the story menu or the HUD shows: held, and a page whose
//          decode has not arrived is decoded in place, so nothing shows without its pixels;
//   Soon   the home screen is shown under another screen (a popup, the loading overlay, the
//          gallery), or is read ahead while closed (a prewarm of it is held: the result, the way
//          home from a leave question, game/screens/leave_for_home.h): held and decoded in the
//          background, so the frame that uncovers or opens the home finds them there;
//   None   let go (also when the canvas goes inactive or away).
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class CanvasGroup;
class SpriteAtlas;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StoryArtHold : public Engine::Behaviour {
  public:
    enum class Need { None, Soon, Now };

    std::vector<std::shared_ptr<Engine::SpriteAtlas>> atlases;
    Engine::Ref<Engine::CanvasGroup> menuPanel;  // the story menu panel
    Engine::Ref<Engine::CanvasGroup> storyHud;   // the story HUD's whole group

    // The rule above, for the current screens.
    Need CurrentNeed() const;
    bool holding() const { return held_; }

    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(Engine::TypeBuilder<StoryArtHold>& t);

  private:
    void Apply(Need need);
    void Release();
    bool held_ = false;
};

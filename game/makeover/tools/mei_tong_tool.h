#pragma once
// MeiTongTool ("MeiTong"): the player picks a colour on the style strip and drags the lens
// onto her right eyeball, then onto her left one.
//
//   start    eyes open; the eyeballs get circle colliders (the left one off), the strip with the
//            description's `yanbu.meitongRight` variants (not locked), hint "ID_137"; as the
//            object starts, the lens box (the tool's first child) goes under the controller's
//            toolParent; main mode, back with the HUD's back button: the tool stays hidden and
//            the next-tool button shows
//   pick     what the previous pick started stops, both eyeballs show the bare iris, the
//            variant is stored under "_meitongRight_" and "_meitongLeft_" and bound, the tool
//            carries the right lens; in return mode or with the HUD's next-level button shown
//            (main mode) the eyeballs take the new lenses at once and the HUD may go on;
//            otherwise the box opens, the stage zooms (1 s, only when not at 1.6575 already) and
//            turns to the right eye (1 s), and the tool comes in (ready as its 1 s move starts)
//   right    contact with the right eyeball: placing (3.3 s, no dragging): the lens shrinks
//            onto the eye, the eyeball takes it (a haptic pulse), the stage turns to the left
//            eye; 1.8 s in the left eyeball starts to take contact; the tool comes back with
//            the left lens
//   left     contact with the left eyeball: placing (1.4 s), then the stage goes back, the box
//            goes away and the tool leaves and reports the step
// A contact stops only this tool's own sequences and moves. Destroying the tool destroys the
// box. Main thread only.
#include <memory>

#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class SkeletonAnimation;
class SpriteRenderer;
class Tween;
}  // namespace Engine

class MeiTongTool : public ContactTool {
  public:
    static constexpr float kCameraScale = 1.6575f;
    static constexpr Engine::Vector3 kArrivalStart{-10, -7, 0};   // local, under toolParent
    static constexpr Engine::Vector3 kRightDone{-7, -8.5f, 0};    // where the tool waits after the right eye
    static constexpr Engine::Vector3 kLeftDone{-10, -12.56f, 0};  // ... and after the left eye
    static constexpr float kCarryScale = 2.2f;                    // the lens while carried
    static constexpr float kPlaceScale = 1.8f;                    // the lens as it goes in

    Engine::Ref<Engine::SceneObject> collider;          // the eyeball object touched last
    Engine::Ref<Engine::SkeletonAnimation> MeiTongBox;  // the lens box (first child's skeleton)
    Engine::Vector3 DragOffset{0, 0, 0};                // template: tool position minus pointer position
    int FinishCounter = 0;                              // eyes done, 0 to 2
    bool Collided = false;                              // a placing runs: no dragging
    std::shared_ptr<Engine::AudioClip> sound;           // template: the placing sound
    Engine::Ref<Engine::Tween> seq;                     // the placing
    Engine::Ref<Engine::Tween> moveInSeq;               // the arrival
    // Template: where the box stands while the lens is fitted, local under toolParent.
    Engine::Vector3 boxPosition{-3.2f, -4.4f, 0};

    void InitTool(const ToolInfo* info) override;
    void Start() override;
    void OnSelectCallback(int index);
    void ResetSide();
    void MoveIn();
    void Finish();
    void OnDestroy() override;

    Engine::Collider2D* ContactTarget() const override;
    bool Applying() const override { return Collided; }
    Engine::Vector3 PointerToTool() const override { return DragOffset; }

    static void Describe(Engine::TypeBuilder<MeiTongTool>& t);

  protected:
    DragStyle Style() const override;
    bool CanDrag() const override { return !Collided; }
    void OnContact(Engine::Collider2D& other) override;

  private:
    Engine::SpriteRenderer* OwnSprite() const;
    void SetSpriteFrom(Engine::SpriteRenderer* lens);
};

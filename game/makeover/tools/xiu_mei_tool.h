#pragma once
// The brow step "XiuMei": the brow razor XiuMeiTool shaves the stray hairs of the right brow
// (`xiumei[0]`), then hands over to XiuMeiDaoZuo, the razor of the left brow (`xiumei[1]`),
// which alone reports the step.
//
//   right razor   start: the left razor waits hidden under toolParent, both stray-hair layers
//                 show, the right one gets its contact box, hint "ID_128"; arrival (3 s): the
//                 stage zooms (1 s), turns to the right brow (1 s, the razor's "open" held on
//                 its first frame), the razor comes in (1 s)
//   left razor    arrival (1.5 s): "open" held, the stage turns to the left brow and zooms,
//                 0.5 s later the razor comes in (1 s); no hint, presses open no finger guide
//   contact       with its own brow's stray hairs only (that box is switched off): the razor
//                 glides onto the brow (0.2 s), waits 0.2 s, shaves for 2T (T = the length of
//                 "action1" in its skeleton, read at the contact; haptic pulses for T), the
//                 sound repeating and the animation at half speed; the hairs go
//   hand-over     the right razor leaves (1 s), then starts the left one and is destroyed; the
//                 left razor leaves (1 s), is destroyed and reports the step, the stage going back
// Dragging stops for good at the contact. Main thread only.
#include <memory>

#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class SpriteRenderer;
}  // namespace Engine

class BrowRazor : public ContactTool {
  public:
    static constexpr float kCameraScale = 1.6575f;

    bool Collided = false;                // shaving: the sound repeats, no dragging
    Engine::Vector3 DragOffset{0, 0, 0};  // template: added to the pointer while dragging
    std::shared_ptr<Engine::AudioClip> sound;
    bool Dragging = true;  // dragging allowed (until the contact)

    virtual void MoveIn() = 0;
    virtual void Finish() = 0;
    // The shave after a contact: the glide onto the brow, the pause, 2T of shaving, Finish().
    void MoveWhenCollided();

    Engine::Collider2D* ContactTarget() const override;
    bool Applying() const override { return Collided || !Dragging; }
    Engine::Vector3 PointerToTool() const override { return DragOffset; }

    static void Describe(Engine::TypeBuilder<BrowRazor>& t);

  protected:
    // 0 for the right brow's stray hairs, 1 for the left's.
    virtual int Side() const = 0;
    Engine::SpriteRenderer* StrayHairs() const;
    Engine::SpriteRenderer* Brow() const;
    DragStyle Style() const override;
    bool CanDrag() const override { return Dragging && !Collided; }
    void WhileHeld() override;
    void OnContact(Engine::Collider2D& other) override;
    // Hides the brow's stray hairs.
    void ShaveOff();
};

class XiuMeiTool : public BrowRazor {
  public:
    Engine::Ref<Engine::SceneObject> XiuMeiDaoZuo;  // template: the left razor

    void InitTool(const ToolInfo* info) override;
    void MoveIn() override;
    void Finish() override;

    static void Describe(Engine::TypeBuilder<XiuMeiTool>& t);

  protected:
    int Side() const override { return 0; }
};

class XiuMeiDaoZuo : public BrowRazor {
  public:
    XiuMeiDaoZuo() { isDragging = true; }

    void InitTool(const ToolInfo* info) override;
    void MoveIn() override;
    void Finish() override;

    static void Describe(Engine::TypeBuilder<XiuMeiDaoZuo>& t);

  protected:
    int Side() const override { return 1; }
    DragStyle Style() const override;
};

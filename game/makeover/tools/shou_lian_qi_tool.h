#pragma once
// ShouLianQiTool ("XiuZhengLianXing"): the player presses the face-slimming device on the
// fuller face.
//
//   start    the fuller face (`weipanglian`) shows and gets a trigger box; the stage goes back to
//            scale 1.1 at the origin (1 s, input blocked), then the device comes in (1 s) and is
//            ready; hint "ID_127"
//   drag     the device follows the finger; while it moves and once more at the release it is
//            tested against the face's box (lifting it off the face leaves it where it is)
//   apply    touching: input off at once (the step is applied and reported once, whatever
//            touches follow); the device settles on the face (0.5 s), a sound and a haptic
//            pulse, the box goes and the fuller face hides (the slimmer face shows); 0.5 s later
//            it fades out (1 s), is gone and reports the step
// Main thread only.
#include <memory>

#include "engine/core/vector.h"
#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class BoxCollider2D;
}  // namespace Engine

class ShouLianQiTool : public ContactTool {
  public:
    Engine::Vector2 offset{0, 0};  // template: pointer minus tool position while dragging
    Engine::Ref<Engine::BoxCollider2D> thisCollider;
    Engine::Ref<Engine::BoxCollider2D> targetCollider;  // added to `weipanglian`
    Engine::Vector3 targetPos{0.5f, 1.1f, 0};
    Engine::Vector3 targetScale{0.8f, 0.8f, 0.8f};
    std::shared_ptr<Engine::AudioClip> sound;
    bool applying = false;

    void InitTool(const ToolInfo* info) override;
    void Update() override;
    virtual void MoveIn();
    // The touch test: nothing once the face's box is gone; not touching: the drag area clamp;
    // touching: the application.
    void TouchCallback();

    Engine::Collider2D* ContactTarget() const override;
    bool Applying() const override { return applying; }
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }

    static void Describe(Engine::TypeBuilder<ShouLianQiTool>& t);

  protected:
    DragStyle Style() const override;
    bool CanDrag() const override { return !applying; }
    void OnContact(Engine::Collider2D& other) override;

  private:
    void Apply();
};

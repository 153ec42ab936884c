#pragma once
// ZheXiaTool ("ZheXia"): the player dabs concealer on three marked spots of the face.
//
//   start    the three markers (the template's children 0..2, each with a trigger collider, a
//            sprite and an ItemInfo naming the `zhexia` patch it reveals) go under the
//            controller's toolParent; the stage zooms to 1.1 and moves up (0.5 s), then each
//            marker sits on its patch and shows, and the pen comes in (1 s, ready 0.5 s later);
//            hint "ID_132"
//   contact  with a marker that has not been touched: its collider goes off at once (each
//            marker counts once), the pen dabs (1 s, no dragging, no other contact), then the
//            HUD counter reads n/3 and the patch shows; after the third the pen is gone and the
//            step is reported
// Only the markers count as contacts. Main thread only.
#include <memory>
#include <vector>

#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class Transform;
}  // namespace Engine

class ZheXiaTool : public ContactTool {
  public:
    static constexpr float kStageScale = 1.1f;
    static constexpr Engine::Vector3 kStagePosition{0, 1.5f, 0};  // local, while the pen works
    static constexpr float kDabSeconds = 1;

    Engine::Vector3 DragOffset{0, 0, 0};        // template: tool position minus pointer position
    Engine::Ref<Engine::SceneObject> collider;  // the marker touched last
    bool Collided = false;                      // a dab runs
    int FinishCounter = 0;                      // markers touched, 0..3
    std::vector<Engine::Ref<Engine::SceneObject>> ZheXiaArea;  // the `zhexia` patches
    std::vector<Engine::Ref<Engine::Transform>> Circles;       // the three markers
    std::shared_ptr<Engine::AudioClip> sound;                  // template: once per touch

    void InitTool(const ToolInfo* info) override;
    int GetStepCount() override { return 3; }
    void MoveIn();

    Engine::Collider2D* ContactTarget() const override;
    bool TakesContactFrom(const Engine::Collider2D& other) const override;
    bool Applying() const override { return Collided; }
    Engine::Vector3 PointerToTool() const override { return DragOffset; }

    static void Describe(Engine::TypeBuilder<ZheXiaTool>& t);

  protected:
    DragStyle Style() const override;
    bool CanDrag() const override { return !Collided; }
    void OnContact(Engine::Collider2D& other) override;

  private:
    Engine::Collider2D* MarkerCollider(size_t i) const;
};

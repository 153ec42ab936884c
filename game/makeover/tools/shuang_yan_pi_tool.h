#pragma once
// ShuangYanPiTool ("ShuangYanPi"): the player presses double-eyelid tape on the right eye,
// then on the left.
//
//   start    the two tape sprites (`shuangyanpi[0]`, `[1]`) are hidden and serve as the targets;
//            the finish flag ShuangYanPiFinished is cleared, the eyes are half open; the tool
//            takes presses at once
//   arrival  0.5 s, the stage zooms to 1.6575 (1 s), 1 s later turns to the right eye (1 s,
//            outline), 1 s later the tape comes in (1 s), the targets get boxes (the left one
//            off) and the eyes follow it
//   contact  with the target of the eye under way: only this tool's own moves stop; the tape
//            snaps onto it and presses while the input guard is on (paused while off); at
//            BarRotateSpeed seconds (inclusive) that eye is done: the right eye's double lid
//            shows and the stage turns to the left eye (then the left target takes contact);
//            the left eye sets the finish flag, shows its double lid and reports the step
// Only the two targets count as contacts. Main thread only.
#include <memory>

#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class BoxCollider2D;
class SkeletonAnimation;
class Tween;
}  // namespace Engine

class ShuangYanPiTool : public ContactTool {
  public:
    static constexpr float kCameraScale = 1.6575f;

    Engine::Ref<Engine::SceneObject> UIbar;
    float BarRotateSpeed = 1;
    Engine::Ref<Engine::SkeletonAnimation> ToolAnimation;
    Engine::Ref<Engine::SceneObject> collider;
    Engine::Vector3 DragOffset{0, 0, 0};
    Engine::Vector2 DownSideOfSceen{0, 1300};
    int FinishCounter = 0;  // eyes done
    bool Collided = false;
    bool isOnDragging = true;
    bool OnDraging = false;
    float OnDraggingDistance = 0;
    float origDis = 0;
    float countSum = 0;
    Engine::Ref<Engine::SceneObject> ShuangYanPiRight, ShuangYanPiLeft;  // the targets
    float CameraOtho = 9;
    Engine::Ref<Engine::Tween> moveInSeq;

    void Start() override;
    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void Update() override;

    Engine::Collider2D* ContactTarget() const override;
    bool Applying() const override { return Collided; }
    Engine::Vector3 PointerToTool() const override { return DragOffset; }

    static void Describe(Engine::TypeBuilder<ShuangYanPiTool>& t);

  protected:
    DragStyle Style() const override;
    bool CanDrag() const override { return !Collided; }
    void OnContact(Engine::Collider2D& other) override;

  private:
    void Press(float dt);
    void EyeDone();
    void TakeTargets();
    static Engine::BoxCollider2D* Box(Engine::SceneObject* target);
};

#pragma once
// JiDouTool ("FenCiZhen"): the player pops three pimples with a needle, then draws each out
// with a ring; each pimple takes a timed press.
//
//   start    the three pimples (children 0..2: trigger circle, skeleton with "2_baodou1" and
//            "3_baodou1", an ItemInfo naming the `doukeng` pit it leaves, a hint circle as first
//            child) go under the controller's toolParent; the bar is the next child; the stage
//            moves to scale 1 at (0, 3) (0.5 s), then each pimple sits on its `doudou` sprite;
//            the needle comes in (1 s, "action2", ready 0.5 s later, the eyes follow it); hint
//            "ID_129"
//   contact  with an enabled pimple: the bar's track shows, the needle (or the ring) settles
//            below it and works it; no dragging and no other contact meanwhile
//   needle   progress runs while the finger is held (and by itself with BarAutoRotate), also
//            while the input guard is off; past BarRotateSpeed seconds (strictly) the pimple
//            pops; the counter reads n/3; after the third every pimple takes contact again and
//            the needle becomes the ring
//   ring     progress runs by itself while the input guard is on, the ring sinking slowly; at
//            half the pimple swells ("3_baodou1"); past BarRotateSpeed the pimple goes, its pit
//            shows, the counter reads n/3; after the sixth contact the ring leaves and the step
//            is reported
// Progress restarts from zero for every pimple. Only the pimples count as contacts. Main
// thread only.
#include <memory>
#include <vector>

#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class SkeletonAnimation;
class SkeletonData;
class SpriteRenderer;
}  // namespace Engine

class JiDouTool : public ContactTool {
  public:
    static constexpr Engine::Vector3 kStagePosition{0, 3, 0};
    static constexpr Engine::Vector2 kRingColliderOffset{-0.33f, 3.76f};
    static constexpr float kRingColliderRadius = 0.1556f;
    static constexpr float kRingSinkPerSecond = 0.2f;

    Engine::Ref<Engine::SceneObject> UIbar;
    float BarRotateSpeed = 1;                         // seconds of progress per pimple
    bool BarAutoRotate = false;                       // needle phase: progress also runs without holding
    bool BarDisplay = true;                           // show the fill
    std::shared_ptr<Engine::SkeletonData> HuanAsset;  // template: the ring
    Engine::Ref<Engine::SkeletonAnimation> ZhenAnimation;
    Engine::Ref<Engine::SceneObject> collider;  // the pimple being worked
    Engine::Vector3 DragOffset{0, 0, 0};
    Engine::Vector2 DownSideOfSceen{0, -1300};
    int FinishCounter = 0;  // contacts so far, 0..6
    bool Collided = false;
    bool isOnDragging = false;
    bool OnDraging = false;  // ring phase
    float countSum = 0;
    float origDis = 0;
    float OnDraggingDistance = 0;
    bool AnimationDisplayed = false;
    std::vector<Engine::Ref<Engine::SpriteRenderer>> Circles;  // the hint circles
    std::vector<Engine::Ref<Engine::Collider2D>> Spines;       // the pimples
    std::shared_ptr<Engine::AudioClip> sound;

    void InitTool(const ToolInfo* info) override;
    int GetStepCount() override { return 3; }
    void MoveIn();
    void Update() override;
    // Ring phase on (uncalled by the game; a template may bind it).
    void SwitchToDraging();
    // Ring phase, held: the pull distance against DownSideOfSceen; true above 0.5 (uncalled).
    bool OnDrag();

    Engine::Collider2D* ContactTarget() const override;
    bool TakesContactFrom(const Engine::Collider2D& other) const override;
    bool Applying() const override { return Collided; }
    Engine::Vector3 PointerToTool() const override { return DragOffset; }

    static void Describe(Engine::TypeBuilder<JiDouTool>& t);

  protected:
    DragStyle Style() const override;
    bool CanDrag() const override { return !Collided; }
    void OnPress() override;
    void OnContact(Engine::Collider2D& other) override;

  private:
    void Progress(float dt);
    void NeedleFinish();
    void RingFinish();
    void ResetProgress();
    void HideHint(Engine::SceneObject* pimple);
    void BecomeRing();
    bool Live(const Engine::Collider2D* spine) const;
};

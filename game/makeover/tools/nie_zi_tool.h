#pragma once
// NieZiTool ("NieZi"): the player plucks the two nose hairs with tweezers.
//
//   start    the hairs are the scene objects "bimaoRight" and "bimaoLeft" (searched by name),
//            each given a box trigger covering its half of the nose's dotted box (`bimaozz`), so
//            the tips take a hair anywhere in the box; the bar is the first child; hint "ID_130"
//   arrival  the stage zooms to 1.3 (1 s), 1 s later turns to the nose (`bimaozz`, 1 s, with
//            the dotted outline), 0.5 s later the tweezers come in (1 s) and are ready
//   contact  with a hair still there: the tweezers snap onto it and pull while the input guard
//            is on (paused while it is off, no holding needed); at BarRotateSpeed seconds
//            (inclusive) the hair is gone; the second hair ends the step (the stage goes back)
// Only the two hairs count as contacts. Main thread only.
#include <memory>
#include <vector>

#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class SpriteRenderer;
}  // namespace Engine

class NieZiTool : public ContactTool {
  public:
    Engine::Ref<Engine::SceneObject> UIbar;
    float BarRotateSpeed = 1;
    Engine::Ref<Engine::SceneObject> collider;  // the hair being pulled
    Engine::Vector3 DragOffset{0, 0, 0};
    Engine::Vector2 DownSideOfSceen{0, 1300};
    bool Collided = false;
    bool isOnDragging = false;
    bool OnDraging = false;
    float OnDraggingDistance = 0;
    float origDis = 0;
    float countSum = 0;
    Engine::Ref<Engine::SceneObject> BiMaoRight, BiMaoLeft;  // the hairs
    float CameraOtho = 9;
    int finishCount = 0;
    std::shared_ptr<Engine::AudioClip> sound_babimao, jiazi;

    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void Update() override;
    bool OnDrag();

    Engine::Collider2D* ContactTarget() const override;
    bool TakesContactFrom(const Engine::Collider2D& other) const override;
    bool Applying() const override { return Collided; }
    Engine::Vector3 PointerToTool() const override { return DragOffset; }

    static void Describe(Engine::TypeBuilder<NieZiTool>& t);

  protected:
    DragStyle Style() const override;
    bool CanDrag() const override { return !Collided; }
    void OnContact(Engine::Collider2D& other) override;

  private:
    void Pull(float dt);
    void CoverNoseBox();
    Engine::Collider2D* HairCollider(const Engine::SceneObject* hair) const;
};

#pragma once
// Step components that judge what the player chose, dropped or rubbed; they answer their own
// step (the JQV_Base on their object) with OnRight, OnWrong, OnCall or JQV_End.
//
// Memory game:
//   ItemCompare                   data: the asset that identifies a card (two cards with the
//                                 same asset, or both without one, form a pair)
//   JQV__Componnet_RememberSetUp  when fired: the ItemCompare cards among the own object's
//                                 active children (itself included, hierarchy order) are
//                                 shuffled and dealt two by two, sprites[k] for pair k (k wraps
//                                 after the last sprite). An odd count logs "数量不对称" and
//                                 leaves the last card unpaired; no sprites: nothing dealt (logged)
//   JQV__Componnet_CompareTwo     fired with the chosen card: collects two cards in the step's
//                                 storeObjs, then OnRight (same asset) or OnWrong, empties the
//                                 list and 0.6 s later runs JudgeWin: JQV_End once no active
//                                 card is left under the own object's parent (no parent: logged,
//                                 never ends). The same card twice stays stored once; an object
//                                 without a card leaves the list.
// Pictures:
//   JQV__Componnet_CombineSteps   fired with a dropped picture (image + 2D collider): the
//                                 partner of its sprite (combines1[i] <-> combines2[i], both
//                                 ways) among the overlapping colliders' images: both hidden,
//                                 results[i] shown where the drop was, OnRight. An index the
//                                 other column or `results` lacks is logged and skipped.
//   JQV__Componnet_ChangeImgArr   fired while rubbing: the pointer's travel adds to addDis;
//                                 stage i of [selfImg, changeImgArr...] shows while addDis is
//                                 within the first (i + 1) / n of stayDis (the stage edges are a
//                                 32-bit running sum of stayDis / n, in stage order); a rub past
//                                 stayDis shows the last stage. Showing the last stage ends the step.
//   JQV__Componnet_CombineTwoState  its collider overlaps rightCol: OnRight; else wrongCol: OnWrong
//   JQV__Componnet_JudgeSame      the event object is judgeObj (empty: its own object): OnRight
//   JQV__Componnet_SwapSprite     the first overlapping object with a SwapSprite of the same
//                                 swapType: the two images swap sprites, OnCall(own object)
//   JQV__Componnet_TargetGetRightSprite  once fired: a frame after each primary release, the
//                                 slots are checked against the solution (withOrder: slot i
//                                 shows solution i; else each solution sprite shows somewhere):
//                                 OnRight every time it holds
//   JQV__Componnet_UseRightPos    "OnUse" while fired once: the target's (x, y) lies in
//                                 rightCollider: JQV_End
//
// The overlap query is every collider overlapping the given one, triggers included, no filter.
// Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "game/core/jqv_componnet.h"
#include "game/story/ijqv_on_use.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class Collider2D;
class Image;
class Sprite;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ItemCompare : public Engine::Behaviour {
  public:
    std::shared_ptr<Engine::Sprite> compare;

    static void Describe(Engine::TypeBuilder<ItemCompare>& t);
};

class JQV__Componnet_RememberSetUp : public JQV__Componnet {
  public:
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;

    void ActiveStuff(Engine::SceneObject* obj) override;
    // The card's asset, shown on the image of its object's first child's first child.
    void SetCompare(ItemCompare* itemCompare, std::shared_ptr<Engine::Sprite> compare);
    static void Describe(Engine::TypeBuilder<JQV__Componnet_RememberSetUp>& t);
};

class JQV__Componnet_CompareTwo : public JQV__Componnet {
  public:
    static constexpr float kJudgeWinDelay = 0.6f;

    void ActiveStuff(Engine::SceneObject* obj) override;
    void JudgeWin();
    static void Describe(Engine::TypeBuilder<JQV__Componnet_CompareTwo>& t);

  private:
    Engine::Routine JudgeWinLater();
};

class JQV__Componnet_CombineSteps : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Image>> combines1;
    std::vector<Engine::Ref<Engine::Image>> combines2;
    std::vector<Engine::Ref<Engine::Image>> results;
    std::vector<std::shared_ptr<Engine::Sprite>> combineSprits1;  // written when it starts
    std::vector<std::shared_ptr<Engine::Sprite>> combineSprits2;

    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_CombineSteps>& t);
};

class JQV__Componnet_ChangeImgArr : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Image> selfImg;
    float stayDis = 100;  // rub distance over all stages, in the image's world units
    std::vector<Engine::Ref<Engine::Image>> changeImgArr;
    float addDis = 0;  // written: distance rubbed so far
    std::optional<Engine::Vector3> lastPos;

    void ActiveStuff(Engine::SceneObject* obj) override;
    // The stage shown for a rubbed distance (0 .. n - 1), by the running sum described above.
    static size_t StageFor(float rubbed, float stayDis, size_t n);
    static void Describe(Engine::TypeBuilder<JQV__Componnet_ChangeImgArr>& t);
};

class JQV__Componnet_CombineTwoState : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Collider2D> selfCol;  // empty: the own collider (kept)
    Engine::Ref<Engine::Collider2D> rightCol;
    Engine::Ref<Engine::Collider2D> wrongCol;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_CombineTwoState>& t);
};

class JQV__Componnet_JudgeSame : public JQV__Componnet {
  public:
    Engine::Ref<Engine::SceneObject> judgeObj;  // empty: the own object (kept)

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_JudgeSame>& t);
};

class JQV__Componnet_SwapSprite : public JQV__Componnet {
  public:
    int swapType = 0;
    Engine::Ref<Engine::Collider2D> myCol;  // the own collider, taken when it starts
    Engine::Ref<Engine::Image> myImg;       // the own image, taken when it starts

    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_SwapSprite>& t);
};

class JQV__Componnet_TargetGetRightSprite : public JQV__Componnet {
  public:
    bool withOrder = false;
    std::vector<Engine::Ref<Engine::Image>> targetImgs;
    std::vector<Engine::Ref<Engine::Image>> rightSprites;
    std::vector<std::shared_ptr<Engine::Sprite>> rightSpriteArr;  // written when it starts

    void Start() override;
    void Update() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    // Whether the slots show the solution now.
    bool Solved() const;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_TargetGetRightSprite>& t);

  private:
    Engine::Routine CheckNextFrame();
};

class JQV__Componnet_UseRightPos : public JQV__Componnet, public IJQV_OnUse {
  public:
    Engine::Ref<Engine::Collider2D> rightCollider;
    Engine::Ref<Engine::Transform> target;  // empty when it starts: the own transform

    void Start() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    void OnUse() override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_UseRightPos>& t);
};

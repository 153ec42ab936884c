#pragma once
// Puzzle steps solved by bringing objects together. Each judges a drop when the message
// "OnUse" reaches its object (the container steps also on every primary release while they
// run) and answers through its own events: JQV_End fires its End components, OnWrong its
// OnWrong components.
//
//   JQV_Combine            while started: col2 overlaps col1 (empty: the own collider) -> JQV_End
//   JQV_Combine2Obj        while started: the first collider overlapping the own one, matched by
//                          object name: in onEndObj -> JQV_End; in onWrongObj -> OnWrong, or with
//                          hideWrongObj its object is hidden first, and with allWrongTrigger too
//                          OnWrong waits until every wrong object was dropped
//   JQV_ItemsCombine       a picture sequence: each accepted drop (a collider of `colliders`
//                          overlapping col1) is destroyed and shows the next image; the last
//                          image ends the step
//   JQV_ItemsCombineExt    a running total from startNum: each accepted drop adds its ItemInfo
//                          intValue; the images whose ItemInfo equals the total show; 24 ends
//                          the step, 30 answers OnWrong
//   JQV_UseItem            "OnUse" while started ends the step
//   JQV_UsetItemAllChildren  "OnUse" while started counts a use; as many uses as ItemUsers
//                          below it end the step
//   ItemUser               a use target under a use step: UseItem(image) takes an item showing
//                          targetItem's sprite and uses the step
//
// A container takes a drop out of its list of accepted colliders the moment it accepts it and
// never judges an object already on its way out, so one release judged twice in a frame (its
// own poll and an "OnUse") counts once. Main thread only.
#include <vector>

#include "game/core/jqv_base.h"
#include "game/story/ijqv_on_use.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class Collider2D;
class Image;
template <class C>
class TypeBuilder;
}  // namespace Engine

using ColliderRefs = std::vector<Engine::Ref<Engine::Collider2D>>;
using ImageRefs = std::vector<Engine::Ref<Engine::Image>>;

class JQV_Combine : public JQV_Base, public IJQV_OnUse {
  public:
    static constexpr int kMaxContacts = 10;

    Engine::Ref<Engine::Collider2D> col1;  // empty: the own collider (filled on first use)
    Engine::Ref<Engine::Collider2D> col2;  // the partner

    void OnUse() override;
    static void Describe(Engine::TypeBuilder<JQV_Combine>& t);
};

class JQV_Combine2Obj : public JQV_Base, public IJQV_OnUse {
  public:
    ColliderRefs onEndObj;
    ColliderRefs onWrongObj;
    bool hideWrongObj = false;
    bool allWrongTrigger = false;
    Engine::Ref<Engine::Collider2D> col1;  // the own collider, taken at each use
    ColliderRefs colliderList;             // wrong drops hidden so far

    void OnUse() override;
    static void Describe(Engine::TypeBuilder<JQV_Combine2Obj>& t);
};

class JQV_ItemsCombine : public JQV_Base {
  public:
    ImageRefs images;
    Engine::Ref<Engine::Collider2D> col1;  // the container
    ColliderRefs colliders;                // the accepted drops
    int index = 0;                         // the image shown
    ColliderRefs colliderArr;              // drops still accepted (from `colliders` when it starts)

    void Start() override;
    void Update() override;
    void OnUse();
    static void Describe(Engine::TypeBuilder<JQV_ItemsCombine>& t);

  private:
    void RefreshImages();
};

class JQV_ItemsCombineExt : public JQV_Base {
  public:
    static constexpr int kRightTotal = 24;
    static constexpr int kWrongTotal = 30;

    ImageRefs images;  // each with an ItemInfo: the total it shows at
    Engine::Ref<Engine::Collider2D> col1;
    ColliderRefs colliders;
    ColliderRefs colliderArr;
    int startNum = 16;  // the running total
    int index = 0;      // accepted drops

    void Start() override;
    void Update() override;
    void OnUse();
    static void Describe(Engine::TypeBuilder<JQV_ItemsCombineExt>& t);

  private:
    void RefreshImages();
};

class JQV_UseItem : public JQV_Base {
  public:
    // While started: ends the step and answers true; otherwise false.
    virtual bool OnUse();
    // The message "OnUse" (its answer is not needed there).
    void Use() { OnUse(); }
    static void Describe(Engine::TypeBuilder<JQV_UseItem>& t);
};

class ItemUser;

class JQV_UsetItemAllChildren : public JQV_UseItem {
  public:
    std::vector<Engine::Ref<ItemUser>> allItemUser;  // every ItemUser below it, when it starts
    int usedCount = 0;

    void Start() override;
    bool OnUse() override;
    static void Describe(Engine::TypeBuilder<JQV_UsetItemAllChildren>& t);
};

class ItemUser : public Engine::Behaviour {
  public:
    Engine::Ref<JQV_UseItem> jqvUseItem;  // own object's, else the parent's; found when it starts
    Engine::Ref<Engine::Image> targetItem;
    Engine::Ref<Engine::Image> actImg;  // may be empty: shown when the item is used

    void Start() override;
    // Uses `item` when the step runs and the item shows targetItem's sprite: the item goes
    // under the story HUD's flight parent and is destroyed, actImg shows, UsingItem() runs.
    bool UseItem(Engine::Image* item);
    virtual void UsingItem();
    static void Describe(Engine::TypeBuilder<ItemUser>& t);
};

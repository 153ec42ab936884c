#pragma once
// ItemContainer: a found item in the story HUD's item bar (added when it lands, see
// gamming_ui.h). The player drags it out of its slot:
//   begin drag / drag   the item follows the pointer (the pointer's screen point on the
//                       item's canvas plane, z = 0); on a drag, with useItemOnDrag, it is
//                       tested at once (JudgeItemUse)
//   end drag            JudgeItemUse(), then back to the middle of its slot (local position
//                       zero; after a merge that is the slot the merge left it in)
//
// JudgeItemUse(): the colliders overlapping the item's trigger (triggers included, no layer
// or depth filter, at most 10, in the physics world's order); for each whose object has an
// image:
//   - another bar item: merge when the two sprites form one pair of the level root's
//     itemsCombineArr (StoryLevelStuff::CombinePair): the partner leaves its slot and is
//     destroyed, this item shows itemsCombineFinalArr[k], the pair's step (when the list has
//     a non-empty entry k) gets OnCall(this item's object); then ResteItems() and stop;
//   - a use target (JQV__Component_StoryItemUser) whose itemIcon is this item's sprite: this
//     item leaves its slot and is destroyed, the target's step gets OnRight(); then
//     ResteItems() and stop; a target with another icon is skipped.
// Nothing matched: nothing happens. A merge or use outside a level (no level root) is skipped
// with a log line.
//
// When it starts: myImg = its object's image; a trigger box of 0.6 x the item's rect size.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"

namespace Engine {
class BoxCollider2D;
class Image;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ItemContainer : public Engine::Behaviour,
                      public Engine::IBeginDragHandler,
                      public Engine::IDragHandler,
                      public Engine::IEndDragHandler {
  public:
    static constexpr int kMaxContacts = 10;
    static constexpr float kColliderShare = 0.6f;

    bool useItemOnDrag = false;
    Engine::Ref<Engine::BoxCollider2D> myCol;
    Engine::Ref<Engine::Image> myImg;

    void Start() override;
    void OnBeginDrag(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData& e) override;

    // Returns whether the item merged or was used.
    bool JudgeItemUse();
    // Packs the bar and puts this item back to the middle of its slot.
    void ResteItems();

    static void Describe(Engine::TypeBuilder<ItemContainer>& t);

  private:
    void Follow(const Engine::PointerEventData& e);
};

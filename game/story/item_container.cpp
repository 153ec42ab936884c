/*
 * Lets the player drag an item out of its bar slot and drop it on another item or on a use target.
 * Begin and drag events move the object through Follow; the end of a drag, or each drag step when
 * useItemOnDrag is set, hands over to JudgeItemUse, which acts on the first match among the
 * overlapping colliders. That test needs the trigger box and image stored by Start and answers
 * false without them. Merge pairs and their results come from the level root, and the HUD resets
 * its items after a merge or use.
 */
#include "game/story/item_container.h"

#include <vector>

#include "game/core/jqv_base.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/physics_types.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/story/gamming_ui.h"
#include "game/story/story_item_components.h"
#include "game/story/story_level_stuff.h"

ENGINE_COMPONENT(ItemContainer, "ItemContainer")

void ItemContainer::Describe(Engine::TypeBuilder<ItemContainer>& t) {
    t.Base<Engine::Behaviour>()
        .Field("useItemOnDrag", &ItemContainer::useItemOnDrag)
        .Field("myCol", &ItemContainer::myCol)
        .Field("myImg", &ItemContainer::myImg);
}

void ItemContainer::Start() {
    Engine::SceneObject* o = sceneObject();
    myImg = o->Get<Engine::Image>();
    auto* box = o->Add<Engine::BoxCollider2D>();
    box->SetIsTrigger(true);
    // Without a RectTransform the box keeps its default size. A rect of 100 x 50 gives a box of 60
    // x 30.
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) {
        Engine::Rect r = rt->rect();
        box->SetSize({r.width * kColliderShare, r.height * kColliderShare});
    }
    myCol = box;
}

void ItemContainer::Follow(const Engine::PointerEventData& e) {
    Engine::Vector3 world{e.position.x, e.position.y, 0};
    if (Engine::Image* img = sceneObject()->Get<Engine::Image>())
        if (Engine::Canvas* canvas = img->canvas()) canvas->ScreenToWorldPoint(e.position, world);
    world.z = 0;
    transform()->SetPosition(world);
}

void ItemContainer::OnBeginDrag(Engine::PointerEventData& e) {
    Follow(e);
}

void ItemContainer::OnDrag(Engine::PointerEventData& e) {
    Follow(e);
    if (useItemOnDrag) JudgeItemUse();
}

void ItemContainer::OnEndDrag(Engine::PointerEventData&) {
    // The answer is not used: a merge also returns true, yet the merged item stays and must still
    // be centred, so the destroy request decides below.
    JudgeItemUse();
    // A used item is on its way out; the rest go back to the middle of their slot.
    if (!sceneObject()->destroyRequested()) transform()->SetLocalPosition({0, 0, 0});
}

bool ItemContainer::JudgeItemUse() {
    if (!myCol || !myImg) return false;
    std::vector<Engine::Collider2D*> hits = myCol->OverlapCollider(Engine::ContactFilter2D::NoFilter());
    // The cut comes before the filtering, so colliders without an image use up places among the
    // ten too.
    if (hits.size() > static_cast<size_t>(kMaxContacts)) hits.resize(kMaxContacts);
    std::vector<Engine::Ref<Engine::Collider2D>> contacts(hits.begin(), hits.end());
    const Engine::Sprite* mine = myImg->sprite().get();
    for (auto& ref : contacts) {
        Engine::Collider2D* hit = ref.Get();
        if (!hit) continue;
        Engine::SceneObject* other = hit->sceneObject();
        if (!other || other == sceneObject() || !other->Get<Engine::Image>()) continue;
        StoryLevelStuff* level = StoryLevelStuff::Instance();
        // An object with an ItemContainer is judged only as a merge partner: each path in this
        // branch continues or returns, so the use check below is not reached for it.
        if (auto* partner = other->Get<ItemContainer>()) {
            Engine::Image* theirs = other->Get<Engine::Image>();
            if (!level) {
                Engine::Log::Warning("Story", "a bar item met another outside a level: no merge table");
                continue;
            }
            int k = level->CombinePair(mine, theirs->sprite().get());
            if (k < 0) continue;
            (void)partner;
            // Detached before ResteItems runs below, so the partner no longer sits in its slot
            // when the bar is packed.
            other->transform()->SetParent(nullptr, true);
            Engine::SceneObject::Destroy(other);
            if (static_cast<size_t>(k) < level->itemsCombineFinalArr.size())
                myImg->SetSprite(level->itemsCombineFinalArr[k]);
            else
                Engine::Log::Warning("Story", "merge pair " + std::to_string(k) + " has no result sprite");
            if (static_cast<size_t>(k) < level->itemsCombineFinalOncallArr.size())
                if (JQV_Base* step = level->itemsCombineFinalOncallArr[k].Get()) step->OnCall(sceneObject());
            ResteItems();
            return true;
        }
        auto* user = other->Get<JQV__Component_StoryItemUser>();
        // The test of mine keeps an item without a sprite from matching a target whose icon is
        // empty.
        if (!user || !mine || user->itemIcon.get() != mine) continue;
        JQV_Base* step = other->Get<JQV_Base>();
        transform()->SetParent(nullptr, true);
        Engine::SceneObject::Destroy(sceneObject());
        if (step) step->OnRight();
        if (GammingUI* hud = GammingUI::Ins()) hud->ResetItems();
        return true;
    }
    return false;
}

void ItemContainer::ResteItems() {
    // Packing goes first, so the zero position is taken within the parent the item has afterwards.
    if (GammingUI* hud = GammingUI::Ins()) hud->ResetItems();
    transform()->SetLocalPosition({0, 0, 0});
}

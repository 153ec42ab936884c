/*
 * Runs puzzle steps that end when the right objects are brought together or used. A drop or use is
 * judged in OnUse, reached by message, by the container steps' own mouse poll or through ItemUser,
 * and is ignored unless the step is running. The two container steps share TakeDrop, which
 * consumes the accepted object, and then let RefreshImages choose the pictures and decide whether
 * the step is over. ItemUser checks the item's sprite, takes the item and passes the use on to the
 * step found in its Start.
 */
#include "game/story/item_use_steps.h"

#include <algorithm>

#include "game/core/item_info.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "game/story/gamming_ui.h"

ENGINE_COMPONENT(JQV_Combine, "JQV_Combine")
ENGINE_COMPONENT(JQV_Combine2Obj, "JQV_Combine2Obj")
ENGINE_COMPONENT(JQV_ItemsCombine, "JQV_ItemsCombine")
ENGINE_COMPONENT(JQV_ItemsCombineExt, "JQV_ItemsCombineExt")
ENGINE_COMPONENT(JQV_UseItem, "JQV_UseItem")
ENGINE_COMPONENT(JQV_UsetItemAllChildren, "JQV_UsetItemAllChildren")
ENGINE_COMPONENT(ItemUser, "ItemUser")

// Drag steps report a drop with the message "OnUse" to the object they name.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("OnUse", &JQV_Combine::OnUse);
    Engine::MessageTable::Register("OnUse", &JQV_Combine2Obj::OnUse);
    Engine::MessageTable::Register("OnUse", &JQV_ItemsCombine::OnUse);
    Engine::MessageTable::Register("OnUse", &JQV_ItemsCombineExt::OnUse);
    // Use() forwards to the virtual OnUse, so a subclass such as JQV_UsetItemAllChildren counts
    // the use instead of ending at once.
    Engine::MessageTable::Register("OnUse", &JQV_UseItem::Use);
}

namespace {

constexpr const char* kModule = "Story";

void Overlapping(const Engine::Collider2D* col, ColliderRefs& out) {
    out.clear();
    if (!col) return;
    for (Engine::Collider2D* c : col->OverlapCollider(Engine::ContactFilter2D::NoFilter()))
        out.emplace_back(c);
}

// Callers pass a non-null collider: an empty Ref reads null and would otherwise count as a match.
bool Holds(const ColliderRefs& list, const Engine::Collider2D* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& r) { return r.Get() == c; });
}

// Matches by object name, so a different object that shares a listed name is accepted as well;
// empty entries are skipped.
bool HoldsName(const ColliderRefs& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r && r->objectName() == name; });
}

// The first collider over `container` that is not on its way out, when it is one of
// `accepted`: taken out of `accepted` at once and its object destroyed. Null otherwise.
Engine::SceneObject* TakeDrop(const Engine::Collider2D* container, ColliderRefs& accepted) {
    ColliderRefs hits;
    Overlapping(container, hits);
    for (auto& ref : hits) {
        Engine::Collider2D* hit = ref.Get();
        if (!hit || hit->sceneObject()->destroyRequested()) continue;
        // Only the first live hit is judged. With hits [table, key] and only key accepted, the
        // drop is refused.
        if (!Holds(accepted, hit)) return nullptr;
        std::erase_if(accepted, [hit](const auto& r) { return r.Get() == hit; });
        Engine::SceneObject* dropped = hit->sceneObject();
        Engine::SceneObject::Destroy(dropped);
        // The object is already marked for destruction, so callers must read what they need from
        // it right away.
        return dropped;
    }
    return nullptr;
}

}  // namespace

void JQV_Combine::Describe(Engine::TypeBuilder<JQV_Combine>& t) {
    t.Base<JQV_Base>().Field("col1", &JQV_Combine::col1).Field("col2", &JQV_Combine::col2);
}
void JQV_Combine2Obj::Describe(Engine::TypeBuilder<JQV_Combine2Obj>& t) {
    t.Base<JQV_Base>()
        .Field("onEndObj", &JQV_Combine2Obj::onEndObj)
        .Field("onWrongObj", &JQV_Combine2Obj::onWrongObj)
        .Field("hideWrongObj", &JQV_Combine2Obj::hideWrongObj)
        .Field("allWrongTrigger", &JQV_Combine2Obj::allWrongTrigger);
}
void JQV_ItemsCombine::Describe(Engine::TypeBuilder<JQV_ItemsCombine>& t) {
    t.Base<JQV_Base>()
        .Field("images", &JQV_ItemsCombine::images)
        .Field("col1", &JQV_ItemsCombine::col1)
        .Field("colliders", &JQV_ItemsCombine::colliders)
        .Field("index", &JQV_ItemsCombine::index);
}
void JQV_ItemsCombineExt::Describe(Engine::TypeBuilder<JQV_ItemsCombineExt>& t) {
    t.Base<JQV_Base>()
        .Field("images", &JQV_ItemsCombineExt::images)
        .Field("col1", &JQV_ItemsCombineExt::col1)
        .Field("colliders", &JQV_ItemsCombineExt::colliders)
        .Field("startNum", &JQV_ItemsCombineExt::startNum)
        .Field("index", &JQV_ItemsCombineExt::index);
}
void JQV_UseItem::Describe(Engine::TypeBuilder<JQV_UseItem>& t) {
    t.Base<JQV_Base>();
}
void JQV_UsetItemAllChildren::Describe(Engine::TypeBuilder<JQV_UsetItemAllChildren>& t) {
    t.Base<JQV_UseItem>().Field("usedCount", &JQV_UsetItemAllChildren::usedCount);
}
void ItemUser::Describe(Engine::TypeBuilder<ItemUser>& t) {
    t.Base<Engine::Behaviour>().Field("targetItem", &ItemUser::targetItem).Field("actImg", &ItemUser::actImg);
}

// ---- Combine ----

void JQV_Combine::OnUse() {
    if (!isRunning()) return;
    if (!col1) col1 = Get<Engine::Collider2D>();
    if (!col1 || !col2) return;
    ColliderRefs hits;
    Overlapping(col1.Get(), hits);
    if (hits.size() > static_cast<size_t>(kMaxContacts)) hits.resize(kMaxContacts);
    if (Holds(hits, col2.Get())) JQV_End();
}

// ---- Combine2Obj ----

void JQV_Combine2Obj::OnUse() {
    if (!isRunning()) return;
    col1 = Get<Engine::Collider2D>();
    ColliderRefs hits;
    Overlapping(col1.Get(), hits);
    Engine::Collider2D* h = nullptr;
    for (auto& r : hits)
        if (r) {
            h = r.Get();
            break;
        }
    Engine::Log::Info(kModule, std::to_string(h ? 1 : 0));
    if (!h) return;
    Engine::Ref<Engine::Collider2D> hit(h);
    // Name and Ref are taken before JQV_End, whose End components may remove the object: the name
    // stays readable and the Ref is checked again below.
    const std::string name = h->objectName();
    if (HoldsName(onEndObj, name)) JQV_End();
    if (!HoldsName(onWrongObj, name)) return;
    if (hideWrongObj) {
        if (hit) hit->sceneObject()->SetActive(false);
        if (allWrongTrigger) {
            colliderList.push_back(hit);
            // With three entries in onWrongObj the first two drops stop here (1 < 3, 2 < 3) and
            // the third goes on to OnWrong. The list is not cleared, so later wrong drops pass
            // straight through.
            if (colliderList.size() < onWrongObj.size()) return;
        }
    }
    // Acts only while the step still runs: a name in both lists has ended it above.
    OnWrong();
}

// ---- ItemsCombine ----

void JQV_ItemsCombine::Start() {
    JQV_Base::Start();
    colliderArr = colliders;
    RefreshImages();
}

void JQV_ItemsCombine::Update() {
    if (isRunning() && Engine::Input::GetMouseButtonUp(0)) OnUse();
}

void JQV_ItemsCombine::OnUse() {
    if (!isRunning()) return;
    if (!TakeDrop(col1.Get(), colliderArr)) return;
    index += 1;
    RefreshImages();
}

void JQV_ItemsCombine::RefreshImages() {
    // An index outside the list, or an empty list, leaves the pictures as they are and does not
    // end the step.
    if (index < 0 || index >= static_cast<int>(images.size())) {
        Engine::Log::Warning(kModule, "images length error");
        return;
    }
    for (auto& img : images)
        if (img) img->SetEnabled(false);
    if (Engine::Image* shown = images[static_cast<size_t>(index)].Get()) shown->SetEnabled(true);
    // With three images the start shows 0, two accepted drops lead to index 2 = 3 - 1, and the
    // step ends. An empty last entry still ends it.
    if (index == static_cast<int>(images.size()) - 1) JQV_End();
}

// ---- ItemsCombineExt ----

void JQV_ItemsCombineExt::Start() {
    JQV_Base::Start();
    colliderArr = colliders;
    RefreshImages();
}

void JQV_ItemsCombineExt::Update() {
    if (isRunning() && Engine::Input::GetMouseButtonUp(0)) OnUse();
}

void JQV_ItemsCombineExt::OnUse() {
    // A drop is judged only while the step runs: one made before it started, or after it
    // ended, would change a total nobody is waiting for.
    if (!isRunning()) return;
    Engine::Ref<Engine::SceneObject> dropped(TakeDrop(col1.Get(), colliderArr));
    if (!dropped) return;
    // From the default 16, a drop worth 8 makes 24 and ends the step, while one worth 14 makes 30
    // and answers OnWrong. A drop without ItemInfo adds nothing to the total but still counts in
    // index.
    if (auto* info = dropped->Get<ItemInfo>())
        startNum += info->intValue;
    else
        Engine::Log::Warning(kModule, "drop '" + dropped->name() + "' carries no value: the total stays");
    index += 1;
    RefreshImages();
}

void JQV_ItemsCombineExt::RefreshImages() {
    // The index counts drops here and is not used as a subscript, so it may equal the size: three
    // images allow 0 to 3.
    if (index < 0 || index > static_cast<int>(images.size())) {
        Engine::Log::Warning(kModule, "images length error");
        return;
    }
    for (auto& img : images) {
        if (!img) continue;
        auto* info = img->sceneObject()->Get<ItemInfo>();
        // Chosen by total, not by place in the list: several images may show together, or none
        // when no value equals the total.
        img->SetEnabled(info && info->intValue == startNum);
    }
    // Only exact totals answer: going from 20 to 26 passes 24 without ending the step.
    if (startNum == kWrongTotal)
        OnWrong();
    else if (startNum == kRightTotal)
        JQV_End();
}

// ---- UseItem ----

bool JQV_UseItem::OnUse() {
    if (!isRunning()) return false;
    JQV_End();
    return true;
}

void JQV_UsetItemAllChildren::Start() {
    JQV_UseItem::Start();
    allItemUser.clear();
    for (ItemUser* u : sceneObject()->GetAllInChildren<ItemUser>(true)) allItemUser.emplace_back(u);
}

bool JQV_UsetItemAllChildren::OnUse() {
    if (!isRunning()) return false;
    usedCount += 1;
    // With three users and a count from 0, the third use ends the step. Nothing here checks who
    // sent the use, so a message counts like an ItemUser's call.
    if (usedCount == static_cast<int>(allItemUser.size())) JQV_End();
    return true;
}

// ---- ItemUser ----

void ItemUser::Start() {
    JQV_UseItem* use = Get<JQV_UseItem>();
    // Only the direct parent is tried after the own object; when neither has a use step, UseItem
    // refuses every item.
    if (!use)
        if (Engine::Transform* parent = transform()->parent())
            use = parent->sceneObject()->Get<JQV_UseItem>();
    jqvUseItem = use;
    if (!use) Engine::Log::Warning(kModule, "道具没有使用者");
}

bool ItemUser::UseItem(Engine::Image* item) {
    if (!item || !jqvUseItem || !jqvUseItem->isRunning() || !targetItem) return false;
    if (targetItem->sprite() != item->sprite()) return false;
    if (GammingUI* hud = GammingUI::Ins(); hud && hud->temp)
        item->transform()->SetParent(hud->temp.Get(), true);
    Engine::SceneObject::Destroy(item->sceneObject());
    if (actImg) actImg->SetEnabled(true);
    // Runs last, so whatever the step's end fires finds the item already taken and actImg on.
    UsingItem();
    return true;
}

void ItemUser::UsingItem() {
    if (jqvUseItem) jqvUseItem->OnUse();
}

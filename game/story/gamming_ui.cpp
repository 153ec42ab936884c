/*
 * Drives the shared story HUD in three strands: the task pill, the item bar and the win panel. A
 * found item goes through MovingItem, which picks a slot, to the Flight routine, which parks it
 * under `temp`, tweens it and parents it to the slot. A win goes from WinWaiting to ShowWin, which
 * records it and starts WinSequence, while RecordWaitingWin covers a level left before that
 * happens. The strands meet in CleanItems, which stops every routine of this component at once.
 * Methods that leave a level therefore record the waiting win first, stop the routines next and
 * hide the panel last.
 */
#include "game/story/gamming_ui.h"

#include <algorithm>
#include <vector>

#include "game/core/sound_controller.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/story/gaming_msg.h"
#include "game/story/item_container.h"
#include "game/story/jqv_tap.h"
#include "game/story/menu_controller.h"
#include "game/story/story_hud_components.h"
#include "game/story/story_level_stuff.h"
#include "game/story/story_text.h"

ENGINE_COMPONENT(GammingUI, "GammingUI")

// The HUD's buttons and the win panel's last layer bind these in the scene.
ENGINE_ON_LOAD {
    // The quoted names are what a message is looked up by, so a renamed method must keep its
    // string or the bindings that use it no longer find it.
    Engine::MessageTable::Register("HideWin", &GammingUI::HideWin);
    Engine::MessageTable::Register("ShowTask", &GammingUI::ShowTask);
    Engine::MessageTable::Register("ShowHint", &GammingUI::ShowHint);
    Engine::MessageTable::Register("CleanItems", &GammingUI::CleanItems);
}

void GammingUI::Describe(Engine::TypeBuilder<GammingUI>& t) {
    // `doing`, `hintMsg` and the private members are not described here: they are state of the
    // running game, not scene values.
    t.Base<Engine::Behaviour>()
        .Field("bannerItems", &GammingUI::bannerItems)
        .Field("temp", &GammingUI::temp)
        .Field("banner", &GammingUI::banner)
        .Field("hint", &GammingUI::hint)
        .Field("backBtn", &GammingUI::backBtn)
        .Field("hintStoryBtn", &GammingUI::hintStoryBtn)
        .Field("mainUI", &GammingUI::mainUI)
        .Field("taskGroup", &GammingUI::taskGroup)
        .Field("taskMsg", &GammingUI::taskMsg)
        .Field("winUI", &GammingUI::winUI)
        .Field("fadeGroup", &GammingUI::fadeGroup)
        .Field("skeleton", &GammingUI::skeleton)
        .Field("finishPic", &GammingUI::finishPic)
        .Field("finishMsg", &GammingUI::finishMsg)
        .Field("flightScaleUnit", &GammingUI::flightScaleUnit);
}

namespace {

constexpr const char* kModule = "Story";

// A null group is skipped, so callers can pass Ref::Get() unchecked. The alpha is set at once and
// a running fade is not stopped here, which is why HideWin kills its tweens before calling this.
void Show(Engine::CanvasGroup* g, bool visible) {
    if (!g) return;
    g->SetAlpha(visible ? 1.0f : 0.0f);
    g->SetBlocksRaycasts(visible);
}

// The item of a slot: its first child.
Engine::Transform* ItemOf(Engine::Transform* slot) {
    return slot && slot->childCount() > 0 ? slot->GetChild(0) : nullptr;
}

// The list follows child order, which is what "lowest slot" means elsewhere. It holds the slots
// themselves, so moving items between slots does not disturb it; a null bar gives an empty list.
std::vector<Engine::Transform*> Slots(Engine::Transform* bar) {
    std::vector<Engine::Transform*> out;
    if (!bar) return out;
    for (int i = 0; i < bar->childCount(); ++i) out.push_back(bar->GetChild(i));
    return out;
}

}  // namespace

void GammingUI::TopBtnInteractable(bool b) {
    if (backBtn) backBtn->SetInteractable(b);
    if (hintStoryBtn) hintStoryBtn->SetInteractable(b);
}

void GammingUI::BannerVisible(bool b) {
    Show(banner.Get(), b);
    Show(hint.Get(), b);
}

void GammingUI::MainUI_Visible(bool b) {
    Show(mainUI.Get(), b);
}

void GammingUI::ShowTask() {
    Engine::CanvasGroup* g = taskGroup.Get();
    if (!g) return;
    // A fade still running would go on writing alpha, undoing the zero set below or competing with
    // the new fade.
    Engine::Tweens::KillTarget(g);
    // An empty line would leave a bare pill over a closing talk or the win panel.
    if (taskKey_.empty()) {
        g->SetAlpha(0.0f);
        g->SetBlocksRaycasts(false);
        return;
    }
    Engine::Tweens::Fade(g, 1.0f, kTaskFadeSeconds);
    // Blocking starts together with the fade, not when the fade has finished.
    g->SetBlocksRaycasts(true);
}

void GammingUI::SetTaskMsg(const std::string& msg) {
    // A new task brings its own hint (the step's hint components follow its task line), so
    // the last step's hint never speaks for this one.
    if (msg != taskKey_) hintMsg.clear();
    // The comparison above needs the old key, so the assignment comes after it. Setting the same
    // task again keeps its hint, and a caller with a new task must set hintMsg after this call,
    // not before.
    taskKey_ = msg;
    SetStoryText(taskMsg.Get(), msg);
    // A text that is not empty leaves the pill as it is; it fades in when ShowTask is called.
    if (msg.empty()) ShowTask();
}

void GammingUI::ShowHint() {
    // `say` refers to a member string rather than a copy; that holds because ShowTask changes
    // neither hintMsg nor taskKey_.
    const std::string& say = hintMsg.empty() ? taskKey_ : hintMsg;
    if (say.empty()) return;
    ShowTask();
    if (GamingMsgCtr* msg = GamingMsgCtr::Ins()) msg->ShowMsg(say, Engine::Color::white());
}

void GammingUI::MovingItem(JQV_TapFind* tapFind) {
    MovingItem(tapFind ? tapFind->transform() : nullptr, nullptr, false);
}

Engine::Transform* GammingUI::EmptySlot() const {
    // A slot counts as taken once Flight has parented the item to it, so the target of a running
    // flight still reads as empty here; `doing` is what tells that a flight is on.
    for (Engine::Transform* slot : Slots(bannerItems.Get()))
        if (slot->childCount() == 0) return slot;
    return nullptr;
}

void GammingUI::MovingItem(Engine::Transform* item, std::shared_ptr<Engine::Sprite> itemIcon,
                           bool canUseOnDrag) {
    if (!item) return;
    // An item already in the bar, or on its way there, keeps its place: a second flight would
    // take a second slot for one item.
    if (item->sceneObject()->Get<ItemContainer>() || (temp && item->parent() == temp.Get())) {
        Engine::Log::Warning(kModule, "item '" + item->sceneObject()->name() + "' is already in the bar");
        return;
    }
    Engine::Transform* slot = EmptySlot();
    if (!slot) return;  // a full bar: the item stays where it is
    // The routine gets Refs instead of raw pointers because it looks at both objects again after
    // its wait, when either may be gone.
    StartRoutine(Flight(Engine::Ref<Engine::Transform>(item), Engine::Ref<Engine::Transform>(slot),
                        std::move(itemIcon), canUseOnDrag));
}

Engine::Routine GammingUI::Flight(Engine::Ref<Engine::Transform> item, Engine::Ref<Engine::Transform> slot,
                                  std::shared_ptr<Engine::Sprite> itemIcon, bool canUseOnDrag) {
    doing = true;
    Engine::Image* image = item->sceneObject()->Get<Engine::Image>();
    const Engine::Sprite* sprite = image ? image->sprite().get() : nullptr;
    float m = sprite ? std::max(sprite->rect().width, sprite->rect().height) : 0.0f;
    // Keeping the world position stops the item from jumping when its parent changes; the tween
    // then starts from where the player saw it.
    if (temp) item->SetParent(temp.Get(), true);
    Engine::Tweens::Move(item.Get(), slot->position(), kFlightSeconds);
    if (m > 0) {
        // For a 386 x 200 sprite m is 386, so the target scale is 193 / 386 * 100 = 50 with the
        // default unit, or 0.5 with a unit of 1.
        Engine::Tweens::Scale(item.Get(), kSlotPixels / m * flightScaleUnit, kFlightSeconds);
    } else {
        // Nothing to measure: the item flies at the size it has.
        Engine::Log::Warning(kModule, "found item '" + item->sceneObject()->name() +
                                          "' has no sprite: it flies without scaling");
    }
    co_await Engine::Wait::Seconds(kFlightSeconds);
    // The item or the slot may have been destroyed during the wait. `doing` has to be cleared on
    // this way out too, or the HUD would look busy for good.
    if (!item || !slot) {
        doing = false;
        co_return;
    }
    if (itemIcon && image) {
        // The tweened scale was worked out for the old sprite, so it is dropped before the icon
        // takes its native size.
        item->SetLocalScale({1, 1, 1});
        image->SetSprite(itemIcon);
        image->SetNativeSize();
    }
    item->SetParent(slot.Get(), true);
    // The container is added on arrival. Until then the parent `temp` marks the item as taken, and
    // MovingItem tests for both marks.
    auto* container = item->sceneObject()->Add<ItemContainer>();
    container->useItemOnDrag = canUseOnDrag;
    doing = false;
}

void GammingUI::ResetItems() {
    std::vector<Engine::Transform*> slots = Slots(bannerItems.Get());
    std::vector<Engine::Transform*> items;
    for (Engine::Transform* slot : slots)
        if (Engine::Transform* item = ItemOf(slot)) items.push_back(item);
    // Item i comes from slot i or a later one, so its target is already free. With A in slot 0 and
    // B in slot 2, A stays and B moves to slot 1.
    for (size_t i = 0; i < items.size() && i < slots.size(); ++i) {
        items[i]->SetParent(slots[i], false);
        items[i]->SetLocalPosition({0, 0, 0});
    }
    BannerVisible(true);
}

void GammingUI::ResetItems2() {
    StartRoutine(PackNextFrame());
}

Engine::Routine GammingUI::PackNextFrame() {
    std::vector<Engine::Transform*> slots = Slots(bannerItems.Get());
    std::vector<Engine::Ref<Engine::Transform>> items;
    // Collected from the last slot back and walked backwards again below, so the items still end
    // up in slot order.
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
        if (Engine::Transform* item = ItemOf(*it)) items.emplace_back(item);
    co_await Engine::Wait::Frame();
    // The slots are read again because the raw pointers from before the wait may be stale. An item
    // destroyed meanwhile is skipped without using up a place.
    slots = Slots(bannerItems.Get());
    size_t place = 0;
    for (auto it = items.rbegin(); it != items.rend() && place < slots.size(); ++it) {
        if (!*it) continue;
        (*it)->SetParent(slots[place++], false);
        (*it)->SetLocalPosition({0, 0, 0});
    }
    BannerVisible(true);
}

void GammingUI::CleanItems() {
    // Comes first so that no flight can resume and put its item into a bar being emptied.
    StopAllRoutines();
    std::vector<Engine::Transform*> slots = Slots(bannerItems.Get());
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
        if (Engine::Transform* item = ItemOf(*it)) {
            // Out of the slot now, so the bar reads empty in this frame already.
            item->SetParent(nullptr, true);
            Engine::SceneObject::Destroy(item->sceneObject());
        }
    if (Engine::Transform* caught = ItemOf(temp.Get())) {
        caught->SetParent(nullptr, true);
        Engine::SceneObject::Destroy(caught->sceneObject());
    }
    // A flight stopped midway does not reach its own reset of this flag.
    doing = false;
    hintMsg.clear();
    BannerVisible(true);
}

void GammingUI::ShowWin() {
    // Cleared before anything else, so RecordWaitingWin cannot record the same win a second time.
    waitingWin_ = {};
    Engine::Log::Info(kModule, "show win UI !");
    StoryLevelStuff* level = StoryLevelStuff::Instance();
    if (!level) {
        Engine::Log::Error(kModule, "a win without a level root: nothing to record or show");
        return;
    }
    if (MenuController* menu = MenuController::Ins()) menu->StoryLevelFinish(level->levelIndex);
    if (SoundController* sound = SoundController::Ins()) sound->PlaySound(SoundType::StoryWin);
    HideWin();
    // A second win restarts the panel from hidden rather than running two sequences at once.
    StopRoutine(winRoutine_);
    winRoutine_ = StartRoutine(WinSequence());
}

Engine::Routine GammingUI::WinSequence() {
    SetTaskMsg("");
    MainUI_Visible(true);
    if (StoryLevelStuff* level = StoryLevelStuff::Instance()) {
        if (finishPic) finishPic->SetSprite(level->finishPic);
        SetStoryText(finishMsg.Get(), level->levelFinishMsg);
    }
    if (Engine::CanvasGroup* win = winUI.Get()) {
        win->SetBlocksRaycasts(true);
        win->SetInteractable(true);
        Engine::Tweens::Fade(win, 1.0f, kWinFadeSeconds);
    }
    co_await Engine::Wait::Seconds(kWinFadeSeconds);
    if (skeleton) {
        skeleton->SetAnimation(0, "2", false);
        skeleton->AddAnimation(0, "3", true, 0);
    }
    // This wait runs even without a skeleton. The last layer starts to fade 0.6 + 0.6346 = 1.2346
    // s after the panel does and is full 0.2 s later.
    co_await Engine::Wait::Seconds(kWinAnimSeconds);
    if (Engine::CanvasGroup* last = fadeGroup.Get()) {
        Engine::Tweens::Fade(last, 1.0f, kWinLastLayerSeconds);
        last->SetBlocksRaycasts(true);
    }
    // Clears a task line that was set during the two waits above.
    SetTaskMsg("");
}

// Does not stop WinSequence itself; ShowWin, PutAwayWin and CloseLevel each see to that, or the
// sequence would fade the panel in again.
void GammingUI::HideWin() {
    // Hidden means hidden: a fade still running from an earlier win would bring it back.
    if (winUI) Engine::Tweens::KillTarget(winUI.Get());
    if (fadeGroup) Engine::Tweens::KillTarget(fadeGroup.Get());
    Show(winUI.Get(), false);
    Show(fadeGroup.Get(), false);
    if (skeleton) skeleton->SetAnimation(0, "1", false);
}

void GammingUI::WinWaiting(JQV__Component_StoryLevelWin* win) {
    waitingWin_ = Engine::Ref<JQV__Component_StoryLevelWin>(win);
}

void GammingUI::RecordWaitingWin() {
    JQV__Component_StoryLevelWin* win = waitingWin_.Get();
    // Emptied before use, so PutAwayWin followed by CloseLevel records the win once.
    waitingWin_ = {};
    if (!win) return;
    // The level's last step is done: the win is the player's even when the panel never shows,
    // and the panel must not open over the menu or the next level.
    win->StopWaiting();
    StoryLevelStuff* level = StoryLevelStuff::Instance();
    if (!level) return;
    Engine::Log::Info(kModule, Engine::Log::Cat("story level ", level->levelIndex,
                                                " left during its win delay: won without its panel"));
    if (MenuController* menu = MenuController::Ins()) menu->StoryLevelFinish(level->levelIndex);
}

void GammingUI::PutAwayWin() {
    RecordWaitingWin();
    // Stopped by its handle, so a flight or a packing routine goes on and the bar keeps its items,
    // unlike in CloseLevel.
    StopRoutine(winRoutine_);
    HideWin();
}

void GammingUI::CloseLevel() {
    RecordWaitingWin();
    CleanItems();  // also stops the win sequence
    HideWin();
}

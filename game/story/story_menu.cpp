#include "game/story/story_menu.h"

#include <algorithm>

#include "engine/anim/sequence.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/story/menu_controller.h"

ENGINE_COMPONENT(StoryMenu, "StoryMenu")
ENGINE_COMPONENT(StoryMenuItem, "StoryMenuItem")
ENGINE_COMPONENT(JQV__Component_StoryLevel, "JQV__Component_StoryLevel")

void StoryMenu::Describe(Engine::TypeBuilder<StoryMenu>& t) {
    t.Base<Engine::Behaviour>().Field("levelMenuIconArr", &StoryMenu::levelMenuIconArr);
}
void StoryMenuItem::Describe(Engine::TypeBuilder<StoryMenuItem>& t) {
    t.Base<Engine::Behaviour>()
        .Field("txtImages", &StoryMenuItem::txtImages)
        .Field("nextLevelImage", &StoryMenuItem::nextLevelImage);
}
void JQV__Component_StoryLevel::Describe(Engine::TypeBuilder<JQV__Component_StoryLevel>& t) {
    t.Base<JQV__Componnet>().Field("theLevel", &JQV__Component_StoryLevel::theLevel);
}

void StoryMenu::Start() {
    Refresh(false);
}

namespace {

// The stored count of open levels, within 1 (the first level always opens) and one past the
// last level (what winning the last level stores: every level open and won); a value outside is
// read as the nearest of them, with a log line.
int OpenLevels(int levelCount, bool logOutOfRange = true) {
    const int stored = Engine::Prefs::GetInt(MenuController::kUnlockStoryLevelKey, 1);
    const int top = std::max(1, levelCount) + 1;
    const int n = std::clamp(stored, 1, top);
    if (n != stored && logOutOfRange)
        Engine::Log::Warning("StoryMenu",
                             Engine::Log::Cat("\"", MenuController::kUnlockStoryLevelKey, "\" = ", stored,
                                              " lies outside 1 to ", top, ": read as ", n));
    return n;
}

}  // namespace

void StoryMenu::Refresh(bool animation) {
    const int count = static_cast<int>(levelMenuIconArr.size());
    const int n = OpenLevels(count);
    for (size_t j = 0; j < levelMenuIconArr.size(); ++j) {
        Engine::CanvasGroup* icon = levelMenuIconArr[j].Get();
        if (!icon) continue;
        if (animation) {
            icon->SetAlpha(0.0f);
            icon->SetBlocksRaycasts(true);
        }
        bool open = static_cast<int>(j) < n;
        icon->SetAlpha(open ? 1.0f : 0.0f);
        icon->SetBlocksRaycasts(open && iconsTakeTaps_);
        // Levels below the newest open one have been won; the newest is still new.
        if (auto* item = icon->sceneObject()->Get<StoryMenuItem>())
            item->ShowState(static_cast<int>(j) < n - 1, static_cast<int>(j) == n - 1);
        // The newest open level; once the last is won, that last level (its stars come in).
        if (animation && static_cast<int>(j) == std::min(n, count) - 1)
            if (auto* item = icon->sceneObject()->Get<StoryMenuItem>()) item->OnShow();
    }
}

void StoryMenu::SetIconsTakeTaps(bool take) {
    if (take == iconsTakeTaps_) return;
    iconsTakeTaps_ = take;
    // Refresh has said already when the stored value lies out of range.
    const int n = OpenLevels(static_cast<int>(levelMenuIconArr.size()), false);
    for (size_t j = 0; j < levelMenuIconArr.size(); ++j)
        if (Engine::CanvasGroup* icon = levelMenuIconArr[j].Get())
            icon->SetBlocksRaycasts(take && static_cast<int>(j) < n);
}

namespace {
void SetImageAlpha(Engine::Image* img, float a) {
    Engine::Tweens::KillTarget(img);
    Engine::Color c = img->color();
    c.a = a;
    img->SetColor(c);
}
}  // namespace

void StoryMenuItem::ShowState(bool won, bool fresh) {
    starAlpha_ = won ? 1.0f : kUnearnedStarAlpha;
    newAlpha_ = fresh ? 1.0f : 0.0f;
    for (auto& img : txtImages)
        if (img) SetImageAlpha(img.Get(), starAlpha_);
    if (nextLevelImage) SetImageAlpha(nextLevelImage.Get(), newAlpha_);
}

void StoryMenuItem::OnShow() {
    for (auto& img : txtImages)
        if (img) SetImageAlpha(img.Get(), 0.0f);
    if (nextLevelImage) SetImageAlpha(nextLevelImage.Get(), 0.0f);
    Engine::Sequence* seq = Engine::Sequence::Create();
    for (auto& img : txtImages)
        if (img) seq->Append(Engine::Tweens::Fade(img.Get(), starAlpha_, kFadeSeconds));
    if (nextLevelImage) seq->Append(Engine::Tweens::Fade(nextLevelImage.Get(), newAlpha_, kFadeSeconds));
}

void JQV__Component_StoryLevel::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (MenuController* menu = MenuController::Ins()) menu->MenuStartLevel(theLevel, true);
}

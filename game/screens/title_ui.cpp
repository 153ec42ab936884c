/*
 * Builds the row of step items for a level and keeps their states in step with the makeover.
 * InitTile removes the old copies, asks the character model for the level's tools and copies the
 * template for them. The state calls pick an item through ClampIndex and item(), then pass the
 * change to its ProgressItem. In DIY mode the finished bar is placed by SetPos instead of having
 * its first item highlighted.
 */
#include "game/screens/title_ui.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/screens/progress_item.h"

ENGINE_COMPONENT(TitleUI, "TitleUI")

namespace {
constexpr const char* kModule = "TitleUI";
constexpr const char* kLineName = "Line";
constexpr const char* kItemName = "Item";
}  // namespace

void TitleUI::Describe(Engine::TypeBuilder<TitleUI>& t) {
    t.Base<Engine::Behaviour>().Field("itemOne", &TitleUI::itemOne).Field("line", &TitleUI::line);
}

void TitleUI::InitTile(int levelIndex) {
    sceneObject()->SetActive(true);
    itemList.clear();
    curTitleTxt = {};  // the old items' counters go with them
    Engine::Transform* bar = transform();
    // Going from last to first keeps the indices still to visit valid even if a child leaves the
    // bar.
    for (int i = bar->childCount() - 1; i >= 0; --i) {
        Engine::Transform* child = bar->GetChild(i);
        if (!child) continue;
        const std::string& name = child->sceneObject()->name();
        if (name == kLineName || name == kItemName) continue;
        // Out of the layout at once: the destroy itself waits for the end of the frame.
        child->sceneObject()->SetActive(false);
        Engine::SceneObject::Destroy(child->sceneObject());
    }

    CanvasController* c = CanvasController::Ins();
    std::vector<std::string> tools;
    if (c)
        tools = c->charDescModel->GetLevelTools(levelIndex);
    else
        Engine::Log::Error(kModule, "no makeover controller: the step bar stays empty");
    if (Engine::SceneObject* l = line.Get()) l->SetActive(tools.size() > 1);

    Engine::SceneObject* tmpl = itemOne.Get();
    if (!tmpl && !tools.empty()) Engine::Log::Error(kModule, "the bar has no item template: no steps shown");
    for (const std::string& tool : tools) {
        if (!tmpl) break;
        Engine::SceneObject* copy = Engine::Instantiate(tmpl, bar);
        if (!copy) continue;
        copy->SetActive(true);
        // The clean-up loop spares children named "Line" or "Item", so a copy needs its tool's
        // name to be removed by the next InitTile.
        copy->SetName(tool);
        ProgressItem* item = copy->Get<ProgressItem>();
        if (!item) {
            Engine::Log::Error(kModule, "the item template carries no ProgressItem");
            Engine::SceneObject::Destroy(copy);
            // Stops instead of skipping, as further copies of the same template would lack the
            // component too.
            break;
        }
        item->InitItem(tool);
        itemList.emplace_back(item);
    }

    if (c && c->isDIY)
        SetPos();
    else
        HilightItem(0);
}

ProgressItem* TitleUI::item(int index) const {
    if (index < 0 || index >= itemCount()) return nullptr;
    return itemList[static_cast<size_t>(index)].Get();
}

int TitleUI::ClampIndex(int toolIndex) const {
    // std::clamp needs low <= high, which 0 and -1 would break. The -1 makes item() return
    // nullptr. With 5 items, -1 becomes 0 and 5 becomes 4.
    if (itemList.empty()) return -1;
    return std::clamp(toolIndex, 0, itemCount() - 1);
}

void TitleUI::HilightItem(int toolIndex) {
    ProgressItem* it = item(ClampIndex(toolIndex));
    if (!it) {
        curTitleTxt = {};
        return;
    }
    it->HilightCurItem();
    curTitleTxt = it->stepTxt;
}

void TitleUI::SetItemFinished(int toolIndex) {
    if (ProgressItem* it = item(ClampIndex(toolIndex))) it->SetFinished();
}

void TitleUI::ResetItem(int toolIndex) {
    if (ProgressItem* it = item(ClampIndex(toolIndex))) it->ResetItem();
}

void TitleUI::ShowStep(int toolIndex) {
    const int current = ClampIndex(toolIndex);
    for (int i = 0; i < itemCount(); ++i) {
        if (i < current)
            SetItemFinished(i);
        else if (i > current)
            ResetItem(i);
    }
    // On an empty bar current is -1 and the loop does nothing; this call then clears curTitleTxt.
    HilightItem(current);
}

// With n = 8, steps 0 to 2 give 0, step 3 gives 270 - 405 = -135, step 4 gives -270, and steps 5
// to 7 give 540 - 1080 = -540. The order of the tests matters for short bars: with n = 3 the
// second one would give 135 instead of 0.
int TitleUI::DiyBarX(int i, int n) {
    if (i <= 2) return 0;
    if (i > n - 4) return 540 - kItemWidth * n;
    return 270 - kItemWidth * i;
}

void TitleUI::SetPos() {
    CanvasController* c = CanvasController::Ins();
    if (!c) return;
    const int n = c->charDescModel->GetLevelToolCount(0);
    Engine::Vector3 p = transform()->localPosition();
    transform()->SetLocalPosition({static_cast<float>(DiyBarX(c->curDIYToolIndex, n)), p.y, 0});
}

/*
 * Shared steps for tools that offer styles on a strip. StripNames prepares the names and OpenStrip
 * shows them locked; SetCanChangeIcon unlocks them. After a pick, VariantIndex turns the position
 * into a variant and StoreVariant saves it.
 */
#include "game/makeover/tools/style_pick.h"

#include "game/core/config_mgr.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/tool_base.h"
#include "game/makeover/tool_select_panel.h"

namespace StylePick {

int ShowHoliday() {
    return Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday;
}

std::vector<std::string> StripNames(ToolBase& tool, const std::vector<std::string>& variants) {
    std::vector<std::string> names = variants;
    tool.HDClose(names);
    names = tool.IconSort(names);
    for (const std::string& name : names)
        if (name.find("hd") != std::string::npos) ++tool.hdCount;
    return names;
}

// With showHoliday at 1, the first hdCount strip positions stand for the last variants. For 2 hd
// names among 6 variants, positions 0 and 1 give 4 and 5, and positions 2 to 5 give 0 to 3.
int VariantIndex(int stripIndex, int hdCount, int variantCount, int showHoliday) {
    if (showHoliday != 1) return stripIndex;
    int v = stripIndex - hdCount;
    if (stripIndex < hdCount) v += variantCount;
    return v;
}

bool OpenStrip(const std::vector<std::string>& names, const std::string& stepName,
               std::function<void(int)> callback) {
    ToolSelectPanel* strip = ToolSelectPanel::Open(names, stepName, false, std::move(callback));
    if (!strip) {
        Engine::Log::Error("Tools", "the style strip for " + stepName + " could not be opened");
        return false;
    }
    strip->isCanChangeIcon = false;
    return true;
}

void SetCanChangeIcon(bool on) {
    if (ToolSelectPanel* strip = ToolSelectPanel::Get()) strip->isCanChangeIcon = on;
}

bool PickOnly() {
    CanvasController* controller = CanvasController::Ins();
    // DIY always goes on to painting, whatever the HUD shows.
    if (controller && controller->isDIY) return false;
    return MakeoverLinks::IsHudControlShown(MakeoverLinks::HudControl::NextLevelBtn);
}

void StoreVariant(const std::string& suffix, int variant) {
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* character = controller ? controller->curCharacterT.Get() : nullptr;
    const std::string owner = character ? character->sceneObject()->name() : std::string();
    if (owner.empty()) Engine::Log::Warning("Tools", "a style was picked with no character on stage");
    // With no character the key is the suffix alone, and the value is still saved.
    Engine::Prefs::SetInt(owner + suffix, variant);
    Engine::Prefs::Save();
}

}  // namespace StylePick

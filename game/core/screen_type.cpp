/*
 * Maps screen types to names and back through one constant table whose row number is the enum
 * value. The forward lookups index it after a range check, and the reverse lookup scans it.
 */
#include "game/core/screen_type.h"

#include <array>
#include <string>

namespace Core {
namespace {

struct Entry {
    std::string_view name;
    std::string_view field;
};

// Rows must stay in ScreenType order: DIYWindowUI has value 9 and reads the tenth row. A missing
// row would still compile and leave an empty last entry.
constexpr std::array<Entry, kScreenTypeCount> kTable{{
    {"HomePageCharSel", "homePageStartCharSel"},
    {"HomePageUI", "homePageUI"},
    {"GalleryUI", "galleryUI"},
    {"MainUI", "mainUI"},
    {"ToolSelectPanel", "toolSelectPanel"},
    {"StepSelectPanel", "stepSelectPanel"},
    {"SelectCharUI", "selectCharUI"},
    {"CaptureUI", "captureUI"},
    {"QuitGameUI", "quitGameUI"},
    {"DIYWindowUI", "_diyWindowUIUI"},
    {"LoadingUI", "loadingUI"},
    {"UnlockUI", "unlockUI"},
    {"SingleBtnPopupUI", "singleBtnPopupUI"},
    {"TipsMgrUI", "tipsMgrUI"},
    {"NotificationMgrUI", "notificationMgrUI"},
    {"SettingUI", "settingUI"},
    {"GuidePanelUI", "guidePanelUI"},
    {"TaskUI", "taskUI"},
    {"LevelFinishUI", "levelFinishUI"},
    {"RoleFinishUI", "roleFinishUI"},
    {"StepsDescriptionUI", "stepsDescriptionUI"},
    {"UpdateUI", "updateUI"},
    {"HolidayUI", "holidayUI"},
    {"ContactWeUI", "contactWeUI"},
}};

// Rejects Count (24) and cast values outside 0 to 23, which would index outside the table.
bool InRange(ScreenType type) {
    return static_cast<int>(type) >= 0 && static_cast<int>(type) < kScreenTypeCount;
}

}  // namespace

std::string_view ScreenTypeName(ScreenType type) {
    return InRange(type) ? kTable[static_cast<size_t>(type)].name : std::string_view("?");
}

std::string_view ScreenTemplateField(ScreenType type) {
    return InRange(type) ? kTable[static_cast<size_t>(type)].field : std::string_view("?");
}

std::string DefaultScreenTemplatePath(ScreenType type) {
    // Returns an empty path here, since the name lookup would otherwise put "?" into it.
    if (!InRange(type)) return {};
    return "Prefabs/UI/" + std::string(ScreenTypeName(type));
}

std::optional<ScreenType> ScreenTypeFromName(std::string_view name) {
    for (size_t i = 0; i < kTable.size(); ++i)
        if (kTable[i].name == name) return static_cast<ScreenType>(i);
    return std::nullopt;
}

}  // namespace Core

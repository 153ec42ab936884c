#pragma once
// Core::ScreenType: the 24 screens the screen manager knows, in the order UIMgr::OnInit
// registers their templates. A screen class names its own type:
//
//   class SettingUI : public Core::Base::UI::BaseUI {
//   public:
//       static constexpr Core::ScreenType kScreenType = Core::ScreenType::SettingUI;
//   };
#include <optional>
#include <string>
#include <string_view>

namespace Core {

enum class ScreenType {
    HomePageCharSel,
    HomePageUI,
    GalleryUI,
    MainUI,
    ToolSelectPanel,
    StepSelectPanel,
    SelectCharUI,
    CaptureUI,
    QuitGameUI,
    DIYWindowUI,
    LoadingUI,
    UnlockUI,
    SingleBtnPopupUI,
    TipsMgrUI,
    NotificationMgrUI,
    SettingUI,
    GuidePanelUI,
    TaskUI,
    LevelFinishUI,
    RoleFinishUI,
    StepsDescriptionUI,
    UpdateUI,
    HolidayUI,
    ContactWeUI,
    Count
};

inline constexpr int kScreenTypeCount = static_cast<int>(ScreenType::Count);

// The type's class name ("SettingUI"); "?" for Count.
std::string_view ScreenTypeName(ScreenType type);
// The name of UIMgr's template field for the type ("settingUI", "_diyWindowUIUI").
std::string_view ScreenTemplateField(ScreenType type);
// The packaged prefab the game scene sets for the type: "Prefabs/UI/" + the class name.
std::string DefaultScreenTemplatePath(ScreenType type);
std::optional<ScreenType> ScreenTypeFromName(std::string_view name);

}  // namespace Core

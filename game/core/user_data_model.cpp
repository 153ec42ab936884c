/*
 * Keeps the player's first launch date and running totals in Prefs, with no copy in the object, so
 * each getter reads the stored value afresh. Setters replace the stored value, so a caller that
 * counts up must read the total, add to it and write it back. InstallDuration builds on the launch
 * date.
 */
#include "game/core/user_data_model.h"

#include "game/core/app_const.h"
#include "game/core/game_clock.h"
#include "engine/io/prefs.h"

namespace VivoZa::Scripts {

Core::DateTime UserDataModel::FirstLaunchDateTime() const {
    // A missing or unparsable date reads as the current time and is not stored, so the install age
    // stays about zero until SetFirstLaunchDateTime has run.
    if (!Engine::Prefs::HasKey(FirstLaunchDateKey)) return Core::GameClock::Now();
    auto parsed = AppConst::NormalCultureInfo::ParseGeneral(Engine::Prefs::GetString(FirstLaunchDateKey));
    return parsed ? *parsed : Core::GameClock::Now();
}

void UserDataModel::SetFirstLaunchDateTime(const Core::DateTime& value) {
    Engine::Prefs::SetString(FirstLaunchDateKey, AppConst::NormalCultureInfo::FormatGeneral(value));
}

float UserDataModel::TotalEcpm() const {
    return Engine::Prefs::GetFloat(TotalEcpmKey, 0.0f);
}
void UserDataModel::SetTotalEcpm(float value) {
    Engine::Prefs::SetFloat(TotalEcpmKey, value);
}
int UserDataModel::TotalRewardNum() const {
    return Engine::Prefs::GetInt(TotalRewardNumKey, 0);
}
void UserDataModel::SetTotalRewardNum(int value) {
    Engine::Prefs::SetInt(TotalRewardNumKey, value);
}
int UserDataModel::TotalInterNum() const {
    return Engine::Prefs::GetInt(TotalInterNumKey, 0);
}
void UserDataModel::SetTotalInterNum(int value) {
    Engine::Prefs::SetInt(TotalInterNumKey, value);
}
int UserDataModel::TotalCompleteRoleNum() const {
    return Engine::Prefs::GetInt(TotalCompleteRoleNumKey, 0);
}
void UserDataModel::SetTotalCompleteRoleNum(int value) {
    Engine::Prefs::SetInt(TotalCompleteRoleNumKey, value);
}

int UserDataModel::InstallDuration() const {
    int64_t seconds = Core::GameClock::Now().TotalSeconds() - FirstLaunchDateTime().TotalSeconds();
    // Whole hours, truncated toward zero: 7199 seconds give 1. A clock set back before the first
    // launch can give a negative result.
    return static_cast<int>(seconds / 3600);
}

}  // namespace VivoZa::Scripts

// The conversion events the analytics hub fires on the player's ad value: the eCPM event on
// well-paid rewarded videos and the reward-count milestones.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/fun.h"
#include "game/core/game_clock.h"
#include "game/core/user_data_model.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/io/prefs.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/reward_history.h"
#include "game/services/tga_event.h"

using VivoZa::Scripts::AppConst;
using VivoZa::Scripts::UserDataModel;

namespace {

constexpr const char* kModule = "DaDianEventMgr";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The impression's ecpm as a float the statistics can add: finite, >= 0, within float range.
std::optional<float> ReadEcpm(const Engine::Json::Value& member) {
    std::optional<double> value;
    if (member.is_number())
        value = member.get<double>();
    else if (member.is_string())
        value = DaDianEventMgr::ParseDecimal(member.get_ref<const std::string&>());
    // The range is tested while the value is still a double, because converting one beyond float's
    // range is undefined. 1e39 is a finite double but is refused here.
    if (!value || !std::isfinite(*value) || *value < 0 ||
        *value > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*value);
}

std::string SpreadNameForThresholds() {
    return AppConst::IsGoogleAndroid() ? UserDataModel::Ins().GetCountry() : DaDianEventMgr::spreadName();
}

// Expects a checked ecpm and a caller that has already ruled out other ad types and an event
// already fired. The early returns leave the stored history untouched, so an impression without a
// usable row is not recorded.
void CheckEcpmThreshold(float ecpm) {
    const std::string spread = SpreadNameForThresholds();
    if (AppConst::IsGoogleAndroid()) Fun::Log(Engine::Log::Cat("spreadName=", spread));
    if (spread.empty()) return;
    const auto& rows = Core::Mgrs::ConfigMgr::Ins().configModel.spreadEcpmConfigDic;
    auto found = rows.find(spread);
    if (found == rows.end()) return;
    const auto& row = found->second;
    // Must come before the cast to size_t below: a negative count would become a huge one, and 0
    // would divide by zero.
    if (row.rewardCount < 1) {
        Engine::Log::Warning(kModule,
                             Engine::Log::Cat("the eCPM row of '", spread, "' asks for ", row.rewardCount,
                                              " impressions; the event is skipped"));
        return;
    }

    // One offset serves both Parse and ToJson, so the times are read and written back against the
    // same zone.
    const int offset = RewardHistory::DeviceOffsetMinutes();
    const Core::DateTime now = Core::GameClock::Now();
    auto history = RewardHistory::Parse(Engine::Prefs::GetString(DaDianEventMgr::kRewardHistoryKey), offset);
    // Appended last, which the mean below relies on: it takes the newest records from the end of
    // the list.
    history.push_back({now, ecpm});
    // Ages are fractional hours and the limit itself still counts: with timeLimit 24, a record
    // 86400 s old stays and one of 86401 s goes.
    std::erase_if(history, [&](const RewardHistory::RewardRecordData& r) {
        const double hours = static_cast<double>(now.TotalSeconds() - r.time.TotalSeconds()) / 3600.0;
        return hours > row.timeLimit;
    });

    const size_t count = static_cast<size_t>(row.rewardCount);
    if (history.size() >= count) {
        double sum = 0;
        // With rewardCount 3 and a history of 5, 10, 30, 40, the loop starts at index 1 and sums
        // 80, a mean of about 26.7. That fires for ecpmAvg 20; a mean of exactly 20 would not.
        for (size_t i = history.size() - count; i < history.size(); ++i) sum += history[i].ecpm;
        if (sum / static_cast<double>(count) > row.ecpmAvg) {
            const int64_t seconds =
                now.TotalSeconds() - UserDataModel::Ins().FirstLaunchDateTime().TotalSeconds();
            // Integer division drops the started minute: 3599 s gives 59.
            const int minutes = static_cast<int>(seconds / 60);
            // Marked before sending, so nothing that runs during the sends can fire it again.
            Engine::Prefs::SetInt(DaDianEventMgr::kEcpmEventStateKey, 1);
            Engine::Prefs::Save();
            DaDianEventMgr::LogCustomEvent(row.eventToken, {{"duration", ZorbSDK::PropertyValue{minutes}}});
            DaDianEventMgr::LogFirebaseEvent(row.eventToken);
            DaDianEventMgr::LogAppsFlyerEvent(row.eventToken);
            DaDianEventMgr::LogReYunEvent(row.eventToken);
            Fun::Log(row.eventToken + "已打点");
            return;
        }
    }
    // Reached when records are too few or the mean is too low; the pruned list, new impression
    // included, becomes the base for the next one.
    const std::string text = RewardHistory::ToJson(history, offset);
    Engine::Prefs::SetString(DaDianEventMgr::kRewardHistoryKey, text);
    Fun::Log("RewardHistory:" + text);
}

}  // namespace

std::optional<double> DaDianEventMgr::ParseDecimal(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (begin < end && text[begin] == '+') ++begin;  // from_chars takes '-' but not '+'
    if (begin == end) return std::nullopt;
    const char first = text[begin];
    // from_chars would also accept "inf" and "nan", so the first character has to be a digit, a
    // point or a minus.
    if (!((first >= '0' && first <= '9') || first == '.' || first == '-')) return std::nullopt;
    double value = 0;
    auto [stop, ec] =
        std::from_chars(text.data() + begin, text.data() + end, value, std::chars_format::general);
    // The whole trimmed text must be consumed: "12,5" stops at the comma and is refused rather
    // than read as 12. "1e999" fails through ec as out of range.
    if (ec != std::errc() || stop != text.data() + end || !std::isfinite(value)) return std::nullopt;
    return value;
}

void DaDianEventMgr::OnImpressionDataCallback(const std::string& data) {
    Engine::Json::Value doc;
    if (!Engine::Json::ParseText(data, doc) || !doc.is_object()) {
        Engine::Log::Warning(kModule, "impression data is not a JSON object; nothing recorded");
        return;
    }
    auto ecpmMember = doc.find("ecpm");
    if (ecpmMember == doc.end()) {
        Engine::Log::Warning(kModule, "impression data without \"ecpm\"; nothing recorded");
        return;
    }
    const std::optional<float> ecpm = ReadEcpm(*ecpmMember);
    if (!ecpm) {
        Engine::Log::Warning(kModule,
                             "impression data whose \"ecpm\" is not a finite number >= 0; nothing recorded");
        return;
    }
    auto adtypeMember = doc.find("adtype");
    // A missing or non-text adtype becomes "": the impression is still reported and added to the
    // total, but fails the "reward" test below.
    const std::string adtype =
        adtypeMember != doc.end() && adtypeMember->is_string() ? adtypeMember->get<std::string>() : "";

    LogCustomEvent("ImpressionData",
                   {{"adtype", ZorbSDK::PropertyValue{adtype}}, {"ecpm", ZorbSDK::PropertyValue{*ecpm}}});
    UserDataModel& user = UserDataModel::Ins();
    const float previous = user.TotalEcpm();
    // A stored total that is not finite restarts from 0; otherwise it would make every later sum
    // non-finite too.
    const float total = (std::isfinite(previous) ? previous : 0.0f) + *ecpm;
    if (std::isfinite(total))
        user.SetTotalEcpm(total);
    else
        Engine::Log::Warning(kModule, "the summed eCPM would overflow; the total is kept as it was");

    // These exits come after the event and the total, so both cover every impression with a valid
    // ecpm, whatever its type or channel.
    if (AppConst::IsHaiWaiIOS() || adtype != "reward") return;
    if (Engine::Prefs::GetInt(kEcpmEventStateKey, 0) == 1) return;
    CheckEcpmThreshold(*ecpm);
}

void DaDianEventMgr::LogRewardVideoCallback() {
    UserDataModel& user = UserDataModel::Ins();
    // The total rises by one per call and is stored before any event goes out, so the equality
    // test meets each milestone as the count passes it. A total of 3 updates only the user
    // property.
    const int total = user.TotalRewardNum() + 1;
    user.SetTotalRewardNum(total);
    TGAEvent::TrackUserUpdateProperty("user_rewardnum", total);
    if (total != 2 && total != 4 && total != 6) return;
    const std::string name = Engine::Log::Cat("im_reward_", total);
    LogFirebaseEvent(name);
    LogAppsFlyerEvent(name);
    LogCustomEvent(name);
}

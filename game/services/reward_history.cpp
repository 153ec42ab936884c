/*
 * Converts reward records to and from their stored JSON text. Parse passes each element's time to
 * ParseIsoTime and keeps the usable records, while ToJson goes the other way through FormatIsoTime
 * and ShortestDouble. The offset is a parameter throughout, so the conversions read neither the
 * clock nor the time zone; DeviceOffsetMinutes supplies the device's current value.
 */
#include "game/services/reward_history.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "engine/core/log.h"
#include "engine/io/json.h"

namespace RewardHistory {
namespace {

constexpr const char* kModule = "RewardHistory";

// Reads exactly `count` decimal digits at `pos`.
bool Digits(std::string_view text, size_t& pos, size_t count, int& out) {
    // Both pos and out change only on success, so a failed read leaves them as they were.
    if (pos + count > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The float as written in its shortest form, read back as a double, so 10.1f is stored as 10.1.
double ShortestDouble(float value) {
    // Widening 10.1f directly gives about 10.10000038, and those digits would land in the file.
    // to_chars without a precision writes the fewest digits that still identify the float, "10.1",
    // which from_chars then reads as a double. The plain widened value remains as the fallback.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double out = value;
    if (ec == std::errc()) std::from_chars(buffer, end, out);
    return out;
}

}  // namespace

std::optional<Core::DateTime> ParseIsoTime(std::string_view text, int localOffsetMinutes) {
    Core::DateTime t;
    size_t pos = 0;
    if (!Digits(text, pos, 4, t.year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, t.month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, t.day) || !Expect(text, pos, 'T') ||
        !Digits(text, pos, 2, t.hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, t.minute) ||
        !Expect(text, pos, ':') || !Digits(text, pos, 2, t.second))
        return std::nullopt;
    // Digits would accept 99 as a month, so the fields are checked as a date before TotalSeconds
    // works with them.
    if (!t.IsValid()) return std::nullopt;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        // A point must be followed by at least one digit: "17:12:16." is refused, "17:12:16.5"
        // reads as 17:12:16.
        if (pos == start) return std::nullopt;
    }
    // With no suffix the offset stays equal to the local one, and the shift further down becomes
    // zero.
    int offset = localOffsetMinutes;
    if (pos < text.size()) {
        const char sign = text[pos++];
        if (sign == 'Z') {
            offset = 0;
        } else if (sign == '+' || sign == '-') {
            int hours = 0, minutes = 0;
            if (!Digits(text, pos, 2, hours) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minutes) ||
                hours > 14 || minutes > 59)
                return std::nullopt;
            // The sign covers hours and minutes together: "-05:30" gives -(5 * 60 + 30) = -330.
            offset = (sign == '+' ? 1 : -1) * (hours * 60 + minutes);
        } else {
            return std::nullopt;
        }
    }
    if (pos != text.size()) return std::nullopt;
    // The written time is UTC plus its own offset, so adding the difference of the offsets makes
    // it local. For 17:12:16+01:00 on a device at 180 minutes, 180 - 60 = 120 minutes or 7200
    // seconds are added, giving 19:12:16.
    const int64_t seconds = t.TotalSeconds() + int64_t{localOffsetMinutes - offset} * 60;
    Core::DateTime local = Core::DateTime::FromTotalSeconds(seconds);
    // The shift can push a date at the edge of the valid range out of it, hence the second check.
    if (!local.IsValid()) return std::nullopt;
    return local;
}

std::string FormatIsoTime(const Core::DateTime& local, int localOffsetMinutes) {
    // The sign is printed separately, because dividing -330 directly would give -5 and -30 and put
    // a second minus before the minutes. From the magnitude 330 come 5 and 30, printed as
    // "-05:30"; an offset of 0 prints "+00:00".
    const int magnitude = std::abs(localOffsetMinutes);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.year, local.month,
                  local.day, local.hour, local.minute, local.second, localOffsetMinutes < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return buffer;
}

std::vector<RewardRecordData> Parse(std::string_view text, int localOffsetMinutes) {
    std::vector<RewardRecordData> records;
    // An empty text is simply a history with nothing in it, so it returns without the warning
    // below.
    if (text.empty()) return records;
    Engine::Json::Value doc;
    if (!Engine::Json::ParseText(text, doc) || !doc.is_array()) {
        Engine::Log::Warning(kModule, "the stored reward history is not a JSON array; starting an empty one");
        return records;
    }
    size_t dropped = 0;
    for (const auto& element : doc) {
        std::optional<Core::DateTime> time;
        std::optional<double> ecpm;
        if (element.is_object()) {
            auto t = element.find("time");
            if (t != element.end() && t->is_string())
                time = ParseIsoTime(t->get_ref<const std::string&>(), localOffsetMinutes);
            auto e = element.find("ecpm");
            if (e != element.end() && e->is_number()) ecpm = e->get<double>();
        }
        // The upper bound is tested on the double because the cast below is only defined for
        // values a float can hold.
        const bool usable = time && ecpm && std::isfinite(*ecpm) && *ecpm >= 0 &&
                            *ecpm <= static_cast<double>(std::numeric_limits<float>::max());
        if (!usable) {
            ++dropped;
            continue;
        }
        records.push_back({*time, static_cast<float>(*ecpm)});
    }
    if (dropped)
        Engine::Log::Warning(kModule, Engine::Log::Cat(dropped,
                                                       " unreadable record(s) of the stored reward "
                                                       "history dropped"));
    return records;
}

std::string ToJson(const std::vector<RewardRecordData>& records, int localOffsetMinutes) {
    // Written with the members in the order "time", "ecpm".
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const RewardRecordData& r : records) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["time"] = FormatIsoTime(r.time, localOffsetMinutes);
        object["ecpm"] = ShortestDouble(r.ecpm);
        array.push_back(std::move(object));
    }
    // The replace handler substitutes invalid UTF-8 instead of letting dump throw.
    return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int DeviceOffsetMinutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving time, so the result can
    // change during the year.
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace RewardHistory

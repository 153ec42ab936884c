#pragma once
// RewardHistory: the rewarded-video impressions the eCPM event counts, as the preference
// "RewardHistory" keeps them — a JSON array written indented, one object per impression:
//   {"time": "2026-12-17T17:12:16+01:00", "ecpm": 12.5}
// "time" is the local date and time in ISO 8601 form with the local offset from UTC.
//
// Reading is defensive: the text comes from storage that may be damaged or from an older
// build. Text that is not a JSON array reads as an empty history; inside the array, an element
// that is not an object with a readable "time" and a finite "ecpm" >= 0 is dropped (one log
// line for all of them) and the others are kept. A "time" with another offset than the device's
// is moved to the device's local time. Nothing here throws.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/date_time.h"

namespace RewardHistory {

struct RewardRecordData {
    Core::DateTime time;  // local
    float ecpm = 0;
    bool operator==(const RewardRecordData&) const = default;
};

// Offsets are minutes east of UTC.
std::vector<RewardRecordData> Parse(std::string_view text, int localOffsetMinutes);
std::string ToJson(const std::vector<RewardRecordData>& records, int localOffsetMinutes);

// "yyyy-MM-ddTHH:mm:ss" followed by "Z" or "+hh:mm" / "-hh:mm"; seconds may carry a fraction
// (dropped) and the offset may be left out (then taken as local). The result is local time.
std::optional<Core::DateTime> ParseIsoTime(std::string_view text, int localOffsetMinutes);
std::string FormatIsoTime(const Core::DateTime& local, int localOffsetMinutes);

// The device's offset from UTC now, in minutes east.
int DeviceOffsetMinutes();

}  // namespace RewardHistory

#pragma once
// Core::DateTime: a calendar date and time of day to the second, as the game stores and
// compares it. It carries no time zone: values are taken as the clock gave them (local time).
//
// The en-US general pattern (EnUsCulture) is the one text form the game stores dates in:
// "M/d/yyyy h:mm:ss AM|PM", e.g. "12/17/2026 5:12:16 PM". Formatting and parsing are our own
// and never depend on the machine's locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Core {

struct DateTime {
    int year = 1;    // 1..9999
    int month = 1;   // 1..12
    int day = 1;     // 1..days in the month
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    bool operator==(const DateTime&) const = default;
    // Ordering and arithmetic by seconds since 0001-01-01 00:00:00.
    int64_t TotalSeconds() const;
    static DateTime FromTotalSeconds(int64_t seconds);
    // False for out-of-range fields (month 13, February 30th, ...).
    bool IsValid() const;
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    // "2026-12-17 17:12:16", for log lines.
    std::string ToIsoString() const;
};

// The en-US culture's general date and time pattern.
struct EnUsCulture {
    static constexpr const char* name = "en-US";
    static std::string FormatGeneral(const DateTime& t);
    // Accepts exactly "M/d/yyyy h:mm:ss AM" or "... PM" (leading zeros allowed, AM/PM in any
    // case); anything else — day-first text, 24-hour text, impossible dates — is nullopt.
    static std::optional<DateTime> ParseGeneral(std::string_view text);
};

}  // namespace Core

/*
 * Converts calendar dates to and from a count of seconds since 0001-01-01 00:00:00, and writes and
 * reads them as text. Both directions of the count go through a day number worked out in 400-year
 * eras whose years start in March, so the leap day falls at a year's end. Converting and
 * formatting take the fields as they are; only IsValid checks their ranges, and ParseGeneral calls
 * it before it returns a date.
 */
#include "game/core/date_time.h"

#include <cctype>
#include <cstdio>

namespace Core {
namespace {
// Days from 0001-01-01 to y-m-d in the proleptic Gregorian calendar (civil-from-days inverse).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count to the year before: 0001-01-01 becomes year 0, day-of-year 306,
    // and the constants below bring that to day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 719162;  // 719162: days from 0001-01-01 to 1970-01-01
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Taking out the leap days first keeps the quotient within 0..399: on an era's last day,
    // 146096, it is 145999 / 365 = 399, where a plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Rounds towards minus infinity where C++ division truncates, so second -1 falls on day -1 with
// 86399 seconds left (23:59:59), not on day 0 with a negative time.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads 1..maxDigits decimal digits at text[pos].
bool ReadNumber(std::string_view text, size_t& pos, int maxDigits, int& out) {
    int digits = 0;
    int value = 0;
    // Stopping at maxDigits also keeps value from overflowing; a surplus digit stays unread, so
    // "123/" read as a month gives 12 and the caller's Expect then fails on '3'.
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0) return false;
    out = value;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}
}  // namespace

bool DateTime::IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DateTime::DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

bool DateTime::IsValid() const {
    // The month is tested before DaysInMonth, which answers 0 for a month outside 1..12.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

int64_t DateTime::TotalSeconds() const {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromTotalSeconds(int64_t seconds) {
    DateTime t;
    int64_t days = FloorDiv(seconds, 86400);
    int64_t rest = seconds - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string DateTime::ToIsoString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::string EnUsCulture::FormatGeneral(const DateTime& t) {
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 1.
    int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", t.month, t.day, t.year, hour12, t.minute,
                  t.second, t.hour < 12 ? "AM" : "PM");
    return buf;
}

std::optional<DateTime> EnUsCulture::ParseGeneral(std::string_view text) {
    size_t pos = 0;
    DateTime t;
    int hour12 = 0;
    if (!ReadNumber(text, pos, 2, t.month) || !Expect(text, pos, '/')) return std::nullopt;
    if (!ReadNumber(text, pos, 2, t.day) || !Expect(text, pos, '/')) return std::nullopt;
    size_t yearStart = pos;
    // ReadNumber accepts fewer digits than its limit, so the distance moved enforces exactly four;
    // minutes and seconds are held to two likewise.
    if (!ReadNumber(text, pos, 4, t.year) || pos - yearStart != 4 || !Expect(text, pos, ' '))
        return std::nullopt;
    if (!ReadNumber(text, pos, 2, hour12) || !Expect(text, pos, ':')) return std::nullopt;
    size_t minuteStart = pos;
    if (!ReadNumber(text, pos, 2, t.minute) || pos - minuteStart != 2 || !Expect(text, pos, ':'))
        return std::nullopt;
    size_t secondStart = pos;
    if (!ReadNumber(text, pos, 2, t.second) || pos - secondStart != 2 || !Expect(text, pos, ' '))
        return std::nullopt;
    // Exactly two characters must remain, which refuses trailing text and keeps both reads below
    // in bounds.
    if (text.size() - pos != 2) return std::nullopt;
    char a = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
    char m = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos + 1])));
    if (m != 'M' || (a != 'A' && a != 'P')) return std::nullopt;
    if (hour12 < 1 || hour12 > 12) return std::nullopt;
    // 12 AM becomes 0 and 12 PM becomes 12, the reverse of FormatGeneral.
    t.hour = hour12 % 12 + (a == 'P' ? 12 : 0);
    // Catches what the digit counts let through, such as 2/30 or minute 75.
    if (!t.IsValid()) return std::nullopt;
    return t;
}

}  // namespace Core

/*
 * Answers "now" from an installed source, or from the device's local time when the source is
 * empty.
 */
#include "game/core/game_clock.h"

#include <ctime>

namespace Core {
namespace {
GameClock::Source& Slot() {
    // A function-local static is built on first use, so it is ready even for calls made during
    // static initialization.
    static GameClock::Source source;
    return source;
}

DateTime DeviceNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    return t;
}
}  // namespace

DateTime GameClock::Now() {
    return Slot() ? Slot()() : DeviceNow();
}

void GameClock::SetSource(Source source) {
    Slot() = std::move(source);
}

}  // namespace Core

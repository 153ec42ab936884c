#pragma once
// Core::GameClock: the one place the game asks for the calendar date and time ("now").
// The app leaves the default source (the device's local time); tests install a fixed source
// so nothing depends on the wall clock.
#include <functional>

#include "game/core/date_time.h"

namespace Core {

class GameClock {
  public:
    using Source = std::function<DateTime()>;
    static DateTime Now();
    // An empty source restores the device clock.
    static void SetSource(Source source);
};

}  // namespace Core

#pragma once
// What the story mode tells analytics: the three calls it makes, routed through the screens'
// analytics hook (ScreenLinks::LogCustomEvent), which writes the development log while no
// analytics service is installed.
//   TrackStoryIndexEvent(name, index, duration)  event `name` with "index" and "duration" (s)
//   TrackUserUpdateProperty(name, value)         the user property `name` ("user_" + name)
//   TrackCommonEvent(name)                        event `name` without properties
#include <string>

namespace StoryAnalytics {

void TrackStoryIndexEvent(const std::string& name, int index, float duration);
void TrackUserUpdateProperty(const std::string& name, int value);
void TrackCommonEvent(const std::string& name);

}  // namespace StoryAnalytics

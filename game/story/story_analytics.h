#pragma once
// What the story mode tells analytics: the three calls it makes, sent through the analytics
// event builders (TGAEvent) to the host's analytics object (nothing without one).
//   TrackStoryIndexEvent(name, index, duration)  event `name` with "story_index" and "duration" (s)
//   TrackUserUpdateProperty(name, value)         the user property `name` = value
//   TrackCommonEvent(name)                        event `name` without properties
#include <string>

namespace StoryAnalytics {

void TrackStoryIndexEvent(const std::string& name, int index, float duration);
void TrackUserUpdateProperty(const std::string& name, int value);
void TrackCommonEvent(const std::string& name);

}  // namespace StoryAnalytics

#include "game/story/story_analytics.h"

#include "game/core/links/screen_links.h"

namespace StoryAnalytics {

void TrackStoryIndexEvent(const std::string& name, int index, float duration) {
    ScreenLinks::LogCustomEvent(name, {{"index", static_cast<double>(index)}, {"duration", duration}});
}

void TrackUserUpdateProperty(const std::string& name, int value) {
    ScreenLinks::LogCustomEvent("user_" + name, {{name, static_cast<double>(value)}});
}

void TrackCommonEvent(const std::string& name) {
    ScreenLinks::LogCustomEvent(name, {});
}

}  // namespace StoryAnalytics

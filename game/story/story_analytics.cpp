/*
 * Plain forwards: each function hands its arguments unchanged to the TGAEvent function of the same
 * name, so callers depend on this namespace alone.
 */
#include "game/story/story_analytics.h"

#include "game/services/tga_event.h"

namespace StoryAnalytics {

void TrackStoryIndexEvent(const std::string& name, int index, float duration) {
    TGAEvent::TrackStoryIndexEvent(name, index, duration);
}

void TrackUserUpdateProperty(const std::string& name, int value) {
    TGAEvent::TrackUserUpdateProperty(name, value);
}

void TrackCommonEvent(const std::string& name) {
    TGAEvent::TrackCommonEvent(name);
}

}  // namespace StoryAnalytics

/*
 * Turns typed arguments into property sets and passes them to the analytics bridge. Event builders
 * go through Track, apart from the one without properties; user properties and Adjust tokens use
 * bridge calls of their own. The class keeps no state, so calls need no order. Property names are
 * plain strings, so a changed spelling here changes what is reported.
 */
#include "game/services/tga_event.h"

#include "game/services/analytics.h"
#include "game/services/event_properties.h"

using ZorbSDK::Analytics;
using ZorbSDK::EventProperties;

namespace {
// The properties are often a temporary that lives until this call returns, so the pointer passed
// on is valid for the length of the call only.
void Track(const std::string& eventName, const EventProperties& properties) {
    Analytics::SetThinkTrackEvent(eventName, &properties);
}
}  // namespace

void TGAEvent::TrackCommonEvent(const std::string& eventName) {
    // A null pointer stands for no properties at all, as opposed to an empty set.
    Analytics::SetThinkTrackEvent(eventName, nullptr);
}
void TGAEvent::TrackStoryIndexEvent(const std::string& eventName, int index, float duration) {
    Track(eventName, {{"story_index", index}, {"duration", duration}});
}
// Leaves "duration" out altogether instead of sending zero.
void TGAEvent::TrackStoryIndexEvent(const std::string& eventName, int index) {
    TrackStoryEvent(eventName, "story_index", index);
}
void TGAEvent::TrackStoryEvent(const std::string& eventName, const std::string& key, int value) {
    Track(eventName, {{key, value}});
}
void TGAEvent::TrackFinishEvent(const std::string& eventName, float duration) {
    Track(eventName, {{"duration", duration}});
}
// The key is "index", distinct from the "story_index" of the story builders.
void TGAEvent::TrackIndexEvent(const std::string& eventName, int index) {
    Track(eventName, {{"index", index}});
}
void TGAEvent::TrackIndexEventExt(const std::string& eventName, const std::string& key1, int value1,
                                  const std::string& key2, int value2) {
    Track(eventName, {{key1, value1}, {key2, value2}});
}
void TGAEvent::TrackHintIndexEvent(const std::string& eventName, const std::string& gameType, int index) {
    Track(eventName, {{"game", gameType}, {"index", index}});
}
void TGAEvent::TrackGetPropEvent(const std::string& eventName, int icon) {
    Track(eventName, {{"icon", icon}});
}
void TGAEvent::TrackProductNameEvent(const std::string& productName) {
    Track("app_open", {{"name", productName}});
}
// The event name is fixed: (3, 42.5f, 1) sends "win" with stage 3, duration 42.5 and skip 1.
void TGAEvent::TrackPodLevelFinishEvent(int stage, float duration, int skip) {
    Track("win", {{"stage", stage}, {"duration", duration}, {"skip", skip}});
}
void TGAEvent::TrackUserUpdateProperty(const std::string& propertyName, int value) {
    EventProperties p{{propertyName, value}};
    Analytics::SetThinkUser(&p);
}
// A string literal picks this overload, as it does not convert to int.
void TGAEvent::TrackUserUpdateProperty(const std::string& propertyName, const std::string& value) {
    EventProperties p{{propertyName, value}};
    Analytics::SetThinkUser(&p);
}
void TGAEvent::TrackSetUserAddProperty(const std::string& userProperty, int n) {
    EventProperties p{{userProperty, n}};
    Analytics::SetThinkUserAdd(&p);
}
void TGAEvent::TrackSetUserOneceProperty(const std::string& userProperty, int n) {
    EventProperties p{{userProperty, n}};
    Analytics::SetThinkUserOnce(&p);
}
void TGAEvent::LogAdjustEvent(const std::string& eventTrack) {
    Analytics::LogAdjustEvent(eventTrack);
}

#pragma once
// TGAEvent: the analytics event builders of the story mode, the ad rules and the threshold
// events. Each sends through the analytics bridge (ZorbSDK::Analytics), so a host without the
// analytics object receives nothing.
//
//   builder                                       bridge operation     event          properties
//   TrackCommonEvent(name)                        SetThinkTrackEvent   name           none
//   TrackStoryIndexEvent(name, index, duration)   SetThinkTrackEvent   name           "story_index",
//   "duration" TrackStoryIndexEvent(name, index)             SetThinkTrackEvent   name "story_index"
//   TrackStoryEvent(name, key, value)             SetThinkTrackEvent   name           key
//   TrackFinishEvent(name, duration)              SetThinkTrackEvent   name           "duration"
//   TrackIndexEvent(name, index)                  SetThinkTrackEvent   name           "index"
//   TrackIndexEventExt(name, k1, v1, k2, v2)      SetThinkTrackEvent   name           k1, k2
//   TrackHintIndexEvent(name, game, index)        SetThinkTrackEvent   name           "game", "index"
//   TrackGetPropEvent(name, icon)                 SetThinkTrackEvent   name           "icon"
//   TrackProductNameEvent(product)                SetThinkTrackEvent   "app_open"     "name"
//   TrackPodLevelFinishEvent(stage, dur, skip)    SetThinkTrackEvent   "win"          "stage", "duration",
//   "skip" TrackUserUpdateProperty(name, int|string)     SetThinkUser                        name
//   TrackSetUserAddProperty(name, n)              SetThinkUserAdd                     name
//   TrackSetUserOneceProperty(name, n)            SetThinkUserOnce                    name
//   LogAdjustEvent(token)                         LogAdjustEvent
// Main thread only.
#include <cstdint>
#include <string>

class TGAEvent {
  public:
    static void TrackCommonEvent(const std::string& eventName);
    static void TrackStoryIndexEvent(const std::string& eventName, int index, float duration);
    static void TrackStoryIndexEvent(const std::string& eventName, int index);
    static void TrackStoryEvent(const std::string& eventName, const std::string& key, int value);
    static void TrackFinishEvent(const std::string& eventName, float duration);
    static void TrackIndexEvent(const std::string& eventName, int index);
    static void TrackIndexEventExt(const std::string& eventName, const std::string& key1, int value1,
                                   const std::string& key2, int value2);
    static void TrackHintIndexEvent(const std::string& eventName, const std::string& gameType, int index);
    static void TrackGetPropEvent(const std::string& eventName, int icon);
    static void TrackProductNameEvent(const std::string& productName);
    static void TrackPodLevelFinishEvent(int stage, float duration, int skip);
    static void TrackUserUpdateProperty(const std::string& propertyName, int value);
    static void TrackUserUpdateProperty(const std::string& propertyName, const std::string& value);
    static void TrackSetUserAddProperty(const std::string& userProperty, int n);
    static void TrackSetUserOneceProperty(const std::string& userProperty, int n);
    static void LogAdjustEvent(const std::string& eventTrack);
};

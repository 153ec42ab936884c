#pragma once
// AnimationState: which animations play on a skeleton, on numbered tracks. Each track has a
// current entry and a queue; every Update advances the current entries, fires their callbacks
// and moves queued entries in; Apply poses a skeleton from the current entries (setup pose
// first, then track 0, 1, ... — a higher track overrides what it keys).
//
// Timing, exactly (Update(dt) once per frame, in the Animation phase):
// - Nothing fires inside SetAnimation / AddAnimation / ClearTrack(s): an entry starts at the
//   next Update (Start, then the whole frame's time: a 1 s animation set before frame 1 is
//   at 1/60 s after it), and an entry replaced or cleared gets its End at the next Update,
//   before the entry that replaced it starts.
// - Start: once, when the entry becomes current and updates for the first time.
// - Event: when the entry's time passes an event key (an event at 0 fires on the first update
//   of each loop; one at the end fires on the frame that reaches the end).
// - Complete: each time a loop ends (a looping entry keeps playing); once for a non-looping
//   entry, which then holds its last frame until replaced.
// - End: when the entry stops being current (replaced, cleared, or followed by a queued entry).
// - AddAnimation(track, name, loop, delay) queues after the last entry of the track. delay > 0:
//   the new entry starts once the entry before it has played `delay` seconds; delay <= 0: when
//   the entry before it reaches the end of its animation (for a looping one, the end of the
//   loop in progress), moved earlier by -delay. The part of the frame past that point goes to
//   the new entry. On an empty track the entry becomes current and waits `delay` seconds.
// - Time scale: the state's and each entry's multiply the frame time; 0 holds the current
//   frame (nothing moves or fires; entries still start).
// - An unknown animation name is logged; its entry starts and completes at the next Update
//   (whatever its loop flag or time scale), so a flow waiting for Complete never hangs.
// Callbacks run the entry's handlers, then the state's. An exception from a handler is logged
// and the update goes on. A handler may set, add or clear animations; what it sets starts at
// the next Update.
//
// Entries belong to the state. A TrackEntry* stays valid until the Update after its End; hold a
// Ref<TrackEntry> to keep one longer (it reads absent once the entry ended or was dropped).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace Engine {

class AnimationState;

class TrackEntry : public Object {
  public:
    const std::string& animationName() const { return animationName_; }
    const AnimationData* animation() const { return animation_; }  // null: unknown name
    int trackIndex() const { return track_; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // As given to AddAnimation (0 for SetAnimation).
    float delay() const { return delay_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    // Seconds this entry has played (its own time scale applied).
    float trackTime() const { return static_cast<float>(trackTime_); }
    // Puts the entry at `seconds` of play, as if it had played that long, firing nothing: a
    // looping entry counts the loops before that point as done. Events and Complete fire only
    // for time that passes afterwards (an event exactly at the new time does not fire). A
    // non-looping entry keeps its completion state. Negative values are taken as 0.
    void SetTrackTime(float seconds);
    // Where in the animation the pose is: looped, or held at the end.
    float animationTime() const;
    // The animation's length; 0 for an unknown animation.
    float duration() const;
    int completedLoops() const { return completedLoops_; }
    bool isStarted() const { return started_; }
    bool isComplete() const { return completedLoops_ > 0; }

    MulticastDelegate<void(TrackEntry&)> onStart;
    MulticastDelegate<void(TrackEntry&)> onComplete;
    MulticastDelegate<void(TrackEntry&)> onEnd;
    MulticastDelegate<void(TrackEntry&, const SkeletonEvent&)> onEvent;

  private:
    friend class AnimationState;
    TrackEntry() = default;
    void Retire() { MarkDestroyed(); }
    std::string animationName_;
    const AnimationData* animation_ = nullptr;
    int track_ = 0;
    bool loop_ = false;
    float delay_ = 0;
    float timeScale_ = 1;
    double startAt_ = 0;  // queued: the previous entry's time at which this one takes over
    double wait_ = 0;     // current on an empty track: seconds before it starts
    double trackTime_ = 0;
    int completedLoops_ = 0;
    bool started_ = false;
    bool loopFresh_ = true;  // the current loop has not passed any time yet
    bool ended_ = false;
};

class AnimationState {
  public:
    // `data` must not be null.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Replaces the track's current entry and drops its queue.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay);
    void ClearTrack(int track);
    void ClearTracks();
    // The current entry (started or about to start), or null.
    TrackEntry* GetCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    void Update(float deltaSeconds);
    void Apply(Skeleton& skeleton) const;

    bool HasAnimation(const std::string& name) const { return data_->HasAnimation(name); }
    // Seconds; -1 for an unknown animation.
    float FindAnimationDuration(const std::string& name) const { return data_->AnimationDuration(name); }
    const SkeletonData& data() const { return *data_; }

    MulticastDelegate<void(TrackEntry&)> onStart;
    MulticastDelegate<void(TrackEntry&)> onComplete;
    MulticastDelegate<void(TrackEntry&)> onEnd;
    MulticastDelegate<void(TrackEntry&, const SkeletonEvent&)> onEvent;

  private:
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::deque<std::shared_ptr<TrackEntry>> queue;
    };
    std::shared_ptr<TrackEntry> MakeEntry(int track, const std::string& name, bool loop);
    Track& TrackAt(int track);
    void UpdateTrack(size_t track, double delta);
    void Advance(TrackEntry& e, double amount);
    void FireEvents(TrackEntry& e, double from, double to, bool inclusive);
    void FireStart(TrackEntry& e);
    void FireComplete(TrackEntry& e);
    void FireEnd(TrackEntry& e);
    void FireEvent(TrackEntry& e, const SkeletonEvent& ev);
    void Drop(std::shared_ptr<TrackEntry> e);
    void Retire(std::shared_ptr<TrackEntry> e);
    // Drops the queue; a current entry that started ends (its End comes later), one that did not is dropped.
    void Empty(Track& t);
    bool Replaced(size_t track, const TrackEntry* e) const;

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Track> tracks_;
    std::vector<std::shared_ptr<TrackEntry>> pendingEnds_;  // End at the next Update
    std::vector<std::shared_ptr<TrackEntry>> retired_;      // freed at the next Update
    float timeScale_ = 1;
};

}  // namespace Engine

/*
 * Plays queued animations on numbered tracks and poses a skeleton from them. Setting, adding and
 * clearing only change tracks and lists; Update then fires the pending Ends and spends the frame
 * time track by track, where UpdateTrack handles waiting, starting and hand-over, and Advance
 * moves one entry's time and fires its events and completions. Handlers may change the tracks in
 * the middle of this, so the code checks after firing whether its entry is still current. Apply
 * reads the resulting times and fires nothing.
 */
#include "engine/anim/skeleton_animation_state.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/log.h"

namespace Engine {
namespace {

// As for tweens: frame times summed in floating point must still end a loop on time.
constexpr double kEps = 1e-6;
// Bounds the hand-over loop in UpdateTrack and the loop in Advance, so very short animations
// cannot hold up a frame endlessly.
constexpr int kMaxStepsPerUpdate = 10000;
constexpr int kMaxTracks = 64;

// Each delegate call gets its own guard, so an entry handler that throws does not keep the state's
// handlers from running.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("Skeleton", Log::Cat(what, " handler threw: ", e.what()));
    } catch (...) {
        Log::Error("Skeleton", Log::Cat(what, " handler threw an unknown exception"));
    }
}

}  // namespace

float TrackEntry::duration() const {
    return animation_ ? animation_->duration : 0.0f;
}

float TrackEntry::animationTime() const {
    const double dur = duration();
    if (dur <= 0) return 0;
    if (!loop_) return static_cast<float>(std::min(trackTime_, dur));
    // The frame that ends a loop shows the loop's end, like tweens do.
    if (completedLoops_ > 0 && loopFresh_) return static_cast<float>(dur);
    // Time inside the loop in progress: 2.5 s played of a 1 s loop with 2 loops done gives 0.5.
    // The clamp absorbs small rounding errors around a loop's ends.
    return static_cast<float>(std::clamp(trackTime_ - completedLoops_ * dur, 0.0, dur));
}

void TrackEntry::SetTrackTime(float seconds) {
    trackTime_ = std::max(0.0, static_cast<double>(seconds));
    const double dur = duration();
    if (loop_ && dur > 0) {
        // Loops before the new time count as done without firing: 2.5 s into a 1 s loop gives 2.
        completedLoops_ = static_cast<int>(std::floor(trackTime_ / dur));
        // Exactly on a loop's start: that loop has not passed any time yet.
        loopFresh_ = trackTime_ <= completedLoops_ * dur;
    } else {
        loopFresh_ = trackTime_ <= 0;
    }
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

// Entries are only marked destroyed here; no End fires, not even for those still pending.
AnimationState::~AnimationState() {
    for (auto& t : tracks_) {
        if (t.current) t.current->Retire();
        for (auto& q : t.queue) q->Retire();
    }
    for (auto& e : pendingEnds_) e->Retire();
}

AnimationState::Track& AnimationState::TrackAt(int track) {
    track = std::clamp(track, 0, kMaxTracks - 1);
    // Growing the vector can move every Track, so a Track reference must not be held across
    // anything that may add a track. UpdateTrack indexes tracks_ afresh for this reason.
    if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(track + 1);
    return tracks_[track];
}

std::shared_ptr<TrackEntry> AnimationState::MakeEntry(int track, const std::string& name, bool loop) {
    if (track < 0 || track >= kMaxTracks)
        Log::Error("Skeleton", Log::Cat(data_->name(), ": track ", track, " is out of range; using ",
                                        std::clamp(track, 0, kMaxTracks - 1)));
    // The constructor is private to this friend class, which std::make_shared could not call.
    auto e = std::shared_ptr<TrackEntry>(new TrackEntry());
    e->animationName_ = name;
    e->animation_ = data_->FindAnimation(name);
    e->track_ = std::clamp(track, 0, kMaxTracks - 1);
    e->loop_ = loop;
    if (!e->animation_)
        Log::Error("Skeleton", Log::Cat(data_->name(), ": no animation '", name, "'; it completes at once"));
    return e;
}

void AnimationState::Retire(std::shared_ptr<TrackEntry> e) {
    e->ended_ = true;
    e->Retire();
    // Holding the entry here keeps raw pointers to it valid until the next Update clears the list.
    retired_.push_back(std::move(e));
}

void AnimationState::Drop(std::shared_ptr<TrackEntry> e) {
    // Never started: it simply goes, without an End.
    Retire(std::move(e));
}

void AnimationState::Empty(Track& t) {
    for (auto& q : t.queue) Drop(q);
    t.queue.clear();
    if (t.current) {
        // Only an entry whose Start has fired is owed an End; it waits in pendingEnds_ for the
        // next Update.
        if (t.current->started_)
            pendingEnds_.push_back(t.current);
        else
            Drop(t.current);
        t.current.reset();
    }
}

TrackEntry* AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    auto e = MakeEntry(track, name, loop);
    Track& t = TrackAt(e->track_);
    Empty(t);
    t.current = e;
    return e.get();
}

TrackEntry* AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    auto e = MakeEntry(track, name, loop);
    e->delay_ = delay;
    Track& t = TrackAt(e->track_);
    // The new entry is timed against the last queued entry, or against the current one when the
    // queue is empty.
    TrackEntry* last = t.queue.empty() ? t.current.get() : t.queue.back().get();
    if (!last) {
        e->wait_ = std::max(0.0f, delay);
        t.current = e;
        return e.get();
    }
    // Hand-over point on the previous entry's own clock. With delay -0.2 behind a current 1 s loop
    // that has 2 loops done, it is 3 - 0.2 = 2.8. A queued entry has not played yet, so its plain
    // duration is used.
    double at;
    if (delay > 0) {
        at = delay;
    } else {
        const double dur = last->duration();
        const bool current = last == t.current.get();
        if (!current)
            at = dur;
        else if (dur <= 0)
            at = last->trackTime_;
        else if (last->loop_)
            at = dur * (last->completedLoops_ + 1);
        else
            at = std::max(dur, last->trackTime_);
        at = std::max(0.0, at + delay);
    }
    e->startAt_ = at;
    t.queue.push_back(e);
    return e.get();
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
    Empty(tracks_[track]);
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[track].current.get();
}

// ---- callbacks -------------------------------------------------------------------------------

void AnimationState::FireStart(TrackEntry& e) {
    Guarded("Start", [&] { e.onStart.Invoke(e); });
    Guarded("Start", [&] { onStart.Invoke(e); });
}
void AnimationState::FireComplete(TrackEntry& e) {
    Guarded("Complete", [&] { e.onComplete.Invoke(e); });
    Guarded("Complete", [&] { onComplete.Invoke(e); });
}
void AnimationState::FireEnd(TrackEntry& e) {
    Guarded("End", [&] { e.onEnd.Invoke(e); });
    Guarded("End", [&] { onEnd.Invoke(e); });
}
void AnimationState::FireEvent(TrackEntry& e, const SkeletonEvent& ev) {
    Guarded("Event", [&] { e.onEvent.Invoke(e, ev); });
    Guarded("Event", [&] { onEvent.Invoke(e, ev); });
}

// Tells whether a handler has put another entry, or none, in place of e; callers then stop working
// on the track.
bool AnimationState::Replaced(size_t track, const TrackEntry* e) const {
    return track >= tracks_.size() || tracks_[track].current.get() != e;
}

// ---- time ------------------------------------------------------------------------------------

void AnimationState::Update(float deltaSeconds) {
    retired_.clear();
    // Ends of entries replaced or cleared since the last update, in the order that happened.
    auto ends = std::move(pendingEnds_);
    // Emptied before firing because handlers may add new entries to it; those Ends wait for the
    // next Update.
    pendingEnds_.clear();
    for (auto& e : ends) {
        FireEnd(*e);
        Retire(e);
    }
    const double delta = std::max(0.0, static_cast<double>(deltaSeconds) * timeScale_);
    // Tracks added by handlers wait for the next update.
    const size_t count = tracks_.size();
    for (size_t i = 0; i < count; ++i) UpdateTrack(i, delta);
}

void AnimationState::UpdateTrack(size_t track, double delta) {
    // `real` is frame time still to spend on this track; each entry scales it by its own scale.
    double real = delta;
    for (int guard = 0; guard < kMaxStepsPerUpdate; ++guard) {
        // This copy keeps the entry alive while handlers replace or clear it.
        std::shared_ptr<TrackEntry> e = tracks_[track].current;
        if (!e) {
            if (tracks_[track].queue.empty()) return;
            e = tracks_[track].queue.front();
            tracks_[track].queue.pop_front();
            tracks_[track].current = e;
        }
        // The wait uses unscaled-by-entry time and only the rest of the frame plays: a wait of
        // 0.01 in a 0.03 frame leaves 0.02.
        if (e->wait_ > 0) {
            const double use = std::min(real, e->wait_);
            e->wait_ -= use;
            real -= use;
            if (e->wait_ > kEps) return;
            e->wait_ = 0;
        }
        if (!e->started_) {
            e->started_ = true;
            FireStart(*e);
            if (Replaced(track, e.get())) return;
        }
        // Read after Start has fired, so a scale set by a Start handler already counts in this
        // frame.
        const double scale = e->timeScale_;
        const double amount = real * scale;
        std::shared_ptr<TrackEntry> next =
            tracks_[track].queue.empty() ? nullptr : tracks_[track].queue.front();
        if (!next || e->trackTime_ + amount < next->startAt_ - kEps) {
            Advance(*e, amount);
            return;
        }
        // The queued entry takes over inside this frame: this one plays up to the hand-over
        // point, the rest of the frame goes to the next.
        const double used = std::max(0.0, next->startAt_ - e->trackTime_);
        Advance(*e, used);
        // Handlers run by Advance may have replaced the entry or changed the queue, in which case
        // the planned hand-over no longer holds.
        if (Replaced(track, e.get()) || tracks_[track].queue.empty() || tracks_[track].queue.front() != next)
            return;
        // Converts entry time back to frame time. With 0.1 s of frame at scale 2 and 0.1 used, 0.1
        // - 0.1 / 2 = 0.05 is left for the next entry. At scale 0 nothing is left.
        real = scale > 0 ? std::max(0.0, real - used / scale) : 0.0;
        tracks_[track].queue.pop_front();
        // The next entry becomes current before End fires, so End handlers already see it through
        // GetCurrent. The loop then goes on with it, and several short entries can pass in one
        // frame.
        tracks_[track].current = next;
        FireEnd(*e);
        Retire(e);
        if (Replaced(track, next.get())) return;
    }
}

void AnimationState::Advance(TrackEntry& e, double amount) {
    const size_t track = static_cast<size_t>(e.track_);
    if (!e.animation_) {
        // Unknown: complete once at the first update so nobody waits forever.
        if (e.completedLoops_ == 0) {
            e.completedLoops_ = 1;
            FireComplete(e);
        }
        e.trackTime_ += std::max(0.0, amount);
        return;
    }
    // A frame without time fires nothing and leaves the entry fresh, so an event at 0 is still to
    // come.
    if (amount <= 0) return;
    const double dur = e.animation_->duration;
    const double from = e.trackTime_;
    const double to = from + amount;
    // Stored before any callback, so handlers read the time at the end of this step, not that of
    // the event being fired.
    e.trackTime_ = to;
    if (dur <= 0) {
        // A pose without length: its events fire on the first update, Complete once (each
        // update while it loops).
        if (e.loopFresh_) FireEvents(e, 0, 0, true);
        if (Replaced(track, &e)) return;
        e.loopFresh_ = false;
        if (e.loop_ || e.completedLoops_ == 0) {
            ++e.completedLoops_;
            FireComplete(e);
        }
        return;
    }
    if (!e.loop_) {
        if (from >= dur - kEps && e.completedLoops_ > 0) return;  // holding the last frame
        // The range stops at the duration even when the frame goes past it.
        FireEvents(e, from, std::min(to, dur), e.loopFresh_);
        e.loopFresh_ = false;
        if (Replaced(track, &e)) return;
        // The tolerance lets 0.9999999 s of a 1 s animation count as finished.
        if (to >= dur - kEps && e.completedLoops_ == 0) {
            e.completedLoops_ = 1;
            FireComplete(e);
        }
        return;
    }
    // Splits the step at loop ends. Going from 0.9 to 1.2 in a 1 s loop fires events after 0.9 up
    // to 1.0, then Complete, then events from 0 to 0.2, with 0 included because the loop is fresh.
    double t = from;
    for (int guard = 0; guard < kMaxStepsPerUpdate && t < to - kEps; ++guard) {
        const double loopStart = e.completedLoops_ * dur;
        const double loopEnd = loopStart + dur;
        const double segEnd = std::min(to, loopEnd);
        FireEvents(e, t - loopStart, segEnd - loopStart, e.loopFresh_);
        e.loopFresh_ = false;
        if (Replaced(track, &e)) return;
        if (to < loopEnd - kEps) break;
        ++e.completedLoops_;
        // If the step ends here, the flag stays set and animationTime shows the loop's end rather
        // than its first frame.
        e.loopFresh_ = true;
        FireComplete(e);
        if (Replaced(track, &e)) return;
        t = loopEnd;
    }
}

// Fires events after `from` up to and including `to`; `inclusive` also takes one exactly at
// `from`. Without that distinction an event on a frame boundary would fire twice or an event at 0
// would be lost.
void AnimationState::FireEvents(TrackEntry& e, double from, double to, bool inclusive) {
    const auto& events = e.animation_->events;
    const size_t track = static_cast<size_t>(e.track_);
    for (const auto& ev : events) {
        const double t = ev.time;
        // Stopping at the first later event relies on the events being in ascending time order.
        if (t > to + kEps) break;
        const bool after = inclusive ? t >= from - kEps : t > from + kEps;
        if (!after) continue;
        FireEvent(e, ev);
        if (Replaced(track, &e)) return;
    }
}

// ---- pose ------------------------------------------------------------------------------------

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose each time keeps values from an earlier animation from lingering
    // where the current ones have no keys.
    skeleton.SetBonesToSetupPose();
    skeleton.SetSlotsToSetupPose();
    for (const auto& t : tracks_) {
        const TrackEntry* e = t.current.get();
        // An entry still waiting leaves the pose alone; one that is set but not yet started poses
        // at its current time.
        if (!e || !e->animation_ || e->wait_ > 0) continue;
        const float time = e->animationTime();
        auto& bones = skeleton.bones();
        for (const auto& tl : e->animation_->bones) {
            if (tl.bone < 0 || static_cast<size_t>(tl.bone) >= bones.size()) continue;
            Bone& bone = bones[tl.bone];
            const BoneData& setup = *bone.data;
            if (!tl.translate.empty()) {
                Vector2 v = SampleKeys(tl.translate, time, Vector2{});
                // Keys are offsets from the setup pose, not from the lower tracks' result, so a
                // higher track replaces the value: setup x 10 with key 3 gives 13 whatever track 0
                // set.
                bone.x = setup.x + v.x;
                bone.y = setup.y + v.y;
            }
            if (!tl.rotate.empty()) bone.rotation = setup.rotation + SampleKeys(tl.rotate, time, 0.0f);
            if (!tl.scale.empty()) {
                Vector2 v = SampleKeys(tl.scale, time, Vector2{1, 1});
                // Scale keys are factors: setup 2 with key 1.5 gives 3.
                bone.scaleX = setup.scaleX * v.x;
                bone.scaleY = setup.scaleY * v.y;
            }
        }
        auto& slots = skeleton.slots();
        for (const auto& tl : e->animation_->slots) {
            if (tl.slot < 0 || static_cast<size_t>(tl.slot) >= slots.size()) continue;
            Slot& slot = slots[tl.slot];
            // A null result leaves the attachment as the setup pose or a lower track set it.
            if (const std::string* name = SampleKeys(tl.attachment, time))
                skeleton.SetSlotAttachment(slot, *name);
            if (!tl.color.empty()) slot.color = SampleKeys(tl.color, time, slot.data->color);
        }
    }
    // Done once after all tracks, since world transforms depend on the final local values of a
    // bone and its parents.
    skeleton.UpdateWorldTransform();
}

}  // namespace Engine

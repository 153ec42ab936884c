/*
 * Checks skeletal animation from JSON text to drawn quads. One small puppet description is parsed
 * into SkeletonData, which a Skeleton (the pose) and an AnimationState (the tracks) of a test then
 * share. Setting or adding an animation only queues work: Update advances the tracks and fires the
 * callbacks, and Apply afterwards writes the resulting values into the Skeleton. Timing tests
 * compare a Recorder's complete list of callbacks, so both the order and the update number of each
 * one count. The last tests run the same data through a scene component and through the resource
 * loader.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// root at the origin; arm at (1, 0) turned 90 degrees; hand 2 along the arm: (1, 2).
const char* kSkeleton = R"({
  "version": 1,
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 1, "rotation": 90},
    {"name": "hand", "parent": "arm", "x": 2}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "hand", "bone": "hand", "attachment": "fist", "color": "#ff000080"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"sprite": "body_plain"}},
      "hand": {"fist": {"sprite": "fist", "x": 0.5}, "open": {"sprite": "open_hand", "width": 2, "height": 1}}
    },
    "red": {"body": {"body": {"sprite": "body_red"}}}
  },
  "events": {"step": {"int": 0, "float": 0.5}, "shout": {"string": "hey"}},
  "animations": {
    "move": {
      "duration": 1,
      "bones": {
        "root": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 0}]},
        "arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90, "stepped": true}, {"time": 1, "angle": 0}]},
        "hand": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 1}]}
      },
      "slots": {
        "hand": {"attachment": [{"time": 0, "name": "fist"}, {"time": 0.5, "name": "open"}]},
        "body": {"color": [{"time": 0, "color": "#ffffff"}, {"time": 1, "color": [0, 0, 0, 1]}]}
      },
      "events": [
        {"time": 0.75, "name": "step", "int": 2, "string": "right"},
        {"time": 0.25, "name": "step", "int": 1},
        {"time": 0, "name": "shout"}
      ]
    },
    "idle": {"duration": 0.5, "events": [{"time": 0.5, "name": "step"}]},
    "hide": {"slots": {"hand": {"attachment": [{"time": 0, "name": null}]}}}
  }
})";

// Parses the text anew on each call, so a test that changes its data, for example by giving it an
// atlas, does not affect another. A failed parse is reported here with the parser's message and a
// null pointer is returned.
std::shared_ptr<SkeletonData> Load() {
    // The second argument is the name that shows up in log lines, such as "Skeleton: puppet: no
    // skin 'blue'" in the skin test.
    auto r = SkeletonData::Parse(kSkeleton, "puppet");
    EXPECT_TRUE(r.data) << r.error;
    return r.data;
}

// Records every callback as "<what> <animation> @<update number>".
struct Recorder {
    // Kept in the order the callbacks arrive. Tests compare the whole list, so an extra or
    // misplaced callback fails them as surely as a missing one.
    std::vector<std::string> lines;
    // Counts only updates made through Run, starting at 1. Clearing `lines` does not reset it, so
    // later expectations go on from the running total.
    int update = 0;
    // The handlers capture `this`, so the recorder has to stay alive and at the same address for
    // as long as the state is updated.
    void Attach(AnimationState& s) {
        s.onStart.Add([this](TrackEntry& e) {
            lines.push_back("start " + e.animationName() + " @" + std::to_string(update));
        });
        s.onComplete.Add([this](TrackEntry& e) {
            lines.push_back("complete " + e.animationName() + " @" + std::to_string(update));
        });
        s.onEnd.Add([this](TrackEntry& e) {
            lines.push_back("end " + e.animationName() + " @" + std::to_string(update));
        });
        s.onEvent.Add([this](TrackEntry&, const SkeletonEvent& ev) {
            // The string is written even when empty, which leaves two spaces before the "@", as in
            // "event step 1  @15".
            lines.push_back("event " + ev.name() + " " + std::to_string(ev.intValue) + " " + ev.stringValue +
                            " @" + std::to_string(update));
        });
    }
    // The default step is 1/60 s, so an update number divided by 60 gives the time: a key at 0.25
    // s is reached at update 15.
    void Run(AnimationState& s, int frames, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) {
            // Raised before Update, so callbacks fired inside the first call are recorded as @1.
            ++update;
            s.Update(dt);
        }
    }
};

TEST(SkeletonDataTest, ReadsTheFormat) {
    auto d = Load();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bones().size(), 3u);
    EXPECT_EQ(d->slots().size(), 2u);
    EXPECT_EQ(d->FindBone("hand"), 2);
    // Parents are held as indices into bones(): "hand" is bone 2 and its parent "arm" is bone 1.
    EXPECT_EQ(d->bones()[2].parent, 1);
    EXPECT_EQ(d->FindSlot("nope"), -1);
    EXPECT_TRUE(d->HasAnimation("move"));
    EXPECT_EQ(d->AnimationDuration("move"), 1.0f);
    EXPECT_EQ(d->AnimationDuration("hide"), 0.0f) << "no keys after 0, no duration given";
    EXPECT_EQ(d->AnimationDuration("nope"), -1.0f);
    const AnimationData* move = d->FindAnimation("move");
    // Asserted rather than expected, because the lines below index into the events.
    ASSERT_EQ(move->events.size(), 3u);
    EXPECT_EQ(move->events[0].time, 0.0f) << "events are sorted by time";
    EXPECT_EQ(move->events[2].stringValue, "right");
    // After sorting, index 1 is the "step" at 0.25, which gives an int but no float, so 0.5 comes
    // from the definition.
    EXPECT_EQ(move->events[1].floatValue, 0.5f) << "defaults come from the event definition";
    // The slot colour is "#ff000080". Its last pair of digits is the alpha: hex 80 is 128, so
    // 128/255, about 0.502.
    EXPECT_NEAR(d->slots()[1].color.a, 128.0f / 255, 1e-6);
}

// Each case breaks one rule of the format and expects no data plus an error with the path of the
// offending value. Structural mistakes such as an unknown parent bone reject the file, unlike
// unknown names inside animations, which the next test covers.
TEST(SkeletonDataTest, BrokenFilesNameThePlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"bones": [{"x": 1}]})", "bones[0].name: missing"},
        {R"({"bones": [{"name": "a", "parent": "b"}]})", "bones[0].parent: no bone 'b' before this one"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1]: bone 'a' is listed twice"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})",
         "slots[0].bone: no bone 'z'"},
        {R"({"bones": [{"name": "a", "x": "far"}]})", "bones[0].x: expected number"},
        {R"({"bones": [{"name": "a"}], "animations": {"w": {"bones": {"a": {"rotate": [{"time": 0, "angle": true}]}}}}})",
         "animations.w.bones.a.rotate[0].angle: expected number"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "#12"}]})",
         "slots[0].color: expected colour"},
    };
    for (const auto& c : cases) {
        auto r = SkeletonData::Parse(c.json, "broken");
        EXPECT_FALSE(r.data) << c.json;
        // Looks for a substring, so the message may carry more text around the path and reason.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// An animation that refers to a bone or event the skeleton lacks still loads. The stray part is
// dropped and a warning with its path is logged.
TEST(SkeletonDataTest, UnknownNamesInsideAnimationsAreLeftOut) {
    TestSupport::LogCapture log;
    auto r = SkeletonData::Parse(
        R"({"bones": [{"name": "a"}], "animations": {"w": {"bones": {"ghost": {"rotate": [{"time": 1, "angle": 5}]}},
            "events": [{"time": 0, "name": "nobody"}]}}})",
        "lenient");
    ASSERT_TRUE(r.data) << r.error;
    // "ghost" was the only bone keyed in this animation, so nothing is left once it is dropped.
    EXPECT_TRUE(r.data->FindAnimation("w")->bones.empty());
    EXPECT_TRUE(log.Contains("Skeleton: lenient: animations.w.bones.ghost: no bone of that name"));
    EXPECT_TRUE(log.Contains("no event 'nobody'"));
}

TEST(SkeletonPoseTest, SetupPoseWorldTransforms) {
    Skeleton s(Load());
    EXPECT_NEAR(s.FindBone("arm")->worldX, 1, 1e-5);
    EXPECT_NEAR(s.FindBone("hand")->worldX, 1, 1e-5);
    EXPECT_NEAR(s.FindBone("hand")->worldY, 2, 1e-5);
    // The hand has no rotation of its own; the 90 degrees come from its parent, the arm.
    EXPECT_NEAR(s.FindBone("hand")->worldRotation(), 90, 1e-4);
    EXPECT_EQ(s.FindSlot("hand")->attachmentName, "fist");
    ASSERT_TRUE(s.FindSlot("hand")->attachment);
    // The 0.5 is the attachment's own offset from its bone, as given in the default skin.
    EXPECT_EQ(s.FindSlot("hand")->attachment->x, 0.5f);
}

// The pose expected from "move" at one time. Rotation keys add to the setup pose, so the arm's
// value is its setup 90 degrees plus the keyed angle.
struct PoseCase {
    float time;
    float rootX;
    float armRotation;
    float handScaleX;
    const char* handAttachment;
    float bodyRed;
};

TEST(SkeletonPoseTest, KeysAtTimesLinearAndStepped) {
    // At 0.25 s a quarter of each one-second track has passed: root x is 10 * 0.25 = 2.5, hand
    // scale 1 + 2 * 0.25 = 1.5 and body red 1 - 0.25 = 0.75. The arm is halfway to its key at 0.5
    // s, so 90 + 45 = 135.
    const PoseCase cases[] = {
        {0.25f, 2.5f, 135.0f, 1.5f, "fist", 0.75f},
        {0.49f, 4.9f, 90.0f + 88.2f, 1.98f, "fist", 0.51f},
        {0.5f, 5.0f, 180.0f, 2.0f, "open", 0.5f},     // the stepped key holds from here...
        {0.99f, 9.9f, 180.0f, 2.98f, "open", 0.01f},  // ...to the next key
        {1.0f, 10.0f, 90.0f, 3.0f, "open", 0.0f},
        {3.0f, 10.0f, 90.0f, 3.0f, "open", 0.0f},  // a finished entry holds its last frame
    };
    auto data = Load();
    for (const auto& c : cases) {
        // A new skeleton and state for each case, so that a single Update goes from 0 straight to
        // the wanted time and no case inherits the pose of the one before.
        Skeleton s(data);
        AnimationState state(data);
        state.SetAnimation(0, "move", false);
        state.Update(c.time);
        // Update only moves time on; the bones and slots read below change here.
        state.Apply(s);
        EXPECT_NEAR(s.FindBone("root")->x, c.rootX, 1e-4) << c.time;
        EXPECT_NEAR(s.FindBone("arm")->rotation, c.armRotation, 1e-3) << c.time;
        EXPECT_NEAR(s.FindBone("hand")->scaleX, c.handScaleX, 1e-4) << c.time;
        EXPECT_EQ(s.FindSlot("hand")->attachmentName, c.handAttachment) << c.time;
        EXPECT_NEAR(s.FindSlot("body")->color.r, c.bodyRed, 1e-4) << c.time;
    }
}

TEST(SkeletonPoseTest, WorldTransformsFollowThePose) {
    auto data = Load();
    Skeleton s(data);
    AnimationState state(data);
    state.SetAnimation(0, "move", false);
    state.Update(0.5f);  // root at x 5, arm at 180 degrees
    state.Apply(s);
    // The arm sits 1 to the right of the root, at x 6. Turned to 180 degrees it points left, so
    // the hand, 2 along it, lands at 4. The hand's own scale key does not move the hand itself.
    EXPECT_NEAR(s.FindBone("hand")->worldX, 6 - 2, 1e-4);
    EXPECT_NEAR(s.FindBone("hand")->worldY, 0, 1e-4);
}

TEST(SkeletonPoseTest, HigherTracksOverrideAndSetupReturns) {
    auto data = Load();
    Skeleton s(data);
    AnimationState state(data);
    state.SetAnimation(0, "move", false);
    // "hide" has zero duration and a single key at time 0 with a null name. It is already over at
    // 0.25 s but still holds that key.
    state.SetAnimation(1, "hide", false);
    state.Update(0.25f);
    state.Apply(s);
    EXPECT_EQ(s.FindSlot("hand")->attachmentName, "") << "track 1 hides the hand";
    EXPECT_NEAR(s.FindBone("root")->x, 2.5f, 1e-4) << "track 0 still moves what track 1 does not key";
    state.ClearTracks();
    state.Update(0.1f);
    // With no entries left, Apply puts back the setup values, so the root returns to 0 and the
    // hand shows its fist again. Nothing of the earlier pose lingers.
    state.Apply(s);
    EXPECT_EQ(s.FindBone("root")->x, 0.0f);
    EXPECT_EQ(s.FindSlot("hand")->attachmentName, "fist");
}

TEST(SkeletonPoseTest, Skins) {
    TestSupport::LogCapture log;
    Skeleton s(Load());
    EXPECT_EQ(s.FindSlot("body")->attachment->spriteName, "body_plain");
    EXPECT_TRUE(s.SetSkin("red"));
    EXPECT_EQ(s.FindSlot("body")->attachment->spriteName, "body_red");
    EXPECT_EQ(s.FindSlot("hand")->attachment->spriteName, "fist") << "what the skin lacks comes from default";
    // A failed SetSkin returns false, logs the name and leaves the current skin in place, here
    // "red".
    EXPECT_FALSE(s.SetSkin("blue"));
    EXPECT_EQ(s.skinName(), "red");
    EXPECT_TRUE(log.Contains("Skeleton: puppet: no skin 'blue'"));
    EXPECT_TRUE(s.SetAttachment("hand", "open"));
    EXPECT_EQ(s.FindSlot("hand")->attachment->spriteName, "open_hand");
    // There is no slot "tail", so the call reports failure through its return value.
    EXPECT_FALSE(s.SetAttachment("tail", "x"));
}

TEST(AnimationStateTest, StartsAtTheNextUpdateAndSpendsTheWholeFrame) {
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    TrackEntry* e = state.SetAnimation(0, "move", false);
    EXPECT_TRUE(r.lines.empty()) << "nothing fires inside SetAnimation";
    // The entry is already current although its start callback has not fired yet; that waits for
    // the next Update.
    EXPECT_EQ(state.GetCurrent(0), e);
    r.Run(state, 1);
    // The update that starts an entry also spends its full time step on it, so the time is 1/60
    // and not 0 after one update.
    EXPECT_NEAR(e->trackTime(), 1.0f / 60, 1e-6);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start move @1", "event shout 0 hey @1"}));
}

TEST(AnimationStateTest, EventsFireOnTheFrameTheyArePassed) {
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    state.SetAnimation(0, "move", false);
    // The keys at 0.25 and 0.75 s fall on updates 15 and 45, and the one-second animation
    // completes at 60. The 30 updates after that add nothing: a finished entry with no successor
    // holds, without an end callback.
    r.Run(state, 90);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start move @1", "event shout 0 hey @1", "event step 1  @15",
                                                 "event step 2 right @45", "complete move @60"}));
}

TEST(AnimationStateTest, LoopingCompletesOncePerLoopAndRepeatsEvents) {
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    TrackEntry* e = state.SetAnimation(0, "idle", true);
    // 90 updates are 1.5 s, exactly three loops of 0.5 s. The event sits on the very end of the
    // loop and is reported before the loop's completion.
    r.Run(state, 90);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start idle @1", "event step 0  @30", "complete idle @30",
                                                 "event step 0  @60", "complete idle @60",
                                                 "event step 0  @90", "complete idle @90"}));
    EXPECT_EQ(e->completedLoops(), 3);
}

// A loop resumed at a later time carries on from there: nothing fires for the time skipped,
// and the loop in progress completes where it ends.
TEST(AnimationStateTest, SetTrackTimeResumesALoopWithoutFiringTheSkippedTime) {
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    TrackEntry* e = state.SetAnimation(0, "idle", true);
    // Two whole loops of 0.5 s fit into 1.2 s, leaving 0.2 s in the third. The two skipped loops
    // count as completed but fire no callbacks.
    e->SetTrackTime(1.2f);  // in the third loop
    r.Run(state, 17);       // 1.2 + 17/60 = 1.483
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start idle @1"}));
    EXPECT_EQ(e->completedLoops(), 2);
    EXPECT_NEAR(e->animationTime(), 0.4833f, 1e-3);
    // One more update reaches 1.5 s, the end of the third loop, so only that loop's event and
    // completion fire.
    r.Run(state, 1);
    EXPECT_EQ(r.lines.back(), "complete idle @18");
    EXPECT_EQ(e->completedLoops(), 3);

    TrackEntry* once = state.SetAnimation(0, "idle", false);
    once->SetTrackTime(0.25f);
    once->SetTrackTime(-1);  // taken as 0
    EXPECT_EQ(once->trackTime(), 0.0f);
    // Resumes at 0.25 s, so the end at 0.5 s is 15 updates away: the recorder stood at 18, which
    // gives update 33.
    once->SetTrackTime(0.25f);
    r.lines.clear();
    r.Run(state, 15);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"end idle @19", "start idle @19", "event step 0  @33",
                                                 "complete idle @33"}));
}

TEST(AnimationStateTest, AddAnimationAfterTheEnd) {
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    state.SetAnimation(0, "idle", false);
    TrackEntry* next = state.AddAnimation(0, "move", false, 0);
    // "idle" ends exactly at update 30 with nothing left over. "move" starts in that same update
    // at time 0, firing its event there, and update 31 brings it to 1/60.
    r.Run(state, 31);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start idle @1", "event step 0  @30", "complete idle @30",
                                                 "end idle @30", "start move @30", "event shout 0 hey @30"}));
    EXPECT_EQ(state.GetCurrent(0), next);
    EXPECT_NEAR(next->trackTime(), 1.0f / 60, 1e-5);
}

// One way of queueing "move" behind "idle". After the given number of steps the queued entry must
// be current, with the time left over from the step in which it started.
struct DelayCase {
    const char* name;
    bool loopFirst;
    float delay;
    float dt;
    int frames;
    float nextTime;  // the queued entry's time after `frames`
};

// The start time depends on the sign of the delay: 0 means the end at 0.5 s, 0.25 means 0.25 s
// from the start, and -0.2 means 0.5 - 0.2 = 0.3 s. The leftover is then total time minus start
// time, for example 4 * 0.1 - 0.3 = 0.1. A looping first entry gives way at the end of its current
// loop.
TEST(AnimationStateTest, AddAnimationDelaysAndLeftover) {
    // "idle" is 0.5 s long.
    const DelayCase cases[] = {
        {"after the end", false, 0, 0.1f, 6, 0.1f},
        {"a positive delay counts from the start", false, 0.25f, 0.1f, 3, 0.05f},
        {"a negative delay starts before the end", false, -0.2f, 0.1f, 4, 0.1f},
        {"after the loop in progress", true, 0, 0.1f, 6, 0.1f},
    };
    auto data = Load();
    for (const auto& c : cases) {
        AnimationState state(data);
        state.SetAnimation(0, "idle", c.loopFirst);
        TrackEntry* next = state.AddAnimation(0, "move", false, c.delay);
        for (int i = 0; i < c.frames; ++i) state.Update(c.dt);
        // Must hold before the time is checked, since the time of an entry still waiting in the
        // queue would say nothing about the handover.
        ASSERT_EQ(state.GetCurrent(0), next) << c.name;
        EXPECT_NEAR(next->trackTime(), c.nextTime, 1e-5) << c.name;
    }
}

TEST(AnimationStateTest, AddAnimationOnAnEmptyTrackWaits) {
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    // With nothing playing, the delay counts down from the next update. After 0.1 and 0.2 s it
    // still waits; the third update reaches 0.3 s, starts the entry and gives it the remaining
    // 0.05 s.
    state.AddAnimation(0, "move", false, 0.25f);
    r.Run(state, 3, 0.1f);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start move @3", "event shout 0 hey @3"}));
    EXPECT_NEAR(state.GetCurrent(0)->trackTime(), 0.05f, 1e-5);
}

TEST(AnimationStateTest, TimeScaleZeroHoldsTheFrame) {
    auto data = Load();
    Skeleton s(data);
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    TrackEntry* e = state.SetAnimation(0, "move", false);
    // 12 updates are 0.2 s, just short of the "step" event at 0.25 s, so any time leaking through
    // a zero scale would soon show up as a callback.
    r.Run(state, 12);
    state.Apply(s);
    const float x = s.FindBone("root")->x;
    state.SetTimeScale(0);
    r.lines.clear();
    r.Run(state, 60);
    state.Apply(s);
    EXPECT_EQ(s.FindBone("root")->x, x);
    EXPECT_TRUE(r.lines.empty());
    state.SetTimeScale(1);
    // The state runs at normal speed again, so from here only the entry's own scale can be holding
    // it.
    e->SetTimeScale(0);
    r.Run(state, 60);
    EXPECT_NEAR(e->trackTime(), 12.0f / 60, 1e-5) << "the entry's own scale holds too";
    e->SetTimeScale(2);
    // At double speed each update adds 2/60 s to the 0.2 s held: 0.233 after the first and 0.267
    // after the second, which passes the event at 0.25. The earlier runs made 12 + 60 + 60 = 132
    // updates, so it fires at 134.
    r.Run(state, 3);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"event step 1  @134"}));
}

TEST(AnimationStateTest, UnknownAnimationCompletesAtTheNextUpdate) {
    TestSupport::LogCapture log;
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    // An unknown name still yields an entry, with a null animation. It completes once and gives
    // way to the queue even though looping was asked for.
    TrackEntry* e = state.SetAnimation(0, "dance", true);
    EXPECT_TRUE(log.Contains("Skeleton: puppet: no animation 'dance'"));
    EXPECT_EQ(e->animation(), nullptr);
    state.AddAnimation(0, "idle", true, 0);
    EXPECT_TRUE(r.lines.empty());
    state.SetTimeScale(0);  // even a frozen state lets an unknown animation finish
    r.Run(state, 1);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start dance @1", "complete dance @1", "end dance @1",
                                                 "start idle @1"}));
    // "idle" has started but stays at time 0 under the zero time scale, so five more updates add
    // no callbacks.
    r.Run(state, 5);
    EXPECT_EQ(r.lines.size(), 4u);
}

TEST(AnimationStateTest, ReplacingEndsTheOldEntryAtTheNextUpdate) {
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    r.Attach(state);
    // The Ref follows the entry without keeping it going, which lets the test see the moment it is
    // gone.
    Ref<TrackEntry> first = state.SetAnimation(0, "idle", true);
    r.Run(state, 2);
    state.SetAnimation(0, "move", false);
    // The single line is the start of "idle". The replaced entry also stays reachable until the
    // next Update ends it.
    EXPECT_EQ(r.lines.size(), 1u) << "no End inside SetAnimation";
    EXPECT_TRUE(first);
    r.Run(state, 1);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start idle @1", "end idle @3", "start move @3",
                                                 "event shout 0 hey @3"}));
    EXPECT_FALSE(first) << "an ended entry reads absent";
    // Set twice before an update: the first never starts and never ends.
    state.SetAnimation(0, "idle", true);
    // The "end move" expected below belongs to the "move" started at update 3, the entry that was
    // really playing; the "idle" set in between leaves no trace.
    state.SetAnimation(0, "move", true);
    r.lines.clear();
    r.Run(state, 1);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"end move @4", "start move @4", "event shout 0 hey @4"}));
}

TEST(AnimationStateTest, HandlersMaySetAnimationsAndThrow) {
    TestSupport::LogCapture log;
    auto data = Load();
    AnimationState state(data);
    Recorder r;
    TrackEntry* e = state.SetAnimation(0, "idle", false);
    // Setting an animation from inside a callback is treated like any other call: the change waits
    // for the next Update. The completion comes at 30, while the end and the new start come at 31.
    e->onComplete.Add([&](TrackEntry&) { state.SetAnimation(0, "move", false); });
    e->onComplete.Add([](TrackEntry&) { throw std::runtime_error("oops"); });
    r.Attach(state);
    r.Run(state, 31);
    EXPECT_TRUE(log.Contains("threw: oops")) << "logged, and the other handlers still ran";
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start idle @1", "event step 0  @30", "complete idle @30",
                                                 "end idle @31", "start move @31", "event shout 0 hey @31"}));
}

// ---- the component, through real frames ------------------------------------------------------

class SkeletonComponentTest : public TestSupport::EngineTest {};

TEST_F(SkeletonComponentTest, PlaysInTheAnimationPhaseAndDrawsItsSlots) {
    auto data = Load();
    auto atlas = std::make_shared<SpriteAtlas>("puppet");
    auto page = std::make_shared<Texture2D>(128, 128);
    // Each sprite is 50 x 100 pixels at 100 pixels per unit, so 0.5 x 1 units with its pivot in
    // the centre. The quad check below relies on this size.
    for (const char* n : {"body_plain", "body_red", "fist", "open_hand"})
        atlas->Add(Sprite::Create(page, Rect(0, 0, 50, 100), {0.5f, 0.5f}, 100, {}, n));
    data->SetAtlas(atlas);

    SceneObject* o = SceneObject::Create("Puppet");
    o->transform()->SetLocalPosition({10, 0, 0});
    auto* sa = o->Add<SkeletonAnimation>();
    sa->SetInitialAnimation("move");
    sa->SetLoop(false);
    sa->SetSkeletonData(data);
    ASSERT_TRUE(sa->valid());
    Frames(30);
    EXPECT_NEAR(sa->state()->GetCurrent(0)->trackTime(), 0.5f, 1e-5);
    // The object stands at x 10 and the root has moved 5 after half a second, so the bone's scene
    // position is 15.
    EXPECT_NEAR(sa->BoneWorldPosition("root").x, 15, 1e-3);

    std::vector<Vertex> quads;
    std::vector<std::shared_ptr<Texture>> textures;
    // A separate player that is never advanced, so its quads show the setup pose whatever the
    // component has played.
    SkeletonPlayer probe;
    probe.SetData(data);
    probe.BuildQuads(1, Color::white(), quads, textures);
    // Both sprites lie on the same page, yet each quad has its own texture entry, in slot order.
    ASSERT_EQ(textures.size(), 2u) << "one quad per shown slot";
    // The fist: 0.5 x 1 units, 0.5 along the hand bone, which points up from (1, 2).
    EXPECT_NEAR(quads[4].position.x, 1.5f, 1e-4);
    // Index 4 is the first vertex of the second quad, the hand's, as a quad takes four. Its corner
    // is (-0.25, -0.5) from the centre, or (0.25, -0.5) with the attachment's 0.5 offset. Turned
    // 90 degrees that is (0.5, 0.25), and added to the bone at (1, 2) it gives (1.5, 2.25).
    EXPECT_NEAR(quads[4].position.y, 2.25f, 1e-4);

    sa->SetEnabled(false);
    Frames(30);
    EXPECT_NEAR(sa->state()->GetCurrent(0)->trackTime(), 0.5f, 1e-5) << "a disabled skeleton holds";
}

// ---- as an asset ----------------------------------------------------------------------------

class SkeletonAssetTest : public TestSupport::EngineTest {
  protected:
    // The source is set globally. Clearing it in the destructor also covers a test that leaves
    // early on a failed ASSERT, so the next test does not read from this one's files.
    ~SkeletonAssetTest() override { Resources::SetSource(nullptr); }
};

TEST_F(SkeletonAssetTest, LoadsThroughResourcesWithItsAtlasBeside) {
    auto source = std::make_shared<MemoryContentSource>();
    ImageCodec::Image image;
    image.width = image.height = 8;
    // Four bytes per pixel, all 255: an opaque white page of 8 x 8.
    image.pixels.assign(8 * 8 * 4, 255);
    source->Add("Characters/puppet_0.png", ImageCodec::EncodePng(image));
    source->Add("Characters/puppet.atlas.json", std::string_view(R"({"pages": ["puppet_0.png"], "sprites": [
        {"name": "body_plain", "page": 0, "rect": [0, 0, 8, 8]}, {"name": "fist", "page": 0, "rect": [0, 0, 4, 4]}]})"));
    std::string text = kSkeleton;
    // Adds an atlas entry right after the opening brace of the shared text. The comma at its end
    // is needed because the other members follow.
    text.insert(text.find('{') + 1, "\"atlas\": \"puppet\",");
    source->Add("Characters/puppet.skel.json", std::string_view(text));
    source->Add("Characters/broken.skel.json", std::string_view("{\"bones\": [{}]}"));
    Resources::SetSource(source);

    // The path has no extension; the loader finds "puppet.skel.json". The atlas name "puppet" is
    // likewise looked for in the same folder, as "puppet.atlas.json".
    auto data = Resources::Load<SkeletonData>("Characters/puppet");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name(), "puppet");
    EXPECT_FALSE(data->spritesResolved()) << "the atlas is looked up when first shown";
    // Triggers the atlas lookup that loading put off. The atlas lists only "body_plain" and
    // "fist", so the other sprites named by the skins stay unresolved and are logged.
    data->EnsureSprites();
    ASSERT_TRUE(data->atlas());
    // Attachments are found by slot index plus name, so the slot name is turned into its index
    // first.
    const AttachmentData* fist = data->defaultSkin()->Find(data->FindSlot("hand"), "fist");
    ASSERT_TRUE(fist && fist->sprite);
    EXPECT_EQ(fist->sprite->rect().width, 4);
    EXPECT_TRUE(log.Contains("no sprite 'open_hand'")) << "a missing sprite is named once";

    // A file that fails to parse gives a null result. The log names the full file and repeats the
    // parser's own path and reason.
    EXPECT_FALSE(Resources::Load<SkeletonData>("Characters/broken"));
    EXPECT_TRUE(log.Contains(
        "Skeleton: 'Characters/broken.skel.json' is not a usable skeleton: bones[0].name: missing"));
}

}  // namespace

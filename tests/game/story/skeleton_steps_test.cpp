// Skeletal-animation components and the steps an animation times: play, pause, speed, skin,
// the timing shots (hit window by "on"/"off" events, misses resumed where they interrupted),
// the focus sequence and the pop-up picture.
#include "game/story/skeleton_steps.h"

#include <gtest/gtest.h>

#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/core/scene_object.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// "1" loops for 1 s with the hit window from 0.3 s ("on") to 0.6 s ("off").
constexpr const char* kSkeleton = R"({"version": 1, "bones": [{"name": "root"}], "slots": [],
    "skins": {"default": {}, "red": {}},
    "events": {"on": {}, "off": {}},
    "animations": {"1": {"duration": 1.0, "events": [{"time": 0.3, "name": "on"}, {"time": 0.6, "name": "off"}]},
                   "1_1": {"duration": 0.5}, "2": {"duration": 0.5}, "2_1": {"duration": 0.4},
                   "3": {"duration": 1.0}}})";

// Each test parses its own copy of the skeleton, and the views it builds share that one `data`.
// Steps are started through their story calls, time is moved in frames, and results are read from
// track 0 of a view and from the journal.
class SkeletonStepsTest : public StoryTest {
  protected:
    SkeletonStepsTest() {
        auto parsed = SkeletonData::Parse(kSkeleton, "story");
        // A non-fatal check, because gtest's ASSERT macros return from the function and so cannot
        // be used in a constructor.
        EXPECT_TRUE(parsed.data) << parsed.error;
        data = parsed.data;
    }
    // A UI object with a skeleton view (playing `initial` when given), filled by `fill`.
    SceneObject* View(const std::string& name, const std::string& initial,
                      const std::function<void(SceneObject&)>& fill = {}) {
        // The skeleton data goes in before the initial animation is named, and `fill` comes last
        // so that the steps it adds share an object with a finished view.
        return BuildUi(name, {540, 960}, {200, 200}, [&](SceneObject& s) {
            auto* g = s.Add<SkeletonGraphic>();
            g->SetSkeletonData(data);
            if (!initial.empty()) g->SetInitialAnimation(initial);
            if (fill) fill(s);
        });
    }
    // Gives an empty string both when the view has no animation state yet and when track 0 holds
    // nothing, so a view built without an initial animation can be checked too.
    static std::string Playing(SceneObject* o) {
        auto* g = o->Get<SkeletonGraphic>();
        TrackEntry* e = g->state() ? g->state()->GetCurrent(0) : nullptr;
        return e ? e->animationName() : "";
    }
    // Has no null checks, unlike Playing: call it only while something is on track 0. Fetch the
    // entry anew after a change of animation, since the current one is then another.
    static TrackEntry* Entry(SceneObject* o) { return o->Get<SkeletonGraphic>()->state()->GetCurrent(0); }
    // Writes "wrong" or "end" to the journal when the step reaches that state. Take() also empties
    // the journal, so each check sees only what came since the last one.
    void RecordAnswers(SceneObject& s) {
        AddRec(s, "wrong", GameState::OnWrong);
        AddRec(s, "end", GameState::End);
    }
    void Press() { PressFrame({50, 50}); }

    std::shared_ptr<SkeletonData> data;
};

// One run through a miss and a hit. The miss at about 0.7 s plays "2_1" for 0.4 s and picks "1" up
// at 0.7 s instead of at its beginning; the hit plays "2" for 0.5 s and then ends the step.
TEST_F(SkeletonStepsTest, ATapInsideTheWindowHitsAndOutsideItMissesAndResumes) {
    SceneObject* o = View("Shoot", "1", [&](SceneObject& s) {
        s.Add<JQV_SpineShoot>();
        RecordAnswers(s);
    });
    auto* shoot = o->Get<JQV_SpineShoot>();
    Frames(1);
    shoot->JQV_Start();
    FramesFor(0.7);  // past "off"
    EXPECT_FALSE(shoot->isOn);
    // Read before the tap, because the tap puts "2_1" on the track and the time of "1" can no
    // longer be read there.
    const float before = Entry(o)->trackTime();
    Press();
    EXPECT_EQ(Playing(o), "2_1");
    EXPECT_NEAR(shoot->trackTime, before, 0.02);
    FramesFor(0.45);  // the miss played: "1" again from where it was
    EXPECT_EQ(Playing(o), "1");
    // Of the 0.45 s waited, "2_1" uses 0.4 s, so "1" has run on a few frames past the saved time;
    // the tolerance covers the frame rounding.
    EXPECT_NEAR(Entry(o)->trackTime(), shoot->trackTime + 0.03, 0.04);
    EXPECT_EQ(journal.Take(), "");
    // From about 0.73 s, 0.62 s more gives 1.35 s, which is 0.35 s into the second loop: after
    // "on" at 0.3 s and before "off" at 0.6 s.
    FramesFor(0.62);  // into the next window: "on" fired again
    EXPECT_TRUE(shoot->isOn);
    Press();
    EXPECT_EQ(Playing(o), "2");
    FramesFor(0.55);
    EXPECT_EQ(journal.Take(), "end");
    // Taps during "2" or "2_1" are not shots.
    Press();
    EXPECT_EQ(Playing(o), "2");
}

// The first case misses three times and must answer "wrong"; the second misses twice, then hits,
// and must answer "end". OnShoot is called directly, so no tap is involved.
TEST_F(SkeletonStepsTest, CountedMissesHideTwoObjectsThenFailAndAHitEnds) {
    struct Case {
        int misses;
        bool hitAfter;
        const char* answers;
    } cases[] = {{3, false, "wrong"}, {2, true, "end"}};
    for (const Case& c : cases) {
        SceneObject* heart1 = UiObject("Heart1", nullptr, {0, 0}, {10, 10});
        SceneObject* heart2 = UiObject("Heart2", nullptr, {0, 0}, {10, 10});
        SceneObject* o = View("Count", "1", [&](SceneObject& s) {
            auto* shoot = s.Add<JQV_SpineShootCount>();
            shoot->goToHide1 = heart1;
            shoot->goToHide2 = heart2;
            RecordAnswers(s);
        });
        auto* shoot = o->Get<JQV_SpineShootCount>();
        Frames(1);
        // Started, ended and started again: its callbacks are registered once all the same.
        shoot->JQV_Start();
        shoot->JQV_End();
        // Drops what the first run recorded when it was ended by hand, so the answer compared at
        // the bottom belongs to the second run alone.
        journal.Take();
        shoot->JQV_Start();
        FramesFor(0.7);
        for (int miss = 1; miss <= c.misses; ++miss) {
            shoot->OnShoot();
            EXPECT_EQ(Playing(o), "2_1");
            FramesFor(0.45);
            EXPECT_EQ(shoot->count, miss);
            // `miss` counts from 1, so the first heart must be gone after the first miss, while
            // the second stays for that one and goes with the second.
            EXPECT_EQ(heart1->activeSelf(), miss < 1);
            EXPECT_EQ(heart2->activeSelf(), miss < 2);
            // Only the first two misses resume "1". The wait below stays between 0.65 s and 0.9 s
            // of the loop, clear of the window, so that the next shot is a miss again.
            if (miss < 3) {
                EXPECT_EQ(Playing(o), "1");
                // back out of the window for the next miss
                while (Entry(o)->animationTime() < 0.65f || Entry(o)->animationTime() > 0.9f) Frames(1);
                EXPECT_FALSE(shoot->isOn);
            }
        }
        if (c.hitAfter) {
            while (!shoot->isOn) Frames(1);
            shoot->OnShoot();
            EXPECT_EQ(Playing(o), "2");
            FramesFor(0.55);
        } else {
            EXPECT_EQ(Playing(o), "2_1");  // the loop is not set again after the failing miss
            // A further second, longer than any animation here, shows that the failed step neither
            // counts on nor answers twice.
            FramesFor(1.0);
            EXPECT_EQ(shoot->count, 3);
        }
        EXPECT_EQ(journal.Take(), c.answers);
        // Removed at once, so that this case's step and hearts are not still there when the next
        // case builds objects with the same names.
        SceneObject::DestroyImmediate(o);
        SceneObject::DestroyImmediate(heart1);
        SceneObject::DestroyImmediate(heart2);
    }
}

// No animation names are set here, so "2" and the looping follow-up "3" are the component's own
// defaults.
TEST_F(SkeletonStepsTest, SpinePlayQueuesTheFollowUpOnTheFirstViewToFinishOnly) {
    SceneObject* a = View("A", "1");
    SceneObject* b = View("B", "1");
    SceneObject* idle = View("Idle", "");
    SceneObject* step = Build("Play", nullptr, [&](SceneObject& s) {
        s.Add<JQV_Base>();
        auto* play = s.Add<JQV__Component_SpinePlay>();
        play->activeState = GameState::OnCall;
        // A and B start "2" together and it lasts equally long on both, so the order in this list
        // settles which one counts as first: A.
        play->skeletonArr = {a->Get<SkeletonGraphic>(), b->Get<SkeletonGraphic>(),
                             idle->Get<SkeletonGraphic>()};
        play->forceStopBefore = false;
        play->autoEnd = true;
        RecordAnswers(s);
    });
    step->Get<JQV_Base>()->JQV_Start();
    Frames(1);
    step->Get<JQV_Base>()->OnCall(nullptr);
    EXPECT_EQ(Playing(a), "1");  // a delay of 0 still waits a frame
    Frames(1);
    // "1" was nowhere near its end, yet it is replaced: for this component a view that plays
    // anything at all is switched, even without forceStopBefore.
    EXPECT_EQ(Playing(a), "2");
    EXPECT_EQ(Playing(b), "2");
    EXPECT_EQ(Playing(idle), "");  // playing nothing: skipped without forceStopBefore
    // Past the 0.5 s of "2": A has gone on to "3", B rests on its finished "2", and the two
    // completions give a single "end".
    FramesFor(0.6);
    EXPECT_EQ(Playing(a), "3");
    EXPECT_TRUE(Entry(a)->loop());
    EXPECT_EQ(Playing(b), "2");
    EXPECT_EQ(journal.Take(), "end");
}

// Unlike SpinePlay, this component leaves an unfinished animation alone when forceStopBefore is
// off, so the first call changes nothing and a second one, after "2" has run its 0.5 s, is needed.
TEST_F(SkeletonStepsTest, SpinePlayOneAndTheOwnViewDefault) {
    SceneObject* o = View("One", "2", [&](SceneObject& s) {
        s.Add<JQV_Base>();
        auto* one = s.Add<JQV__Component_SpinePlayOne>();
        one->activeState = GameState::OnCall;
        one->animName = "3";
        one->loop = false;
        one->autoEnd = true;
        one->forceStopBefore = false;
        RecordAnswers(s);
    });
    o->Get<JQV__Component_SpinePlayOne>()->skeletonArr = {o->Get<SkeletonGraphic>()};
    o->Get<JQV_Base>()->JQV_Start();
    Frames(1);
    o->Get<JQV_Base>()->OnCall(nullptr);
    Frames(2);
    EXPECT_EQ(Playing(o), "2");  // still playing: left alone without forceStopBefore
    FramesFor(0.6);
    o->Get<JQV_Base>()->OnCall(nullptr);  // "2" has completed now
    Frames(2);
    EXPECT_EQ(Playing(o), "3");
    EXPECT_EQ(journal.Take(), "");
    // "3" lasts 1 s and does not loop, so autoEnd can answer once it completes; just after the
    // switch the journal was still empty.
    FramesFor(1.05);
    EXPECT_EQ(journal.Take(), "end");

    // With skeletonArr left empty, the component plays on the view of its own object.
    SceneObject* own = View("Own", "1", [&](SceneObject& s) {
        s.Add<JQV_Base>();
        s.Add<JQV__Component_SpinePlay>()->activeState = GameState::OnCall;
    });
    own->Get<JQV_Base>()->JQV_Start();
    own->Get<JQV_Base>()->OnCall(nullptr);
    Frames(2);
    EXPECT_EQ(Playing(own), "2");
}

// The speed falls evenly from 1 over `duration`: with 2 s it is 1 - 1/2 = 0.5 after one second and
// exactly 0 after 2.1 s. A duration of 0 has stopped the view by the first check.
TEST_F(SkeletonStepsTest, SpinePauseSlowsToAStop) {
    struct Case {
        float duration;
        float afterOneSecond;
    } cases[] = {{2, 0.5f}, {0, 0}};
    for (const Case& c : cases) {
        SceneObject* a = View("A", "1");
        SceneObject* step = Build("Pause", nullptr, [&](SceneObject& s) {
            s.Add<JQV_Base>();
            auto* pause = s.Add<JQV__Component_SpinePause>();
            pause->activeState = GameState::OnCall;
            pause->skeletonArr = {a->Get<SkeletonGraphic>()};
            pause->duration = c.duration;
        });
        step->Get<JQV_Base>()->JQV_Start();
        step->Get<JQV_Base>()->OnCall(nullptr);
        FramesFor(1.0);
        EXPECT_NEAR(a->Get<SkeletonGraphic>()->timeScale(), c.afterOneSecond, 0.03) << c.duration;
        FramesFor(1.1);
        EXPECT_EQ(a->Get<SkeletonGraphic>()->timeScale(), 0.0f);
        SceneObject::DestroyImmediate(step);
        SceneObject::DestroyImmediate(a);
    }
    // No first view to read the speed from: said, nothing else.
    SceneObject* empty =
        Build("Empty", nullptr, [&](SceneObject& s) { s.Add<JQV__Component_SpinePause>()->duration = 1; });
    // The component complains without any story call, so a few frames are enough for the message
    // to appear.
    Frames(3);
    (void)empty;
    EXPECT_TRUE(log.Contains("has no first skeleton"));
}

// Steps of 0.201 take 0.2 to 0.401, 0.602, 0.803 and 1.004, so the fourth firing ends the step.
// Steps of 0.3 give 0.5, 0.8 and 1.1, which miss 1 by more, and ten firings bring no end.
TEST_F(SkeletonStepsTest, SpineSpeedStepsUpToItsFinish) {
    struct Case {
        float start, add, finish;
        int endsOnFiring;  // 0: never within ten firings
    } cases[] = {{0.2f, 0.201f, 1, 4}, {0.2f, 0.3f, 1, 0}, {2, 0.1f, 1, 1}};
    for (const Case& c : cases) {
        SceneObject* a = View("A", "1");
        SceneObject* step = Build("Speed", nullptr, [&](SceneObject& s) {
            s.Add<JQV_Base>();
            auto* speed = s.Add<JQV__Component_SpineSpeed>();
            speed->activeState = GameState::OnCall;
            speed->skeletonArr = {a->Get<SkeletonGraphic>()};
            speed->startScale = c.start;
            speed->addScale = c.add;
            speed->finishscale = c.finish;
            RecordAnswers(s);
        });
        step->Get<JQV_Base>()->JQV_Start();
        Frames(1);
        auto* speed = step->Get<JQV__Component_SpineSpeed>();
        // The start speed is on the view before the first firing, in place of its normal speed.
        EXPECT_FLOAT_EQ(a->Get<SkeletonGraphic>()->timeScale(), c.start);
        int endedOn = 0;
        // Stops at the first "end", so `endedOn` is the number of the firing that caused it and
        // stays 0 if none did.
        for (int i = 1; i <= 10 && !endedOn; ++i) {
            step->Get<JQV_Base>()->OnCall(nullptr);
            if (journal.Take() == "end") endedOn = i;
        }
        EXPECT_EQ(endedOn, c.endsOnFiring) << c.start << " + " << c.add;
        EXPECT_FLOAT_EQ(a->Get<SkeletonGraphic>()->timeScale(), speed->curScale);
        // Going down, a speed of 1 or more moves all the way to the finish at once.
        if (c.start > c.finish) {
            // `sigh` holds the direction of the steps: -1 when the start lies above the finish.
            EXPECT_EQ(speed->sigh, -1);
        }
        SceneObject::DestroyImmediate(step);
        SceneObject::DestroyImmediate(a);
    }
}

// The skin changes within the call itself, with no frame in between, and "red" has to be one of
// the skins in the skeleton data.
TEST_F(SkeletonStepsTest, SpineSkinSwitchesTheOwnViewsSkin) {
    SceneObject* o = View("Skin", "1", [&](SceneObject& s) {
        s.Add<JQV_Base>();
        auto* skin = s.Add<JQV__Componnet_SpineSkin>();
        skin->activeState = GameState::OnCall;
        skin->skinName = "red";
    });
    o->Get<JQV_Base>()->JQV_Start();
    Frames(1);
    o->Get<JQV_Base>()->OnCall(nullptr);
    EXPECT_EQ(o->Get<SkeletonGraphic>()->initialSkin(), "red");
    EXPECT_TRUE(o->Get<JQV__Componnet_SpineSkin>()->active);
    EXPECT_TRUE(log.Contains("Story: red"));
}

TEST_F(SkeletonStepsTest, PlaySpineEndsWithItsAnimationAndNeedsAView) {
    SceneObject* o = View("Play", "1", [&](SceneObject& s) {
        s.Add<JQV_PlaySpine>();
        RecordAnswers(s);
    });
    Frames(1);
    o->Get<JQV_PlaySpine>()->JQV_Start();
    // Checked with no frame after the start: this step switches the animation at once, where
    // SpinePlay waits a frame.
    EXPECT_EQ(Playing(o), "2");
    FramesFor(0.55);
    EXPECT_EQ(journal.Take(), "end");
    // Started again: one end for its one animation.
    o->Get<JQV_PlaySpine>()->JQV_Start();
    FramesFor(0.55);
    EXPECT_EQ(journal.Take(), "end");

    SceneObject* bare = Build("Bare", nullptr, [](SceneObject& s) { s.Add<JQV_PlaySpine>(); });
    bare->Get<JQV_PlaySpine>()->JQV_Start();
    // Without a view the start is given up, so the step is not left running with no animation to
    // end it.
    EXPECT_FALSE(bare->Get<JQV_PlaySpine>()->isRunning());
    EXPECT_TRUE(log.Contains("has no skeleton to play"));
}

TEST_F(SkeletonStepsTest, PopShowShowsOncePerPopAndTheFocusSequenceRunsItsTimeline) {
    SceneObject* pic = UiObject("Pic", nullptr, {540, 960}, {300, 300});
    Image* img = pic->Add<Image>();
    img->SetColor({1, 1, 1, 0});
    SceneObject* popObj =
        Box("Pop", nullptr, {0, 0, 200, 200}, [&](SceneObject& s) { s.Add<JQV_PopShow>()->showImg = img; });
    auto* pop = popObj->Get<JQV_PopShow>();
    pop->JQV_Start();
    PressFrame({100, 100});
    EXPECT_TRUE(pop->showing);
    FramesFor(0.7);
    EXPECT_FLOAT_EQ(img->color().a, 1.0f);
    PressFrame({100, 100});  // while it shows: nothing new
    FramesFor(0.85);         // 1.55 s: fading out
    // 1.55 s counts from the first tap. Had the second tap restarted the show, it would be only
    // 0.85 s old here.
    EXPECT_LT(img->color().a, 1.0f);
    FramesFor(0.3);
    EXPECT_FALSE(pop->showing);
    EXPECT_FLOAT_EQ(img->color().a, 0.0f);

    SceneObject* ring = UiObject("Ring", nullptr, {540, 960}, {100, 100});
    Image* ringImg = ring->Add<Image>();
    // Transparent to begin with, so the full alpha checked right after the start must come from
    // the step.
    ringImg->SetColor({1, 1, 1, 0});
    SceneObject* focus = View("Focus", "", [&](SceneObject& s) {
        auto* f = s.Add<JQV_ShowFocus>();
        f->focusCircle = ring->transform();
        // The same pop-up as above, idle again by now; while showing it would take no new request
        // from a tap.
        f->popShow = pop;
        RecordAnswers(s);
    });
    focus->Get<JQV_ShowFocus>()->skeletonGraphic = focus->Get<SkeletonGraphic>();
    Frames(1);
    focus->Get<JQV_ShowFocus>()->JQV_Start();
    EXPECT_FLOAT_EQ(ringImg->color().a, 1.0f);
    Frames(1);
    EXPECT_EQ(Playing(focus), "1_1");
    FramesFor(0.55);
    // "1_1" is the 0.5 s lead-in, and the looping "1" follows it without a further call.
    EXPECT_EQ(Playing(focus), "1");
    EXPECT_TRUE(Entry(focus)->loop());
    FramesFor(1.0);  // 1.57 s: growing to 3
    EXPECT_GT(ring->transform()->localScale().x, 1.0f);
    FramesFor(1.0);  // 2.57 s: the picture pops up
    EXPECT_TRUE(pop->showing);
    EXPECT_EQ(journal.Take(), "");
    FramesFor(2.0);  // 4.57 s: the step has ended, the ring grows on and fades
    EXPECT_EQ(journal.Take(), "end");
    FramesFor(0.7);
    EXPECT_FLOAT_EQ(ringImg->color().a, 0.0f);
    FramesFor(1.5);
    // At about 6.8 s the ring has reached its final size of 20, long after the step answered
    // "end": its growth does not depend on the step still running.
    EXPECT_NEAR(ring->transform()->localScale().x, 20.0f, 0.01);
}

}  // namespace

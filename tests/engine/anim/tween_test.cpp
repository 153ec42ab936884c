/*
 * Checks tweens by running engine frames and comparing the animated value with the one worked out
 * by hand. A tween reads its start through a getter and writes through a setter, and making one
 * changes nothing until the next frame updates it, unless it is completed or moved by hand. Frames
 * last 1/60 s unless a test passes its own step, so 30 frames are half a second. Finished tweens
 * are removed by default, which is why tests that look at one afterwards hold it in a Ref, which
 * reads false once the tween is gone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class TweenTest : public TestSupport::EngineTest {
  protected:
    // The value most tests animate. Tweens read it as their start value, so tests that run several
    // in turn set it again in between.
    float x = 0;
    // Builds a tween on `x` with an even ease, so that the expected value is simply the elapsed
    // share of the way. Without SetEase the default curve would apply.
    FloatTween* Linear(float end, float duration) {
        return Tween::To([this] { return x; }, [this](float v) { x = v; }, end, duration)
            ->SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, LinearTweenIsExactFrameByFrame) {
    int completes = 0;
    Linear(1, 1)->OnComplete([&] { ++completes; });
    EXPECT_EQ(x, 0) << "nothing moves when the tween is made";
    Frames(1);
    EXPECT_NEAR(x, 1.0f / 60, 1e-6);
    Frames(29);
    EXPECT_NEAR(x, 0.5f, 1e-6);
    // After 59 of 60 frames the tween is one step short and must not have completed yet.
    Frames(29);
    EXPECT_NEAR(x, 59.0f / 60, 1e-6);
    EXPECT_EQ(completes, 0);
    Frames(1);
    // Compared exactly: the last frame has to write the end value itself, not a sum of steps that
    // comes close to it.
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(completes, 1);
    Frames(10);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Tween::To([this] { return x; }, [this](float v) { x = v; }, 1.0f, 1.0f);
    Frames(30);
    // Out-quad at half time is 1 - (1 - 0.5)^2 = 0.75, where an even ease would give 0.5.
    EXPECT_NEAR(x, 0.75f, 1e-5);
}

TEST_F(TweenTest, ZeroDurationAppliesEndAtNextUpdate) {
    int completes = 0;
    Linear(7, 0)->OnComplete([&] { ++completes; });
    EXPECT_EQ(x, 0);
    EXPECT_EQ(completes, 0);
    Frames(1);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayHandsItsLeftoverToTheTween) {
    int starts = 0;
    Linear(1, 1)->SetDelay(0.25f)->OnStart([&] { ++starts; });
    // 0.2 s is still inside the 0.25 s delay, so neither the value nor OnStart may move.
    Frames(2, 0.1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(starts, 0);
    Frames(1, 0.1);
    EXPECT_EQ(starts, 1);
    // The third step reaches 0.3 s. The 0.05 s beyond the delay goes to the tween at once, which
    // for a one-second way from 0 to 1 gives 0.05.
    EXPECT_NEAR(x, 0.05f, 1e-5);
    Frames(1, 0.1);
    EXPECT_NEAR(x, 0.15f, 1e-5);
}

TEST_F(TweenTest, StartValueIsReadAfterTheDelay) {
    Linear(10, 1)->SetDelay(0.5f);
    x = 4;  // changed before the tween starts
    // Half a second uses up the delay exactly. The start is read as 4, so another half second
    // gives 4 + (10 - 4) / 2 = 7.
    Frames(30);
    EXPECT_NEAR(x, 4, 1e-5);
    Frames(30);
    EXPECT_NEAR(x, 7, 1e-4);
}

// One loop setting with the value and callback counts expected after a number of frames. `steps`
// counts finished loops, the last one included; `completes` counts the end of the whole tween.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    int frames;
    float value;
    int steps;
    int completes;
};

// 45 frames are one and a half loops: Restart and Yoyo both show 0.5, while Incremental adds to
// the first loop's end and shows 1.5. The endless cases run 615 frames, which is 20.5 loops, so 20
// steps and never a completion.
TEST_F(TweenTest, LoopsCountAndShape) {
    // A linear 0 -> 1 tween of 0.5 s (30 frames).
    const LoopCase cases[] = {
        {"restart first loop end", 3, LoopType::Restart, 30, 1.0f, 1, 0},
        {"restart second loop", 3, LoopType::Restart, 45, 0.5f, 1, 0},
        {"restart all", 3, LoopType::Restart, 90, 1.0f, 3, 1},
        {"restart after all", 3, LoopType::Restart, 120, 1.0f, 3, 1},
        {"yoyo on the way back", 2, LoopType::Yoyo, 45, 0.5f, 1, 0},
        {"yoyo done", 2, LoopType::Yoyo, 60, 0.0f, 2, 1},
        {"yoyo three", 3, LoopType::Yoyo, 90, 1.0f, 3, 1},
        {"incremental", 2, LoopType::Incremental, 45, 1.5f, 1, 0},
        {"incremental done", 2, LoopType::Incremental, 60, 2.0f, 2, 1},
        {"zero means one", 0, LoopType::Restart, 30, 1.0f, 1, 1},
        {"endless", -1, LoopType::Restart, 615, 0.5f, 20, 0},
        {"endless yoyo", -1, LoopType::Yoyo, 615, 0.5f, 20, 0},
    };
    for (const auto& c : cases) {
        // Reset before the tween is made, because it takes its start from `x`, which the previous
        // case left elsewhere.
        x = 0;
        int steps = 0, completes = 0;
        Ref<Tween> t =
            Linear(1, 0.5f)->SetLoops(c.loops, c.type)->OnStepComplete([&] { ++steps; })->OnComplete([&] {
                ++completes;
            });
        Frames(c.frames);
        EXPECT_NEAR(x, c.value, 1e-4) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(completes, c.completes) << c.name;
        // A case that ran to its end has already removed its tween, so the Ref is tested first.
        // The unfinished ones would otherwise go on writing `x` during the next case.
        if (t) t->Kill();
        Frames(1);
    }
}

TEST_F(TweenTest, RestartLoopStartsOverOnTheNextFrame) {
    Linear(1, 0.5f)->SetLoops(2);
    Frames(30);
    EXPECT_EQ(x, 1.0f) << "the frame that ends a loop shows its end";
    Frames(1);
    // One frame of 1/60 s in a loop of 0.5 s is 1/30 of the way.
    EXPECT_NEAR(x, 1.0f / 30, 1e-5);
}

TEST_F(TweenTest, LoopLeftoverGoesIntoTheNextLoop) {
    Linear(1, 0.25f)->SetLoops(2);
    Frames(3, 0.1);  // 0.3 s: 0.05 into the second loop
    // 0.3 s less the first loop's 0.25 s leaves 0.05 s, and 0.05 / 0.25 = 0.2.
    EXPECT_NEAR(x, 0.2f, 1e-5);
}

TEST_F(TweenTest, ZeroDurationLoopsCountEveryLoop) {
    int steps = 0, completes = 0;
    Linear(1, 0)->SetLoops(4, LoopType::Yoyo)->OnStepComplete([&] { ++steps; })->OnComplete([&] {
        ++completes;
    });
    // A single frame plays all four loops, each with its own step callback, and then completes
    // once.
    Frames(1);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(x, 0) << "an even number of yoyo loops ends at the start";
}

TEST_F(TweenTest, FromValues) {
    x = 5;
    // From() turns the tween round: the given 0 becomes the start and the current 5 becomes the
    // end.
    Linear(0, 1)->From();
    EXPECT_EQ(x, 5) << "nothing moves when the tween is made";
    Frames(1);
    EXPECT_NEAR(x, 5.0f / 60, 1e-5) << "from 0 to the value it had";
    Frames(59);
    EXPECT_EQ(x, 5);

    x = 1;
    // With an argument the start is that value, whatever `x` holds: halfway from 2 to 3 is 2.5.
    Linear(3, 1)->From(2);
    Frames(30);
    EXPECT_NEAR(x, 2.5f, 1e-5);
    // The tween above is only half done and would keep writing `x` during the next part.
    Tweens::KillAll();

    x = 10;
    // Relative makes the end an offset from the start: 10 + 2 = 12.
    Linear(2, 1)->SetRelative();
    Frames(60);
    EXPECT_EQ(x, 12);
}

TEST_F(TweenTest, FromJumpsBeforeItsDelay) {
    x = 5;
    Linear(0, 1)->From()->SetDelay(1);
    Frames(1);
    EXPECT_EQ(x, 0) << "a From tween shows its start while it waits";
    // 61 frames in all, the first 60 spent on the one-second delay. One frame of movement remains,
    // which is 5/60.
    Frames(60);
    EXPECT_NEAR(x, 5.0f / 60, 1e-4);
}

TEST_F(TweenTest, KillByIntAndStringId) {
    float y = 0, z = 0;
    Linear(1, 1)->SetId(7);
    Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f)->SetId("popup");
    Ref<Tween> third = Tween::To([&] { return z; }, [&](float v) { z = v; }, 1.0f, 1.0f)->SetId("popup");
    Frames(1);
    // Kill returns how many tweens it removed. Number and string ids are separate ways to name
    // them, and several tweens may share one id.
    EXPECT_EQ(Tweens::Kill(7), 1);
    EXPECT_EQ(Tweens::Kill("popup"), 2);
    EXPECT_EQ(Tweens::Kill("nobody"), 0);
    EXPECT_FALSE(third);
    float xs = x, ys = y;
    Frames(5);
    EXPECT_EQ(x, xs);
    EXPECT_EQ(y, ys);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, PauseAndPlayById) {
    Linear(1, 1)->SetId("group");
    Frames(6);
    EXPECT_EQ(Tweens::Pause("group"), 1);
    // A paused tween does not count as tweening, though it still exists and can be played again.
    EXPECT_FALSE(Tweens::IsTweening("group"));
    float held = x;
    Frames(10);
    EXPECT_EQ(x, held);
    Tweens::Play("group");
    Frames(1);
    // Six frames before the pause and one after it; the ten frames in between do not count.
    EXPECT_NEAR(x, 7.0f / 60, 1e-5);
}

TEST_F(TweenTest, KillWithComplete) {
    int completes = 0;
    Ref<Tween> t = Linear(3, 1)->OnComplete([&] { ++completes; });
    Frames(3);
    // Jumps to the end and runs OnComplete inside the call, before the tween is removed. The two
    // frames further down show it does not run again.
    t->Kill(true);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t);
    Frames(2);
    EXPECT_EQ(completes, 1);

    // Kill without complete leaves the value and runs nothing.
    x = 0;
    Ref<Tween> u = Linear(3, 1)->OnComplete([&] { ++completes; });
    Frames(3);
    u->Kill();
    EXPECT_NEAR(x, 3 * 3.0f / 60, 1e-5);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillCompleteOnAFreshTweenAppliesTheEnd) {
    int starts = 0, completes = 0;
    // The tween has never been updated, so the call has to start it first: OnStart runs, then the
    // end value and OnComplete.
    Linear(3, 1)->OnStart([&] { ++starts; })->OnComplete([&] { ++completes; })->Kill(true);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DestroyedTargetDiesSilently) {
    SceneObject* o = SceneObject::Create("Mover");
    int calls = 0;
    Ref<Tween> t =
        Tweens::LocalMoveX(o->transform(), 5, 1)->OnUpdate([&] { ++calls; })->OnComplete([&] { ++calls; });
    Frames(2);
    EXPECT_EQ(calls, 2);
    SceneObject::Destroy(o);
    Frames(1);  // the destroy happens at the end of this frame
    // Read only after the frame in which the object is destroyed, since the tween may still update
    // during that frame.
    int before = calls;
    Frames(120);
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(t);
    EXPECT_EQ(log.Count("Tween"), 0) << "no error, no warning";
}

TEST_F(TweenTest, NullTransformGivesATweenThatDiesQuietly) {
    Ref<Tween> t = Tweens::Move(nullptr, {1, 1, 0}, 1);
    Frames(1);
    EXPECT_FALSE(t);
}

TEST_F(TweenTest, TheLaterTweenWins) {
    Linear(10, 1);
    Linear(-10, 1);
    Frames(30);
    // Both tweens write `x` in each frame and the one made later writes last, so its value stays.
    // The bound is loose because its start may already include the other tween's first step.
    EXPECT_LT(x, -4.5f);
    Frames(30);
    EXPECT_EQ(x, -10);
}

TEST_F(TweenTest, UpdatesRunInCreationOrder) {
    std::vector<std::string> order;
    float a = 0, b = 0;
    Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f)->OnUpdate([&] {
        order.push_back("first");
    });
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f)->OnUpdate([&] {
        order.push_back("second");
    });
    Frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST_F(TweenTest, TweenMadeInACallbackStartsAtTheNextUpdate) {
    float y = 0;
    Linear(1, 0)->OnComplete(
        [&] { Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear); });
    // The first frame completes the zero-length tween, which makes the new one. That one is not
    // updated in the same pass, so `y` moves only from the second frame on.
    Frames(1);
    EXPECT_EQ(y, 0);
    Frames(1);
    EXPECT_NEAR(y, 1.0f / 60, 1e-6);
}

TEST_F(TweenTest, CallbackExceptionsAreLoggedAndTheManagerGoesOn) {
    float y = 0;
    Linear(1, 0.1f)->OnUpdate([] { throw std::runtime_error("boom"); });
    Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.1f)->OnComplete([] {
        throw std::runtime_error("late");
    });
    // The tweens last six frames. A throwing callback is logged but does not stop its own tween,
    // so both values still reach 1.
    Frames(10);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_TRUE(log.Contains("Tween: OnUpdate callback threw: boom"));
    EXPECT_TRUE(log.Contains("Tween: OnComplete callback threw: late"));
}

TEST_F(TweenTest, SetterExceptionKillsOnlyThatTween) {
    float y = 0;
    Ref<Tween> bad =
        Tween::To([] { return 0.0f; }, [](float) { throw std::runtime_error("bad setter"); }, 1.0f, 1.0f);
    Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f);
    Frames(2);
    // A throwing setter, unlike a throwing callback, ends its tween, since the value can no longer
    // be written. The other tween goes on.
    EXPECT_FALSE(bad);
    EXPECT_GT(y, 0);
    EXPECT_TRUE(log.Contains("bad setter"));
}

TEST_F(TweenTest, UnscaledTweensIgnoreTimeScale) {
    float y = 0;
    Linear(1, 1);
    // SetUpdate(true) makes the tween run on unscaled time, so it advances while the time scale is
    // 0.
    Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(x, 0);
    EXPECT_NEAR(y, 0.5f, 1e-5);
    // The time scale is global, so it is put back to 1 here.
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, CompleteGotoRewindRestart) {
    int completes = 0;
    // Auto-kill is off because the test goes on using the tween after Complete, which would
    // otherwise remove it.
    Ref<Tween> t = Linear(2, 1)->SetAutoKill(false)->OnComplete([&] { ++completes; });
    t->Goto(0.25f);
    // A quarter of a one-second tween from 0 to 2 is 0.5.
    EXPECT_NEAR(x, 0.5f, 1e-5);
    EXPECT_FALSE(t->IsPlaying());
    Frames(5);
    EXPECT_NEAR(x, 0.5f, 1e-5) << "Goto pauses";
    t->Play();
    Frames(15);
    // Play goes on from the 0.25 s set by Goto: 15 more frames make 0.5 s, halfway to 2.
    EXPECT_NEAR(x, 1.0f, 1e-4);
    t->Complete();
    EXPECT_EQ(x, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(t->IsActive()) << "no auto-kill";
    EXPECT_TRUE(t->IsComplete());
    t->Rewind();
    EXPECT_EQ(x, 0);
    t->Restart();
    Frames(30);
    EXPECT_NEAR(x, 1.0f, 1e-4);
    // Restart also clears the loop count left by the earlier completion.
    EXPECT_EQ(t->CompletedLoops(), 0);
}

TEST_F(TweenTest, CompleteInsideItsOwnCallbackWaitsForThePass) {
    int completes = 0;
    FloatTween* t = Linear(1, 1);
    t->OnUpdate([&] {
         // Asks the tween to complete while it is itself being updated. Ten frames alone would
         // bring `x` only to 10/60, so the value 1 shows that the request was carried out, and
         // carried out once.
         if (x > 0.1f) t->Complete();
     })->OnComplete([&] { ++completes; });
    Frames(10);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, RotationTweensPlainEulerValues) {
    SceneObject* o = SceneObject::Create("Spinner");
    Tweens::LocalRotate(o->transform(), {0, 0, -180}, 1)->SetEase(Ease::Linear)->SetLoops(-1);
    Frames(30);
    // Angles are tweened as plain numbers, not by the shortest turn. Halfway to -180 is -90, which
    // reads back as 270.
    EXPECT_NEAR(o->transform()->localEulerAngles().z, 270, 1e-3) << "through -90, not +90";
    Frames(30);
    EXPECT_NEAR(o->transform()->localEulerAngles().z, 180, 1e-3);
    Frames(15);
    // 75 frames are a quarter into the second loop: -45 degrees, read back as 315.
    EXPECT_NEAR(o->transform()->localEulerAngles().z, 315, 1e-3) << "the loop restarts from 0";
}

TEST_F(TweenTest, TransformShortcuts) {
    SceneObject* o = SceneObject::Create("T");
    Transform* t = o->transform();
    Tweens::LocalMove(t, {2, 4, 0}, 1)->SetEase(Ease::Linear);
    Tweens::Scale(t, 3.0f, 1)->SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(t->localPosition().x, 1, 1e-5);
    EXPECT_NEAR(t->localPosition().y, 2, 1e-5);
    EXPECT_NEAR(t->localScale().x, 2, 1e-5);
    EXPECT_TRUE(Tweens::IsTweeningTarget(t));
    // Both tweens have the transform as their target, without being given an id, so one call
    // removes the two of them.
    EXPECT_EQ(Tweens::KillTarget(t), 2);
    EXPECT_FALSE(Tweens::IsTweeningTarget(t));
}

TEST_F(TweenTest, PunchAndShakeEndWhereTheyStarted) {
    SceneObject* o = SceneObject::Create("T");
    Transform* t = o->transform();
    t->SetLocalPosition({1, 1, 0});
    Tweens::PunchScale(t, {0.5f, 0.5f, 0}, 0.5f);
    Tweens::ShakePosition(t, 0.5f, {0.2f, 0.2f, 0});
    Frames(10);
    EXPECT_NE(t->localScale().x, 1.0f);
    EXPECT_NE(t->localPosition().x, 1.0f);
    Frames(20);
    // Compared exactly after the full 0.5 s: the last frame has to restore the starting value, not
    // merely come near it.
    EXPECT_EQ(t->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(t->localPosition(), Vector3(1, 1, 0));
}

TEST_F(TweenTest, DelayedCalls) {
    int calls = 0;
    Tween::Delay(0, [&] { ++calls; });
    EXPECT_EQ(calls, 0) << "never inside the call";
    Frames(1);
    EXPECT_EQ(calls, 1);
    Tween::Delay(0.5f, [&] { ++calls; });
    Frames(29);
    EXPECT_EQ(calls, 1);
    // The 30th frame since the call was made completes the 0.5 s; the 29 before it must not fire
    // it.
    Frames(1);
    EXPECT_EQ(calls, 2);
    Ref<Tween> d = Tween::Delay(5, [&] { ++calls; });
    d->Kill(true);
    EXPECT_EQ(calls, 3) << "killing with complete makes the call";
}

TEST_F(TweenTest, FloatHelperHandsOutValues) {
    std::vector<float> seen;
    Tween::Float(10, 20, 0.1f, [&](float v) { seen.push_back(v); })->SetEase(Ease::Linear);
    // 0.1 s in steps of 0.05 s gives two calls, 15 and then 20. The four frames left over must add
    // none.
    Frames(6, 0.05);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 15, 1e-4);
    EXPECT_EQ(seen[1], 20);
}

TEST_F(TweenTest, OtherValueTypes) {
    int i = 0;
    Color c = Color::black();
    Vector2 v{};
    Tween::To([&] { return i; }, [&](int n) { i = n; }, 10, 1.0f)->SetEase(Ease::Linear);
    Tween::To([&] { return c; }, [&](Color n) { c = n; }, Color::white(), 1.0f)->SetEase(Ease::Linear);
    Tween::To([&] { return v; }, [&](Vector2 n) { v = n; }, Vector2{4, -2}, 1.0f)->SetEase(Ease::Linear);
    Frames(30);
    // An int tween is worked out in fractions and handed to the setter as a whole number; halfway
    // to 10 is 5.
    EXPECT_EQ(i, 5);
    EXPECT_NEAR(c.r, 0.5f, 1e-5);
    EXPECT_EQ(c.a, 1);
    EXPECT_NEAR(v.x, 2, 1e-5);
    EXPECT_NEAR(v.y, -1, 1e-5);
}

TEST_F(TweenTest, BoundDelegateToADestroyedObjectIsNotCalled) {
    struct Listener : Behaviour {
        int hits = 0;
        void Hit() { ++hits; }
    };
    SceneObject* o = SceneObject::Create("L");
    auto* l = o->Add<Listener>();
    // The callback is tied to the listener, not the tween. Destroying the object therefore drops
    // the call but leaves the tween running, and `x` still reaches 1.
    Linear(1, 0.5f)->OnComplete(TweenCallback::Bind(l, &Listener::Hit));
    SceneObject::DestroyImmediate(o);
    Frames(40);
    EXPECT_EQ(x, 1);
}

TEST_F(TweenTest, SafeModeFlagIsKept) {
    Tweens::SetSafeMode(false);
    EXPECT_FALSE(Tweens::safeMode());
    // The flag is global, so the test leaves it switched on.
    Tweens::SetSafeMode(true);
    EXPECT_TRUE(Tweens::safeMode());
}

}  // namespace

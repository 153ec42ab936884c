// The eye animation: eyeballs following a dragged tool, and the idle blinking on the
// application root, on the fixed clock.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/game_root.h"
#include "engine/core/runtime.h"
#include "game/makeover/eye_follow.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/wink_mgr.h"
#include "tests/game/makeover/tool_base_fixture.h"

namespace {

using namespace ToolBaseTesting;
using Engine::Vector3;
using VivoZa::Scripts::WinkMgr;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// ---- eye follow ----

class EyeFollowTest : public ToolBaseTest {
  protected:
    EyeFollowTest() {
        // The links are reached through static calls and so outlast a single test. They are
        // cleared before this fixture installs its own and once more in the destructor.
        MakeoverLinks::ResetForTests();
        EyeFollow::InstallLinks();
        right = Part("yanQiuRight")->transform();
        left = Part("yanQiuLeft")->transform();
        // The eyes must stand here before EyeFollowInit runs, because it takes their current
        // positions as the rest positions. At x = 1 and x = -1 their centre is the origin, so a
        // target's position is also its direction from the centre.
        right->SetLocalPosition({1, 0, 0});
        left->SetLocalPosition({-1, 0, 0});
        eyes = SceneObject::Create("EyeFollow")->Add<EyeFollow>();
        MakeoverLinks::EyeFollowInit();  // as the controller does after binding
        target = SceneObject::Create("tool");
    }
    ~EyeFollowTest() override { MakeoverLinks::ResetForTests(); }

    // One frame holding exactly one physics step.
    void Step() { Frames(1, 0.02); }

    Engine::Transform* right = nullptr;
    Engine::Transform* left = nullptr;
    EyeFollow* eyes = nullptr;
    SceneObject* target = nullptr;
};

TEST_F(EyeFollowTest, InitTakesTheRestPositionsAndTheirCentre) {
    ASSERT_EQ(EyeFollow::Ins(), eyes);
    EXPECT_EQ(eyes->rightEye.Get(), right);
    EXPECT_EQ(eyes->leftEye.Get(), left);
    ExpectNear(eyes->centerPos, {0, 0, 0});
    EXPECT_FALSE(eyes->isActive);
}

TEST_F(EyeFollowTest, EyesLookTowardTheTargetWithinTheirReach) {
    struct Case {
        const char* what;
        Vector3 target, offset;
    };
    // The eyes move 0.3 along the direction to the target, whatever its distance, and y is then
    // cut to 0.1 up or down. For {3, 4, 0} the direction is {0.6, 0.8}: x gives 0.6 * 0.3 = 0.18,
    // while y gives 0.24 and is cut to 0.1.
    const std::vector<Case> cases = {
        {"straight above: raised by the clamp", {0, 5, 0}, {0, 0.1f, 0}},
        {"straight below", {0, -5, 0}, {0, -0.1f, 0}},
        {"to the right at the same height and depth", {5, 0, 0}, {0.3f, 0, 0}},
        {"to the left, near", {-0.5f, 0, 0}, {-0.3f, 0, 0}},
        {"up and right: x by the direction, y clamped", {3, 4, 0}, {0.18f, 0.1f, 0}},
    };
    // Following is not ended between cases, so the expected positions also show that the offset is
    // added to the rest position and not to where the previous case left the eyes.
    for (const Case& c : cases) {
        target->transform()->SetPosition(c.target);
        eyes->StartEyeFollow(target);
        Step();
        ExpectNear(right->localPosition(), Vector3{1, 0, 0} + c.offset, c.what);
        ExpectNear(left->localPosition(), Vector3{-1, 0, 0} + c.offset, c.what);
    }
}

TEST_F(EyeFollowTest, FollowRunsInThePhysicsStep) {
    target->transform()->SetPosition({5, 0, 0});
    eyes->StartEyeFollow(target);
    ExpectNear(right->localPosition(), {1, 0, 0}, "not before a step");
    Frames(1, 0.01);  // shorter than a fixed step
    ExpectNear(right->localPosition(), {1, 0, 0}, "no physics step yet");
    // Now 0.01 + 0.015 = 0.025 s have passed, more than one fixed step of 0.02 s, so the first
    // physics step runs and moves the eye by the full 0.3.
    Frames(1, 0.015);
    ExpectNear(right->localPosition(), {1.3f, 0, 0});
}

TEST_F(EyeFollowTest, TargetAtTheCentreKeepsTheEyesStill) {
    ExpectNear(EyeFollow::FollowOffset({0, 0, 0}), {0, 0, 0});
    EXPECT_TRUE(Finite(EyeFollow::FollowOffset({1e-9f, 0, 0})));

    target->transform()->SetPosition({5, 0, 0});
    eyes->StartEyeFollow(target);
    Step();
    target->transform()->SetPosition({0, 0, 0});  // onto the centre itself
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(Finite(right->localPosition()));
    EXPECT_TRUE(Finite(left->localPosition()));
    // A zero offset added to the rest position would bring the right eye back to x = 1. Expecting
    // 1.3 means that a target without a direction leaves the eyes untouched.
    ExpectNear(right->localPosition(), {1.3f, 0, 0}, "the eyes stay where they looked last");
    ExpectNear(left->localPosition(), {-0.7f, 0, 0});
}

TEST_F(EyeFollowTest, EndPutsTheEyesBackEvenWhenIdle) {
    target->transform()->SetPosition({5, 0, 0});
    eyes->StartEyeFollow(target);
    Step();
    eyes->EndEyeFollow();
    EXPECT_FALSE(eyes->isActive);
    ExpectNear(right->localPosition(), {1, 0, 0});
    Step();
    ExpectNear(right->localPosition(), {1, 0, 0}, "idle: no more following");

    right->SetLocalPosition({4, 4, 0});  // moved by something else while idle
    // isActive is already false here, yet the call must still write the rest positions. An early
    // return for the idle state would leave the eye at {4, 4, 0}.
    eyes->EndEyeFollow();
    ExpectNear(right->localPosition(), {1, 0, 0});
}

TEST_F(EyeFollowTest, AGoneTargetOrEyeNeverCrashes) {
    target->transform()->SetPosition({5, 0, 0});
    eyes->StartEyeFollow(target);
    SceneObject::DestroyImmediate(target);
    Step();
    ExpectNear(right->localPosition(), {1, 0, 0});

    SceneObject* other = SceneObject::Create("other");
    other->transform()->SetPosition({0, 5, 0});
    eyes->StartEyeFollow(other);
    SceneObject::DestroyImmediate(Part("yanQiuLeft"));
    Step();
    ExpectNear(right->localPosition(), {1, 0.1f, 0});
    eyes->EndEyeFollow();

    // A character without eyeballs: Init leaves both empty and following does nothing.
    layer().yanQiuRight.Reset();
    eyes->Init();
    eyes->StartEyeFollow(other);
    Step();
    EXPECT_FALSE(eyes->rightEye);
}

TEST_F(EyeFollowTest, ALoadReinitialisesAndStopsFollowing) {
    target->transform()->SetPosition({5, 0, 0});
    eyes->StartEyeFollow(target);
    Step();
    // Ending first puts the left eye back at x = -1. From its following position of -0.7 the new
    // centre would be (2 - 0.7) / 2 = 0.65 instead of (2 - 1) / 2 = 0.5.
    eyes->EndEyeFollow();
    right->SetLocalPosition({2, 0, 0});  // the next character's eyes
    MakeoverLinks::EyeFollowInit();
    EXPECT_FALSE(eyes->isActive);
    ExpectNear(eyes->rightEyeOriPos, {2, 0, 0});
    ExpectNear(eyes->centerPos, {0.5f, 0, 0});
}

// ---- blinking ----

class WinkTest : public ToolBaseTest {
  protected:
    WinkTest() {
        WinkMgr::ResetForTests();
        MakeoverLinks::ResetForTests();
        WinkMgr::InstallLinks();
        // The root hosts routines only: disabled, so its start-up never runs here.
        root = SceneObject::Create("GameRoot")->Add<GameRoot>();
        root->SetEnabled(false);
        WinkMgr& wink = WinkMgr::Ins();
        // With no draws queued this answers 1, a single blink; a queued 0 gives a double one. The
        // function holds the fixture's address, so the destructor stops the blinking before the
        // fixture goes.
        wink.drawDouble = [this] { return doubles.empty() ? 1 : Take(doubles); };
        wink.drawPause = [] { return 2.0f; };
        ToolBase::ApplyEyeState(layer(), ToolBase::EyeState::Open);
    }
    ~WinkTest() override {
        WinkMgr::Ins().StopWink();
        WinkMgr::ResetForTests();
        MakeoverLinks::ResetForTests();
    }
    static int Take(std::vector<int>& v) {
        int x = v.front();
        v.erase(v.begin());
        return x;
    }
    // Both lids must show, so an expectation of false is met as soon as either one is open.
    bool Closed() { return Shown("biyanRight") && Shown("biyanLeft"); }
    size_t Routines() { return runtime().routines().Count(); }

    GameRoot* root = nullptr;
    std::vector<int> doubles;  // the 0..4 draws to hand out (then 1: single blinks)
};

// A cycle is 0.1 s closed plus the 2 s from drawPause, so blinks begin at 0 s and 2.1 s. The
// checks keep at least 0.02 s, two frames, away from a change so that rounding cannot decide them.
TEST_F(WinkTest, FirstBlinkClosesForATenthThenPauses) {
    WinkMgr::Ins().StartWink();
    EXPECT_TRUE(Closed()) << "the first close comes at once";
    FramesFor(0.08, 0.01);
    EXPECT_TRUE(Closed());
    FramesFor(0.04, 0.01);  // 0.12 s
    EXPECT_FALSE(Closed());
    FramesFor(1.9, 0.01);  // 2.02 s: inside the 2 s pause
    EXPECT_FALSE(Closed());
    FramesFor(0.1, 0.01);  // 2.12 s: the next blink began at 2.1 s
    EXPECT_TRUE(Closed());
}

// A double blink is closed from 0 to 0.1 s, open for 0.2 s and closed again from 0.3 to 0.4 s. The
// 2 s pause counts from that second opening, which puts the next blink at 2.4 s.
TEST_F(WinkTest, ADoubleBlinkClosesAgainAfterAFifth) {
    doubles = {0};
    WinkMgr::Ins().StartWink();
    FramesFor(0.12, 0.01);
    EXPECT_FALSE(Closed());
    FramesFor(0.1, 0.01);  // 0.22 s
    EXPECT_FALSE(Closed());
    FramesFor(0.1, 0.01);  // 0.32 s: closed again at 0.3 s
    EXPECT_TRUE(Closed());
    FramesFor(0.1, 0.01);  // 0.42 s: open at 0.4 s
    EXPECT_FALSE(Closed());
    FramesFor(1.9, 0.01);  // 2.32 s
    EXPECT_FALSE(Closed());
    FramesFor(0.1, 0.01);  // 2.42 s: 0.4 + 2
    EXPECT_TRUE(Closed());
}

TEST_F(WinkTest, StartingTwiceRunsOneRoutineOnTheRoot) {
    const size_t before = Routines();
    WinkMgr::Ins().StartWink();
    const Engine::RoutineHandle first = WinkMgr::Ins().winkRoutine;
    WinkMgr::Ins().StartWink();
    EXPECT_EQ(Routines(), before + 1);
    // The count would also be right if the second start had stopped the routine and begun another.
    // The unchanged handle rules that out.
    EXPECT_EQ(WinkMgr::Ins().winkRoutine, first);
    EXPECT_TRUE(WinkMgr::Ins().IsWinking());
}

TEST_F(WinkTest, StoppingTwiceOpensTheEyesOnce) {
    WinkMgr::Ins().StartWink();
    ASSERT_TRUE(Closed());
    MakeoverLinks::StopWink();  // as the controller does when the player leaves
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(WinkMgr::Ins().IsWinking());
    EXPECT_FALSE(WinkMgr::Ins().winkRoutine);

    ToolBase::ApplyEyeState(layer(), ToolBase::EyeState::Closed);  // closed by something else
    WinkMgr::Ins().StopWink();
    EXPECT_TRUE(Closed()) << "the second stop opens nothing";
    // 3 s is longer than one cycle of 2.1 s, so a routine left running would have opened the lids
    // in the meantime.
    FramesFor(3, 0.02);
    EXPECT_TRUE(Closed()) << "no routine left to blink";
}

TEST_F(WinkTest, ACharacterWithoutClosedUpperLashesNeverBlinks) {
    layer().sbijmRight.Reset();
    const size_t before = Routines();
    WinkMgr::Ins().StartWink();
    EXPECT_EQ(Routines(), before);
    EXPECT_FALSE(Closed());
    FramesFor(5, 0.02);
    EXPECT_FALSE(Closed());
    WinkMgr::Ins().StopWink();
    EXPECT_FALSE(Closed());
}

TEST_F(WinkTest, ABlinkShowsTheEyelinerAgainWhenTheEyesOpen) {
    ToolBase::SetYanXianFinished(true);
    ToolBase::ApplyEyeState(layer(), ToolBase::EyeState::Open);
    ASSERT_TRUE(Shown("zhengdayanxianRight"));
    WinkMgr::Ins().StartWink();  // no tool at all: the blink works on the shared binding
    EXPECT_FALSE(Shown("zhengdayanxianRight"));
    EXPECT_FALSE(Shown("zhengdayanxianLeft"));
    FramesFor(0.12, 0.01);
    EXPECT_TRUE(Shown("zhengdayanxianRight"));
    EXPECT_TRUE(Shown("zhengdayanxianLeft"));
}

TEST_F(WinkTest, BlinkingEndsWithTheRootAndStartsAgainInANewScene) {
    WinkMgr::Ins().StartWink();
    SceneObject::DestroyImmediate(root->sceneObject());
    // StopWink was not called, so the answer has to follow from the routine's life on the root and
    // not from a flag set at the start. A stale true would also keep the new scene from blinking.
    EXPECT_FALSE(WinkMgr::Ins().IsWinking());
    WinkMgr::Ins().StartWink();  // no root: logged, nothing runs
    EXPECT_FALSE(WinkMgr::Ins().IsWinking());

    root = SceneObject::Create("GameRoot")->Add<GameRoot>();
    root->SetEnabled(false);
    WinkMgr::Ins().StartWink();
    EXPECT_TRUE(WinkMgr::Ins().IsWinking());
}

}  // namespace

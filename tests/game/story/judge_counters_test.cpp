// Counting and timing judges: counts of firings and events, time sums in frame-time floats,
// distances travelled on screen, and the scene-bound resets.
#include "game/story/judge_counters.h"

#include <gtest/gtest.h>

#include <any>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

class JudgeCountersTest : public StoryTest {
  protected:
    // A running step on `name` holding `T` (fired by OnCall) and recorders of its answers.
    template <class T>
    T* Judge(const std::string& name, const std::function<void(T&)>& set = {},
             GameState firedBy = GameState::OnCall) {
        T* judge = nullptr;
        SceneObject* o = Build(name, canvasObject->transform(), [&](SceneObject& s) {
            s.Add<JQV_Base>();
            judge = s.Add<T>();
            judge->activeState = firedBy;
            if (set) set(*judge);
            AddRec(s, "right", GameState::OnRight);
            AddRec(s, "wrong", GameState::OnWrong);
            AddRec(s, "call", GameState::OnCall);
            AddRec(s, "end", GameState::End);
        });
        o->Get<JQV_Base>()->JQV_Start();
        return judge;
    }
    static void Fire(Component* judge, SceneObject* with = nullptr) { judge->Get<JQV_Base>()->OnCall(with); }
    // For judges that answer with OnCall themselves: fired by a contact instead.
    static void Touch(Component* judge, SceneObject* with = nullptr) {
        judge->Get<JQV_Base>()->TriggerEnter(with);
    }
};

TEST_F(JudgeCountersTest, ClickCountAnswersWrongFromTheTargetOn) {
    struct Case {
        int target, firings, wrongs;
    } cases[] = {{10, 9, 0}, {10, 10, 1}, {10, 12, 3}, {1, 1, 1}};
    for (const Case& c : cases) {
        auto* judge = Judge<JQV__Component_ClickCount>("Clicks", [&](auto& j) { j.targetCount = c.target; });
        journal.Take();
        log.Clear();
        for (int i = 0; i < c.firings; ++i) Fire(judge);
        std::string expected;
        for (int i = 0; i < c.firings; ++i) expected += " call";
        for (int i = 0; i < c.wrongs; ++i) expected += " wrong";
        // Each firing's OnCall recorder runs after the judge: count what each wrote.
        std::string got = journal.Take();
        EXPECT_EQ(std::count(got.begin(), got.end(), 'w'), c.wrongs) << c.target << "/" << c.firings;
        EXPECT_EQ(log.Count("到达次数"), c.wrongs);
        EXPECT_FALSE(judge->active);  // the click counter does not mark itself
        SceneObject::DestroyImmediate(judge->sceneObject());
    }
}

TEST_F(JudgeCountersTest, ActCountDynamicFollowsPressesAndReleasesOfTheEventStep) {
    SceneObject* source = Build("Button", nullptr, [](SceneObject& s) { s.Add<JQV_Base>(); });
    auto* counter = Judge<JQV__Componnet_ActCountDynamic>("Counter");
    Ref<SceneObject> counterObj(counter->sceneObject());
    auto fireWith = [&](std::optional<GameState> last) {
        source->Get<JQV_Base>()->lastActiveState = last;
        Fire(counter, source);
        return journal.Take();
    };
    Fire(counter);  // no event object: nothing
    EXPECT_EQ(journal.Take(), "call");
    EXPECT_EQ(fireWith(std::nullopt), "call(Button)");  // the event step has no event yet
    struct Step {
        GameState last;
        int count;
        const char* answer;
    } steps[] = {
        {GameState::MultiTap, 1, "wrong call(Button)"},
        {GameState::TapThenRelease, 0, "wrong call(Button)"},
        {GameState::TapThenRelease, 0, "wrong call(Button)"},  // clamped at 0
        {GameState::Tap, 0, "wrong call(Button)"},             // other events count nothing
        {GameState::MultiTap, 1, "wrong call(Button)"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(fireWith(s.last), s.answer);
        EXPECT_EQ(counter->curCount, s.count);
    }
    // Reaching actCount answers OnRight, ends the step and takes the object away.
    EXPECT_EQ(fireWith(GameState::MultiTap), "right end");
    Frames(1);
    EXPECT_FALSE(counterObj);
}

TEST_F(JudgeCountersTest, ActCountDynamicWithoutAutoEndStaysAndResets) {
    SceneObject* source = Build("Button", nullptr, [](SceneObject& s) { s.Add<JQV_Base>(); });
    auto* counter = Judge<JQV__Componnet_ActCountDynamic>("Counter", [](auto& j) {
        j.autoEnd = false;
        j.actCount = 1;
    });
    source->Get<JQV_Base>()->lastActiveState = GameState::MultiTap;
    Fire(counter, source);
    Fire(counter, source);  // clamped at actCount: right again
    EXPECT_EQ(journal.Take(), "right call(Button) right call(Button)");
    counter->sceneObject()->SendMessage("ResetJqv");
    EXPECT_EQ(counter->curCount, 0);
    EXPECT_TRUE(counter->Get<JQV_Base>()->isRunning());
}

TEST_F(JudgeCountersTest, ActCountEndMirrorsItsCountInTheStepsValueSlot) {
    auto* counter = Judge<JQV__Componnet_ActCountEnd>("Counter", [](auto& j) { j.curCount = 1; });
    JQV_Base* step = counter->Get<JQV_Base>();
    ASSERT_TRUE(step->var.has_value());
    EXPECT_EQ(std::any_cast<int>(step->var), 1);  // stored when it woke
    Fire(counter);
    EXPECT_EQ(std::any_cast<int>(step->var), 2);
    EXPECT_EQ(journal.Take(), "call");
    Fire(counter);
    EXPECT_EQ(journal.Take(), "end call");
    EXPECT_EQ(std::any_cast<int>(step->var), 3);
    counter->sceneObject()->SendMessage("ResetJqvWithValue", 7);
    EXPECT_EQ(counter->curCount, 7);
    EXPECT_EQ(std::any_cast<int>(step->var), 7);
    counter->sceneObject()->SendMessage("ResetJqv");
    EXPECT_EQ(std::any_cast<int>(step->var), 0);

    // On a bare object the component brings its own step, which holds the count too.
    SceneObject* bare = Build("Bare", nullptr, [](SceneObject& s) { s.Add<JQV__Componnet_ActCountEnd>(); });
    ASSERT_NE(bare->Get<JQV_Base>(), nullptr);
    EXPECT_EQ(std::any_cast<int>(bare->Get<JQV_Base>()->var), 0);
}

// Frame times add up in 32-bit floats, as the frame clock gives them: at 60 frames a second
// the 120th frame sums to 1.9999988 s, so a 2 s count answers on the 121st firing.
TEST_F(JudgeCountersTest, TimeSumsAnswerOnTheFiringThatPassesTheirTimeInFloats) {
    SceneObject* finger = Build("Finger", nullptr, [](SceneObject&) {});
    auto* count = Judge<JQV__Componnet_CountEnd>(
        "Hold", [](auto& j) { j.autoEnd = false; }, GameState::TriggerEnter);
    auto* ending = Judge<JQV__Componnet_CountEnd>("HoldEnd", {}, GameState::TriggerEnter);
    auto* stay = Judge<JQV__Componnet_TriggerStayTime>("Stay", {}, GameState::TriggerEnter);
    for (int i = 1; i <= 120; ++i) {
        Frames(1);
        Touch(count, finger);
        Touch(ending, finger);
    }
    EXPECT_LT(count->countSum, 2.0f);
    EXPECT_EQ(journal.Take(), "");
    Frames(1);
    Touch(count, finger);
    Touch(ending, finger);
    EXPECT_EQ(journal.Take(), "call(Finger) end");
    Frames(1);
    Touch(count, finger);  // and on every firing after that
    EXPECT_EQ(journal.Take(), "call(Finger)");
    count->sceneObject()->SendMessage("ResetCountSum");
    EXPECT_EQ(count->countSum, 0.0f);

    for (int i = 1; i <= 180; ++i) {  // 2.9999979 s: not past 3
        Frames(1);
        Touch(stay);
    }
    EXPECT_EQ(journal.Take(), "");
    Frames(1);
    Touch(stay);
    EXPECT_EQ(journal.Take(), "wrong");
    EXPECT_TRUE(stay->isTimeOvered);
    Frames(1);
    Touch(stay);
    EXPECT_EQ(journal.Take(), "end");
}

TEST_F(JudgeCountersTest, DisCountEndsAfterTwoScreenWidthsOfTravel) {
    SceneObject* puck = UiObject("Puck", nullptr, {100, 900}, {50, 50});
    auto* dis = Judge<JQV__Componnet_DisCount>("Travel", [&](auto& j) { j.target = puck->transform(); });
    Fire(dis);
    journal.Take();
    auto* rt = static_cast<RectTransform*>(puck->transform());
    // Back and forth by half a screen width a frame: 1.5 widths after three frames.
    auto swing = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            rt->SetAnchoredPosition({rt->anchoredPosition().x < 300 ? 640.0f : 100.0f, 900});
            Frames(1);
        }
    };
    swing(3);
    EXPECT_EQ(journal.Take(), "");
    swing(2);
    EXPECT_EQ(journal.Take(), "end");
    EXPECT_LE(dis->countingDis, 0.0f);
}

TEST_F(JudgeCountersTest, DisJudgeWaitsUntilEveryTargetHasMoved) {
    SceneObject* a = UiObject("A", nullptr, {100, 100}, {10, 10});
    SceneObject* b = UiObject("B", nullptr, {300, 100}, {10, 10});
    auto* judge = Judge<JQV__Componnet_DisJudge>("Moved", [&](auto& j) {
        j.targetArr = {a->transform(), Ref<Transform>(), b->transform()};
    });
    Fire(judge);
    journal.Take();
    a->transform()->SetPosition({120, 100, 0});
    Frames(3);
    EXPECT_EQ(journal.Take(), "");  // B is still where it was
    b->transform()->SetPosition({320, 100, 0});
    Frames(1);
    EXPECT_EQ(journal.Take(), "end");

    auto* empty = Judge<JQV__Componnet_DisJudge>("Empty");
    Fire(empty);
    journal.Take();
    Frames(1);
    EXPECT_EQ(journal.Take(), "end");  // no targets: the frame after firing
}

TEST_F(JudgeCountersTest, TimeCountEndsAfterItsTime) {
    auto* judge = Judge<JQV__Componnet_TimeCount>("Timer", [](auto& j) { j.counting = 1.5f; });
    Fire(judge);
    journal.Take();
    FramesFor(1.45);
    EXPECT_EQ(journal.Take(), "");
    FramesFor(0.1);
    EXPECT_EQ(journal.Take(), "end");
}

}  // namespace

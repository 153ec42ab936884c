/*
 * Checks how a player's grade and experience grow, against a real preference store. A test writes
 * a starting grade and experience, adds experience directly or through a match rate, and then
 * reads the result from the model, from the store and from what was reported on the way. Changes
 * of the ratio arrive through the model's event, while the rating and level entries are collected
 * by the base fixture. Experience left after a rise is carried over, one gain raises the grade by
 * at most one, and the top grade keeps collecting without rising. The last test covers the title
 * numbers and star counts, which need no stored state.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/prefs.h"
#include "game/screens/match_rate_stars.h"
#include "tests/game/screens/models_fixture.h"

namespace ModelsTesting {
namespace {

using VivoZa::Scripts::UI::FlyingStarCount;
using VivoZa::Scripts::UI::GradeView::GradeTitleNumber;

class GradeModelTest : public ModelsTest {
  protected:
    // Records each report in order: whether the grade rose, and the ratio before the gain.
    GradeModelTest() {
        grade().OnExpRatioChanged.Add([this](bool up, float pre) { changes.emplace_back(up, pre); });
    }
    // Writes past the model, so no event fires. The model sees the new values because it reads the
    // store when asked.
    static void Store(int g, int exp) {
        Engine::Prefs::SetInt("MakeUpGradeKey", g);
        Engine::Prefs::SetInt("MakeUpExpKey", exp);
    }
    std::vector<std::pair<bool, float>> changes;
};

// AddExp returns the experience left afterwards. For grade 1 with a need of 10: adding 9 gives 9
// and a ratio of 0.9, then adding 3 makes 12, which raises the grade and leaves 2.
TEST_F(GradeModelTest, EachGradeNeedsItsExperienceAndCarriesTheRest) {
    struct Case {
        int grade, need;
    } cases[] = {{1, 10}, {2, 15}, {3, 20}, {4, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        EXPECT_EQ(grade().gradeExpDic.at(c.grade), c.need);
        Store(c.grade, 0);
        EXPECT_EQ(grade().AddExp(c.need - 1), c.need - 1);
        EXPECT_EQ(grade().CurGrade(), c.grade);
        EXPECT_FLOAT_EQ(grade().CurExpRatio(), static_cast<float>(c.need - 1) / c.need);
        EXPECT_EQ(grade().AddExp(3), 2);  // reaches the need: one grade up, 2 carried
        EXPECT_EQ(grade().CurGrade(), c.grade + 1);
        EXPECT_EQ(Engine::Prefs::GetInt("MakeUpExpKey", -1), 2);
    }
    // The top grade has a need too, but only as the divisor of its ratio, since there is no grade
    // to rise to.
    EXPECT_EQ(grade().gradeExpDic.at(5), 40);
}

// 5 + 15 is exactly the 20 that grade 3 needs, so reaching the need is enough. The reported ratio
// is the old one, 5 / 20.
TEST_F(GradeModelTest, ExactlyTheNeedRisesWithNothingCarried) {
    Store(3, 5);
    EXPECT_EQ(grade().AddExp(15), 0);
    EXPECT_EQ(grade().CurGrade(), 4);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].first);
    EXPECT_FLOAT_EQ(changes[0].second, 0.25f);
}

// The limits are inclusive: 90 still gains 15 and 70 still gains 10. Starting from no experience
// at the top grade, the value returned is the gain itself.
TEST_F(GradeModelTest, GainsByMatchRate) {
    struct Case {
        int rate, gain, ratingClass;
    } cases[] = {{100, 15, 0}, {95, 15, 0}, {90, 15, 0}, {89, 10, 1},
                 {70, 10, 1},  {69, 5, 2},  {50, 5, 2},  {0, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Store(5, 0);  // no rise in the way
        events.clear();
        EXPECT_EQ(grade().AddExpByScore(c.rate), c.gain);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].name, "rating");
        ASSERT_EQ(events[0].values.size(), 1u);
        EXPECT_EQ(events[0].values[0].first, "class");
        EXPECT_EQ(events[0].values[0].second, c.ratingClass);
    }
}

// For grade 4 with 25 and a rate of 75: 25 + 10 = 35, less the need of 30, leaves 5 at grade 5.
TEST_F(GradeModelTest, OneRisePerGainAtMost) {
    struct Case {
        int grade, exp, rate;
        int expectGrade, expectExp;
        bool up;
    } cases[] = {
        {1, 0, 95, 2, 5, true},   // a fresh player's first excellent look
        {1, 8, 60, 2, 3, true},   // 8 + 5 - 10
        {1, 0, 80, 2, 0, true},   // exactly the need
        {1, 9, 95, 2, 14, true},  // 24 - 10: one grade only, though 14 nearly fills grade 2
        {4, 25, 75, 5, 5, true}, {5, 35, 95, 5, 50, false},  // at the top experience keeps growing
        {2, 0, 60, 2, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.grade << "/" << c.exp << " rate " << c.rate);
        Store(c.grade, c.exp);
        changes.clear();
        events.clear();
        EXPECT_EQ(grade().AddExpByScore(c.rate), c.expectExp);
        EXPECT_EQ(grade().CurGrade(), c.expectGrade);
        EXPECT_EQ(grade().CurExp(), c.expectExp);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].first, c.up);
        // A rise logs a second entry after the rating, with the new grade in it. Without a rise
        // there must be no such entry.
        bool levelLogged = events.size() == 2 && events[1].name == "level" &&
                           events[1].values.at(0).first == "lv" &&
                           events[1].values.at(0).second == c.expectGrade;
        EXPECT_EQ(levelLogged, c.up);
    }
    EXPECT_FLOAT_EQ(grade().CurExpRatio(), 5.0f / 15.0f);
}

// 50 / 40 would be 1.25, so the ratio is capped while the stored experience is not.
TEST_F(GradeModelTest, TopGradeRatioStaysAtOne) {
    Store(5, 35);
    grade().AddExp(15);
    EXPECT_EQ(grade().CurExp(), 50);
    EXPECT_EQ(grade().CurGrade(), 5);
    EXPECT_FLOAT_EQ(grade().CurExpRatio(), 1.0f);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].first);
    EXPECT_FLOAT_EQ(changes[0].second, 35.0f / 40.0f);
}

// The old ratio, 6 / 15 = 0.4, is passed along because a handler can no longer work it out: the
// new experience is stored before the event fires.
TEST_F(GradeModelTest, TheEventCarriesTheRatioBeforeTheGain) {
    Store(2, 6);
    grade().OnExpRatioChanged.Add([this](bool, float) {
        // Handlers see the stored result already.
        EXPECT_EQ(grade().CurExp(), 11);
    });
    grade().AddExp(5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].first);
    EXPECT_FLOAT_EQ(changes[0].second, 0.4f);
    EXPECT_FLOAT_EQ(grade().CurExpRatio(), 11.0f / 15.0f);
}

// The limits of 1 to 5 apply on reading only. Writing 9 stores 9, and reading it gives 5.
TEST_F(GradeModelTest, StoredGradeIsClampedWhenReadAndWrittenUnchanged) {
    struct Case {
        std::optional<int> stored;
        int reads;
    } cases[] = {{std::nullopt, 1}, {9, 5}, {5, 5}, {3, 3}, {1, 1}, {0, 1}, {-4, 1}};
    for (const Case& c : cases) {
        if (c.stored)
            Engine::Prefs::SetInt("MakeUpGradeKey", *c.stored);
        else
            Engine::Prefs::DeleteKey("MakeUpGradeKey");
        EXPECT_EQ(grade().CurGrade(), c.reads) << (c.stored ? *c.stored : -999);
    }
    grade().SetCurGrade(9);
    EXPECT_EQ(Engine::Prefs::GetInt("MakeUpGradeKey", 0), 9);
    // A grade stored out of range takes the need of the grade it reads as.
    Engine::Prefs::SetInt("MakeUpExpKey", 20);
    // The stored 9 reads as 5, whose need is 40, so 20 gives 0.5.
    EXPECT_FLOAT_EQ(grade().CurExpRatio(), 0.5f);
    grade().AddExp(100);
    EXPECT_EQ(Engine::Prefs::GetInt("MakeUpGradeKey", 0), 9);  // no rise from the top
    EXPECT_EQ(grade().CurExp(), 120);
}

// A negative gain returns the experience as it stands, 7, while a score in DIY mode returns 0
// whatever is stored. Neither fires an event nor logs an entry.
TEST_F(GradeModelTest, NegativeGainsAndDiyModeChangeNothing) {
    Store(2, 7);
    EXPECT_EQ(grade().AddExp(-5), 7);
    diy = true;
    EXPECT_EQ(grade().AddExpByScore(95), 0);
    EXPECT_EQ(grade().CurExp(), 7);
    EXPECT_EQ(grade().CurGrade(), 2);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(events.empty());
}

// A fresh store begins at grade 1 with nothing, so 15 less 10 leaves 5 at grade 2. Closing and
// opening the store again makes these values come from the file.
TEST_F(GradeModelTest, ProgressLivesInTheStoreAcrossRuns) {
    grade().AddExpByScore(95);
    Engine::Prefs::Close();
    ASSERT_TRUE(Engine::Prefs::Open(temp.File("prefs.db")));
    NewRun();
    EXPECT_EQ(grade().CurGrade(), 2);
    EXPECT_EQ(grade().CurExp(), 5);
}

// Only 3 more fit below the int limit, so adding 15 has to stop there. A wrapped sum would turn
// negative and lose the player's progress.
TEST_F(GradeModelTest, HugeStoredExperienceDoesNotWrapRound) {
    Store(5, std::numeric_limits<int>::max() - 3);
    EXPECT_EQ(grade().AddExp(15), std::numeric_limits<int>::max());
    EXPECT_FLOAT_EQ(grade().CurExpRatio(), 1.0f);
}

// The title number is the grade plus 174. The star count changes at a rate of 90: 5 stars from
// there up, 10 below.
TEST(GradeTexts, TitleNumbersAndStars) {
    EXPECT_EQ(GradeTitleNumber(1), 175);
    EXPECT_EQ(GradeTitleNumber(5), 179);
    struct Case {
        int rate, stars;
    } cases[] = {{100, 5}, {90, 5}, {89, 10}, {70, 10}, {0, 10}};
    for (const Case& c : cases) EXPECT_EQ(FlyingStarCount(c.rate), c.stars) << c.rate;
}

}  // namespace
}  // namespace ModelsTesting

// The saved progress strings: the strict index parse, the DIY record's reading and the two
// ways a DIY game changes it (a finished step, a style picked again).
#include "game/makeover/progress_record.h"

#include <gtest/gtest.h>

namespace {

using ProgressRecord::Diy;

TEST(ProgressRecordTest, AnIndexIsPlainDecimal) {
    EXPECT_EQ(ProgressRecord::ParseIndex("0"), 0);
    EXPECT_EQ(ProgressRecord::ParseIndex("12"), 12);
    EXPECT_EQ(ProgressRecord::ParseIndex("999999999"), 999999999);
    for (const char* bad : {"", "x", "-1", "+1", " 1", "1 ", "1.0", "0x1", "1e3", "1234567890"})
        EXPECT_FALSE(ProgressRecord::ParseIndex(bad)) << bad;
}

TEST(ProgressRecordTest, TheDiyRecordReadsItsCharacterFirstAndSkipsStepsThatAreNoIndex) {
    struct Case {
        const char* text;
        std::optional<int> character;
        std::vector<int> steps;
        int skipped;
    };
    const Case cases[] = {
        {"12,1,2", 12, {1, 2}, 0},   {"0", 0, {}, 0},
        {"1,0,3", 1, {0, 3}, 0},     {"2,x,4,,-1", 2, {4}, 3},
        {"3,5,5", 3, {5}, 0},  // a step is listed once
        {"", std::nullopt, {}, 0},   {"x,1", std::nullopt, {}, 0},
        {",1", std::nullopt, {}, 0}, {"-1,2", std::nullopt, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<Diy> r = ProgressRecord::ParseDiy(c.text);
        ASSERT_EQ(r.has_value(), c.character.has_value());
        if (!r) continue;
        EXPECT_EQ(r->character, *c.character);
        EXPECT_EQ(r->steps, c.steps);
        EXPECT_EQ(r->skipped, c.skipped);
    }
}

TEST(ProgressRecordTest, FinishingAndRepickingStepsRewritesTheRecord) {
    // DIY character 0: a fresh game, step 0 finished, and finished again.
    std::string r = ProgressRecord::SaveStep("", 0, 0, true);
    EXPECT_EQ(r, "0");
    r = ProgressRecord::SaveStep(r, 0, 0, false);
    EXPECT_EQ(r, "0,0");  // the character element does not count as step 0
    EXPECT_EQ(ProgressRecord::SaveStep(r, 0, 0, false), "0,0");

    // Steps 1 and 3 finished; a new lipstick picked on step 3 opens it, finishing closes it.
    r = ProgressRecord::ReopenStep("0,1,3", 3);
    EXPECT_EQ(r, "0,1");
    EXPECT_EQ(ProgressRecord::SaveStep(r, 0, 3, false), "0,1,3");
    // With only step 3 finished the pick leaves the record as it is.
    EXPECT_EQ(ProgressRecord::ReopenStep("0,3", 3), "0,3");
    EXPECT_EQ(ProgressRecord::ReopenStep("0,1", 3), "0,1");

    // An empty record never drops the first finished step.
    EXPECT_EQ(ProgressRecord::SaveStep("", 4, 2, false), "4,2");
    // An unreadable one is replaced; its unreadable steps are dropped when it is rewritten.
    EXPECT_EQ(ProgressRecord::SaveStep("x,1", 1, 2, false), "1,2");
    EXPECT_EQ(ProgressRecord::SaveStep("1,x,0", 1, 2, false), "1,0,2");
    EXPECT_EQ(ProgressRecord::ReopenStep("x,3", 3), "x,3");
    EXPECT_EQ(ProgressRecord::SaveStep("12,1,2", 12, 0, true), "12");
}

TEST(ProgressRecordTest, HasStepLooksOnlyAtSteps) {
    EXPECT_FALSE(ProgressRecord::HasStep("0", 0));
    EXPECT_TRUE(ProgressRecord::HasStep("0,0", 0));
    EXPECT_TRUE(ProgressRecord::HasStep("2,1,3", 3));
    EXPECT_FALSE(ProgressRecord::HasStep("2,13", 3));
    EXPECT_FALSE(ProgressRecord::HasStep("", 0));
}

}  // namespace

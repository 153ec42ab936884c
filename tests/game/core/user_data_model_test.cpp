/*
 * Checks the stored user data and the date code beneath it. The model's setters write to Prefs
 * under fixed keys, and its getters fall back to zero, empty text or the current time when nothing
 * usable is stored. The first launch date is kept as en-US text, so the later tests pin down that
 * format, its parser and the conversion between dates and seconds. The model tests steer time by
 * assigning the fixture's `now`.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/date_time.h"
#include "game/core/user_data_model.h"
#include "engine/io/prefs.h"
#include "tests/game/core/core_fixture.h"

using Core::DateTime;
using Core::EnUsCulture;
using VivoZa::Scripts::UserDataModel;

namespace {

class UserDataModelTest : public CoreTesting::CoreTest {
  protected:
    // Fetches the instance on every call, so no test holds a reference across `ResetForTests`.
    UserDataModel& user() { return UserDataModel::Ins(); }
};

TEST_F(UserDataModelTest, FreshInstallReadsDefaultsAndNow) {
    EXPECT_FLOAT_EQ(user().TotalEcpm(), 0.0f);
    EXPECT_EQ(user().TotalRewardNum(), 0);
    EXPECT_EQ(user().TotalInterNum(), 0);
    EXPECT_EQ(user().TotalCompleteRoleNum(), 0);
    EXPECT_EQ(user().GetCountry(), "");
    EXPECT_EQ(user().FirstLaunchDateTime(), now);
    // Moving the clock tells a live fallback from a value captured at the first read.
    now = DateTime{2027, 1, 2, 3, 4, 5};
    EXPECT_EQ(user().FirstLaunchDateTime(), now) << "a missing key reads as now on every read";
    EXPECT_FALSE(Engine::Prefs::HasKey("FirstLaunchDate")) << "reading stores nothing";
}

TEST_F(UserDataModelTest, ValuesRoundTripUnderTheirKeys) {
    user().SetTotalEcpm(12.5f);
    user().SetTotalRewardNum(3);
    user().SetTotalInterNum(4);
    user().SetTotalCompleteRoleNum(5);
    // The fallback of -1 differs from every value set above, so a wrong key cannot pass. The key
    // strings are literal because changing one would orphan values already stored; only the first
    // ends in `Key`.
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat("TotalEcpmKey", -1), 12.5f);
    EXPECT_EQ(Engine::Prefs::GetInt("TotalRewardNum", -1), 3);
    EXPECT_EQ(Engine::Prefs::GetInt("TotalInterNum", -1), 4);
    EXPECT_EQ(Engine::Prefs::GetInt("TotalCompleteRoleNum", -1), 5);
    UserDataModel::ResetForTests();  // a new run reads the stored values
    EXPECT_FLOAT_EQ(user().TotalEcpm(), 12.5f);
    EXPECT_EQ(user().TotalRewardNum(), 3);
    EXPECT_EQ(user().TotalCompleteRoleNum(), 5);
}

TEST_F(UserDataModelTest, FirstLaunchIsStoredAsEnUsTextAndReadBackToTheSecond) {
    user().SetFirstLaunchDateTime(DateTime{2026, 12, 17, 17, 12, 16});
    EXPECT_EQ(Engine::Prefs::GetString("FirstLaunchDate"), "12/17/2026 5:12:16 PM");
    // With the clock moved, falling back to `now` could not pass for reading the stored date.
    now = DateTime{2030, 1, 1, 0, 0, 0};
    EXPECT_EQ(user().FirstLaunchDateTime(), (DateTime{2026, 12, 17, 17, 12, 16}));
    EXPECT_EQ(user().InstallDuration(), 26646);  // 1111 days less 17:12:16, cut to whole hours
}

TEST_F(UserDataModelTest, TextInAnotherFormReadsAsNow) {
    for (const char* text :
         {"25/12/2026 5:12:16 PM", "17.12.2026 17:12:16", "2026-12-17 17:12:16", "garbage", ""}) {
        SCOPED_TRACE(text);
        // Written straight to Prefs, since the setter produces only the accepted form.
        Engine::Prefs::SetString("FirstLaunchDate", text);
        EXPECT_EQ(user().FirstLaunchDateTime(), now);
    }
}

TEST(EnUsDate, GeneralPatternFormat) {
    struct Case {
        DateTime t;
        const char* text;
    };
    // Hour 0 is written as 12 AM, 12 as 12 PM and 23 as 11 PM. Month, day and hour are not padded,
    // minutes and seconds take two digits, and the year takes four, so 987 becomes 0987.
    const Case cases[] = {
        {{2026, 12, 17, 17, 12, 16}, "12/17/2026 5:12:16 PM"},
        {{2026, 1, 5, 0, 0, 0}, "1/5/2026 12:00:00 AM"},
        {{2026, 1, 5, 12, 0, 9}, "1/5/2026 12:00:09 PM"},
        {{2026, 1, 5, 11, 59, 59}, "1/5/2026 11:59:59 AM"},
        {{2026, 1, 5, 23, 5, 0}, "1/5/2026 11:05:00 PM"},
        {{987, 3, 4, 1, 2, 3}, "3/4/0987 1:02:03 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnUsCulture::FormatGeneral(c.t), c.text);
        EXPECT_EQ(EnUsCulture::ParseGeneral(c.text), c.t) << c.text;
    }
}

TEST(EnUsDate, ParseAcceptsOnlyThePattern) {
    const DateTime kFeb9{2026, 2, 9, 17, 12, 16};
    const DateTime kLeap{2024, 2, 29, 1, 0, 0};
    // Parsing is looser than formatting: leading zeros and a lower-case `pm` are accepted, so
    // parsed text need not format back to the same string.
    EXPECT_EQ(EnUsCulture::ParseGeneral("02/09/2026 05:12:16 pm"), std::optional<DateTime>(kFeb9));
    EXPECT_EQ(EnUsCulture::ParseGeneral("2/29/2024 1:00:00 AM"), std::optional<DateTime>(kLeap));
    // Each entry breaks the pattern in one place, such as month 25, 29 February in a non-leap
    // year, hour 0 or 13, a one-digit minute, a two-digit year, year 0 or an extra space.
    for (const char* bad :
         {"25/12/2026 5:12:16 PM", "2/29/2026 1:00:00 AM", "12/17/2026 0:12:16 AM", "12/17/2026 13:12:16 PM",
          "12/17/2026 5:60:16 PM", "12/17/2026 5:12:16", "12/17/2026 5:12:16 PMX", "12/17/26 5:12:16 PM",
          "12/17/2026  5:12:16 PM", " 12/17/2026 5:12:16 PM", "12/17/2026 5:2:16 PM", "0/17/2026 5:12:16 PM",
          "12/17/2026 5:12:16 XM", "12/17/0000 5:12:16 PM"}) {
        EXPECT_FALSE(EnUsCulture::ParseGeneral(bad).has_value()) << bad;
    }
}

TEST(DateTimeTest, SecondsRoundTripAcrossCenturies) {
    // Covers both ends of the four-digit year range and the century rule: 2000 has a 29 February,
    // 2100 does not.
    for (DateTime t :
         {DateTime{1, 1, 1, 0, 0, 0}, DateTime{1999, 12, 31, 23, 59, 59}, DateTime{2000, 2, 29, 12, 0, 0},
          DateTime{2100, 3, 1, 0, 0, 1}, DateTime{9999, 12, 31, 23, 59, 59}}) {
        EXPECT_EQ(DateTime::FromTotalSeconds(t.TotalSeconds()), t) << t.ToIsoString();
    }
    EXPECT_EQ((DateTime{1, 1, 1, 0, 0, 0}.TotalSeconds()), 0);
    // The count starts at 1 January of year 1: 719162 days of 86400 seconds lead to 1970, a total
    // too large for 32 bits.
    EXPECT_EQ((DateTime{1970, 1, 1, 0, 0, 0}.TotalSeconds()), 62135596800LL);
}

}  // namespace

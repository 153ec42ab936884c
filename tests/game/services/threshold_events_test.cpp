// The threshold conversion events: eCPM, ARPDAU, next-day retention, first level and the
// reward-count milestones, each at and around its threshold and each sent once; the eCPM
// input and the stored reward history read defensively.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/user_data_model.h"
#include "engine/host/scripted_host.h"
#include "engine/io/prefs.h"
#include "game/services/ad_mgr.h"
#include "game/services/ads_manager.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/reward_history.h"
#include "tests/game/core/core_fixture.h"

using Core::DateTime;
using Core::Mgrs::AdMgr;
using Core::Mgrs::ConfigMgr;
using VivoZa::Scripts::AppConst;
using VivoZa::Scripts::UserDataModel;

namespace {

// Checks the one-time events sent when ad revenue, retention, the first level or the reward count
// reaches its mark, and the stored reward history behind the eCPM event. The fixture installs a
// scripted host and fills in config rows for the spread name "store_a". Tests move the fixture's
// clock now, feed in impressions or call AdMgr directly, and compare the host calls returned by
// Take. Take also clears those calls, so it is used to drop earlier ones before the step under
// test. Marks for events already sent are kept in Prefs, and tests read or delete them there.
DateTime Plus(DateTime t, int64_t seconds) {
    return DateTime::FromTotalSeconds(t.TotalSeconds() + seconds);
}

class ThresholdEventsTest : public CoreTesting::CoreTest {
  protected:
    ThresholdEventsTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        // The managers are shared by the whole process, so they are reset before the rows go in
        // and again in the destructor. The reset must come before configModel is filled, or the
        // rows would be lost.
        ConfigMgr::ResetForTests();
        AdMgr::ResetForTests();
        DaDianEventMgr::SetSpreadName("store_a");
        auto& model = ConfigMgr::Ins().configModel;
        // The event needs three records, none more than one hour older than the newest, with a
        // mean strictly above 10. The limits are small so that a few impressions are enough to
        // reach them.
        model.spreadEcpmConfigDic["store_a"] = {
            .timeLimit = 1, .rewardCount = 3, .ecpmAvg = 10.0f, .eventToken = "tok_ecpm"};
        // The revenue compared with 0.5 is the total eCPM divided by 1000, so a total of 500 just
        // reaches it. It counts only while fewer than seven calendar days have passed since the
        // first launch.
        model.arpDauEventConfigDic["store_a"] = {.time = 7, .arpDau = 0.5f, .eventToken = "tok_arpdau"};
    }
    ~ThresholdEventsTest() override {
        AdMgr::ResetForTests();
        ConfigMgr::ResetForTests();
    }
    // Every host call so far as "method args...", then forgotten.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (const auto& r : host->calls()) {
            std::string line = r.call.method;
            // Text arguments come out in quotes, so a call reads like setTrackingEvent "tok_ecpm"
            // in the expected lists.
            for (const auto& a : r.call.args) line += " " + Engine::DescribeHostValue(a);
            out.push_back(line);
        }
        host->ClearCalls();
        return out;
    }
    // std::to_string writes six decimals, so 11 goes in as 11.000000. The expected ImpressionData
    // shows 11, which means the number is parsed and written anew, not passed through as text.
    void Impression(const std::string& adtype, double ecpm) {
        DaDianEventMgr::OnImpressionDataCallback(R"({"adtype":")" + adtype + R"(","ecpm":)" +
                                                 std::to_string(ecpm) + "}");
    }
    // Reads the history back through the same parser, with the device's offset so that the times
    // compare directly with now.
    std::vector<RewardHistory::RewardRecordData> Stored() const {
        return RewardHistory::Parse(Engine::Prefs::GetString("RewardHistory"),
                                    RewardHistory::DeviceOffsetMinutes());
    }
    Engine::ScriptedHost* host = nullptr;
};

TEST_F(ThresholdEventsTest, TheEcpmEventFiresOnceWhenTheNewestMeanIsAboveTheAverage) {
    // The first launch lies 2 h and 30 s back. Two steps of 600 s follow before the event, which
    // gives 8430 s or 140.5 minutes; the event reports whole minutes, rounded down, hence a
    // duration of 140.
    UserDataModel::Ins().SetFirstLaunchDateTime(Plus(now, -2 * 3600 - 30));
    Impression("reward", 12);
    now = Plus(now, 600);
    Impression("reward", 8);
    now = Plus(now, 600);
    Take();
    Impression("reward", 11);  // mean 10.33 > 10
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          R"(logThinkingDataEvent "ImpressionData" "{"adtype":"reward","ecpm":11}")",
                          R"(logThinkingDataEvent "tok_ecpm" "{"duration":140}")",
                          R"(setTrackingEvent "tok_ecpm")",
                      }));
    EXPECT_EQ(Engine::Prefs::GetInt("event_1_State"), 1);
    EXPECT_EQ(Stored().size(), 2u) << "the history is not written when the event fires";

    Impression("reward", 50);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          R"(logThinkingDataEvent "ImpressionData" "{"adtype":"reward","ecpm":50}")"}))
        << "sent once";
    // The total takes in every impression, also those after the event was sent: 12 + 8 + 11 + 50 =
    // 81.
    EXPECT_FLOAT_EQ(UserDataModel::Ins().TotalEcpm(), 81.0f);
}

// The comparison is strict: (12 + 8 + 10) / 3 is exactly 10 and sends nothing. As no event is
// sent, all three records are written, and the next impression can still complete a mean above the
// limit.
TEST_F(ThresholdEventsTest, AMeanEqualToTheAverageDoesNotFireAndTheRecordsStay) {
    Impression("reward", 12);
    Impression("reward", 8);
    Impression("reward", 10);  // mean exactly 10
    EXPECT_FALSE(Engine::Prefs::HasKey("event_1_State"));
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].ecpm, 12.0f);
    EXPECT_EQ(stored[2].ecpm, 10.0f);
    EXPECT_EQ(stored[2].time, now);
    // Only the newest three count: 8, 10, 13 has a mean of 10.33.
    Take();
    Impression("reward", 13);
    EXPECT_EQ(Take().size(), 3u) << "ImpressionData, the token's custom and ReYun events";
}

// An impression that does not reach the history is still reported and still added to the total, so
// three times 40 gives 120. The adtype is matched with its case: "Reward" is not "reward".
TEST_F(ThresholdEventsTest, OnlyRewardImpressionsOnAllowedChannelsReachTheHistory) {
    Impression("interstitial", 40);
    Impression("Reward", 40);
    AppConst::SetChannelMacro("HaiWaiIOS");
    Impression("reward", 40);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          R"(logThinkingDataEvent "ImpressionData" "{"adtype":"interstitial","ecpm":40}")",
                          R"(logThinkingDataEvent "ImpressionData" "{"adtype":"Reward","ecpm":40}")",
                          R"(logThinkingDataEvent "ImpressionData" "{"adtype":"reward","ecpm":40}")",
                      }));
    EXPECT_FLOAT_EQ(UserDataModel::Ins().TotalEcpm(), 120.0f);
    EXPECT_FALSE(Engine::Prefs::HasKey("RewardHistory"));

    // No row for the spread name, an empty spread name, or Google's empty country: skipped.
    AppConst::SetChannelMacro("Android");
    for (const char* spread : {"store_b", ""}) {
        DaDianEventMgr::SetSpreadName(spread);
        Impression("reward", 40);
    }
    // On this channel the row is looked up by country instead of spread name. The country is empty
    // here, so setting "store_a" again does not help.
    AppConst::SetChannelMacro("GoogleAndroid");
    DaDianEventMgr::SetSpreadName("store_a");
    Impression("reward", 40);
    EXPECT_FALSE(Engine::Prefs::HasKey("RewardHistory"));
    EXPECT_FALSE(Engine::Prefs::HasKey("event_1_State"));
}

// The third impression comes 5400 s after the first and 3600 s after the second. With the first
// one kept, the mean would be (30 + 30 + 1) / 3 = 20.33 and the event would be sent, so the
// missing event also shows that the old record was dropped before the count.
TEST_F(ThresholdEventsTest, RecordsOlderThanTheTimeLimitAreDroppedBeforeCounting) {
    Impression("reward", 30);  // 1.5 h before the last one: dropped
    now = Plus(now, 1800);
    Impression("reward", 30);  // exactly 1 h before the last one: kept
    now = Plus(now, 3600);
    Impression("reward", 1);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].time, Plus(now, -3600));
    EXPECT_FALSE(Engine::Prefs::HasKey("event_1_State")) << "only two records are left";
}

TEST_F(ThresholdEventsTest, OnlyAFiniteNonNegativeEcpmIsAccepted) {
    struct Case {
        const char* data;
        bool accepted;
        float ecpm;
    };
    // Text counts only if all of it is one decimal number; spaces around it, a plus sign and an
    // exponent are allowed, so " +3.25 " gives 3.25 and "1e1" gives 10. The number 1e300 fits a
    // double but not a float and is refused, while "1e999" is too large for either.
    const Case cases[] = {
        {R"({"adtype":"reward","ecpm":12})", true, 12.0f},
        {R"({"adtype":"reward","ecpm":"12.5"})", true, 12.5f},
        {R"({"adtype":"reward","ecpm":" +3.25 "})", true, 3.25f},
        {R"({"adtype":"reward","ecpm":"1e1"})", true, 10.0f},
        {R"({"adtype":"reward","ecpm":0})", true, 0.0f},
        {R"({"adtype":"reward","ecpm":"12,5"})", false, 0},
        {R"({"adtype":"reward","ecpm":"1.2.3"})", false, 0},
        {R"({"adtype":"reward","ecpm":"NaN"})", false, 0},
        {R"({"adtype":"reward","ecpm":"Infinity"})", false, 0},
        {R"({"adtype":"reward","ecpm":"inf"})", false, 0},
        {R"({"adtype":"reward","ecpm":"1e999"})", false, 0},
        {R"({"adtype":"reward","ecpm":1e300})", false, 0},
        {R"({"adtype":"reward","ecpm":"0x10"})", false, 0},
        {R"({"adtype":"reward","ecpm":-1})", false, 0},
        {R"({"adtype":"reward","ecpm":"-0.5"})", false, 0},
        {R"({"adtype":"reward","ecpm":""})", false, 0},
        {R"({"adtype":"reward","ecpm":null})", false, 0},
        {R"({"adtype":"reward","ecpm":true})", false, 0},
        {R"({"adtype":"reward"})", false, 0},
        {R"(["reward",12])", false, 0},
        {R"(not json)", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // Clears the total and the history left by the case before, so the checks below see this
        // case alone. The privacy agreement and the spread name are then set again.
        Engine::Prefs::DeleteAll();
        AgreeToPrivacy();
        host->ClearCalls();
        DaDianEventMgr::SetSpreadName("store_a");
        DaDianEventMgr::OnImpressionDataCallback(c.data);
        // Refused data must leave no trace at all: the total stays 0, no event goes out and no
        // record is stored.
        EXPECT_FLOAT_EQ(UserDataModel::Ins().TotalEcpm(), c.ecpm) << c.data;
        EXPECT_EQ(host->CountCalls("logThinkingDataEvent"), c.accepted ? 1 : 0) << c.data;
        EXPECT_EQ(Stored().size(), c.accepted ? 1u : 0u) << c.data;
    }
    // An adtype that is not text counts as no type at all.
    host->ClearCalls();
    // The impression itself is still accepted: it is reported with an empty adtype, unlike data
    // with a bad ecpm, which is dropped whole.
    DaDianEventMgr::OnImpressionDataCallback(R"({"adtype":7,"ecpm":1})");
    EXPECT_EQ(
        Take(),
        (std::vector<std::string>{R"(logThinkingDataEvent "ImpressionData" "{"adtype":"","ecpm":1}")"}));
}

TEST_F(ThresholdEventsTest, ADamagedStoredHistoryIsReadAsFarAsItCanBe) {
    const int offset = RewardHistory::DeviceOffsetMinutes();
    // One minute old, so the time limit of one hour cannot be what removes a record below.
    const std::string recent = RewardHistory::FormatIsoTime(Plus(now, -60), offset);
    // Text that is not a list of records reads as an empty history, so only the new impression is
    // stored. A single record is below the three needed, so no event is sent and the next text can
    // be tried.
    for (const char* text : {"garbage", "{}", "[[[[", "null", R"({"time":"x"})"}) {
        Engine::Prefs::SetString("RewardHistory", text);
        Impression("reward", 2);
        EXPECT_EQ(Stored().size(), 1u) << text;
    }
    // Only the first and last entries are sound. Text as ecpm is refused here, although an
    // impression may carry its ecpm as text. The bad entries must be skipped one by one: with -4
    // left in, the newest three would be -4, 12 and 8, a mean of 5.33, and the event would not be
    // sent.
    Engine::Prefs::SetString("RewardHistory", R"([
        {"time":")" + recent + R"(","ecpm":11},
        {"time":"yesterday","ecpm":11},
        {"time":")" + recent + R"(","ecpm":"11"},
        {"time":")" + recent + R"(","ecpm":-4},
        {"time":")" + recent + R"(","ecpm":1e300},
        {"ecpm":11}, 11, "x", null,
        {"time":")" + recent + R"(","ecpm":12}])");
    Take();
    Impression("reward", 8);  // the two good records and this one: mean 10.33
    EXPECT_EQ(Engine::Prefs::GetInt("event_1_State"), 1);
}

TEST(RewardHistoryTest, TheStoredTextIsIndentedIsoTimeWithTheOffset) {
    // The values fix the number format: the float 10.1 is written as 10.1 without the extra digits
    // of its binary value, and zero keeps a decimal as 0.0.
    const std::vector<RewardHistory::RewardRecordData> records{{{2026, 12, 17, 17, 2, 3}, 10.1f},
                                                               {{2026, 1, 2, 3, 4, 5}, 0.0f}};
    const std::string text = RewardHistory::ToJson(records, 60);
    EXPECT_EQ(text,
              "[\n"
              "  {\n"
              "    \"time\": \"2026-12-17T17:02:03+01:00\",\n"
              "    \"ecpm\": 10.1\n"
              "  },\n"
              "  {\n"
              "    \"time\": \"2026-01-02T03:04:05+01:00\",\n"
              "    \"ecpm\": 0.0\n"
              "  }\n"
              "]");
    // Reading with the offset used for writing gives back equal records, times and floats alike.
    EXPECT_EQ(RewardHistory::Parse(text, 60), records);
    EXPECT_EQ(RewardHistory::ToJson({}, 0), "[]");
    // Offsets are in minutes and may be negative: -330 is 5 hours and 30 minutes, written as
    // -05:30.
    EXPECT_EQ(RewardHistory::FormatIsoTime({2026, 5, 1, 0, 0, 0}, -330), "2026-05-01T00:00:00-05:30");
}

TEST(RewardHistoryTest, TimesInOtherOffsetsAreMovedToLocalTime) {
    struct Case {
        const char* text;
        bool ok;
        DateTime local;
    };
    // All accepted texts but the one without an offset name the same instant, 16:00 UTC, which is
    // 17:00 at the offset of 60 minutes used below. The one with +08:30 is already on the 18th in
    // its own zone, so the date has to move back as well. Fractions of a second are dropped.
    const DateTime t{2026, 12, 17, 17, 0, 0};
    const Case cases[] = {
        {"2026-12-17T17:00:00+01:00", true, t},
        {"2026-12-17T16:00:00Z", true, t},
        {"2026-12-17T16:00:00.1234567+00:00", true, t},
        {"2026-12-17T10:00:00-06:00", true, t},
        {"2026-12-17T17:00:00", true, t},  // no offset: local
        {"2026-12-18T00:30:00+08:30", true, t},
        {"2026-02-30T17:00:00+01:00", false, {}},
        {"2026-12-17 17:00:00+01:00", false, {}},
        {"2026-12-17T17:00:00+1:00", false, {}},
        {"2026-12-17T17:00:00+01:00x", false, {}},
        {"2026-12-17T17:00:00.+01:00", false, {}},
        {"12/17/2026 5:00:00 PM", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        auto parsed = RewardHistory::ParseIsoTime(c.text, 60);
        // ASSERT ends the test on a mismatch, so the value below is read only when there is one.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*parsed, c.local) << c.text;
        }
    }
}

TEST_F(ThresholdEventsTest, ArpDauFiresOnlyInTheFirstDaysOnceTheRevenueIsReached) {
    AppConst::SetChannelMacro("AndroidEcpm");
    const DateTime first{2026, 12, 11, 23, 59, 0};  // day 6 on the 17th, day 7 on the 18th
    UserDataModel::Ins().SetFirstLaunchDateTime(first);
    UserDataModel::Ins().SetTotalEcpm(499.0f);
    AdMgr::Ins().ArpDAUEvent();
    EXPECT_TRUE(Take().empty()) << "0.499 is below 0.5";
    UserDataModel::Ins().SetTotalEcpm(500.0f);
    AdMgr::Ins().ArpDAUEvent();
    EXPECT_EQ(Take(), (std::vector<std::string>{R"(logThinkingDataEvent "tok_arpdau" "null")",
                                                R"(setTrackingEvent "tok_arpdau")"}));
    EXPECT_EQ(Engine::Prefs::GetInt("ArpDAUEventKey"), 1);
    AdMgr::Ins().ArpDAUEvent();
    EXPECT_TRUE(Take().empty()) << "sent once";

    // Day 7 is too late.
    Engine::Prefs::DeleteKey("ArpDAUEventKey");
    // Just over six times 24 hours have passed since 23:59 on the 11th, yet this is day 7:
    // calendar dates are counted, not elapsed hours.
    now = {2026, 12, 18, 0, 0, 1};
    AdMgr::Ins().ArpDAUEvent();
    EXPECT_TRUE(Take().empty());
}

TEST_F(ThresholdEventsTest, ArpDauRunsOnlyOnItsChannelsWithARowAndAFiniteTotal) {
    // 5000 makes a revenue of 5, ten times the limit, so in each step below only the channel, the
    // row or the total itself can stop the event.
    UserDataModel::Ins().SetTotalEcpm(5000.0f);
    AppConst::SetChannelMacro("Android");
    AdMgr::Ins().ArpDAUEvent();
    AppConst::SetChannelMacro("GoogleAndroid");  // the country is empty: no row
    AdMgr::Ins().ArpDAUEvent();
    AppConst::SetChannelMacro("AndroidEcpm");
    DaDianEventMgr::SetSpreadName("store_b");
    AdMgr::Ins().ArpDAUEvent();
    DaDianEventMgr::SetSpreadName("store_a");
    // Infinity would pass a plain comparison with the limit, so it has to be refused as not
    // finite.
    UserDataModel::Ins().SetTotalEcpm(std::numeric_limits<float>::infinity());
    AdMgr::Ins().ArpDAUEvent();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(Engine::Prefs::HasKey("ArpDAUEventKey"));
}

TEST_F(ThresholdEventsTest, TheStartWiresImpressionsAndPollsArpDauEveryFiveSeconds) {
    AppConst::SetChannelMacro("AndroidEcpm");
    AdMgr::Ins().InitAds();
    Take();
    // Goes through the ads manager, so it proves that InitAds connected the callback. A banner
    // counts towards the total as well, and 499.5 gives 0.4995, just too little for the first
    // poll.
    ZorbSDK::AdsManager::Ensure().ImpressionCallback(R"({"adtype":"banner","ecpm":"499.5"})");
    EXPECT_FLOAT_EQ(UserDataModel::Ins().TotalEcpm(), 499.5f);
    Frames(2);
    EXPECT_EQ(host->CountCalls("setTrackingEvent"), 0);
    // The total is now 500.5 and the revenue 0.5005, but nothing is sent until the timer polls
    // again.
    ZorbSDK::AdsManager::Ensure().ImpressionCallback(R"({"adtype":"banner","ecpm":1})");
    FramesFor(4.0);
    EXPECT_EQ(host->CountCalls("setTrackingEvent"), 0) << "the next poll is 5 s after the first";
    FramesFor(1.2);
    EXPECT_EQ(host->CountCalls("setTrackingEvent"), 1);
    // Several more polls happen in this time; the stored mark keeps the event from going out
    // again.
    FramesFor(20.0);
    EXPECT_EQ(host->CountCalls("setTrackingEvent"), 1);
    EXPECT_TRUE(Core::Mgrs::TimerMgr::Ins().IsRunning(AdMgr::Ins().arpDauTimer())) << "it keeps polling";
}

TEST_F(ThresholdEventsTest, RetentionIsSentOnTheNextCalendarDayOnly) {
    struct Case {
        DateTime start;
        bool sent;
    };
    // First launch late on the 17th.
    const DateTime first{2026, 12, 17, 23, 50, 0};
    // Only the calendar date matters: 00:05 is a mere 15 minutes after the first launch and counts
    // as the next day, while the 19th is already too late.
    for (const Case& c : {Case{{2026, 12, 17, 23, 59, 0}, false}, Case{{2026, 12, 18, 0, 5, 0}, true},
                          Case{{2026, 12, 19, 12, 0, 0}, false}}) {
        Engine::Prefs::DeleteAll();
        AgreeToPrivacy();
        AppConst::SetChannelMacro("GoogleAndroid");
        UserDataModel::Ins().SetFirstLaunchDateTime(first);
        now = c.start;
        host->ClearCalls();
        AdMgr::Ins().LogRetainedDate();
        // The second call shows that the event is sent only once, since the expected list holds a
        // single pair of calls.
        AdMgr::Ins().LogRetainedDate();
        std::vector<std::string> expected;
        if (c.sent) expected = {R"(logAppFlyerEvent "retention_1")", R"(logFirebaseEvent "retention_1")"};
        EXPECT_EQ(Take(), expected) << c.start.ToIsoString();
        // Despite its name, this key marks that the retention event was sent. The first launch is
        // kept under "FirstLaunchDate".
        EXPECT_EQ(Engine::Prefs::HasKey("SetFirstLaunchDate"), c.sent);
        EXPECT_EQ(UserDataModel::Ins().FirstLaunchDateTime(), first);
    }
    // The very first start stores "now" as the first launch.
    Engine::Prefs::DeleteAll();
    AgreeToPrivacy();
    now = kNow;
    AdMgr::Ins().LogRetainedDate();
    EXPECT_EQ(Engine::Prefs::GetString("FirstLaunchDate"), "12/17/2026 5:12:16 PM");
}

TEST_F(ThresholdEventsTest, TheFirstLevelEventIsSentOnce) {
    AdMgr::Ins().GradeDaDian();
    AdMgr::Ins().GradeDaDian();
    EXPECT_EQ(Take(), (std::vector<std::string>{R"(logThinkingDataEvent "level" "{"lv":1}")"}));
    EXPECT_EQ(Engine::Prefs::GetInt("DaDianGrade1"), 1);
}

// The user property is updated for every reward, while the milestone events are added at 2, 4 and
// 6 alone. The lists are compared whole, so the order of the three services is checked too.
TEST_F(ThresholdEventsTest, RewardMilestonesAtTwoFourAndSix) {
    AppConst::SetChannelMacro("GoogleAndroid");
    for (int total = 1; total <= 7; ++total) {
        DaDianEventMgr::LogRewardVideoCallback();
        std::vector<std::string> expected{R"(setThinkingDataUserProperty "{"user_rewardnum":)" +
                                          std::to_string(total) + "}\""};
        if (total == 2 || total == 4 || total == 6) {
            const std::string name = "\"im_reward_" + std::to_string(total) + "\"";
            expected.push_back("logFirebaseEvent " + name);
            expected.push_back("logAppFlyerEvent " + name);
            expected.push_back("logThinkingDataEvent " + name + " \"null\"");
        }
        EXPECT_EQ(Take(), expected) << total;
    }
    EXPECT_EQ(UserDataModel::Ins().TotalRewardNum(), 7);
}

}  // namespace

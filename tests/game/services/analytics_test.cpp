// The analytics hub: the properties' JSON text, which pairs an event keeps, the routes per
// channel, the builders' event names and properties, and the spread name from the SDK's
// attribution data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/core/app_const.h"
#include "game/core/links/model_links.h"
#include "engine/host/scripted_host.h"
#include "engine/io/prefs.h"
#include "game/services/analytics.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/event_properties.h"
#include "game/services/tga_event.h"
#include "game/services/consent_gate.h"
#include "tests/support/engine_test.h"

using Engine::HostTarget;
using Engine::HostValue;
using VivoZa::Scripts::AppConst;
using ZorbSDK::EventProperties;

namespace {

// Compares the analytics calls that reach a recording host, line by line, with the text the SDK
// should receive. The fixture installs the host, opens preferences with consent given and resets
// the channel; a test then calls the event manager, the builders or the bridge and reads
// everything back through Sent(). The JSON text itself is tested apart, with no host. Channel,
// spread name and model hooks are static state, so tests set them before use, and the exact lists
// also catch calls that should not have gone out.
class AnalyticsTest : public TestSupport::EngineTest {
  protected:
    AnalyticsTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        Engine::Prefs::Open(temp.File("prefs.db"));
        Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);  // a player who agreed to the privacy terms
        // The channel chosen by an earlier test would otherwise decide which conversion routes are
        // open.
        AppConst::ResetForTests();
    }
    ~AnalyticsTest() override {
        Engine::Prefs::Close();
        AppConst::ResetForTests();
    }
    // (target, method, args) of every call so far, as one line each.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& r : host->calls()) {
            // The target comes first because the routes differ in it: the Firebase event goes to
            // the activity, the others to the analytics object.
            std::string line = std::string(Engine::HostTargetName(r.call.target)) + "." + r.call.method + "(";
            for (size_t i = 0; i < r.call.args.size(); ++i)
                line += (i ? ", " : "") + Engine::DescribeHostValue(r.call.args[i]);
            out.push_back(line + ")");
        }
        return out;
    }
    Engine::ScriptedHost* host = nullptr;
};

// A plain TEST, since building the text needs neither host nor preferences.
TEST(EventPropertiesTest, TheJsonTextOfEachKindOfValue) {
    struct Case {
        EventProperties properties;
        const char* json;
    };
    const Case cases[] = {
        {{}, "{}"},
        {{{"wait", 1.5}}, R"({"wait":1.5})"},
        {{{"i", 3}, {"l", int64_t{1} << 40}, {"f", 0.1f}, {"d", 0.1}, {"whole", 2.0}, {"neg", -7}},
         R"({"i":3,"l":1099511627776,"f":0.1,"d":0.1,"whole":2,"neg":-7})"},
        {{{"yes", true}, {"no", false}}, R"({"yes":true,"no":false})"},
        {{{"q", std::string("a\"b\\c")}}, R"({"q":"a\"b\\c"})"},
        {{{"ctl", std::string("line\nnext\ttab\x7f")}}, R"({"ctl":"line\u000anext\u0009tab\u007f"})"},
        {{{"name", std::string("艾娃")}}, R"({"name":"\u827e\u5a03"})"},
        {{{"emoji", std::string("\xF0\x9F\x92\x84")}}, R"({"emoji":"\ud83d\udc84"})"},
        {{{"bad", std::string("a\xff\xc3")}}, R"({"bad":"a\ufffd\ufffd"})"},
        {{{"nan", std::numeric_limits<double>::quiet_NaN()}, {"inf", std::numeric_limits<float>::infinity()}},
         R"({"nan":null,"inf":null})"},
        {{{"k\xc3\xa9y", 1}}, R"({"k\u00e9y":1})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.properties.ToJson(), c.json);
    // No properties at all is not the same as an empty set, which gives "{}".
    EXPECT_EQ(EventProperties::ToJson(nullptr), "null");
}

TEST_F(AnalyticsTest, LogCustomEventKeepsOnlyPairsWithAKeyAndAValueInTheirOrder) {
    using P = DaDianEventMgr::Pair;
    // Six events follow and five lines are expected, because the one with an empty name is not
    // sent.
    DaDianEventMgr::LogCustomEvent("loading", {{"wait", 1.5}});
    DaDianEventMgr::LogCustomEvent("ClickSave");
    DaDianEventMgr::LogCustomEvent("mixed",
                                   {P{"", 1}, P{"a", std::nullopt}, P{"b", 2}, P{"c", std::string("x")}});
    // When no pair survives, the event still goes out, with "null" as if it had been given no
    // pairs.
    DaDianEventMgr::LogCustomEvent("dropped", {P{"", 1}, P{"a", std::nullopt}});
    DaDianEventMgr::LogCustomEvent("", {{"a", 1}});
    // Only five pairs are carried; the sixth is cut without dropping the event.
    DaDianEventMgr::LogCustomEvent("six", {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}});
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"(analytics.logThinkingDataEvent("loading", "{"wait":1.5}"))",
                          R"(analytics.logThinkingDataEvent("ClickSave", "null"))",
                          R"(analytics.logThinkingDataEvent("mixed", "{"b":2,"c":"x"}"))",
                          R"(analytics.logThinkingDataEvent("dropped", "null"))",
                          R"(analytics.logThinkingDataEvent("six", "{"1":1,"2":2,"3":3,"4":4,"5":5}"))",
                      }));
}

TEST_F(AnalyticsTest, EachConversionRouteGoesOutOnlyOnItsChannels) {
    // A channel name and the conversion routes that are open on it.
    struct Case {
        const char* channel;
        bool firebase, appsFlyer, reYun;
    };
    for (const Case& c : {Case{"GoogleAndroid", true, true, false}, Case{"HaiWaiHuaWei", false, true, false},
                          Case{"HaiWaiIOS", false, true, false}, Case{"Android", false, false, true},
                          Case{"AndroidEcpm", false, false, true},
                          Case{"AndroidYingYong", false, false, true}, Case{"iOS", false, false, true}}) {
        // Set before the calls, since the same four calls are repeated and only the channel
        // decides which get through.
        AppConst::SetChannelMacro(c.channel);
        host->ClearCalls();
        DaDianEventMgr::LogFirebaseEvent("complete_2");
        DaDianEventMgr::LogAppsFlyerEvent("complete_2");
        DaDianEventMgr::LogReYunEvent("event_5");
        // The empty name has no expected line on any channel, so this call must stay silent even
        // where Firebase is open.
        DaDianEventMgr::LogFirebaseEvent("");
        std::vector<std::string> expected;
        // Filled in the order of the calls above. GoogleAndroid expects two lines, Firebase then
        // AppsFlyer, and Android only the ReYun one.
        if (c.firebase) expected.push_back(R"(activity.logFirebaseEvent("complete_2"))");
        if (c.appsFlyer) expected.push_back(R"(analytics.logAppFlyerEvent("complete_2"))");
        if (c.reYun) expected.push_back(R"(analytics.setTrackingEvent("event_5"))");
        EXPECT_EQ(Sent(), expected) << c.channel;
    }
    // Empty tokens are dropped by the bridge.
    AppConst::SetChannelMacro("GoogleAndroid");
    // Each empty token is tried on a channel whose route is open, so silence comes from the token
    // and not from the channel.
    host->ClearCalls();
    DaDianEventMgr::LogAppsFlyerEvent("");
    AppConst::SetChannelMacro("Android");
    DaDianEventMgr::LogReYunEvent("");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AnalyticsTest, TheBuildersNameTheirEventsAndProperties) {
    TGAEvent::TrackCommonEvent("story_tap");
    TGAEvent::TrackStoryIndexEvent("story_start", 3, 12.5f);
    // Without a duration the key is left out of the properties, not sent as 0.
    TGAEvent::TrackStoryIndexEvent("story_enter", 4);
    TGAEvent::TrackFinishEvent("finish", 2.25f);
    TGAEvent::TrackIndexEvent("idx", 1);
    TGAEvent::TrackIndexEventExt("ext", "a", 1, "b", 2);
    TGAEvent::TrackHintIndexEvent("hint", "line", 5);
    TGAEvent::TrackGetPropEvent("prop", 9);
    // The name passed here is a property; the event itself is called app_open.
    TGAEvent::TrackProductNameEvent("meizhuang");
    // A skip of 0 is still sent, unlike a duration that was not given.
    TGAEvent::TrackPodLevelFinishEvent(2, 30.5f, 0);
    TGAEvent::TrackUserUpdateProperty("role_num", 3);
    TGAEvent::TrackUserUpdateProperty("app_version", std::string("1.2.0"));
    TGAEvent::TrackSetUserAddProperty("coins", 5);
    TGAEvent::TrackSetUserOneceProperty("first", 1);
    TGAEvent::LogAdjustEvent("tok");
    // Sixteen calls give fifteen lines: the empty token is dropped.
    TGAEvent::LogAdjustEvent("");
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{
                  R"(analytics.logThinkingDataEvent("story_tap", "null"))",
                  R"(analytics.logThinkingDataEvent("story_start", "{"story_index":3,"duration":12.5}"))",
                  R"(analytics.logThinkingDataEvent("story_enter", "{"story_index":4}"))",
                  R"(analytics.logThinkingDataEvent("finish", "{"duration":2.25}"))",
                  R"(analytics.logThinkingDataEvent("idx", "{"index":1}"))",
                  R"(analytics.logThinkingDataEvent("ext", "{"a":1,"b":2}"))",
                  R"(analytics.logThinkingDataEvent("hint", "{"game":"line","index":5}"))",
                  R"(analytics.logThinkingDataEvent("prop", "{"icon":9}"))",
                  R"(analytics.logThinkingDataEvent("app_open", "{"name":"meizhuang"}"))",
                  R"(analytics.logThinkingDataEvent("win", "{"stage":2,"duration":30.5,"skip":0}"))",
                  R"(analytics.setThinkingDataUserProperty("{"role_num":3}"))",
                  R"(analytics.setThinkingDataUserProperty("{"app_version":"1.2.0"}"))",
                  R"(analytics.setThinkingDataUserAdd("{"coins":5}"))",
                  R"(analytics.setThinkingDataUserOnce("{"first":1}"))",
                  R"(analytics.logAdjustEvent("tok"))",
              }));
}

TEST_F(AnalyticsTest, TheBridgeCarriesItsArgumentsAndSendsNothingWithoutTheSdk) {
    ZorbSDK::Analytics::InitShuShuSDK("app");
    ZorbSDK::Analytics::InitReYunSDK("key", "chan");
    // The arguments change places on the way: the amount, second here, is sent last, and "card"
    // moves up in front of the currency. The Adjust call below keeps its order.
    ZorbSDK::Analytics::LogReYunRevenueEvent("t1", 9.99, "USD", "card");
    ZorbSDK::Analytics::LogAdjustRevenueEvent("tok", 0.5, "EUR");
    // A null user sends nothing, so the logout line directly follows the revenue line in the list.
    ZorbSDK::Analytics::SetThinkUser(nullptr);
    ZorbSDK::Analytics::SetThinkLogout();
    host->Answer(HostTarget::Analytics, "getThinkingDataDistinctId", std::string("d-1"));
    // A query is recorded like any other call, so it also appears as the last line below.
    EXPECT_EQ(ZorbSDK::Analytics::getThinkDataDistinctId(), "d-1");
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"(analytics.initThinkingData(<context>, "app"))",
                          R"(analytics.initReyun(<activity>, "key", "chan"))",
                          R"(analytics.logReYunRevenue("t1", "card", "USD", 9.99))",
                          R"(analytics.logAdjustRevenueEvent("tok", 0.5, "EUR"))",
                          R"(analytics.setThinkingDataLogout())",
                          R"(analytics.getThinkingDataDistinctId())",
                      }));

    host->ClearCalls();
    // Tested through the event manager and a builder as well as the bridge, since both end in the
    // same missing target.
    host->SetTargetPresent(HostTarget::Analytics, false);
    DaDianEventMgr::LogCustomEvent("loading", {{"wait", 1.5}});
    TGAEvent::TrackUserUpdateProperty("role_num", 3);
    EXPECT_EQ(ZorbSDK::Analytics::getThinkDataDistinctId(), "");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AnalyticsTest, TheSpreadNameComesOnlyFromAWellFormedAttribution) {
    struct Case {
        std::string text;
        std::string spread;  // after the message, starting from "old"
    };
    // Only an object whose "info" is an object with a non-empty string "spreadname" changes the
    // name. Wrong types, a list at the top, cut text and brackets nested 300 deep all leave it
    // alone. The last text is well formed but refused for its size: the name alone is
    // kMaxAttributionBytes long, so the whole message exceeds it.
    const Case cases[] = {
        {R"({"info":{"spreadname":"tiktok_cn"}})", "tiktok_cn"},
        {R"({"info":{"spreadname":""}})", "old"},
        {R"({"info":{"other":1}})", "old"},
        {R"({"noinfo":{"spreadname":"x"}})", "old"},
        {R"({"info":"spreadname"})", "old"},
        {R"({"info":{"spreadname":42}})", "old"},
        {R"(["info"])", "old"},
        {"not json", "old"},
        {"", "old"},
        {R"({"info":{"spreadname":"x"})", "old"},  // cut short
        {std::string(300, '[') + std::string(300, ']'), "old"},
        {R"({"info":{"spreadname":")" + std::string(DaDianEventMgr::kMaxAttributionBytes, 'a') + R"("}})",
         "old"},
    };
    for (const Case& c : cases) {
        // Set again for each case, so a name accepted by an earlier row cannot carry over into the
        // next.
        DaDianEventMgr::SetSpreadName("old");
        DaDianEventMgr::OnReyunAttributionCallback(c.text);
        // The message shows at most 80 bytes, because the last text is very long.
        EXPECT_EQ(DaDianEventMgr::spreadName(), c.spread) << c.text.substr(0, 80);
    }
    // The name is also kept in the preferences, not only in memory.
    EXPECT_EQ(Engine::Prefs::GetString("SpreadName"), "old");
}

TEST_F(AnalyticsTest, TheInterstitialEventsNameTheLevelAndTheCharacter) {
    // The level and the character are asked for through hooks, so the test needs no makeover
    // running. Both are set before the first event because they are read when it is sent.
    ModelLinks::hooks().curLevelIndex = [] { return 2; };
    ModelLinks::hooks().curCharacterName = [] { return std::string("Ava"); };
    DaDianEventMgr::LogShouldShowInter();
    DaDianEventMgr::LogShowInterCallback();
    // Removes both hooks. The event must still go out, with the defaults step 0 and an empty role.
    ModelLinks::ResetForTests();
    DaDianEventMgr::LogShouldShowInter();  // no makeover: level 0, no name
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"(analytics.logThinkingDataEvent("ad_triger", "{"step":2,"role":"Ava"}"))",
                          R"(analytics.logThinkingDataEvent("ad_show", "{"step":2,"role":"Ava"}"))",
                          R"(analytics.logThinkingDataEvent("ad_triger", "{"step":0,"role":""}"))"}));
}

}  // namespace

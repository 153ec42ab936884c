/*
 * Checks the rules that decide what is kept, dropped or refused when configuration text is parsed,
 * mostly by handing text straight to the parse methods instead of running a load. The source
 * passed along matters: a packaged list loses its unsound records and keeps the rest, while a
 * downloaded or cached one is refused whole. Parsing MainConfig also settles the A/B group, sets
 * the ad-position file name in AppConst and picks the channel record. Those steps read the stored
 * preferences, the channel macro and the host's answers, so a test has to set these up before it
 * parses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/core/ab_test_group.h"
#include "game/core/app_parameters.h"
#include "game/core/config_models.h"
#include "game/core/role_ad_config_model.h"
#include "engine/io/json.h"
#include "engine/io/prefs.h"
#include "tests/game/core/config_fixture.h"

using ConfigTesting::ConfigMgr;
using Core::ABTestGroup;
using VivoZa::Scripts::AppConst;
using VivoZa::Scripts::Model::ConfigModel;
using VivoZa::Scripts::Model::RoleAdConfigModel;
using VivoZa::Scripts::Model::TestItem;

namespace {

// Adds a short way to parse MainConfig text and keeps the reason for the last refusal at hand.
class ConfigRulesTest : public ConfigTesting::ConfigTest {
  protected:
    // Clears the reason first, so that a message found afterwards belongs to this call. The
    // default source is Server, which puts a text under the strict rules unless a test says
    // otherwise.
    bool Parse(const std::string& text,
               ConfigTesting::ConfigSource source = ConfigTesting::ConfigSource::Server) {
        error.clear();
        return mgr().ParseConfig(text, source, error);
    }
    std::string error;
};

// ---- ad-position records -------------------------------------------------------------------------

TEST(RoleAdConfigModelTest, EveryCategoryGetsAListAndPresentListsStay) {
    RoleAdConfigModel record;
    ASSERT_TRUE(Engine::Json::Parse(
        R"({"JueseName": "Ava", "allPropAdPos": {"KouHong": ["kh_2"], "Other": ["x"]}})", record));
    // Parsing fills only the keys that the text holds; OnInit adds an empty list for each category
    // still missing. KouHong is one of the 15 categories and Other is not, so the record ends with
    // 15 + 1 = 16 lists.
    record.OnInit();
    EXPECT_EQ(record.allPropAdPos.size(), 16u);
    for (std::string_view key : RoleAdConfigModel::CategoryKeys) {
        SCOPED_TRACE(std::string(key));
        ASSERT_EQ(record.allPropAdPos.count(std::string(key)), 1u);
        if (key != "KouHong") {
            EXPECT_TRUE(record.allPropAdPos.at(std::string(key)).empty());
        }
    }
    EXPECT_EQ(record.allPropAdPos.at("KouHong"), std::vector<std::string>{"kh_2"});
    EXPECT_EQ(record.allPropAdPos.at("Other"), std::vector<std::string>{"x"});

    RoleAdConfigModel bare;
    ASSERT_TRUE(Engine::Json::Parse(R"({"JueseName": "Mila"})", bare));
    bare.OnInit();
    EXPECT_EQ(bare.allPropAdPos.size(), 15u);
    EXPECT_EQ(RoleAdConfigModel::CategoryKeys.front(), "SaiHong");
    EXPECT_EQ(RoleAdConfigModel::CategoryKeys.back(), "BeiJing");
}

TEST_F(ConfigRulesTest, AdPositionFilesDropRecordsWithUnsafeNamesAndFillTheRest) {
    // Of the seven records only Ava and Zoe_2 stay. Five are dropped: the one with "../", the
    // empty name, the record without a name, the name with a space and the name with a slash.
    std::string text =
        R"([{"JueseName": "Ava"}, {"JueseName": "../Ava"}, {"JueseName": ""}, {"JueseIndex": 3},
                           {"JueseName": "Zoe Mila"}, {"JueseName": "a/b"}, {"JueseName": "Zoe_2"}])";
    ASSERT_TRUE(mgr().ParseLevels(text, ConfigTesting::ConfigSource::Package, error)) << error;
    ASSERT_EQ(mgr().roleAdConfigList.size(), 2u);
    EXPECT_EQ(mgr().roleAdConfigList[0].JueseName, "Ava");
    EXPECT_EQ(mgr().roleAdConfigList[1].JueseName, "Zoe_2");
    EXPECT_EQ(mgr().roleAdConfigList[1].allPropAdPos.size(), 15u);
    EXPECT_EQ(log.Count("record dropped"), 5);

    // A download or a cached copy with one unsound record is refused whole and changes nothing.
    for (auto source : {ConfigTesting::ConfigSource::Server, ConfigTesting::ConfigSource::Cache}) {
        EXPECT_FALSE(mgr().ParseLevels(R"([{"JueseName": "Mila"}, {"JueseName": "../Ava"}])", source, error));
        // Records are counted from 0, so the unsound second record is reported as record 1.
        EXPECT_NE(error.find("record 1"), std::string::npos) << error;
        // Both names are sound here; the repetition alone is enough to refuse the list.
        EXPECT_FALSE(mgr().ParseLevels(R"([{"JueseName": "Mila"}, {"JueseName": "Mila"}])", source, error));
        EXPECT_NE(error.find("repeats"), std::string::npos) << error;
        ASSERT_EQ(mgr().roleAdConfigList.size(), 2u);
    }
    // The count is still 5: a list refused whole gives its reason through error and doesn't log
    // records as dropped.
    EXPECT_EQ(log.Count("record dropped"), 5);

    // The leniency towards packaged files covers single records with bad names, not the shape of
    // the file. A null, an object in place of the list, or a name that is a number refuses even
    // the packaged text.
    EXPECT_FALSE(mgr().DIYParseLevels("null", ConfigTesting::ConfigSource::Package, error));
    EXPECT_FALSE(
        mgr().DIYParseLevels(R"({"JueseName": "Ava"})", ConfigTesting::ConfigSource::Package, error));
    EXPECT_FALSE(mgr().DIYParseLevels(R"([{"JueseName": 5}])", ConfigTesting::ConfigSource::Package, error));
    EXPECT_NE(error.find("JueseName"), std::string::npos) << error;
    EXPECT_TRUE(mgr().roleDIYAdConfigList.empty());
}

TEST_F(ConfigRulesTest, AssetVersionRowsNeedPlainNamesAndHashes) {
    // Only Ava stays. Mila goes for the path in its hash, the second row from the end for its
    // empty name and Zoe for its empty hash, which makes three dropped rows.
    std::string text = R"([{"ABName": "Ava", "ABHash": "a41c07e2", "ABVersion": 3},
                           {"ABName": "Mila", "ABHash": "../../x"}, {"ABName": "", "ABHash": "00"},
                           {"ABName": "Zoe", "ABHash": ""}])";
    ASSERT_TRUE(mgr().ParseAssetVersionConfig(text, ConfigTesting::ConfigSource::Package, error)) << error;
    ASSERT_EQ(mgr().assetVersionData.size(), 1u);
    EXPECT_EQ(mgr().assetVersionData[0].ABVersion, 3);
    EXPECT_EQ(log.Count("record dropped"), 3);
    // Downloaded, the same list is refused whole.
    EXPECT_FALSE(mgr().ParseAssetVersionConfig(text, ConfigTesting::ConfigSource::Server, error));
    // Mila's row is the first unsound one, at index 1 counted from 0.
    EXPECT_NE(error.find("record 1"), std::string::npos) << error;
    EXPECT_EQ(mgr().assetVersionData.size(), 1u);

    // A downloaded name reaches the log and the reason only as a short escaped excerpt.
    log.Clear();
    // The doubled backslash leaves a JSON escape in the text, so the parser itself produces the
    // control character. The name then runs on for another 5000 letters, which tests the escaping
    // and the length limit together.
    const std::string hostile = "\\u0007" + std::string(5000, 'x');
    // The only row is dropped and the packaged list still parses, here to an empty result.
    ASSERT_TRUE(mgr().ParseAssetVersionConfig(R"([{"ABName": ")" + hostile + R"(", "ABHash": "00"}])",
                                              ConfigTesting::ConfigSource::Package, error));
    ASSERT_EQ(log.Count("record dropped"), 1);
    EXPECT_FALSE(mgr().ParseAssetVersionConfig(R"([{"ABName": ")" + hostile + R"(", "ABHash": "00"}])",
                                               ConfigTesting::ConfigSource::Server, error));
    // The limit of 300 is for the whole message, far below the 5000 letters of the name. The raw
    // control character must not appear, or it could disturb whatever displays the text.
    EXPECT_LT(error.size(), 300u);
    EXPECT_EQ(error.find('\a'), std::string::npos);
    for (const std::string& line : log.Lines()) {
        EXPECT_LT(line.size(), 300u);
        EXPECT_EQ(line.find('\a'), std::string::npos);
    }
}

// ---- app parameters -------------------------------------------------------------------------------

TEST(AppParametersTest, EachFieldTheTextHoldsIsTaken) {
    // The text has five fields and the count stops at 4; the fifth is ignored.
    auto full = Core::AppParameters::Parse("GoogleAndroid,Dev,shu,re,extra");
    EXPECT_EQ(full.count, 4);
    EXPECT_EQ(full.channel, "GoogleAndroid");
    EXPECT_TRUE(full.isDev());
    EXPECT_EQ(full.shuShuId, "shu");
    EXPECT_EQ(full.reYunId, "re");
    // Three commas separate four empty fields, so each field has a value, the empty string. This
    // differs from an empty text, which has no fields and leaves each one without a value.
    auto empty = Core::AppParameters::Parse(",,,");
    EXPECT_EQ(empty.count, 4);
    EXPECT_EQ(empty.channel, "") << "an empty field is a field";
    auto three = Core::AppParameters::Parse("Android,Dev,shu");
    EXPECT_EQ(three.count, 3);
    EXPECT_EQ(three.shuShuId, "shu");
    EXPECT_FALSE(three.reYunId.has_value());
    auto none = Core::AppParameters::Parse("");
    EXPECT_EQ(none.count, 0) << "no host: no field at all";
    EXPECT_FALSE(none.channel.has_value());
    EXPECT_FALSE(Core::AppParameters::Parse("Android,dev,a,b").isDev()) << "Dev exactly, case included";
}

TEST_F(ConfigRulesTest, AHostStringWithFewerFieldsKeepsOnlyTheMissingDefaults) {
    host->Answer(Engine::HostTarget::Activity, "GetAppParameter", std::string("GoogleAndroid,Dev"));
    // Read returns false for a short answer but still applies the fields it got, here the channel
    // and the environment. The two ids keep their empty defaults.
    EXPECT_FALSE(Core::AppParameters::Read());
    EXPECT_EQ(AppConst::ChannelMacro(), "GoogleAndroid");
    EXPECT_EQ(root->environment, GameRoot::Environment::Dev);
    EXPECT_EQ(AppConst::ShuShuId(), "");
    EXPECT_EQ(AppConst::ReYunId(), "");
    EXPECT_TRUE(log.Contains("fewer than 4"));

    host->Answer(Engine::HostTarget::Activity, "GetAppParameter", std::string("iOS,Production,shu,re"));
    EXPECT_TRUE(Core::AppParameters::Read());
    EXPECT_EQ(AppConst::ChannelMacro(), "iOS");
    EXPECT_EQ(AppConst::ShuShuId(), "shu");
    EXPECT_EQ(AppConst::ReYunId(), "re");
    EXPECT_EQ(root->environment, GameRoot::Environment::Production);
    EXPECT_FALSE(log.Contains("shu")) << "the analytics ids stay out of the log";

    // The answer before this one set the channel to iOS. Without the reset, an ignored empty
    // answer would leave iOS in place and the default could not be seen.
    AppConst::ResetForTests();
    host->Answer(Engine::HostTarget::Activity, "GetAppParameter", std::string(""));
    EXPECT_FALSE(Core::AppParameters::Read());
    EXPECT_EQ(AppConst::ChannelMacro(), "Android") << "an empty answer changes nothing";
}

TEST_F(ConfigRulesTest, AShortHostStringStillLoadsTheConfiguration) {
    host->Answer(Engine::HostTarget::Activity, "GetAppParameter", std::string(""));
    // A short answer from the host is not a reason to fail the load.
    EXPECT_TRUE(RunLoad());
    EXPECT_EQ(AppConst::ChannelMacro(), "Android");
    EXPECT_EQ(mgr().channelConfig.latestVersion, "1.2.0") << "the default flavour still picks its record";
}

// ---- A/B draw ----------------------------------------------------------------------------------------

std::vector<TestItem> Groups(std::vector<float> ratios) {
    std::vector<TestItem> groups;
    for (size_t i = 0; i < ratios.size(); ++i)
        groups.push_back({"Ad" + std::to_string(i) + ".json", ratios[i]});
    return groups;
}

TEST(ABTestGroupTest, DrawBoundaries) {
    struct Case {
        std::vector<float> ratios;
        int draw;
        int group;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Draws run from 0 to 99, and each group takes as many of them as its whole percent, in list
    // order. With 0.3 and 0.7, draws 0 to 29 go to group 0 and 30 to 99 to group 1. A ratio that
    // is negative, zero or not a number takes no draws, so draw 0 then lands in group 1. The
    // result is -1 when the ratios stop short, as with 0.2 + 0.2 and draw 40.
    const Case cases[] = {
        {{0.5f, 0.5f}, 0, 0},
        {{0.5f, 0.5f}, 49, 0},
        {{0.5f, 0.5f}, 50, 1},
        {{0.5f, 0.5f}, 99, 1},
        {{0.3f, 0.7f}, 29, 0},
        {{0.3f, 0.7f}, 30, 1},
        {{0.3f, 0.7f}, 99, 1},
        {{0.29f, 0.71f}, 28, 0},
        {{0.29f, 0.71f}, 29, 1},
        {{0.29f, 0.71f}, 99, 1},  // 0.29 counts 29
        {{0.335f, 0.335f, 0.33f}, 32, 0},
        {{0.335f, 0.335f, 0.33f}, 33, 1},
        {{0.335f, 0.335f, 0.33f}, 98, 2},
        {{0.335f, 0.335f, 0.33f}, 99, -1},  // 33 + 33 + 33 leaves 99 uncovered
        {{0.2f, 0.2f}, 40, -1},
        {{-0.5f, 1.0f}, 0, 1},
        {{nan, 1.0f}, 0, 1},
        {{0.0f, 1.0f}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ratios[0] << " draw " << c.draw);
        EXPECT_EQ(ABTestGroup::GroupFor(Groups(c.ratios), c.draw), c.group);
    }
    // These two values pin the conversion from both sides. Rounding 33.5 to the nearest number
    // would give 34. The float 0.29f lies slightly below 0.29, so cutting off its product with 100
    // in double precision would give 28.
    EXPECT_EQ(ABTestGroup::WholePercent(0.335f), 33);
    EXPECT_EQ(ABTestGroup::WholePercent(0.29f), 29);
    EXPECT_EQ(ABTestGroup::Key(7), "ABTestType_7");
}

TEST_F(ConfigRulesTest, TheGroupIsDrawnOnceStoredAndReusedAndRedrawnWhenOutOfRange) {
    ConfigModel model;
    // The test number is part of the preference key, so the group is stored under ABTestType_4.
    model.TestNum = 4;
    model.ABTest = Groups({0.5f, 0.5f});
    int draws = 0;
    // With two halves, a draw of 73 lies in 50 to 99 and gives group 1.
    int next = 73;
    auto draw = [&](int min, int max) {
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 100);
        ++draws;
        return next;
    };
    ABTestGroup::Outcome first = ABTestGroup::Settle(model, draw);
    EXPECT_EQ(first.index, 1);
    EXPECT_TRUE(first.drawn);
    EXPECT_EQ(Engine::Prefs::GetInt("ABTestType_4", -1), 1);

    // A draw of 10 would give group 0. Getting group 1 again therefore shows that the stored value
    // was used, and the count confirms that no draw took place.
    next = 10;
    ABTestGroup::Outcome again = ABTestGroup::Settle(model, draw);
    EXPECT_EQ(again.index, 1);
    EXPECT_FALSE(again.drawn);
    EXPECT_EQ(draws, 1);

    // With two groups only 0 and 1 are valid. 2 is the first index past the end, as happens when a
    // test loses a group. Each bad value is replaced by a new draw, which is 10 and stores group
    // 0.
    for (int stored : {2, 17, -7}) {
        SCOPED_TRACE(stored);
        Engine::Prefs::SetInt("ABTestType_4", stored);
        ABTestGroup::Outcome redrawn = ABTestGroup::Settle(model, draw);
        EXPECT_TRUE(redrawn.drawn);
        EXPECT_EQ(redrawn.index, 0);
        EXPECT_EQ(Engine::Prefs::GetInt("ABTestType_4", -1), 0);
    }

    // A new test number draws anew.
    model.TestNum = 5;
    next = 99;
    EXPECT_TRUE(ABTestGroup::Settle(model, draw).drawn);
}

TEST_F(ConfigRulesTest, ADrawInNoGroupGoesToTheLastGroup) {
    ConfigModel model;
    model.ABTest = Groups({0.335f, 0.335f, 0.33f});
    // The three ratios count 33 each and cover 0 to 98, so 99 belongs to nobody. Settle turns that
    // into the last index, 2, and stores it, which keeps the player in one group from then on.
    ABTestGroup::Outcome outcome = ABTestGroup::Settle(model, [](int, int) { return 99; });
    EXPECT_EQ(outcome.index, 2);
    EXPECT_EQ(Engine::Prefs::GetInt("ABTestType_0", -1), 2);
    EXPECT_TRUE(log.Contains("falls in no group"));
}

TEST_F(ConfigRulesTest, MainConfigSettlesTheGroupAndItsFile) {
    // The draw has to be set before parsing, because ParseConfig settles the group. The first
    // group takes 0 to 59, so 64 falls in the second one, AdPosB.json.
    mgr().SetDraw([](int, int) { return 64; });
    ASSERT_TRUE(Parse(R"({"TestNum": 3, "ABTest": [{"configName": "AdPosA.json", "testRatio": 0.6},
                                                   {"configName": "AdPosB.json", "testRatio": 0.4}]})"))
        << error;
    EXPECT_EQ(mgr().abTestType, 1);
    EXPECT_EQ(AppConst::AdPosConfigName(), "AdPosB.json");
    EXPECT_TRUE(log.Contains("ABTest分类完成，Type=1，ConfigName=AdPosB.json"));
}

TEST_F(ConfigRulesTest, WithoutABTestTheDefaultFileAndNoStoredGroup) {
    ASSERT_TRUE(Parse(R"({"TestNum": 3, "ABTest": []})")) << error;
    EXPECT_EQ(mgr().abTestType, 0);
    EXPECT_EQ(AppConst::AdPosConfigName(), "AdPosConfig.json");
    // Nothing may be stored while there are no groups. A stored 0 would count as a settled group
    // if test 3 were given groups later, and no draw would take place.
    EXPECT_FALSE(Engine::Prefs::HasKey("ABTestType_3"));
}

TEST_F(ConfigRulesTest, AGroupFileNameThatIsNotAPlainNameFallsBackToTheDefault) {
    for (const char* name : {"../prefs.db", "/etc/passwd", "", "a/b.json", "x?.json"}) {
        SCOPED_TRACE(name);
        // Clears the group stored for the previous name, so each pass draws afresh. With a ratio
        // of 1 the draw always lands on the entry under test.
        Engine::Prefs::DeleteAll();
        std::string text = std::string(R"({"ABTest": [{"configName": ")") + name + R"(", "testRatio": 1}]})";
        // A bad group file name doesn't refuse MainConfig; only the choice of file goes back to
        // the default.
        ASSERT_TRUE(Parse(text)) << error;
        EXPECT_EQ(mgr().abTestType, 0);
        EXPECT_EQ(AppConst::AdPosConfigName(), "AdPosConfig.json");
    }
    EXPECT_EQ(log.Count("not a plain file name"), 5);
}

// ---- MainConfig ---------------------------------------------------------------------------------

TEST_F(ConfigRulesTest, AnEmptyMainConfigGivesDefaultsOnlyFromThePackage) {
    for (const char* text : {"", "  \n", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Parse(text, ConfigTesting::ConfigSource::Server));
        EXPECT_FALSE(Parse(text, ConfigTesting::ConfigSource::Cache));
        // The 7 makes sure that the 1 below comes from a fresh default model and is not a
        // leftover. Refusing the same text from the server or the cache lets a load go on to its
        // next source.
        mgr().configModel.showBanner = 7;
        EXPECT_TRUE(Parse(text, ConfigTesting::ConfigSource::Package));
        EXPECT_EQ(mgr().configModel.showBanner, 1);
        EXPECT_EQ(mgr().configModel.bannerPos, "bottom");
    }
}

TEST_F(ConfigRulesTest, AWrongTypeRefusesTheWholeFileAndNamesTheKey) {
    ASSERT_TRUE(Parse(R"({"showHoliday": 1})"));
    // showHoliday is valid and comes before the wrong type. It still reads 1 afterwards, so values
    // reach the live model only once the whole text has been accepted.
    EXPECT_FALSE(Parse(R"({"showHoliday": 0, "channelConfigs": [{"showAntiAddiction": "yes"}]})"));
    EXPECT_NE(error.find("channelConfigs[0].showAntiAddiction"), std::string::npos) << error;
    EXPECT_EQ(mgr().configModel.showHoliday, 1) << "a refused file changes nothing";
    EXPECT_FALSE(Parse(R"({"showBanner": 1)"));
    EXPECT_FALSE(Parse(R"([1, 2])"));
}

TEST_F(ConfigRulesTest, AStoreUrlThatIsNotAWebOrStoreAddressIsCleared) {
    // The literal needs its own delimiter because the text contains a closing bracket followed by
    // a quote, which would end a plain raw string. An unsuitable address costs the record only its
    // storeUrl; the record and the file stay.
    ASSERT_TRUE(Parse(R"j({"channelConfigs": [{"channelName": "default", "storeUrl": "javascript:alert(1)"},
                                             {"channelName": "b", "storeUrl": "market://details?id=x"},
                                             {"channelName": "c", "storeUrl": "https://example.com/app"}]})j"));
    EXPECT_EQ(mgr().configModel.channelConfigs[0].storeUrl, "");
    EXPECT_EQ(mgr().configModel.channelConfigs[1].storeUrl, "market://details?id=x");
    EXPECT_EQ(mgr().configModel.channelConfigs[2].storeUrl, "https://example.com/app");
}

// ---- channel record ----------------------------------------------------------------------------------

TEST_F(ConfigRulesTest, ChannelRecordByTheSdkNameForTheFlavoursThatAsk) {
    // Two records share a name, so 3.0.0 against 9.9.9 shows that the first match wins. The record
    // named "default" is found by that name or by an empty SDK name.
    const std::string text = R"({"channelConfigs": [
        {"channelName": "default", "latestVersion": "2.0.0"},
        {"channelName": "huawei", "latestVersion": "3.0.0", "showAntiAddiction": 1},
        {"channelName": "huawei", "latestVersion": "9.9.9"}]})";
    struct Case {
        const char* flavour;
        const char* sdkName;
        const char* version;  // of the record chosen; "1.0.0" = the default record
        bool asks;
    };
    // A name that matches no record gives the built-in record with 1.0.0, not the listed "default"
    // with 2.0.0. The flavours that don't ask get the built-in record too, even though the host
    // would have had a matching answer.
    const Case cases[] = {
        {"Android", "huawei", "3.0.0", true},       {"AndroidEcpm", "huawei", "3.0.0", true},
        {"AndroidYingYong", "", "2.0.0", true},     {"iOS", "default", "2.0.0", true},
        {"Android", "Huawei", "1.0.0", true},  // exact, case included
        {"Android", "xiaomi", "1.0.0", true},       {"GoogleAndroid", "huawei", "1.0.0", false},
        {"HaiWaiHuaWei", "huawei", "1.0.0", false}, {"HaiWaiIOS", "huawei", "1.0.0", false},
        {"android", "huawei", "1.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flavour << " / '" << c.sdkName << "'");
        // The flavour and the host's answer must be set before Parse, which picks the record. The
        // calls are cleared so that the count covers this case alone.
        AppConst::SetChannelMacro(c.flavour);
        host->Answer(Engine::HostTarget::Utilities, "getChannelName", std::string(c.sdkName));
        host->ClearCalls();
        ASSERT_TRUE(Parse(text)) << error;
        EXPECT_EQ(mgr().channelConfig.latestVersion, c.version);
        EXPECT_EQ(host->CountCalls("getChannelName"), c.asks ? 1 : 0);
        if (c.version == std::string("1.0.0")) {
            // The 3.0.0 record of an earlier case sets this to 1, so a 0 shows that nothing of it
            // is left behind.
            EXPECT_EQ(mgr().channelConfig.showAntiAddiction, 0);
        }
    }
    // The SDK is asked with the host activity and the key.
    AppConst::SetChannelMacro("Android");
    host->ClearCalls();
    ASSERT_TRUE(Parse(text));
    auto calls = host->CallsTo("getChannelName");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, Engine::HostTarget::Utilities);
    // The size check comes first because the key is read at index 1, after the activity.
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(std::get<std::string>(calls[0].args[1]), "CHANNEL_NAME");
}

TEST_F(ConfigRulesTest, PlainTokens) {
    // Letters, digits and the underscore pass, and an underscore alone is enough.
    for (const char* ok : {"Ava", "commonasset", "a41c07e2", "Zoe_2", "_"})
        EXPECT_TRUE(ConfigMgr::IsPlainToken(ok)) << ok;
    // The dot is refused, so a file name with an extension is not a plain token; the names of
    // files follow a different rule. Letters outside ASCII and a trailing line break are refused
    // too.
    for (const char* bad : {"", "..", "a.b", "a-b", "a b", "a/b", "名字", "a\n"})
        EXPECT_FALSE(ConfigMgr::IsPlainToken(bad)) << bad;
    // Length counts as well: all 65 characters are allowed ones, and the token is still refused.
    EXPECT_FALSE(ConfigMgr::IsPlainToken(std::string(65, 'a')));
}

}  // namespace

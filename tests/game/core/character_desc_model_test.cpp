// The character description: what a plan may say, and the queries the makeover asks of it.
#include "game/core/character_desc_model.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/core/tool_names.h"

namespace {

using Json = nlohmann::json;

// Fills in the arrays a plan is given besides its levels, so that a case fails only for the reason
// it names. The argument is taken by value, so the caller's object stays as it was; "mianbu" is
// replaced whole, while "mianmo" is created if absent and only gains a key.
Json WithRequired(Json d) {
    d["mianmo"]["doukeng"] = Json::array();
    d["mianbu"] = {{"doudou", Json::array()}, {"zhexia", Json::array()}, {"zhexiablender", Json::array()}};
    return d;
}

// A vector always turns into a JSON array, so Plan({}) yields an empty "levels" array, which is a
// different case from leaving the key out.
std::string Plan(std::vector<std::string> levels) {
    return WithRequired(Json{{"levels", levels}}).dump();
}

// Parses and then runs Init, which builds the level groups that the queries read. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; after a
// failed parse the test goes on with whatever the model holds.
CharacterDescModel Parsed(const std::string& text) {
    CharacterDescModel model;
    std::string error;
    EXPECT_TRUE(CharacterDescModel::Parse(text, model, error)) << error;
    model.Init();
    return model;
}

struct PlanCase {
    const char* what;
    std::string text;
    bool valid;
    const char* error;  // part of the message when invalid
};

TEST(CharacterDescModelTest, PlansAreValidatedWhenTheyLoad) {
    // Both variants start from a valid plan and spoil one required array, by removing the key or
    // by setting it to null; Parse reports the two alike, as absent.
    Json noZhexia = WithRequired(Json{{"levels", {"PaoMo,1"}}});
    noZhexia["mianbu"].erase("zhexia");
    Json nullDoukeng = WithRequired(Json{{"levels", {"PaoMo,1"}}});
    nullDoukeng["mianmo"]["doukeng"] = nullptr;
    // Entries have the form "tool,level", with a level of plain digits from 1 up to a cap below
    // 65. The last entry must carry the highest level: 1, 2, 1, 2 passes, but 2, 1 fails because 2
    // is above the final 1. Levels may be skipped, as in 1, 3. Tool names must match the known
    // ones exactly, case included.
    const PlanCase cases[] = {
        {"one level", Plan({"PaoMo,1"}), true, ""},
        {"grouped out of order", Plan({"PaoMo,1", "KouHong,2", "GuaDao,1", "SaiHong,2"}), true, ""},
        {"a level nobody names", Plan({"PaoMo,1", "KouHong,3"}), true, ""},
        {"every decoration",
         Plan({"MianBuZhuangShi,1", "TouFa,1", "TouShi,1", "ErHuan,1", "YanJing,1", "XiangLian,1", "YiFu,1",
               "MianWen,1"}),
         true, ""},
        {"levels absent", WithRequired(Json::object()).dump(), false, "levels is absent or empty"},
        {"levels empty", Plan({}), false, "levels is absent or empty"},
        {"no comma", Plan({"PaoMo"}), false, "is not"},
        {"two commas", Plan({"PaoMo,1,2"}), false, "is not"},
        {"level not a number", Plan({"PaoMo,one"}), false, "is not"},
        {"level with a sign", Plan({"PaoMo,+1"}), false, "is not"},
        {"level with a space", Plan({"PaoMo, 1"}), false, "is not"},
        {"level zero", Plan({"PaoMo,0"}), false, "is not"},
        {"level negative", Plan({"PaoMo,-1"}), false, "is not"},
        {"level too high to allocate", Plan({"PaoMo,2000000000"}), false, "is not"},
        {"level above the plan's cap", Plan({"PaoMo,65"}), false, "is not"},
        {"unknown tool", Plan({"Lipstick,1"}), false, "names no known tool"},
        {"tool name in another case", Plan({"kouhong,1"}), false, "names no known tool"},
        {"a path as tool name", Plan({"../Tool/KouHong,1"}), false, "names no known tool"},
        {"highest level not last", Plan({"PaoMo,2", "KouHong,1"}), false, "above the last entry's level 1"},
        {"required array absent", noZhexia.dump(), false, "mianbu.zhexia is absent"},
        {"required array null", nullDoukeng.dump(), false, "mianmo.doukeng is absent"},
        {"levels of the wrong type", WithRequired(Json{{"levels", "PaoMo,1"}}).dump(), false, "levels"},
        {"not JSON", "{\"levels\": [", false, ""},
        {"not an object", "[1, 2]", false, ""},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterDescModel model;
        // The marker value reveals whether a failed Parse wrote to the caller's model.
        model.MultiLanguageIndex = 99;
        std::string error;
        EXPECT_EQ(CharacterDescModel::Parse(c.text, model, error), c.valid) << error;
        if (!c.valid) {
            // Cases with an empty expected text match any message, since find("") returns 0; for
            // those only the refusal itself is checked.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(model.MultiLanguageIndex, 99);  // untouched on failure
        }
    }
}

TEST(CharacterDescModelTest, InitGroupsToolsByLevelInPlanOrderAndIsRepeatable) {
    // Level 1 of the plan is index 0 in the queries. The entries alternate between the levels, so
    // the groups come out right only if each tool is put in by its level and keeps its plan order
    // within it.
    CharacterDescModel model = Parsed(Plan({"PaoMo,1", "KouHong,2", "GuaDao,1", "SaiHong,2"}));
    ASSERT_EQ(model.GetLevelCount(), 2);
    EXPECT_EQ(model.GetLevelTools(0), (std::vector<std::string>{"PaoMo", "GuaDao"}));
    EXPECT_EQ(model.GetLevelTools(1), (std::vector<std::string>{"KouHong", "SaiHong"}));
    // Parsed has already run Init once, so this makes three runs. If Init appended instead of
    // rebuilding, level 0 would hold six tools rather than two.
    model.Init();
    model.Init();
    EXPECT_EQ(model.GetLevelCount(), 2);
    EXPECT_EQ(model.GetLevelToolCount(0), 2);
    // toolCount is stored beside the list it counts, so the two have to stay in step whenever the
    // groups are rebuilt.
    EXPECT_EQ(model.levelList[1].toolCount, static_cast<int>(model.levelList[1].tools.size()));
}

TEST(CharacterDescModelTest, LevelQueriesClampToThePlan) {
    // The plan has indices 0 to 2, so 5 is read as 2 and -1 as 0.
    CharacterDescModel model = Parsed(Plan({"PaoMo,1", "GuaDao,1", "FenCiZhen,2", "KouHong,3"}));
    EXPECT_EQ(model.GetLevelTools(5), std::vector<std::string>{"KouHong"});
    EXPECT_EQ(model.GetLevelToolCount(5), 1);
    EXPECT_EQ(model.GetLevelTools(-1), (std::vector<std::string>{"PaoMo", "GuaDao"}));

    // The count follows the highest level, not the number of levels named. Level 2 keeps its place
    // as an empty group, so level 3 stays at index 2.
    CharacterDescModel gap = Parsed(Plan({"PaoMo,1", "KouHong,3"}));
    EXPECT_EQ(gap.GetLevelCount(), 3);
    EXPECT_TRUE(gap.GetLevelTools(1).empty());
    EXPECT_EQ(gap.GetLevelToolCount(1), 0);

    // With no levels there is no index to clamp to, so the queries must answer empty or 0 without
    // touching the list.
    CharacterDescModel empty;  // never loaded
    empty.Init();
    EXPECT_EQ(empty.GetLevelCount(), 0);
    EXPECT_TRUE(empty.GetLevelTools(0).empty());
    EXPECT_EQ(empty.GetLevelToolCount(3), 0);
    EXPECT_EQ(empty.GetDIYToolIndex("PaoMo"), 0);
}

TEST(CharacterDescModelTest, ToolIndexIsTheLevelNumberAndDIYIndexThePositionInLevelOne) {
    // The two indices count differently. GetToolIndex gives the level as written in the plan, from
    // 1, with 0 for a tool that is not in it; GetDIYToolIndex gives a position from 0 among the
    // level-1 tools. In the second, 0 stands both for the first tool and for one outside level 1,
    // so the result alone does not tell them apart.
    CharacterDescModel model = Parsed(Plan({"PaoMo,1", "GuaDao,1", "YanYing,3", "YanYing,3", "KouHong,3"}));
    EXPECT_EQ(model.GetToolIndex("YanYing"), 3);
    EXPECT_EQ(model.GetToolIndex("PaoMo"), 1);
    EXPECT_EQ(model.GetToolIndex("MeiTong"), 0);
    EXPECT_EQ(model.GetToolIndex("yanying"), 0);
    EXPECT_EQ(model.GetDIYToolIndex("GuaDao"), 1);
    EXPECT_EQ(model.GetDIYToolIndex("PaoMo"), 0);
    EXPECT_EQ(model.GetDIYToolIndex("KouHong"), 0);  // not a level-1 step
}

TEST(CharacterDescModelTest, LikesForEveryToolButTheFoam) {
    EXPECT_EQ(CharacterDescModel::GetToolLikes("PaoMo"), 0);
    EXPECT_EQ(CharacterDescModel::GetToolLikes("Lipstick"), 0);
    EXPECT_EQ(CharacterDescModel::GetToolLikes(""), 0);
    int counted = 0;
    // Walking the table itself means a newly added tool is checked as well.
    for (std::string_view name : ToolNames::kAll) {
        if (name == "PaoMo") continue;
        ++counted;
        // Only the range is fixed, not the number, so several calls are made for each name in case
        // the result varies.
        for (int i = 0; i < 20; ++i) {
            int likes = CharacterDescModel::GetToolLikes(std::string(name));
            EXPECT_GE(likes, 500);
            EXPECT_LE(likes, 999);
        }
    }
    // The table's 30 names less PaoMo; this also fails if PaoMo leaves the table and is never
    // skipped.
    EXPECT_EQ(counted, 29);
}

TEST(CharacterDescModelTest, AbsentArraysStayApartFromEmptyOnesAndRecordsAlwaysExist) {
    // "saihong" is present but empty, "kouhong" and "jiajiemao" are left out, and "unknownKey"
    // must be ignored rather than fail the parse.
    Json d = WithRequired(Json{{"levels", {"PaoMo,1"}}, {"saihong", Json::array()}, {"unknownKey", 5}});
    CharacterDescModel model = Parsed(d.dump());
    ASSERT_TRUE(model.saihong.has_value());
    EXPECT_TRUE(model.saihong->empty());
    EXPECT_FALSE(model.kouhong.has_value());
    // The whole "jiajiemao" record is missing from the plan, yet its members can be read without a
    // check first; only the arrays inside it are optional.
    EXPECT_FALSE(model.jiajiemao.xiaRight.has_value());
    EXPECT_TRUE(model.mianmo.doukeng.has_value());
    EXPECT_FALSE(model.mianmo.wugou.has_value());
    EXPECT_EQ(model.zuiba, "");
}

// A path is built only for names found in the table, so "KouHong" gives "Tool/KouHong", while a
// name with path parts in it simply has no entry and gives no value.
TEST(ToolNamesTest, TemplatesComeFromTheTableOnly) {
    EXPECT_EQ(ToolNames::TemplatePath("KouHong"), std::optional<std::string>("Tool/KouHong"));
    EXPECT_EQ(ToolNames::TemplatePath("RuShuangMianMoTool"),
              std::optional<std::string>("Tool/RuShuangMianMoTool"));
    EXPECT_FALSE(ToolNames::TemplatePath("../KouHong"));
    EXPECT_FALSE(ToolNames::TemplatePath("KouHong/../../x"));
    EXPECT_FALSE(ToolNames::TemplatePath("JieMaoShua"));  // a sub-tool, never started from a plan
    EXPECT_FALSE(ToolNames::TemplatePath(""));
    // Adding or removing a tool changes this number and the 29 expected by the likes test, so both
    // need updating together.
    EXPECT_EQ(ToolNames::kAll.size(), 30u);
}

}  // namespace

/*
 * Checks the mapping between JSON text and C++ models in both directions. A model lists its fields
 * once in Map, and the same function serves reading and writing. The tests feed text through
 * Parse, ParseInto or Read and compare the model and the error text with what is expected, then
 * write models out through ToText or ToJson. A recurring point is what the caller's model holds
 * after a failure: Parse leaves it untouched, while ParseInto keeps what was read before the
 * error.
 */
#include "engine/io/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// The tests build this as an aggregate, such as {"r0", 1.5f, false}, so the order of the fields
// matters as well as their defaults.
struct SubModel {
    std::string id = "none";
    float price = 1.5f;
    bool enabled = false;
    void Map(Json::Mapper& m) {
        m("id", id);
        m("price", price);
        m("enabled", enabled);
    }
    bool operator==(const SubModel&) const = default;
};

enum class Mode { Plain = 0, Holiday = 2 };

// One field for each kind of value the mapper is tested with. Several defaults are deliberately
// neither zero nor empty ("x", {9}, 0.5), so a test can tell a kept default from a value that was
// cleared.
struct ConfigModel {
    int showHoliday = 0;
    std::string name = "x";
    std::vector<int> list{9};
    SubModel sub;
    std::vector<SubModel> rows;
    std::vector<std::string> tags;
    double ratio = 0.5;
    int64_t big = 0;
    uint8_t small = 0;
    Mode mode = Mode::Plain;
    std::map<std::string, int> counts;
    std::optional<int> limit;
    Json::Value extra;
    // The order of these calls matters to the tests: "name" comes before "list", so a bad list is
    // met when the name has already been read.
    void Map(Json::Mapper& m) {
        m("showHoliday", showHoliday);
        m("name", name);
        m("list", list);
        m("sub", sub);
        m("rows", rows);
        m("tags", tags);
        m("ratio", ratio);
        m("big", big);
        m("small", small);
        m("mode", mode);
        m("counts", counts);
        m("limit", limit);
        m("extra", extra);
    }
    // Compares every member, nested models included, which lets the tests check a whole model with
    // one EXPECT_EQ.
    bool operator==(const ConfigModel&) const = default;
};

struct Throwing {
    int a = 0;
    void Map(Json::Mapper& m) {
        m("a", a);
        // Thrown after "a" has been mapped, and only when reading, so the test can see whether the
        // value already read reaches the caller.
        if (m.isReading()) throw std::runtime_error("bad model");
    }
};

class JsonTest : public TestSupport::EngineTest {};

}  // namespace

TEST_F(JsonTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    ConfigModel m;
    // The null for showHoliday counts as a missing key here. Inside an array or at the top level
    // null is an error, as the wrong-type cases show.
    auto r =
        Json::Parse(R"({"name":"shop","unknown":{"deep":[1,2,3]},"sub":{"price":4},"showHoliday":null})", m);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(m.name, "shop");
    EXPECT_EQ(m.showHoliday, 0);
    EXPECT_EQ(m.list, std::vector<int>{9});
    EXPECT_EQ(m.sub.id, "none");
    EXPECT_EQ(m.sub.price, 4.0f);
    EXPECT_FALSE(m.limit.has_value());
    ConfigModel untouched;
    ASSERT_TRUE(Json::Parse("{}", untouched));
    EXPECT_EQ(untouched, ConfigModel{});
}

TEST_F(JsonTest, NestedModelsVectorsMapsAndOptionals) {
    ConfigModel m;
    auto r = Json::Parse(R"({
        "showHoliday": 1, "list": [], "tags": ["a", "ü"], "ratio": 2,
        "rows": [{"id": "r0"}, {"id": "r1", "price": 0.25, "enabled": true}],
        "big": -9007199254740993, "small": 255, "mode": 2,
        "counts": {"gems": 3, "coins": 10}, "limit": 7, "extra": {"any": [true, null]}
    })",
                         m);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(m.showHoliday, 1);
    EXPECT_TRUE(m.list.empty());  // present and empty replaces the default
    EXPECT_EQ(m.tags, (std::vector<std::string>{"a", "ü"}));
    EXPECT_EQ(m.ratio, 2.0);
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(m.rows[0], (SubModel{"r0", 1.5f, false}));  // elements start from their defaults
    EXPECT_EQ(m.rows[1], (SubModel{"r1", 0.25f, true}));
    // This is -(2^53 + 1), which a double cannot hold exactly, so the check fails if the integer
    // passes through floating point on its way.
    EXPECT_EQ(m.big, -9007199254740993LL);
    EXPECT_EQ(m.small, 255);
    EXPECT_EQ(m.mode, Mode::Holiday);
    EXPECT_EQ(m.counts, (std::map<std::string, int>{{"coins", 10}, {"gems", 3}}));
    EXPECT_EQ(m.limit, 7);
    EXPECT_EQ(m.extra["any"][0], true);
}

TEST_F(JsonTest, NumbersFollowTheFieldType) {
    // Each text sets one field, and the other column then holds that field's default: 0 for
    // showHoliday, 0.5 for ratio. Whole values such as 3.0 and 1e2 are accepted for an int. The
    // lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    struct Case {
        const char* text;
        int wantShow;
        double wantRatio;
    } cases[] = {
        {R"({"showHoliday": 3.0})", 3, 0.5},   {R"({"showHoliday": -0.0})", 0, 0.5},
        {R"({"showHoliday": 1e2})", 100, 0.5}, {R"({"showHoliday": -2147483648})", -2147483647 - 1, 0.5},
        {R"({"ratio": 3})", 0, 3.0},           {R"({"ratio": -1.25e-3})", 0, -1.25e-3},
    };
    for (const Case& c : cases) {
        ConfigModel m;
        auto r = Json::Parse(c.text, m);
        ASSERT_TRUE(r) << c.text << ": " << r.error;
        EXPECT_EQ(m.showHoliday, c.wantShow) << c.text;
        EXPECT_EQ(m.ratio, c.wantRatio) << c.text;
    }
}

TEST_F(JsonTest, AWrongTypeFailsTheWholeReadAndNamesThePath) {
    // The error starts with the path to the bad value, with dots for keys and indexes from zero:
    // in rows[2].price the first two rows are fine and the third has text for a number. The range
    // cases sit just past the limits, 2147483648 for int and 256 or -1 for uint8_t.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"showHoliday": "1"})", "showHoliday: expected number"},
        {R"({"showHoliday": true})", "showHoliday: expected number"},
        {R"({"showHoliday": 1.5})", "showHoliday: expected a whole number"},
        {R"({"showHoliday": 2147483648})", "showHoliday: number out of range"},
        {R"({"showHoliday": 1e300})", "showHoliday: number out of range"},
        {R"({"small": 256})", "small: number out of range"},
        {R"({"small": -1})", "small: number out of range"},
        {R"({"name": 5})", "name: expected string"},
        {R"({"list": {}})", "list: expected array"},
        {R"({"list": [1, "2"]})", "list[1]: expected number"},
        {R"({"list": [1, null]})", "list[1]: expected a value, not null"},
        {R"({"sub": []})", "sub: expected object"},
        {R"({"sub": {"enabled": 1}})", "sub.enabled: expected true or false"},
        {R"({"rows": [{}, {}, {"price": "cheap"}]})", "rows[2].price: expected number"},
        {R"({"rows": [{}, 4]})", "rows[1]: expected object"},
        {R"({"tags": ["a", 1]})", "tags[1]: expected string"},
        {R"({"counts": {"gems": "x"}})", "counts.gems: expected number"},
        {R"({"limit": "none"})", "limit: expected number"},
        {R"({"mode": "Holiday"})", "mode: expected number"},
        {R"([1, 2])", "(top level): expected object"},
        {R"(null)", "(top level): expected a value, not null"},
    };
    for (const Case& c : cases) {
        ConfigModel m;
        m.name = "kept";
        // Fields before the bad one are not taken either: the model is left as it was.
        std::string text = c.text;
        auto r = Json::Parse(text, m);
        EXPECT_FALSE(r) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(m.name, "kept");
    }
    ConfigModel m;
    // The name is valid and mapped before the bad list, so it would read "changed" if Parse filled
    // the caller's model directly.
    auto r = Json::Parse(R"({"name": "changed", "list": "x"})", m);
    EXPECT_FALSE(r);
    EXPECT_EQ(m.name, "x");
}

TEST_F(JsonTest, SyntaxErrorsSayWhere) {
    // In order: empty text, an unclosed object, a missing value, a trailing comma, a byte that is
    // not valid UTF-8, and text after the end of the document.
    const char* texts[] = {"", "{", R"({"a": })", "{\"a\": 1,}", "{\"a\": \"\xff\"}", "{} extra"};
    for (const char* t : texts) {
        ConfigModel m;
        auto r = Json::Parse(t, m);
        EXPECT_FALSE(r) << t;
        EXPECT_NE(r.error.find("line 1"), std::string::npos) << r.error;
        // The JSON library's own exception prefix must not show in the message handed to callers.
        EXPECT_EQ(r.error.find("json.exception"), std::string::npos) << r.error;
        EXPECT_EQ(m, ConfigModel{});
    }
}

TEST_F(JsonTest, ExceptionsFromAModelComeBackAsAFailure) {
    Throwing t;
    Json::ParseResult r;
    EXPECT_NO_THROW(r = Json::Parse(R"({"a": 2})", t));
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("bad model"), std::string::npos);
    // "a" was read as 2 before the throw, yet the caller's object still holds its default.
    EXPECT_EQ(t.a, 0);
}

TEST_F(JsonTest, ParseIntoFillsInPlace) {
    ConfigModel m;
    auto r = Json::ParseInto(R"({"name": "changed", "list": "x"})", m);  // "list" is mapped after "name"
    EXPECT_FALSE(r);
    EXPECT_EQ(m.name, "changed");
    Json::Value doc = {{"name", "fromValue"}};
    // Read works in place on an already parsed value, and the one key in it replaces the name left
    // by the failed call above.
    ASSERT_TRUE(Json::Read(doc, m));
    EXPECT_EQ(m.name, "fromValue");
}

TEST_F(JsonTest, WritingGivesTheMappedFieldsAndReadsBackEqual) {
    ConfigModel m;
    m.showHoliday = 1;
    m.name = "Grüße \"quoted\"";
    m.list = {1, -2, 3};
    m.sub = {"s", 0.1f, true};
    m.rows = {{"a", 2.5f, false}, {"b", 1e-7f, true}};
    m.tags = {"x"};
    m.ratio = 0.1;
    m.big = 1LL << 62;
    m.small = 7;
    m.mode = Mode::Holiday;
    m.counts = {{"k", 1}};
    m.limit = 3;
    m.extra = {{"z", nullptr}};
    ConfigModel back;
    // Since Parse starts from a default model, a field missing from the written text would show up
    // as a difference from m.
    auto r = Json::Parse(Json::ToText(m), back);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(back, m);

    // 0.1f widened to double would print as 0.10000000149011612, so the expected 0.1 depends on
    // writing the value as a float.
    SubModel sub{"s", 0.1f, true};
    // Keys come out sorted; a float is written as its shortest decimal.
    EXPECT_EQ(Json::ToText(sub), R"({"enabled":true,"id":"s","price":0.1})");
    ConfigModel defaults;
    EXPECT_FALSE(Json::ToJson(defaults).contains("limit"));  // empty optionals are left out
}

TEST_F(JsonTest, TopLevelArraysOfModels) {
    // A vector can be the whole document, with no model around it; elements still start from their
    // own defaults, hence the price of 1.5 in the text below.
    std::vector<SubModel> rows;
    ASSERT_TRUE(Json::Parse(R"([{"id": "a"}, {"id": "b"}])", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, "b");
    EXPECT_EQ(Json::ToText(rows),
              R"([{"enabled":false,"id":"a","price":1.5},{"enabled":false,"id":"b","price":1.5}])");
}

TEST_F(JsonTest, InvalidUtf8IsReplacedWhenWriting) {
    SubModel s;
    // A lone 0xff byte is never valid UTF-8. Writing must not throw over it, and the readable part
    // of the string has to survive.
    s.id = "bad\xff";
    std::string text;
    EXPECT_NO_THROW(text = Json::ToText(s));
    EXPECT_NE(text.find("bad"), std::string::npos);
}

TEST_F(JsonTest, DeeplyNestedInputFailsWithoutCrashing) {
    // Downloaded text: a hostile document must not overflow the stack.
    const size_t depth = 200000;
    std::string text = "{\"extra\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    ConfigModel m;
    auto r = Json::Parse(text, m);
    EXPECT_FALSE(r);
    // The object is level 1, so 255 brackets reach level 256. They follow the 9 characters of
    // {"extra": and end at column 264, which makes the bracket at column 265 the first one too
    // deep.
    EXPECT_EQ(r.error, "parse error at line 1, column 265: nested deeper than 256 levels");
    // Brackets inside strings are text, and moderate nesting is fine.
    std::string fine = "{\"name\":\"" + std::string(1000, '[') + "\",\"extra\":" + std::string(200, '[') +
                       std::string(200, ']') + "}";
    // The nesting here is 201 levels, one object and 200 arrays. The 1000 brackets in the name
    // would break the limit if they were counted.
    ASSERT_TRUE(Json::Parse(fine, m));
    EXPECT_EQ(m.name.size(), 1000u);
}

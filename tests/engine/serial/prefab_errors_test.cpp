// A broken file fails as a whole: a result naming the file and the place, one "Serial: " line,
// and no object of it anywhere. A missing asset is only logged.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/serial/prefab.h"
#include "engine/serial/scene_file.h"
#include "tests/engine/serial/serial_fixtures.h"

using namespace Engine;
using namespace SerialTest;

namespace {

class PrefabErrorsTest : public SerialFixture {};

struct BadFile {
    const char* what;
    const char* text;
    const char* expected;  // part of the error text
};

// Each file builds Markers before it fails, so a leak would show in Marker::alive.
const BadFile kBadFiles[] = {
    {"syntax error with its line and column",
     "{\n  \"name\": \"Root\",\n  \"components\": [{\"type\": \"Marker\"}\n  \"children\": []\n}",
     "bad.json: JSON syntax error at line 4, column 12"},
    // The column is that of the last character read: the end of the token that broke the file.
    {"truncated text", "{\"name\": \"Root\", \"components\": [",
     "bad.json: JSON syntax error at line 1, column 33"},
    {"unknown component type",
     R"({"name": "Root", "children": [{"name": "Panel", "components": [{"type": "Marker"}, {"type": "Nope"}]}]})",
     "bad.json: Root/Panel, components[1]: unknown component type 'Nope'"},
    {"abstract component type", R"({"name": "Root", "components": [{"type": "TestGraphic"}]})",
     "Root, components[0]: 'TestGraphic' is abstract"},
    {"unknown field",
     R"({"name": "Root", "components": [{"type": "Marker"}, {"type": "Probe", "colour": [1, 1, 1]}]})",
     "bad.json: Root, components[1] (Probe): unknown field 'colour'"},
    {"wrong JSON type",
     R"({"name": "Root", "components": [{"type": "Marker"}, {"type": "Probe", "count": "7"}]})",
     "bad.json: Root, components[1] (Probe), field 'count': expected an integer, got a string"},
    {"fraction for an int", R"({"name": "Root", "components": [{"type": "Probe", "count": 1.5}]})",
     "field 'count': expected an integer, got a number"},
    {"short vector", R"({"name": "Root", "components": [{"type": "Probe", "v3": [1, 2]}]})",
     "field 'v3': expected [x, y, z], got an array"},
    // Past float's range a value would become an infinity, which the file cannot hold again.
    {"float past its range", R"({"name": "Root", "components": [{"type": "Probe", "ratio": 1e39}]})",
     "field 'ratio': number out of range"},
    {"vector part past float's range",
     R"({"name": "Root", "components": [{"type": "Probe", "v3": [1, -1e39, 0]}]})",
     "field 'v3': number out of range"},
    {"bad colour text", R"({"name": "Root", "components": [{"type": "Probe", "tint": "#12345"}]})",
     "field 'tint': expected a colour"},
    {"unknown enum name", R"({"name": "Root", "components": [{"type": "Probe", "mode": "Stretched"}]})",
     "field 'mode': unknown value 'Stretched' (one of: Simple, Sliced, Tiled)"},
    {"bad ref path",
     R"({"name": "Root", "components": [{"type": "Marker"}], "children": [{"name": "A", "components": [{"type": "Marker", "watch": {"ref": "Root/B"}}]}]})",
     "bad.json: Root/A, components[0] (Marker), field 'watch': ref 'Root/B' leads to no object in this file"},
    {"ref path from another root",
     R"({"name": "Root", "components": [{"type": "Marker", "watch": {"ref": "Other"}}]})",
     "ref 'Other' leads to no object"},
    {"ref to a missing component",
     R"({"name": "Root", "components": [{"type": "Probe", "peer": {"ref": "Root/A"}}], "children": [{"name": "A"}]})",
     "field 'peer': 'Root/A' has no Probe"},
    {"ref index past the end",
     R"({"name": "Root", "components": [{"type": "Probe", "peer": {"ref": "Root", "index": 1}}]})",
     "'Root' has no Probe #1"},
    {"asset given as an object ref",
     R"({"name": "Root", "components": [{"type": "Probe", "object": "Root"}]})",
     "field 'object': expected {\"ref\": path}, got a string"},
    {"bad call target",
     R"({"name": "Root", "components": [{"type": "Probe", "onUse": [{"target": "Root/X", "method": "OnOk"}]}]})",
     "field 'onUse'[0], \"target\": ref 'Root/X' leads to no object"},
    {"call without a method",
     R"({"name": "Root", "components": [{"type": "Probe", "onUse": [{"target": "Root"}]}]})",
     "field 'onUse'[0]: expected \"method\""},
    {"call naming an unknown component",
     R"({"name": "Root", "components": [{"type": "Probe", "onUse": [{"target": "Root", "component": "Nope", "method": "OnOk"}]}]})",
     "unknown component type 'Nope'"},
    {"bad element in a list", R"({"name": "Root", "components": [{"type": "Probe", "numbers": [1, "two"]}]})",
     "field 'numbers'[1]: expected an integer, got a string"},
    {"unknown object key", R"({"name": "Root", "childs": []})", "bad.json: Root: unknown key 'childs'"},
    {"missing name", R"({"components": []})", "bad.json: root: missing \"name\""},
    {"two transforms", R"({"name": "Root", "components": [{"type": "Transform"}, {"type": "TestRect"}]})",
     "Root, components[1]: a second transform"},
    {"not an object", "[1, 2]", "bad.json: root: expected an object, got an array"},
};

TEST_F(PrefabErrorsTest, EveryBrokenFileFailsWholeAndLeavesNothingBehind) {
    const size_t rootsBefore = RootCount();
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.what);
        log.Clear();
        auto result = Prefab::FromJson(bad.text, "bad.json");
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result);
        EXPECT_NE(result.error().find(bad.expected), std::string::npos) << result.error();
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Serial: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(result.error()), std::string::npos);
        EXPECT_EQ(Marker::alive, 0) << "a half-built object survived";
        EXPECT_EQ(RootCount(), rootsBefore);
        EXPECT_EQ(TakeJournal(), "") << "nothing of a broken file wakes";
    }
}

// `levels` objects, each the only child of the one before.
std::string Nested(int levels, const std::string& name = "n") {
    std::string text;
    for (int i = 0; i < levels - 1; ++i)
        text += R"({"name": ")" + name + R"(", "components": [{"type": "Marker"}], "children": [)";
    text += R"({"name": "leaf", "components": [{"type": "Marker"}]})";
    for (int i = 0; i < levels - 1; ++i) text += "]}";
    return text;
}

// Hostile nesting is refused with a clear error: never a stack overflow, in a prefab or in a
// scene file, and whether the file ends or not.
TEST_F(PrefabErrorsTest, NestingPastTheLimitFailsCleanly) {
    const std::string deepObjects = Nested(100000);
    const std::string openBrackets(200 * 1024, '[');
    const std::string sceneOfDeepObjects = R"({"scene": "S", "roots": [)" + Nested(100000) + "]}";
    struct Case {
        const char* what;
        const std::string* text;
        bool scene;
        const char* expected;
    } cases[] = {
        {"100,000 objects deep", &deepObjects, false, "nested deeper than 256 levels"},
        {"200 KB of '[' that never closes", &openBrackets, false, "nested deeper than 256 levels"},
        {"a scene whose root nests 100,000 deep", &sceneOfDeepObjects, true, "nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        std::string error = c.scene ? SceneFile::FromJson(*c.text, "deep.json").error()
                                    : Prefab::FromJson(*c.text, "deep.json").error();
        EXPECT_NE(error.find("deep.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(log.Count("Serial: "), 1);
        EXPECT_EQ(Marker::alive, 0);
    }
}

// Within what JSON allows, objects may nest 100 levels; the place of an error deeper down
// still names the whole path.
TEST_F(PrefabErrorsTest, ObjectsNestUpToAHundredLevels) {
    auto ok = Prefab::FromJson(Nested(100), "deep.json");
    ASSERT_TRUE(ok.ok()) << ok.error();
    auto tooDeep = Prefab::FromJson(Nested(101), "deep.json");
    EXPECT_NE(tooDeep.error().find("objects nested deeper than 100 levels"), std::string::npos)
        << tooDeep.error();

    std::string broken = Nested(60, "ab");
    broken.replace(broken.find(R"({"type": "Marker"}]})"), 18, R"({"type": "Marker", "nope": 1})");
    auto result = Prefab::FromJson(broken, "deep.json");
    std::string path = "ab";
    for (int i = 1; i < 59; ++i) path += "/ab";
    EXPECT_NE(
        result.error().find("deep.json: " + path + "/leaf, components[0] (Marker): unknown field 'nope'"),
        std::string::npos)
        << result.error();
}

// Bytes of a broken file reach the log only as a short escaped excerpt.
TEST_F(PrefabErrorsTest, RawBytesReachTheLogOnlyAsAShortExcerpt) {
    const std::string longKey(5000, 'k');
    const std::string cases[] = {
        R"({"name": "Root", ")" + longKey + R"(": 1})",
        std::string(R"({"name": "Root", "components": [{"type": "\u0001)") + "\x7f\xff" + longKey + R"("}]})",
        R"({"name": "Root", "components": [{"type": ")" + longKey + "ÿ",  // unterminated string
    };
    for (const std::string& text : cases) {
        log.Clear();
        auto result = Prefab::FromJson(text, "bad.json");
        ASSERT_FALSE(result.ok());
        for (const std::string& line : log.Lines()) {
            EXPECT_LT(line.size(), 300u) << line;
            for (char ch : line) {
                const auto byte = static_cast<unsigned char>(ch);
                EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << line;
            }
        }
    }
}

TEST_F(PrefabErrorsTest, AMissingAssetIsLoggedAndLeavesTheFieldEmpty) {
    auto result = Prefab::FromJson(
        R"({"name": "Root", "components": [{"type": "Probe", "sprite": "Common:gone", "sprites": ["Common:star", "Sounds:click"], "count": 3}]})",
        "art.json");
    ASSERT_TRUE(result.ok()) << result.error();
    const Probe* p = result.value()->root().Get<Probe>();
    EXPECT_EQ(p->sprite, nullptr);
    EXPECT_EQ(p->count, 3) << "the rest of the file still loads";
    EXPECT_EQ(p->sprites, (std::vector<std::shared_ptr<TestSprite>>{Sprite("Common:star"), nullptr}));
    EXPECT_TRUE(
        log.Contains("Serial: art.json: Root, components[0] (Probe), field 'sprite': TestSprite "
                     "'Common:gone' not found; left empty"));
    EXPECT_TRUE(log.Contains("field 'sprites'[1]: 'Sounds:click' is not a TestSprite; left empty"));
}

TEST_F(PrefabErrorsTest, WithoutAResolverEveryAssetIsMissingButTheFileLoads) {
    AssetResolver::Set(nullptr);
    auto result = Prefab::FromJson(
        R"({"name": "Root", "components": [{"type": "Probe", "sprite": "Common:star"}]})", "a.json");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value()->root().Get<Probe>()->sprite, nullptr);
    EXPECT_TRUE(log.Contains("'Common:star' not found"));
}

TEST_F(PrefabErrorsTest, FilesAreReadFromDiskAndAMissingFileIsAFailure) {
    std::string path = temp.File("panel.json");
    std::ofstream(path) << R"({"name": "Panel", "components": [{"type": "Receiver", "id": "disk"}]})";
    auto ok = Prefab::FromFile(path);
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok.value()->root().Get<Receiver>()->id, "disk");
    EXPECT_EQ(ok.value()->sourceName(), path);

    auto missing = Prefab::FromFile(temp.File("none.json"));
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("none.json: cannot be read"), std::string::npos);
    EXPECT_TRUE(log.Contains("Serial: "));
}

}  // namespace

// Scene files: registered by name, built whole before anything wakes, refused whole when broken.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/core/scene.h"
#include "engine/serial/scene_file.h"
#include "tests/engine/serial/serial_fixtures.h"

using namespace Engine;
using namespace SerialTest;

namespace {

class SceneFileTest : public SerialFixture {
  protected:
    // Puts the text into the test's temporary folder and returns the path. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before anyone
    // reads it.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = temp.File(name);
        std::ofstream(path) << text;
        return path;
    }
};

// Door refers forward to Room and Room's call refers back to Door, so neither root can be resolved
// until all of them are built. The Markers log how many children Room has when they wake, and
// Spare is inactive to show who is not woken.
const char* kLevel = R"({
  "scene": "Level1",
  "roots": [
    {"name": "Door", "components": [{"type": "Marker", "id": "door", "watch": {"ref": "Room"}}]},
    {"name": "Room", "components": [{"type": "Marker", "id": "room", "watch": {"ref": "Room"}},
                                    {"type": "Probe", "onUse": [{"target": "Door", "method": "OnOk"}]}],
     "children": [{"name": "Lamp"}, {"name": "Rug"}]},
    {"name": "Spare", "active": false, "components": [{"type": "Marker", "id": "spare"}]}
  ]
})";

TEST_F(SceneFileTest, ARegisteredFileLoadsAsASceneWithRefsAcrossRoots) {
    RegisterSceneFile(runtime().scenes(), "Level1", Write("level1.json", kLevel));
    ASSERT_TRUE(runtime().scenes().IsRegistered("Level1"));
    runtime().scenes().LoadScene("Level1");
    Scene* scene = runtime().scenes().GetSceneByName("Level1");
    ASSERT_NE(scene, nullptr);
    auto roots = scene->GetRootObjects();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name(), "Door");
    EXPECT_EQ(roots[1]->name(), "Room");
    EXPECT_FALSE(roots[2]->activeSelf());
    // Door woke after Room and its children were in the scene.
    EXPECT_EQ(TakeJournal(), "door.Awake(2) door.OnEnable room.Awake(2) room.OnEnable");
    EXPECT_EQ(roots[0]->Get<Marker>()->watch.Get(), roots[1]);
    EXPECT_EQ(roots[1]->Get<Probe>()->onUse.calls()[0].target.Get(), roots[0]);

    // Loading again builds fresh objects from the file.
    runtime().scenes().LoadScene("Level1");
    auto again = runtime().scenes().GetSceneByName("Level1")->GetRootObjects();
    ASSERT_EQ(again.size(), 3u);
    // The refs of the second load must join its own objects, not those of the first.
    EXPECT_EQ(again[0]->Get<Marker>()->watch.Get(), again[1]);
}

TEST_F(SceneFileTest, ABrokenSceneFileFailsItsLoadAndLeavesNoObjects) {
    std::string broken = kLevel;
    // Replaces the 6 characters of "Lamp", quotes included, so the object reads {"name": "Lamp",
    // "colour": 1}. The text stays valid JSON and fails on the unknown key, deep in the second
    // root.
    broken.replace(broken.find("\"Lamp\""), 6, "\"Lamp\", \"colour\": 1");
    RegisterSceneFile(runtime().scenes(), "Level1", Write("level1.json", broken));
    // Registering does not need the file to exist; the failure belongs to the load.
    RegisterSceneFile(runtime().scenes(), "Gone", temp.File("missing.json"));
    const size_t before = RootCount();
    // Additive, so that what was loaded before stays and RootCount can be compared with the
    // earlier number.
    runtime().scenes().LoadScene("Level1", LoadSceneMode::Additive);
    EXPECT_EQ(runtime().scenes().GetSceneByName("Level1"), nullptr);
    EXPECT_TRUE(log.Contains("Serial: " + temp.File("level1.json") + ": Room/Lamp: unknown key 'colour'"));
    runtime().scenes().LoadScene("Gone", LoadSceneMode::Additive);
    EXPECT_EQ(runtime().scenes().GetSceneByName("Gone"), nullptr);
    EXPECT_TRUE(log.Contains("missing.json: cannot be read"));
    EXPECT_EQ(RootCount(), before);
    // Door comes before the broken entry in the file, so any Marker built for it must have been
    // destroyed again, and the empty journal shows that none woke.
    EXPECT_EQ(Marker::alive, 0);
    EXPECT_EQ(TakeJournal(), "");
}

// First registers a parsed file without being told a name, then runs broken texts through FromJson
// to check the wording of each error.
TEST_F(SceneFileTest, ALoadedFileRegistersUnderItsOwnNameAndChecksItsShape) {
    auto file = SceneFile::FromJson(kLevel, "level1.json");
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file.value()->sceneName(), "Level1");
    EXPECT_EQ(file.value()->roots().size(), 3u);
    // No name is passed: the scene is registered under the "scene" value of the file, Level1.
    RegisterScene(runtime().scenes(), file.value());
    runtime().scenes().LoadScene("Level1");
    EXPECT_EQ(runtime().scenes().GetSceneByName("Level1")->rootCount(), 3u);

    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text has one mistake, and `expected` is the part of the message that places it. Indices
    // in messages count from 0, so the 3 in second place is reported as roots[1].
    const Case cases[] = {
        {R"({"roots": []})", "s.json: missing \"scene\""},
        {R"({"scene": "S"})", "s.json: missing \"roots\""},
        {R"({"scene": "S", "roots": [], "extra": 1})", "s.json: unknown key 'extra'"},
        {R"({"scene": "S", "roots": [{"name": "A"}, {"name": "B", "components": [{"type": "Marker", "watch": {"ref": "C"}}]}]})",
         "s.json: B, components[0] (Marker), field 'watch': ref 'C' leads to no object"},
        {R"({"scene": "S", "roots": [{"name": "A"}, 3]})", "s.json: roots[1]: expected an object"},
    };
    for (const Case& c : cases) {
        auto bad = SceneFile::FromJson(c.text, "s.json");
        EXPECT_FALSE(bad.ok());
        EXPECT_NE(bad.error().find(c.expected), std::string::npos) << bad.error();
    }
}

// The text comes from a function instead of a path, and the second string serves as the file's
// name in messages. A different name inside the file is logged but does not stop the load; the
// registered name wins.
TEST_F(SceneFileTest, ASourceFunctionFeedsTheTextAndAMismatchedNameIsNoted) {
    RegisterSceneSource(runtime().scenes(), "Packaged", "packaged:level.json",
                        [] { return std::optional<std::string>(kLevel); });
    runtime().scenes().LoadScene("Packaged");
    ASSERT_NE(runtime().scenes().GetSceneByName("Packaged"), nullptr);
    EXPECT_TRUE(
        log.Contains("Serial: packaged:level.json: names scene 'Level1' but is registered as 'Packaged'"));
}

// Splits FromJson into its two halves: Parse on a worker thread, then FromParsed on the test's own
// thread. Both a good and a broken text must end as they would in one step.
TEST_F(SceneFileTest, TextParsedOnAnotherThreadBuildsAndFailsAsFromJson) {
    const size_t linesBefore = log.Lines().size();
    std::shared_ptr<const ParsedSceneText> good, syntax;
    std::thread reader([&] {
        good = SceneFile::Parse(kLevel, "level1.json");
        syntax = SceneFile::Parse(R"({"scene": "S", "roots": [})", "s.json");
    });
    // Must come before `good` and `syntax` are read: the thread writes them through references,
    // and join makes those writes visible here.
    reader.join();
    // Even the broken text adds no line, so a syntax error has to be carried inside the parsed
    // result until the build.
    EXPECT_EQ(log.Lines().size(), linesBefore) << "parsing logs nothing";

    auto file = SceneFile::FromParsed(*good);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file.value()->sceneName(), "Level1");
    ASSERT_EQ(file.value()->roots().size(), 3u);
    EXPECT_EQ(file.value()->roots()[1]->transform()->childCount(), 2u);

    // The syntax error surfaces at the build, in the words FromJson uses.
    auto bad = SceneFile::FromParsed(*syntax);
    auto direct = SceneFile::FromJson(R"({"scene": "S", "roots": [})", "s.json");
    EXPECT_FALSE(bad.ok());
    // Whole messages are compared, so callers get the same text whichever route they take.
    EXPECT_EQ(bad.error(), direct.error());
    EXPECT_NE(bad.error().find("s.json: JSON syntax error"), std::string::npos) << bad.error();
}

}  // namespace

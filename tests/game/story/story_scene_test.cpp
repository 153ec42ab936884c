// The story scene read ahead on the loading thread, its objects made in a splash frame of their
// own or at the build: either way the build makes the same story canvas; a read still running
// at the build is dropped, and a missing or broken file leaves the story out with its log line
// however it was read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/io/content_source.h"
#include "engine/io/io_worker.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/serial/asset_ref.h"
#include "game/story/story_scene.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

class StorySceneTest : public StoryTest {
  public:
    StorySceneTest() {
        Resources::SetSource(std::make_shared<FolderContentSource>(std::string(GD_BINARY_DIR) + "/content"));
        InstallDefaultAssetResolver();
    }
    ~StorySceneTest() override {
        AssetResolver::Set(nullptr);
        Resources::SetSource(nullptr);
    }
    // Frames until the reads ahead have ended, the worker finishing its jobs between frames.
    bool ReadsEnd() {
        for (int i = 0; i < 120 && !Story::StoryScenesReadAhead(); ++i) {
            if (IoWorker* worker = IoWorker::ForCurrentRuntime()) worker->WaitIdle();
            Frames(1);
        }
        return Story::StoryScenesReadAhead();
    }
    Scene& scene() { return *runtime().scenes().activeScene(); }
};

TEST_F(StorySceneTest, TheSceneReadAheadBuildsTheStoryCanvas) {
    for (bool prepared : {false, true}) {
        Story::ReadStoryScenesAhead();
        EXPECT_FALSE(Story::StoryScenesReadAhead()) << "the read runs on the loading thread";
        EXPECT_FALSE(Story::PrepareStoryScenesAhead()) << "nothing to make before the read ends";
        ASSERT_TRUE(ReadsEnd());
        if (prepared) {
            EXPECT_FALSE(Story::PrepareStoryScenesAhead()) << "makes the objects";
            EXPECT_FALSE(Story::PrepareStoryScenesAhead()) << "the making has its frame to itself";
            Frames(1);
            EXPECT_TRUE(Story::PrepareStoryScenesAhead());
        }
        const size_t roots = scene().rootCount();
        EXPECT_EQ(Story::AddStoryObjects(scene()), 1);
        EXPECT_GT(scene().rootCount(), roots);
        EXPECT_NE(SceneObject::Find("StoryCanvas/TabBar"), nullptr);
        EXPECT_FALSE(log.Contains("Story:")) << "nothing to say about a good read";
        EXPECT_TRUE(Story::PrepareStoryScenesAhead()) << "nothing is left over for another build";
    }
}

TEST_F(StorySceneTest, ABuildBeforeTheReadEndsReadsItselfAndTheLateReadIsDropped) {
    Story::ReadStoryScenesAhead();
    EXPECT_EQ(Story::AddStoryObjects(scene()), 1);
    EXPECT_TRUE(Story::StoryScenesReadAhead()) << "nobody waits for a read the build did not take";
    Frames(1);
    if (IoWorker* worker = IoWorker::ForCurrentRuntime()) worker->WaitIdle();
    Frames(2);
    // A later build finds nothing held over and reads the file again.
    const size_t roots = scene().rootCount();
    EXPECT_EQ(Story::AddStoryObjects(scene()), 1);
    EXPECT_GT(scene().rootCount(), roots);
}

TEST_F(StorySceneTest, AMissingOrBrokenSceneFileLeavesTheStoryOutHoweverItWasRead) {
    enum class Read { AtTheBuild, Ahead, AheadAndMade };
    struct Case {
        const char* text;  // the scene file; null: none
        const char* line;  // the build's log line
    };
    const Case cases[] = {
        {nullptr, "Story: no story scene 'Scenes/Story/Story': the story mode is left out"},
        {R"({"scene": "Story", "roots": [})",
         "Story: story scene 'Scenes/Story/Story' does not load: the story mode is left out"},
        {R"({"scene": "Story", "roots": 7})",
         "Story: story scene 'Scenes/Story/Story' does not load: the story mode is left out"},
    };
    for (const Case& c : cases) {
        auto files = std::make_shared<MemoryContentSource>();
        if (c.text) files->Add("Scenes/Story/Story.json", std::string_view(c.text));
        Resources::SetSource(files);
        for (Read read : {Read::AtTheBuild, Read::Ahead, Read::AheadAndMade}) {
            log.Clear();
            if (read != Read::AtTheBuild) {
                Story::ReadStoryScenesAhead();
                ASSERT_TRUE(ReadsEnd());
            }
            if (read == Read::AheadAndMade) {
                for (int i = 0; i < 3 && !Story::PrepareStoryScenesAhead(); ++i) Frames(1);
                EXPECT_TRUE(Story::PrepareStoryScenesAhead());
            }
            const size_t roots = scene().rootCount();
            EXPECT_EQ(Story::AddStoryObjects(scene()), 0);
            EXPECT_EQ(scene().rootCount(), roots) << "nothing of a broken scene is built";
            EXPECT_EQ(log.Count(c.line), 1)
                << (c.text ? c.text : "no file") << ", read " << static_cast<int>(read);
        }
    }
}

}  // namespace

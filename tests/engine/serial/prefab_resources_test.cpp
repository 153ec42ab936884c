/*
 * Puts two prefab texts into an in-memory content source and loads them through Resources: a
 * well-formed panel, and one naming a component type nobody registered. SetUp installs the source
 * before each test and TearDown removes it, since Resources holds it statically, across tests. The
 * panel is loaded synchronously, copied, then loaded again asynchronously; the broken one must
 * still arrive as an object, but an invalid one that yields no copy.
 */
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/io/resources.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class PrefabResourcesTest : public TestSupport::EngineTest {
  protected:
    void SetUp() override {
        auto files = std::make_shared<MemoryContentSource>();
        files->Add("Prefabs/UI/Panel.json",
                   std::string_view(R"({"name": "Panel", "children": [{"name": "Ok"}]})"));
        files->Add("Prefabs/UI/Broken.json",
                   std::string_view(R"({"name": "Broken", "components": [{"type": "Nope"}]})"));
        Resources::SetSource(files);
    }
    void TearDown() override { Resources::SetSource(nullptr); }
};

TEST_F(PrefabResourcesTest, PackagedPrefabsLoadSyncAndAsync) {
    auto prefab = Resources::Load<Prefab>("Prefabs/UI/Panel");
    ASSERT_TRUE(prefab && prefab->isValid());
    SceneObject* copy = Instantiate(*prefab, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->transform()->Find("Ok"), nullptr);

    // With the cache emptied, the async request cannot simply be answered with the prefab loaded
    // above.
    Resources::ClearCache();
    auto request = Resources::LoadAsync<Prefab>("Prefabs/UI/Panel");
    Resources::WaitForAsyncLoads();
    Frames(1);
    ASSERT_TRUE(request->isDone());
    ASSERT_TRUE(request->asset() && request->asset()->isValid())
        << "built on the main thread when handed out";
}

TEST_F(PrefabResourcesTest, ABrokenPrefabIsHandedOutInvalidAndCopiesNothing) {
    auto prefab = Resources::Load<Prefab>("Prefabs/UI/Broken");
    ASSERT_TRUE(prefab);
    EXPECT_FALSE(prefab->isValid());
    EXPECT_TRUE(log.Contains("unknown component type"));
    EXPECT_EQ(Instantiate(*prefab, nullptr), nullptr);
}

}  // namespace

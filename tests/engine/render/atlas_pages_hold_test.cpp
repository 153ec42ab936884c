// The pages of on-request atlases held while an object is active.
#include "engine/render/atlas_pages_hold.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/resources.h"
#include "engine/render/sprite_atlas.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::SceneRenderTest;

class AtlasPagesHoldTest : public SceneRenderTest {
  protected:
    void SetUp() override {
        SceneRenderTest::SetUp();
        files = std::make_shared<MemoryContentSource>();
        Resources::SetSource(files);
        files->Add("SpriteAtlas/Home_0.png", Solid(32, 24, Color::green())->EncodeToPNG());
        files->Add("SpriteAtlas/Home.atlas.json",
                   std::string_view(R"({"pages": ["Home_0.png"], "pagesOnRequest": true,
            "sprites": [{"name": "bg", "page": 0, "rect": [16, 4, 16, 16]}]})"));
        files->Add("SpriteAtlas/Common_0.png", Solid(8, 8, Color::red())->EncodeToPNG());
        files->Add("SpriteAtlas/Common.atlas.json", std::string_view(R"({"pages": ["Common_0.png"],
            "sprites": [{"name": "dot", "page": 0, "rect": [0, 0, 8, 8]}]})"));
    }
    void TearDown() override {
        Resources::SetSource(nullptr);
        SceneRenderTest::TearDown();
    }
    std::shared_ptr<MemoryContentSource> files;
};

TEST_F(AtlasPagesHoldTest, PagesAreThereExactlyWhileTheObjectIsActive) {
    auto home = Resources::Load<SpriteAtlas>("SpriteAtlas/Home");
    ASSERT_TRUE(home);
    const std::shared_ptr<Texture2D> page = home->pages()[0];
    auto* shown = AddSprite("bg", home->GetSprite("bg"));
    shown->sceneObject()->SetActive(false);
    EXPECT_FALSE(page->isResident());

    // Only the atlas on request is taken; the ordinary one needs no hold.
    AtlasPagesHold* hold =
        AtlasPagesHold::Attach(*shown->sceneObject(), {"SpriteAtlas/Home", "SpriteAtlas/Common"});
    ASSERT_TRUE(hold);
    ASSERT_EQ(hold->atlases().size(), 1u);
    EXPECT_FALSE(page->isResident()) << "an inactive object holds nothing";

    // Shown again: decoded in that same call, even though the decode threads run (no white frame).
    shown->sceneObject()->SetActive(true);
    EXPECT_TRUE(page->isResident());
    EXPECT_FALSE(home->pagesLoading());
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));

    shown->sceneObject()->SetActive(false);
    EXPECT_FALSE(page->isResident());
    EXPECT_EQ(page->BindableName(), 0u);

    // A second holder keeps the pages while the first lets go; destroying the object lets go too.
    home->HoldPages();
    shown->sceneObject()->SetActive(true);
    shown->sceneObject()->SetActive(false);
    EXPECT_TRUE(page->isResident());
    home->ReleasePages();
    EXPECT_FALSE(page->isResident());
    shown->sceneObject()->SetActive(true);
    EXPECT_TRUE(page->isResident());
    SceneObject::DestroyImmediate(shown->sceneObject());
    EXPECT_FALSE(page->isResident());
    EXPECT_EQ(page->holdCount(), 0);
}

TEST_F(AtlasPagesHoldTest, NoHoldWithoutAnAtlasOnRequest) {
    auto* shown = AddSprite("dot", Resources::Load<SpriteAtlas>("SpriteAtlas/Common")->GetSprite("dot"));
    EXPECT_EQ(AtlasPagesHold::Attach(*shown->sceneObject(), {"SpriteAtlas/Common"}), nullptr);
    EXPECT_FALSE(shown->sceneObject()->Get<AtlasPagesHold>());
}

TEST_F(AtlasPagesHoldTest, DecodeNowTakesOverADecodeUnderWay) {
    auto home = Resources::Load<SpriteAtlas>("SpriteAtlas/Home");
    const std::shared_ptr<Texture2D> page = home->pages()[0];
    page->Hold();
    EXPECT_TRUE(page->isLoading());
    page->DecodeNow();
    EXPECT_TRUE(page->isResident());
    EXPECT_FALSE(page->isLoading());
    AssetBundle::WaitForAsyncLoads();  // the decode thread's late result is dropped
    Frames(1);
    EXPECT_TRUE(page->isResident());
    page->DecodeNow();  // nothing under way: nothing to do
    page->Release();
    EXPECT_FALSE(page->isResident());
}

}  // namespace

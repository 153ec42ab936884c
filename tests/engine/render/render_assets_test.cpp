// Render assets through Resources and render components through prefab files.
#include <gtest/gtest.h>

#include "engine/io/asset_bundle.h"
#include "engine/io/resources.h"
#include "engine/render/graphics_device.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/shared_pages.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::SceneRenderTest;

class RenderAssetsTest : public SceneRenderTest {
  protected:
    void SetUp() override {
        SceneRenderTest::SetUp();
        files = std::make_shared<MemoryContentSource>();
        Resources::SetSource(files);
    }
    void TearDown() override {
        Resources::SetSource(nullptr);
        AssetResolver::Set(nullptr);
        SceneRenderTest::TearDown();
    }
    static Bytes Png(int w, int h, Color c) { return Solid(w, h, c)->EncodeToPNG(); }
    std::shared_ptr<MemoryContentSource> files;
};

TEST_F(RenderAssetsTest, ImagesLoadAsTexturesAndWholeSprites) {
    files->Add("Art/red.png", Png(6, 4, Color::red()));
    files->Add("CaptureBG/CaptureBG_3.jpg", Solid(8, 8, Color::blue())->EncodeToJPG(95));
    auto tex = Resources::Load<Texture2D>("Art/red");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->name(), "red");
    EXPECT_EQ(tex->width(), 6);
    EXPECT_FALSE(tex->isReadable());
    EXPECT_TRUE(Near(Color32::From(tex->GetPixel(2, 2)), {255, 0, 0, 255}));  // read back from the GPU

    auto bg = Resources::Load<Sprite>("CaptureBG/CaptureBG_3");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->rect(), Rect(0, 0, 8, 8));
    EXPECT_EQ(bg->pivot(), Vector2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(bg->pixelsPerUnit(), 100);
    EXPECT_EQ(Resources::Load<Sprite>("CaptureBG/CaptureBG_99"), nullptr);

    AddSprite("bg", bg);
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 255, 255}, 4));
}

TEST_F(RenderAssetsTest, BrokenImagesGiveNothingAndALogLine) {
    files->Add("Art/broken.png", std::string_view("not a png at all"));
    log.Clear();
    EXPECT_EQ(Resources::Load<Texture2D>("Art/broken"), nullptr);
    EXPECT_TRUE(log.Contains("'Art/broken.png' is not a usable image"));
}

TEST_F(RenderAssetsTest, AtlasesLoadWithTheirPagesAsync) {
    files->Add("UI/icons_0.png", Png(32, 32, Color::green()));
    files->Add("UI/icons.atlas.json", std::string_view(R"({"pages": ["icons_0.png"],
        "sprites": [{"name": "star", "page": 0, "rect": [0, 0, 16, 16]}, {"name": "moon", "page": 0, "rect": [16, 16, 16, 16]}]})"));
    auto request = Resources::LoadAsync<SpriteAtlas>("UI/icons");
    Resources::WaitForAsyncLoads();
    Frames(1);
    ASSERT_TRUE(request->isDone());
    auto atlas = request->asset();
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2);
    ASSERT_TRUE(atlas->GetSprite("moon"));
    EXPECT_EQ(atlas->GetSprite("moon")->rect(), Rect(16, 0, 16, 16));
    EXPECT_EQ(atlas->GetSprite("sun"), nullptr);
    AddSprite("star", atlas->GetSprite("star"));
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));
}

// The loading thread decodes an async atlas's large pages band by band into their GPU storage:
// the atlas is handed out in the frame its decode lands, with no copy of any page held and
// nothing left to send. A large page cut short is reported by the whole decode and left out.
TEST_F(RenderAssetsTest, AnAsyncAtlassLargePagesArriveDecodedIntoTheirStorage) {
    ASSERT_TRUE(GraphicsDevice::Instance().hasSharedContext());
    const int side = 1024;
    const int tall = static_cast<int>(Texture2D::kUploadBytesPerFrame / (side * 4) / 2) + 64;
    files->Add("UI/big_0.png", Png(side, tall, Color::green()));
    files->Add("UI/big_1.png", Png(side, tall, Color::blue()));
    files->Add("UI/big_2.png", Png(8, 8, Color::red()));
    Bytes cut = Png(side, tall, Color::white());
    cut.resize(cut.size() / 2);
    files->Add("UI/big_3.png", cut);
    files->Add("UI/big.atlas.json",
               std::string_view(R"({"pages": ["big_0.png", "big_1.png", "big_2.png", "big_3.png"],
        "sprites": [{"name": "a", "page": 0, "rect": [0, 0, 16, 16]}, {"name": "b", "page": 1, "rect": [0, 0, 16, 16]},
                    {"name": "c", "page": 2, "rect": [0, 0, 8, 8]}, {"name": "d", "page": 3, "rect": [0, 0, 8, 8]}]})"));
    log.Clear();
    auto request = Resources::LoadAsync<SpriteAtlas>("UI/big");
    Resources::WaitForAsyncLoads();
    Frames(1);
    ASSERT_TRUE(request->isDone()) << "nothing is left for the main thread to send";
    auto atlas = request->asset();
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages().size(), 4u);
    for (int i : {0, 1}) {
        const auto& page = atlas->pages()[i];
        EXPECT_TRUE(page->hasGpuStorage()) << page->name();
        EXPECT_TRUE(page->rawData().empty()) << page->name();
        EXPECT_TRUE(page->ContinueUpload()) << page->name();
        EXPECT_FALSE(page->isReadable());
    }
    EXPECT_EQ(atlas->pages()[3], nullptr);
    EXPECT_TRUE(log.Contains("'UI/big_3.png' is not a usable image"));
    EXPECT_EQ(atlas->GetSprite("d"), nullptr);
    EXPECT_TRUE(Near(Color32::From(atlas->pages()[0]->GetPixel(side - 1, tall - 1)), {0, 255, 0, 255}));
    AddSprite("b", atlas->GetSprite("b"));
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 255, 255}));
    EXPECT_EQ(Resources::Load<SpriteAtlas>("UI/big"), atlas) << "cached once handed out";
}

TEST_F(RenderAssetsTest, AnAtlasStaysCachedWhileASpriteOrPageOfItIsHeld) {
    files->Add("UI/icons_0.png", Png(32, 32, Color::green()));
    files->Add("UI/icons.atlas.json", std::string_view(R"({"pages": ["icons_0.png"],
        "sprites": [{"name": "star", "page": 0, "rect": [0, 0, 16, 16]}, {"name": "moon", "page": 0, "rect": [16, 16, 16, 16]}]})"));
    std::weak_ptr<SpriteAtlas> first;
    std::shared_ptr<Sprite> star;
    {
        auto atlas = Resources::Load<SpriteAtlas>("UI/icons");
        ASSERT_TRUE(atlas);
        first = atlas;
        star = atlas->GetSprite("star");
    }
    // Only a sprite is held: the next lookup finds the same atlas, not a second decoded copy.
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::Load<SpriteAtlas>("UI/icons"), first.lock());

    // Only a page is held (a material drawing it directly): still in use.
    std::shared_ptr<Texture2D> page = star->texture();
    star.reset();
    Resources::UnloadUnusedAssets();
    EXPECT_FALSE(first.expired());

    // Nothing of it is held: it goes.
    page.reset();
    EXPECT_GE(Resources::UnloadUnusedAssets(), 1);
    EXPECT_TRUE(first.expired());
}

// Two atlases of a bundle whose page files are the same bytes (two names for the same art, or
// the same atlas read again from a fresh copy of its bundle) hold one page between them; another
// file gets a page of its own, a page nobody holds any more is decoded anew the next time, and
// the packaged folder (whose cache counts each atlas's page holders) never shares.
TEST_F(RenderAssetsTest, AtlasesOfBundlesWhosePageFilesAreTheSameBytesShareOnePage) {
    struct BundleLike : MemoryContentSource {
        bool SharesAtlasPages() const override { return true; }
    } bundle;
    const Bytes heads = Png(40, 20, Color::green());
    auto atlasFile = [](const std::string& name) {
        const std::string text =
            R"({"pages": [")" + name +
            R"(_0.png"], "sprites": [{"name": "Ava", "page": 0, "rect": [0, 0, 20, 20]}]})";
        return Bytes(text.begin(), text.end());
    };
    for (const std::string name : {"FinishIcon", "DIYFinishIcon", "Other"}) {
        const Bytes page = name == "Other" ? Png(40, 20, Color::blue()) : heads;
        bundle.Add(name + "_0.png", page);
        files->Add("Icons/" + name + "_0.png", page);
        files->Add("Icons/" + name + ".atlas.json", atlasFile(name));
    }
    auto read = [&](const std::string& name) {
        return Resources::Decode<SpriteAtlas>(atlasFile(name), name + ".atlas.json", &bundle);
    };
    const int before = SharedPages::LiveCount();
    std::weak_ptr<Texture2D> shared;
    {
        auto a = read("FinishIcon");
        auto b = read("DIYFinishIcon");
        auto again = read("FinishIcon");
        auto other = read("Other");
        ASSERT_TRUE(a && b && again && other);
        EXPECT_EQ(a->pages()[0], b->pages()[0]);
        EXPECT_EQ(a->pages()[0], again->pages()[0]);
        EXPECT_NE(a->pages()[0], other->pages()[0]);
        EXPECT_EQ(SharedPages::LiveCount(), before + 2);
        shared = a->pages()[0];

        auto* shown = AddSprite("heads", b->GetSprite("Ava"));
        EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));
        shown->SetSprite(other->GetSprite("Ava"));
        EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 255, 255}));
        shown->SetSprite(nullptr);
    }
    EXPECT_TRUE(shared.expired());
    EXPECT_EQ(SharedPages::LiveCount(), before);
    auto fresh = read("DIYFinishIcon");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(SharedPages::LiveCount(), before + 1);

    // Packaged: each atlas its own page, and both go once nothing holds them.
    std::weak_ptr<SpriteAtlas> gone;
    {
        auto a = Resources::Load<SpriteAtlas>("Icons/FinishIcon");
        auto b = Resources::Load<SpriteAtlas>("Icons/DIYFinishIcon");
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->pages()[0], b->pages()[0]);
        gone = a;
    }
    EXPECT_GE(Resources::UnloadUnusedAssets(), 2);
    EXPECT_TRUE(gone.expired());
}

// An atlas on request: its sprites are cut at once from the PNG header's size, the pixels are
// decoded on a worker only while held (and arrive in a later frame), and go again when let go.
TEST_F(RenderAssetsTest, AtlasPagesOnRequestAreDecodedOnlyWhileHeld) {
    files->Add("Story/art_0.png", Png(32, 24, Color::green()));
    files->Add("Story/art.atlas.json", std::string_view(R"({"pages": ["art_0.png"], "pagesOnRequest": true,
        "sprites": [{"name": "leaf", "page": 0, "rect": [16, 4, 16, 16]}]})"));
    auto atlas = Resources::Load<SpriteAtlas>("Story/art");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages().size(), 1u);
    std::shared_ptr<Texture2D> page = atlas->pages()[0];
    EXPECT_TRUE(atlas->pagesOnRequest());
    EXPECT_EQ(page->width(), 32);
    EXPECT_EQ(page->height(), 24);
    EXPECT_EQ(atlas->GetSprite("leaf")->rect(), Rect(16, 4, 16, 16));  // flipped with the header's height
    EXPECT_FALSE(page->isResident());
    EXPECT_EQ(page->BindableName(), 0u);  // nothing decoded, nothing uploaded
    auto* shown = AddSprite("leaf", atlas->GetSprite("leaf"));

    atlas->HoldPages();
    atlas->HoldPages();  // a second holder
    EXPECT_TRUE(atlas->pagesLoading());
    EXPECT_FALSE(page->isResident());
    AssetBundle::WaitForAsyncLoads();  // the decode runs on a worker; its result lands next frame
    Frames(1);
    EXPECT_FALSE(atlas->pagesLoading());
    EXPECT_TRUE(page->isResident());
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));

    atlas->ReleasePages();
    EXPECT_TRUE(page->isResident());  // the other holder still holds it
    atlas->ReleasePages();
    EXPECT_FALSE(page->isResident());
    EXPECT_EQ(page->BindableName(), 0u);
    atlas->ReleasePages();  // one too many: ignored
    EXPECT_EQ(page->holdCount(), 0);

    // Let go while decoding: the late result is dropped; held again, it decodes again.
    page->Hold();
    page->Release();
    AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_FALSE(page->isResident());
    page->Hold();
    AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_TRUE(page->isResident());
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));
    shown->sceneObject()->SetActive(false);
    page->Release();
}

TEST_F(RenderAssetsTest, AnAtlasPageOnRequestThatCannotBeDecodedEndsItsWaitWithALogLine) {
    Bytes png = Png(16, 16, Color::red());
    // The header reads, the pixels do not: the image data is spoilt (its checksum fails).
    const std::string text(png.begin(), png.end());
    const size_t idat = text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (size_t i = idat + 4; i < idat + 8; ++i) png[i] ^= 0xFF;
    files->Add("Story/cut_0.png", png);
    files->Add("Story/cut.atlas.json", std::string_view(R"({"pages": ["cut_0.png"], "pagesOnRequest": true,
        "sprites": [{"name": "all", "page": 0, "rect": [0, 0, 16, 16]}]})"));
    files->Add("Story/none_0.png", std::string_view("no png"));
    files->Add("Story/none.atlas.json", std::string_view(R"({"pages": ["none_0.png"], "pagesOnRequest": true,
        "sprites": [{"name": "all", "page": 0, "rect": [0, 0, 16, 16]}]})"));
    auto cut = Resources::Load<SpriteAtlas>("Story/cut");
    ASSERT_TRUE(cut);
    ASSERT_TRUE(cut->pages()[0]);
    log.Clear();
    cut->HoldPages();
    EXPECT_TRUE(cut->pagesLoading());
    AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_FALSE(cut->pagesLoading());
    ASSERT_TRUE(cut->pages()[0]);
    EXPECT_FALSE(cut->pages()[0]->isResident());
    EXPECT_TRUE(log.Contains("texture 'cut_0' could not be decoded"));
    cut->ReleasePages();

    auto none = Resources::Load<SpriteAtlas>("Story/none");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->spriteCount(), 0);
    EXPECT_TRUE(log.Contains("page \"none_0.png\" could not be loaded"));
}

TEST_F(RenderAssetsTest, MaterialFilesNameAShaderAndValues) {
    files->Add(
        "Materials/brushMat.material.json",
        std::string_view(
            R"({"shader": "Custom/Brush", "properties": {"_Alpha": 0.3, "_Tint": [1, 0.5], "_Bad": "x"}})"));
    files->Add("Materials/broken.material.json", std::string_view(R"({"properties": {}})"));
    log.Clear();
    auto m = Resources::Load<Material>("Materials/brushMat");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader(), Shader::Find("Custom/Brush"));
    EXPECT_FLOAT_EQ(m->GetFloat("_Alpha"), 0.3f);
    EXPECT_EQ(m->GetVector("_Tint"), Vector4(1, 0.5f, 0, 0));
    EXPECT_TRUE(log.Contains("'_Bad'"));
    EXPECT_EQ(Resources::Load<Material>("Materials/broken"), nullptr);
}

TEST_F(RenderAssetsTest, RenderComponentsRoundTripThroughPrefabs) {
    auto star = SolidSprite(10, 10, Color::white());
    AssetResolver::Set([&](std::string_view type, std::string_view ref) -> std::shared_ptr<Object> {
        if (type == "Sprite" && ref == "Common:star") return star;
        return nullptr;
    });
    auto prefab = Prefab::FromJson(R"({"name": "Root", "children": [
        {"name": "Star", "components": [{"type": "SpriteRenderer", "sprite": "Common:star", "color": [0, 1, 0, 1],
                                          "sortingLayerName": "Default", "sortingOrder": 4, "flipX": true, "drawMode": "Sliced"}]},
        {"name": "Line", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0]], "startWidth": 0.5, "loop": false}]}
      ]})",
                                   "test prefab");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    SceneObject* copy = Instantiate(*prefab.value());
    ASSERT_TRUE(copy);
    auto* sr = copy->transform()->Find("Star")->sceneObject()->Get<SpriteRenderer>();
    ASSERT_TRUE(sr);
    EXPECT_EQ(sr->sprite(), star);
    EXPECT_EQ(sr->color(), Color::green());
    EXPECT_EQ(sr->sortingOrder(), 4);
    EXPECT_TRUE(sr->flipX());
    EXPECT_EQ(sr->drawMode(), SpriteDrawMode::Sliced);
    auto* line = copy->transform()->Find("Line")->sceneObject()->Get<LineRenderer>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->startWidth(), 0.5f);

    // A live copy keeps the fields too, and it draws.
    SceneObject* again = Instantiate(copy);
    auto* sr2 = again->transform()->Find("Star")->sceneObject()->Get<SpriteRenderer>();
    EXPECT_EQ(sr2->sprite(), star);
    EXPECT_EQ(sr2->color(), Color::green());
    SceneObject::DestroyImmediate(copy);
    again->transform()->Find("Line")->sceneObject()->SetActive(false);
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 255, 0, 255}));
}

}  // namespace

/*
 * Draws sprites through the fixture's camera into a small target, reads the pixels back and
 * compares single pixels with colours worked out by hand. The pixel checks share one mapping: the
 * world origin falls on pixel (32, 32), and 0.01 unit is one pixel. Two tests count vertices of
 * generated quads, and the batching tests read the global RenderStats counters, which have to be
 * reset just before the render they measure. Sorting layers are global as well, so the fixture
 * puts them back after each test.
 */
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/render/material.h"
#include "engine/render/render_stats.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite_mesh.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::SceneRenderTest;

class SpriteRendererTest : public SceneRenderTest {
  protected:
    // The layer list is static and outlives the scene; left changed, it would alter how sprites
    // sort in whichever test runs next.
    void TearDown() override {
        SortingLayer::SetLayers({"Default"});
        SceneRenderTest::TearDown();
    }
};

struct Layered {
    const char* name;
    Color32 colour;
    const char* layer;
    int order;
    // A parent has to be listed before its child, because the index is looked up among the objects
    // already made.
    int parent;  // index of an earlier entry, or -1 for a root
};

struct SortCase {
    const char* what;
    std::vector<Layered> sprites;
    // Has to equal the name of one entry, whose colour becomes the expected pixel.
    const char* expectedOnTop;
};

TEST_F(SpriteRendererTest, SortsByLayerThenOrderThenHierarchy) {
    // List order is drawing order. Default stands in the middle so that the cases can test a layer
    // on either side of it.
    SortingLayer::SetLayers({"Back", "Default", "Hint"});
    const SortCase cases[] = {
        {"later in the hierarchy draws on top",
         {{"a", {255, 0, 0, 255}, "Default", 0, -1}, {"b", {0, 255, 0, 255}, "Default", 0, -1}},
         "b"},
        {"higher order wins over hierarchy",
         {{"a", {255, 0, 0, 255}, "Default", 3, -1}, {"b", {0, 255, 0, 255}, "Default", 1, -1}},
         "a"},
        {"a later layer wins over order",
         {{"a", {255, 0, 0, 255}, "Hint", -50, -1}, {"b", {0, 255, 0, 255}, "Default", 100, -1}},
         "a"},
        {"a layer before Default sorts under it",
         {{"a", {255, 0, 0, 255}, "Default", 0, -1}, {"b", {0, 255, 0, 255}, "Back", 100, -1}},
         "a"},
        {"pre-order: a child draws before its parent's next sibling",
         {{"p", {255, 0, 0, 255}, "Default", 0, -1},
          {"s", {0, 0, 255, 255}, "Default", 0, -1},
          {"child", {0, 255, 0, 255}, "Default", 0, 0}},
         "s"},
        {"pre-order: a child draws after its parent",
         {{"p", {255, 0, 0, 255}, "Default", 0, -1}, {"child", {0, 255, 0, 255}, "Default", 0, 0}},
         "child"},
        {"an unknown layer sorts as Default",
         {{"a", {255, 0, 0, 255}, "Nowhere", 0, -1}, {"b", {0, 255, 0, 255}, "Default", 0, -1}},
         "b"},
    };
    // The sprites of a case share one position, so the centre pixel shows whichever was drawn
    // last. In the sibling case the creation order is p, s, child but the hierarchy order is p,
    // child, s; blue on top therefore proves that the hierarchy decides.
    for (const auto& c : cases) {
        std::vector<SceneObject*> made;
        Color32 expected{};
        for (const auto& s : c.sprites) {
            Transform* parent = s.parent >= 0 ? made[static_cast<size_t>(s.parent)]->transform() : nullptr;
            auto* r = AddSprite(s.name, SolidSprite(8, 8, s.colour.ToColor()), {}, parent);
            r->SetSortingLayerName(s.layer);
            r->SetSortingOrder(s.order);
            made.push_back(r->sceneObject());
            if (std::string(s.name) == c.expectedOnTop) expected = s.colour;
        }
        auto px = RenderAndRead();
        EXPECT_TRUE(Near(Pixel(px, 32, 32), expected)) << c.what;
        // Each case starts from an empty scene, or sprites of the last one would cover the pixel.
        // For p, s, child the backward walk skips child while its pointer is still valid, then
        // destroys s and p.
        for (auto it = made.rbegin(); it != made.rend();
             ++it)  // children first: a root takes its children along
            if (!(*it)->parent()) SceneObject::DestroyImmediate(*it);
    }
}

// The near sprite is created first, so hierarchy order alone would leave green on top; red shows
// that depth is compared before hierarchy.
TEST_F(SpriteRendererTest, FartherZDrawsFirstWithinAnOrder) {
    AddSprite("near", SolidSprite(8, 8, Color::red()), {0, 0, -1});
    AddSprite("far", SolidSprite(8, 8, Color::green()), {0, 0, 5});
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {255, 0, 0, 255}));
}

TEST_F(SpriteRendererTest, ColourTintsAndBlendsOverTheBackground) {
    camera->SetBackgroundColor(Color(0, 0, 1, 1));
    auto* r = AddSprite("s", SolidSprite(10, 10, Color::white()));
    r->SetColor(Color(1, 0.5f, 0.25f, 1));
    // The tint multiplies white: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives 64.
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {255, 128, 64, 255}));
    r->SetColor(Color(1, 0, 0, 0.5f));
    auto px = RenderAndRead();
    // Half alpha puts 128 of red over the 127 that remains of the blue background, and the result
    // stays opaque.
    EXPECT_TRUE(Near(Pixel(px, 32, 32), {128, 0, 127, 255}));
    EXPECT_TRUE(Near(Pixel(px, 2, 2), {0, 0, 255, 255}));  // background outside
}

TEST_F(SpriteRendererTest, PlacesPivotOnTheOriginAt100PixelsPerUnit) {
    auto tex = Solid(10, 6, Color::green());
    auto* r = AddSprite("s", Sprite::Create(tex, Rect(0, 0, 10, 6), {0, 0}), {0.05f, -0.1f, 0});
    // 32 + 0.05 * 100 = 37 and 32 - 0.1 * 100 = 22, so the sprite covers x 37..46 and y 22..27.
    // The first two checks hit opposite corners, the next three the pixels just left, right and
    // above.
    auto px = RenderAndRead();
    // Bottom-left corner at world (0.05, -0.1) = target pixel (37, 22); 10 x 6 pixels.
    EXPECT_TRUE(Near(Pixel(px, 37, 22), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 46, 27), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 36, 22), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(px, 47, 27), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(px, 40, 28), {0, 0, 0, 0}));
    // With the pivot at the bottom-left corner the box starts at the object's own position; its
    // size is the pixel size divided by 100.
    Rect b = r->bounds();
    EXPECT_NEAR(b.x, 0.05f, 1e-5f);
    EXPECT_NEAR(b.width, 0.1f, 1e-5f);
    EXPECT_NEAR(b.height, 0.06f, 1e-5f);
}

TEST_F(SpriteRendererTest, FlipMirrorsAboutThePivot) {
    // Left half red, right half blue; bottom half... top row green.
    auto tex = std::make_shared<Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex->SetPixel(x, y, y == 7 ? Color::green() : x < 4 ? Color::red() : Color::blue());
    // Point filtering keeps neighbouring colours from mixing, so each pixel shows exactly one
    // texel.
    tex->SetFilterMode(FilterMode::Point);
    tex->Apply();
    auto* r = AddSprite("s", Sprite::Create(tex, Rect(0, 0, 8, 8), {0.5f, 0.5f}));
    auto px = RenderAndRead();
    // Centred on pixel 32, the sprite covers 28..35 on both axes: pixel 29 shows texel column 1
    // and pixel 35 shows texel row 7.
    EXPECT_TRUE(Near(Pixel(px, 29, 30), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 34, 35), {0, 255, 0, 255}));
    r->SetFlipX(true);
    px = RenderAndRead();
    // Mirrored, pixel 29 shows column 6 instead of 1, and pixel 34 column 1 instead of 6.
    EXPECT_TRUE(Near(Pixel(px, 29, 30), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(px, 34, 30), {255, 0, 0, 255}));
    r->SetFlipX(false);
    r->SetFlipY(true);
    px = RenderAndRead();
    EXPECT_TRUE(Near(Pixel(px, 34, 28), {0, 255, 0, 255}));  // top row now at the bottom
    EXPECT_TRUE(Near(Pixel(px, 34, 35), {0, 0, 255, 255}));

    // An off-centre pivot: the mirrored sprite lies on the other side of the origin.
    r->SetFlipY(false);
    r->SetSprite(Sprite::Create(tex, Rect(0, 0, 8, 8), {0, 0}));
    r->SetFlipX(true);
    px = RenderAndRead();
    EXPECT_TRUE(Near(Pixel(px, 30, 33), {255, 0, 0, 255}));  // drawn in x 24..31
    // Unflipped, the sprite would cover x 32..39, this pixel included.
    EXPECT_TRUE(Near(Pixel(px, 33, 33), {0, 0, 0, 0}));
}

TEST_F(SpriteRendererTest, NineSliceGeometryKeepsCornersAndShrinksBorders) {
    auto tex = Solid(30, 30, Color::white());
    auto sprite = Sprite::Create(tex, Rect(0, 0, 30, 30), {0.5f, 0.5f}, 100, {10, 5, 10, 5});
    std::vector<Vertex> out;
    SpriteMesh::Sliced(*sprite, Rect(0, 0, 100, 50), 1.0f, {255, 255, 255, 255}, out);
    ASSERT_EQ(out.size(), 36u);  // nine quads
    // Neighbouring quads share edges, so the sets reduce 36 vertices to the four distinct cuts on
    // each axis.
    std::set<float> xs, ys, us, vs;
    for (auto& v : out) {
        xs.insert(v.position.x);
        ys.insert(v.position.y);
        us.insert(v.uv.x);
        vs.insert(v.uv.y);
    }
    // Borders keep their size at both ends: 10 and 100 - 10 = 90 across, 5 and 50 - 5 = 45 up. The
    // texture cuts below stay at the same texels whatever the target size.
    EXPECT_EQ(xs, (std::set<float>{0, 10, 90, 100}));
    EXPECT_EQ(ys, (std::set<float>{0, 5, 45, 50}));
    EXPECT_EQ(us, (std::set<float>{0, 10.0f / 30, 20.0f / 30, 1}));
    EXPECT_EQ(vs, (std::set<float>{0, 5.0f / 30, 25.0f / 30, 1}));

    // Narrower than both borders: they shrink in proportion and the middle column vanishes.
    out.clear();
    // The two borders need 20 but only 10 is there, so each is halved to 5. Two columns of three
    // rows remain: 6 quads, 24 vertices.
    SpriteMesh::Sliced(*sprite, Rect(0, 0, 10, 50), 1.0f, {255, 255, 255, 255}, out);
    xs.clear();
    for (auto& v : out) xs.insert(v.position.x);
    EXPECT_EQ(xs, (std::set<float>{0, 5, 10}));
    EXPECT_EQ(out.size(), 24u);

    out.clear();
    SpriteMesh::Sliced(*sprite, Rect(0, 0, 100, 50), 1.0f, {255, 255, 255, 255}, out, false);
    // One quad fewer than the nine: 8 * 4 vertices.
    EXPECT_EQ(out.size(), 32u);
}

TEST_F(SpriteRendererTest, SlicedSpriteStretchesOnlyItsMiddle) {
    // 6x6: a 2-pixel red frame around a blue centre.
    auto tex = std::make_shared<Texture2D>(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            tex->SetPixel(x, y, (x < 2 || y < 2 || x >= 4 || y >= 4) ? Color::red() : Color::blue());
    tex->SetFilterMode(FilterMode::Point);
    tex->Apply();
    auto* r = AddSprite("s", Sprite::Create(tex, Rect(0, 0, 6, 6), {0.5f, 0.5f}, 100, {2, 2, 2, 2}));
    r->SetDrawMode(SpriteDrawMode::Sliced);
    r->SetSize({0.4f, 0.2f});  // 40 x 20 pixels: x 12..51, y 22..41
    auto px = RenderAndRead();
    // Pixels 12 and 13 are the frame, 14 is already the centre. Plain stretching by 40 / 6 would
    // make the frame about 13 pixels wide and leave (14, 24) red.
    EXPECT_TRUE(Near(Pixel(px, 13, 23), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 14, 24), {0, 0, 255, 255}));  // corners stay 2 px
    EXPECT_TRUE(Near(Pixel(px, 50, 40), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(px, 49, 39), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(px, 32, 32), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(px, 11, 32), {0, 0, 0, 0}));
}

TEST_F(SpriteRendererTest, CullingMaskActiveAndEnabledDecideWhatIsDrawn) {
    auto* r = AddSprite("s", SolidSprite(8, 8, Color::red()));
    r->sceneObject()->SetLayer(5);
    // Bit n of the mask stands for object layer n, which is separate from the sorting layer; this
    // mask leaves out layer 5 alone.
    camera->SetCullingMask(~(1 << 5));
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 0, 0}));
    camera->SetCullingMask(1 << 5);
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {255, 0, 0, 255}));
    r->SetEnabled(false);
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 0, 0}));
    // Enabled again first, so that the inactive object is the only reason left for the sprite to
    // vanish.
    r->SetEnabled(true);
    r->sceneObject()->SetActive(false);
    EXPECT_TRUE(Near(Pixel(RenderAndRead(), 32, 32), {0, 0, 0, 0}));
}

// A sprite drawn by its visible parts shows the same picture as drawn whole, stretched, turned
// and mirrored alike, and keeps its whole box as bounds.
TEST_F(SpriteRendererTest, VisiblePartsDrawTheSamePictureAsTheWholeSprite) {
    // A page with a soft blob and a thin bar in a transparent 40 x 36 sprite.
    auto page = std::make_shared<Texture2D>(48, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            const float dx = static_cast<float>(x) - 14.5f, dy = static_cast<float>(y) - 20.0f;
            // Alpha falls from 1 at the centre to 0 at a distance of 8 texels; at distance 4 it is
            // 1 - 16 / 64 = 0.75.
            const float a = std::max(0.0f, 1.0f - (dx * dx + dy * dy) / 64.0f);
            const bool bar = y == 8 && x >= 30 && x < 40;
            page->SetPixel(x, y, bar ? Color(0.2f, 0.9f, 0.1f, 1) : Color(1, 0.4f, 0.6f, a));
        }
    page->Apply();
    const Rect rect(2, 2, 40, 36);
    auto whole = Sprite::Create(page, rect, {0.4f, 0.6f});
    // Parts are given in page texels, the leading 2 being the rect's corner. The bar at x 30..39,
    // y 8 gets x 29..40, y 7..9; that margin keeps the soft edge that filtering draws around it.
    auto parted = Sprite::Create(page, rect, {0.4f, 0.6f});
    // The blob's texels with one around them, and the bar's (rect pixels from its bottom-left).
    parted->SetVisibleParts({Rect(2 + 3, 2 + 8, 22, 22), Rect(2 + 27, 2 + 5, 12, 3), Rect(0, 0, 1, 0)});
    ASSERT_EQ(parted->visibleParts().size(), 2u) << "the empty part is dropped";

    // The offset of 1.3 and -2.1 pixels keeps texels off the pixel grid, so differences in
    // sampling would show.
    auto* r = AddSprite("s", whole, {0.013f, -0.021f, 0});
    const struct {
        const char* what;
        Vector3 scale;
        float turn;
        bool flipX, flipY;
    } cases[] = {
        {"as it is", {1, 1, 1}, 0, false, false},
        {"stretched and turned", {1.37f, 0.83f, 1}, 23, false, false},
        {"mirrored both ways", {1.1f, 1.1f, 1}, 0, true, true},
    };
    for (const auto& c : cases) {
        r->transform()->SetLocalScale(c.scale);
        r->transform()->SetLocalEulerAngles({0, 0, c.turn});
        r->SetFlipX(c.flipX);
        r->SetFlipY(c.flipY);
        // One renderer draws both versions, so only the sprite differs. The whole sprite has to be
        // set again here because the previous round ended with the parted one.
        r->SetSprite(whole);
        const auto expected = RenderAndRead();
        const Rect box = r->bounds();
        r->SetSprite(parted);
        const auto drawn = RenderAndRead();
        int differing = 0;
        // One step of difference per channel is allowed for rounding; a pixel beyond that counts
        // as differing.
        for (size_t i = 0; i < drawn.size(); ++i) differing += Near(drawn[i], expected[i], 1) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.what;
        EXPECT_EQ(r->bounds(), box) << c.what;
    }
    std::vector<Vertex> quads;
    // The renderer still holds the parted sprite from the last round: two parts of four vertices.
    r->BuildLocalQuads(quads);
    EXPECT_EQ(quads.size(), 8u) << "one quad a part";
}

TEST_F(SpriteRendererTest, OneAtlasBatchesIntoOneDrawCall) {
    auto page = Solid(100, 100, Color::white());
    for (int i = 0; i < 100; ++i) {
        // Sprite 37, for example, takes column 7 and row 3, the tile at (70, 30). The orders 0..6
        // shuffle the drawing sequence, which must not split the batch while the page is shared.
        auto sprite = Sprite::Create(
            page, Rect(static_cast<float>(i % 10) * 10, static_cast<float>(i / 10) * 10, 10, 10));
        AddSprite("s", sprite,
                  {static_cast<float>(i % 10) * 0.05f - 0.25f, static_cast<float>(i / 10) * 0.05f - 0.25f, 0})
            ->SetSortingOrder(i % 7);
    }
    RenderStats::Reset();
    camera->Render();
    EXPECT_EQ(RenderStats::current().drawCalls, 1);
    // Two triangles for each of the 100 quads.
    EXPECT_EQ(RenderStats::current().triangles, 200);
}

// The default sprite material reads up to kMaxTextureSlots textures in one draw call: sprites
// of alternating pages share it; a page past the slots, or another material, ends it.
TEST_F(SpriteRendererTest, AlternatingTexturesShareSlotsAndMaterialsBreakBatches) {
    auto a = SolidSprite(4, 4, Color::red());
    auto b = SolidSprite(4, 4, Color::green());
    auto tinted = Material::Copy(*Material::DefaultSprite());
    std::vector<SpriteRenderer*> all;
    for (int i = 0; i < 10; ++i) all.push_back(AddSprite("s", i % 2 ? b : a));
    RenderStats::Reset();
    camera->Render();
    EXPECT_EQ(RenderStats::current().drawCalls, 1);

    // Same texture, another material object: a new batch.
    all[2]->SetMaterial(tinted);
    RenderStats::Reset();
    camera->Render();
    // Sprites 0..1, then 2 alone, then 3..9: the odd material splits the run on both sides.
    EXPECT_EQ(RenderStats::current().drawCalls, 3);

    // Five pages in a row: the fifth finds no slot.
    all[2]->SetMaterial(Material::DefaultSprite());
    // Each blue sprite brings a page of its own. Red, green and two blues fill the slots, so the
    // last sprite starts the second draw call.
    for (int i = 0; i < 3; ++i) all.push_back(AddSprite("p", SolidSprite(4, 4, Color::blue())));
    RenderStats::Reset();
    camera->Render();
    EXPECT_EQ(RenderStats::current().drawCalls, 2);
}

TEST_F(SpriteRendererTest, MaterialInstanceIsPrivateToItsRenderer) {
    auto* a = AddSprite("a", SolidSprite(4, 4, Color::white()));
    auto* b = AddSprite("b", SolidSprite(4, 4, Color::white()));
    EXPECT_EQ(a->material(), b->material());
    // Asking for an instance moves this renderer off the shared material, so the red set on it
    // below leaves the other sprite white.
    auto mine = a->materialInstance();
    EXPECT_NE(mine, b->material());
    EXPECT_EQ(a->materialInstance(), mine);  // made once
    mine->SetColor(Color::red());
    EXPECT_EQ(b->material()->color(), Color::white());
}

}  // namespace

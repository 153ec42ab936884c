// Pixels of images drawn by the real renderer (headless GL).
#include <gtest/gtest.h>

#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/ui/ui_render_fixture.h"

using namespace Engine;
using namespace UITest;
using RenderTestSupport::Near;

namespace {

class ImageRenderTest : public UIRenderFixture {
  protected:
    // The position counts from the parent's lower-left corner, so a child may start at negative
    // coordinates and hang out of its parent. No sprite is set here, which leaves the rectangle
    // filled with the plain colour; tests that need a picture call SetSprite() on the returned
    // image.
    Image* ImageBox(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Color c) {
        auto* o = Box(name, parent, pos, size);
        auto* img = o->Add<Image>();
        img->SetColor(c);
        return img;
    }
    // Opaque colours to compare with. kBlack stands for the background too, so a pixel equal to it
    // shows that nothing was drawn there.
    static const Color32 kBlack, kRed, kGreen, kWhite;
};
const Color32 ImageRenderTest::kBlack{0, 0, 0, 255};
const Color32 ImageRenderTest::kRed{255, 0, 0, 255};
const Color32 ImageRenderTest::kGreen{0, 255, 0, 255};
const Color32 ImageRenderTest::kWhite{255, 255, 255, 255};

// Render() draws a frame and At() reads that frame's pixels, so a changed property needs another
// Render() before it can be checked. The box covers pixels 20 to 79 both ways, which makes x 19
// the last column outside and x 20 the first inside.
TEST_F(ImageRenderTest, ColourTimesTintTimesGroupAlpha) {
    auto* img = ImageBox("img", top(), {20, 20}, {60, 60}, Color::red());
    // Tint multiplies the colour channel by channel: red 1 x 0.5 gives 127.5 of 255, hence about
    // 128, while green and blue stay 0.
    img->SetTint({0.5f, 0.5f, 0.5f, 1});
    Render();
    EXPECT_TRUE(Near(At(50, 50), {128, 0, 0, 255}));
    EXPECT_TRUE(Near(At(10, 10), kBlack)) << "outside the rect";
    EXPECT_TRUE(Near(At(19, 50), kBlack));
    EXPECT_TRUE(Near(At(20, 50), {128, 0, 0, 255}));
    // The tint goes back to white, the neutral factor, so that the alpha of the colour alone
    // decides the result: 0.5 x white + 0.5 x black is about 128 in each channel.
    img->SetTint(Color::white());
    img->SetColor({1, 1, 1, 0.5f});
    Render();
    EXPECT_TRUE(Near(At(50, 50), {128, 128, 128, 255})) << "half white over black";
}

TEST_F(ImageRenderTest, SlicedKeepsItsBorders) {
    // 6x6: a 2-pixel red frame round a green middle.
    auto tex = std::make_shared<Texture2D>(6, 6);
    // Texels are stored row by row, so (x, y) is at y * 6 + x. Columns and rows 0, 1, 4 and 5 turn
    // red, which leaves the 2x2 block at 2 and 3 green.
    std::vector<Color> c(36, Color::green());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (x < 2 || x >= 4 || y < 2 || y >= 4) c[y * 6 + x] = Color::red();
    tex->SetPixels(c);
    // Point sampling keeps the change from red to green sharp. Blended texels would spoil the
    // checks right beside the border.
    tex->SetFilterMode(FilterMode::Point);
    tex->Apply();
    // The last argument is the border: 2 texels on each side that slicing keeps at their size
    // while the middle stretches.
    auto sprite = Sprite::Create(tex, Rect(0, 0, 6, 6), {0.5f, 0.5f}, 100, Vector4{2, 2, 2, 2});
    // The box spans x 10 to 159 and y 10 to 99. With 2-pixel borders, red is expected at x 10, 11,
    // 158 and 159 and at y 98 and 99, with green right inside them.
    auto* img = ImageBox("frame", top(), {10, 10}, {150, 90}, Color::white());
    img->SetSprite(sprite);
    img->SetType(Image::Type::Sliced);
    Render();
    EXPECT_TRUE(Near(At(10, 50), kRed)) << "left border";
    EXPECT_TRUE(Near(At(11, 50), kRed));
    EXPECT_TRUE(Near(At(12, 50), kGreen)) << "the border stays 2 px wide";
    EXPECT_TRUE(Near(At(100, 97), kGreen));
    EXPECT_TRUE(Near(At(100, 98), kRed)) << "top border";
    EXPECT_TRUE(Near(At(157, 50), kGreen));
    EXPECT_TRUE(Near(At(158, 50), kRed)) << "right border";
    EXPECT_TRUE(Near(At(160, 50), kBlack));

    // Without slicing, the 6 texels stretch evenly over the box, 25 pixels each across and 15 up.
    // Pixel x 12 falls in column 0, which is red; (100, 50) falls in column 3, row 2, which is
    // green.
    img->SetType(Image::Type::Simple);
    Render();
    EXPECT_TRUE(Near(At(12, 50), kRed)) << "simple stretches the frame (1/3 of 150 px is red)";
    EXPECT_TRUE(Near(At(100, 50), kGreen));
}

// The dial covers 50 to 149 both ways with its centre at (100, 100), so one probe in each quadrant
// tells which part of the circle is filled.
TEST_F(ImageRenderTest, RadialFillQuarterAndHalf) {
    auto* img = ImageBox("dial", top(), {50, 50}, {100, 100}, Color::white());
    img->SetType(Image::Type::Filled);
    img->SetFillMethod(Image::FillMethod::Radial360);
    img->SetFillOrigin(static_cast<int>(Image::Origin360::Bottom));
    img->SetFillClockwise(true);
    img->SetFillAmount(0.25f);
    Render();
    // From the bottom, clockwise: the first quarter is the bottom-left quadrant.
    EXPECT_TRUE(Near(At(70, 70), kWhite));
    // This probe and the next lie close to the two straight edges of the quarter, so a sweep that
    // starts late or stops early would miss one of them.
    EXPECT_TRUE(Near(At(55, 95), kWhite));
    EXPECT_TRUE(Near(At(95, 55), kWhite));
    EXPECT_TRUE(Near(At(130, 70), kBlack));
    EXPECT_TRUE(Near(At(70, 130), kBlack));
    EXPECT_TRUE(Near(At(130, 130), kBlack));

    img->SetFillAmount(0.5f);
    Render();
    EXPECT_TRUE(Near(At(70, 70), kWhite));
    EXPECT_TRUE(Near(At(70, 130), kWhite)) << "half: the left side";
    EXPECT_TRUE(Near(At(130, 130), kBlack));
    EXPECT_TRUE(Near(At(130, 70), kBlack));

    // The amount stays at one half and the start stays at the bottom. Only the direction turns, so
    // the filled half moves from the left to the right.
    img->SetFillClockwise(false);
    Render();
    EXPECT_TRUE(Near(At(130, 130), kWhite)) << "counter-clockwise: the right side";
    EXPECT_TRUE(Near(At(70, 130), kBlack));

    // An eighth is 45 degrees from straight down towards the left. Seen from the centre, (80, 55)
    // lies 20 left and 45 down, about 24 degrees, so it is filled; (55, 80) lies 45 left and 20
    // down, about 66 degrees, so it is not.
    img->SetFillAmount(0.125f);
    img->SetFillClockwise(true);
    Render();
    EXPECT_TRUE(Near(At(80, 55), kWhite)) << "an eighth: the triangle below the diagonal";
    EXPECT_TRUE(Near(At(55, 80), kBlack));
}

// The bar is 200 x 100 pixels, so a quarter of its width is 50 pixels. Probes 5 pixels either side
// of the expected edge check both the amount and the end the fill starts from.
TEST_F(ImageRenderTest, HorizontalAndVerticalFill) {
    auto* img = ImageBox("bar", top(), {0, 0}, {200, 100}, Color::green());
    img->SetType(Image::Type::Filled);
    img->SetFillMethod(Image::FillMethod::Horizontal);
    img->SetFillAmount(0.25f);
    Render();
    EXPECT_TRUE(Near(At(45, 50), kGreen));
    EXPECT_TRUE(Near(At(55, 50), kBlack));
    // Origin 1 starts a horizontal fill at the right end, so the same quarter now covers x 150 to
    // 199.
    img->SetFillOrigin(1);
    Render();
    EXPECT_TRUE(Near(At(155, 50), kGreen));
    EXPECT_TRUE(Near(At(145, 50), kBlack));
    img->SetFillMethod(Image::FillMethod::Vertical);
    // Origin 0 makes a vertical fill start at the bottom, and half of the height reaches up to y
    // 50.
    img->SetFillOrigin(0);
    img->SetFillAmount(0.5f);
    Render();
    EXPECT_TRUE(Near(At(100, 45), kGreen));
    EXPECT_TRUE(Near(At(100, 55), kBlack));
}

// The mask covers 50 to 99 both ways. Its child starts 50 to the left and below it and so covers
// the whole 0 to 199 area, which means that black around the window can come only from clipping.
TEST_F(ImageRenderTest, MaskClipsChildrenByStencil) {
    auto* window = ImageBox("window", top(), {50, 50}, {50, 50}, Color::white());
    auto* mask = window->sceneObject()->Add<Mask>();
    mask->SetShowMaskGraphic(false);
    ImageBox("content", window->transform(), {-50, -50}, {200, 200}, Color::red());
    // A later sibling outside the window, at 150 to 169. A stencil test still in force after the
    // mask's children would cut it away.
    ImageBox("after", top(), {150, 150}, {20, 20}, Color::green());
    Render();
    EXPECT_TRUE(Near(At(75, 75), kRed)) << "inside the mask";
    EXPECT_TRUE(Near(At(30, 30), kBlack)) << "outside the mask";
    EXPECT_TRUE(Near(At(120, 75), kBlack));
    EXPECT_TRUE(Near(At(160, 160), kGreen)) << "drawing after the mask is not clipped";

    mask->SetShowMaskGraphic(true);
    window->SetColor(Color::blue());
    // As the last sibling, the window now draws after the green square. Its red child also reaches
    // over (160, 160), so green there shows that the child is still clipped to the window.
    window->transform()->SetAsLastSibling();
    Render();
    EXPECT_TRUE(Near(At(75, 75), kRed)) << "the child draws over the shown mask graphic";
    EXPECT_TRUE(Near(At(160, 160), kGreen)) << "the stencil is back to zero after the mask";
}

TEST_F(ImageRenderTest, StencilComparisonOnTheMaterialCutsAHole) {
    // A spotlight: a dark overlay drawn only where the mask is not.
    auto* hole = ImageBox("hole", top(), {50, 50}, {50, 50}, Color::white());
    hole->sceneObject()->Add<Mask>()->SetShowMaskGraphic(false);
    auto* overlay = ImageBox("overlay", hole->transform(), {-50, -50}, {200, 200}, Color::red());
    // The setting goes on a copy, so that the default UI material keeps its own comparison for the
    // images that use it.
    auto mat = Material::Copy(*Material::DefaultUI());
    mat->SetInt("_StencilComp", 6);  // not equal
    overlay->SetMaterial(mat);
    Render();
    EXPECT_TRUE(Near(At(75, 75), kBlack)) << "the hole";
    EXPECT_TRUE(Near(At(20, 20), kRed)) << "around it";
    EXPECT_TRUE(Near(At(120, 120), kRed));
}

// The outer mask covers 0 to 99 and the inner one 50 to 149, while the fill covers both
// completely. Only 50 to 99 lies in both, so a probe in each of the three zones tells an
// intersection from either mask alone.
TEST_F(ImageRenderTest, NestedMasksIntersect) {
    auto* outer = ImageBox("outer", top(), {0, 0}, {100, 100}, Color::white());
    outer->sceneObject()->Add<Mask>()->SetShowMaskGraphic(false);
    auto* inner = ImageBox("inner", outer->transform(), {50, 50}, {100, 100}, Color::white());
    inner->sceneObject()->Add<Mask>()->SetShowMaskGraphic(false);
    ImageBox("fill", inner->transform(), {-50, -50}, {200, 200}, Color::green());
    Render();
    EXPECT_TRUE(Near(At(75, 75), kGreen)) << "in both masks";
    EXPECT_TRUE(Near(At(25, 25), kBlack)) << "only in the outer";
    EXPECT_TRUE(Near(At(125, 125), kBlack)) << "only in the inner";
}

// The clipping object has no Image: its rectangle, 20 to 59 both ways, does the clipping. The
// content starts at the same corner but is 150 wide and high, so one probe beyond the right edge
// and one beyond the top check both axes.
TEST_F(ImageRenderTest, RectMaskClipsByRectangle) {
    auto* clip = Box("clip", top(), {20, 20}, {40, 40});
    clip->Add<RectMask2D>();
    ImageBox("content", clip->transform(), {0, 0}, {150, 150}, Color::green());
    Render();
    EXPECT_TRUE(Near(At(40, 40), kGreen));
    EXPECT_TRUE(Near(At(70, 40), kBlack));
    EXPECT_TRUE(Near(At(40, 70), kBlack));
}

// The counters in lastStats describe the last Render(). Five squares 20 wide stand 30 apart, so
// none touches the next, and they make five quads in one draw call.
TEST_F(ImageRenderTest, ScaleZeroDrawsNothingAndBatchingCountsRuns) {
    auto* panel = Box("panel", top(), {0, 0}, {200, 200});
    for (int i = 0; i < 5; ++i)
        ImageBox("i" + std::to_string(i), panel->transform(), {i * 30.0f, 0}, {20, 20}, Color::white());
    Render();
    EXPECT_TRUE(Near(At(5, 5), kWhite));
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 1) << "same texture and material: one run";
    EXPECT_EQ(UISystem::Current().lastStats.quads, 5);
    // A scale of zero on the parent collapses the children. They must be left out of the quad
    // count, not sent as quads without area.
    panel->transform()->SetLocalScale({0, 0, 0});
    Render();
    EXPECT_TRUE(Near(At(5, 5), kBlack));
    EXPECT_EQ(UISystem::Current().lastStats.quads, 0);
}

TEST_F(ImageRenderTest, ImagesOfTwoTexturesShareRunsWhereTheyDoNotOverlapAndKeepTheirOrderWhereTheyDo) {
    // Each call makes a new texture, so two sprites made here do not share one even if their
    // colour is the same.
    auto solid = [](Color c) {
        auto tex = std::make_shared<Texture2D>(4, 4);
        tex->SetPixels(std::vector<Color>(16, c));
        tex->Apply();
        return Sprite::Create(tex, Rect(0, 0, 4, 4), {0.5f, 0.5f}, 100);
    };
    // Two sprites serve four images, so the row uses just two textures although they alternate.
    auto red = solid(Color::red()), green = solid(Color::green());
    // Alternating textures side by side: one run (each texture has a slot of its draw call).
    auto* row = Box("row", top(), {0, 0}, {200, 200});
    for (int i = 0; i < 4; ++i)
        ImageBox("s" + std::to_string(i), row->transform(), {i * 30.0f, 0}, {20, 20}, Color::white())
            ->SetSprite(i % 2 ? green : red);
    Render();
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 1);
    EXPECT_TRUE(Near(At(5, 5), kRed));
    EXPECT_TRUE(Near(At(35, 5), kGreen));
    EXPECT_TRUE(Near(At(65, 5), kRed));
    EXPECT_TRUE(Near(At(95, 5), kGreen));

    // Each overlapping the one before: drawn in their own order, still in one draw call.
    row->SetActive(false);
    // The images cover x 0 to 39, 20 to 59 and 40 to 79. Pixel 30 lies in the first two and pixel
    // 50 in the last two, so each shows which of a pair was drawn later.
    auto* pile = Box("pile", top(), {0, 0}, {200, 200});
    ImageBox("a", pile->transform(), {0, 0}, {40, 20}, Color::white())->SetSprite(red);
    ImageBox("b", pile->transform(), {20, 0}, {40, 20}, Color::white())->SetSprite(green);
    ImageBox("c", pile->transform(), {40, 0}, {40, 20}, Color::white())->SetSprite(red);
    Render();
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 1);
    EXPECT_TRUE(Near(At(10, 5), kRed));
    EXPECT_TRUE(Near(At(30, 5), kGreen)) << "the second over the first";
    EXPECT_TRUE(Near(At(50, 5), kRed)) << "the third over the second";

    // Five textures side by side, one more than a draw call has slots: two draw calls.
    pile->SetActive(false);
    auto* many = Box("many", top(), {0, 0}, {200, 200});
    const Color colours[] = {Color::red(), Color::green(), Color::blue(), Color(1, 1, 0, 1),
                             Color(0, 1, 1, 1)};
    // solid() runs once per image, which gives five different textures. With four slots in a draw
    // call, the fifth needs a second call, and the colour checks below show that no image samples
    // a neighbour's slot.
    for (int i = 0; i < 5; ++i)
        ImageBox("m" + std::to_string(i), many->transform(), {i * 30.0f, 0}, {20, 20}, Color::white())
            ->SetSprite(solid(colours[i]));
    Render();
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(At(i * 30 + 5, 5), Color32::From(colours[i]))) << "image " << i;
}

TEST_F(ImageRenderTest, SideBySideMasksShareTheirRunsAndOverlappingOnesKeepTheirOrder) {
    // A list of round avatars: each a shown mask graphic with a picture in it.
    auto* list = Box("list", top(), {0, 0}, {200, 200});
    // The frames are 40 wide and 50 apart. Each picture runs from 3 left of its frame to 3 right
    // of it, at y 20 to 39, so neighbouring pictures still leave a gap of 4 pixels. As nothing
    // overlaps between the avatars, their steps can be grouped without changing the result.
    for (int i = 0; i < 4; ++i) {
        auto* frame = ImageBox("frame" + std::to_string(i), list->transform(), {i * 50.0f, 10}, {40, 40},
                               Color::blue());
        frame->sceneObject()->Add<Mask>()->SetShowMaskGraphic(true);
        ImageBox("picture", frame->transform(), {-3, 10}, {46, 20}, Color::red());
    }
    Render();
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 3)
        << "the stencils, the pictures, the stencils undone";
    for (int i = 0; i < 4; ++i) {
        const int x = i * 50;
        EXPECT_TRUE(Near(At(x + 20, 15), Color32{0, 0, 255, 255})) << "frame " << i << " below its picture";
        EXPECT_TRUE(Near(At(x + 20, 25), kRed)) << "picture " << i << " inside its mask";
        // The frame ends before x + 40 but its picture would reach x + 42, so black here comes
        // from the mask and not from the picture's own size.
        EXPECT_TRUE(Near(At(x + 42, 25), kBlack)) << "picture " << i << " cut at its mask's edge";
    }
    EXPECT_TRUE(Near(At(100, 100), kBlack));

    // The second mask over the first: the first's picture must not show through the second.
    list->SetActive(false);
    // Mask a covers 0 to 59 and mask b 30 to 89, so they overlap from 30 to 59. Grouping their
    // steps as in the list would draw a's picture over b's graphic.
    auto* pile = Box("pile", top(), {0, 0}, {200, 200});
    auto* a = ImageBox("a", pile->transform(), {0, 0}, {60, 60}, Color::white());
    a->sceneObject()->Add<Mask>()->SetShowMaskGraphic(false);
    ImageBox("aPicture", a->transform(), {0, 0}, {100, 100}, Color::red());
    auto* b = ImageBox("b", pile->transform(), {30, 30}, {60, 60}, Color::white());
    b->sceneObject()->Add<Mask>()->SetShowMaskGraphic(true);
    b->SetColor(Color::green());
    Render();
    EXPECT_TRUE(Near(At(10, 10), kRed));
    EXPECT_TRUE(Near(At(45, 45), kGreen)) << "the later mask graphic over the earlier picture";
    // Inside b alone. The red picture spans this point too, but its own mask ends before x 60.
    EXPECT_TRUE(Near(At(75, 75), kGreen));
    EXPECT_TRUE(Near(At(75, 10), kBlack));
}

TEST_F(ImageRenderTest, RectMaskCutsUprightQuadsSoTheyShareARunWithUnclippedOnes) {
    // The clip spans x 20 to 60 and y 20 to 59. The child spans x 10 to 109 and y 10 to 39, so it
    // passes the clip on the left, the right and below.
    auto* clip = Box("clip", top(), {20, 20}, {41, 40});
    clip->Add<RectMask2D>();
    ImageBox("inside", clip->transform(), {-10, -10}, {100, 30}, Color::green());
    ImageBox("outside", top(), {120, 120}, {20, 20}, Color::green());
    Render();
    // With the quad cut to the clip beforehand, it needs no clip of its own while drawing and can
    // share a run with the square that has none.
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 1);
    EXPECT_TRUE(Near(At(20, 25), kGreen)) << "the clip's first column";
    EXPECT_TRUE(Near(At(60, 25), kGreen)) << "its last column";
    EXPECT_TRUE(Near(At(61, 25), kBlack));
    EXPECT_TRUE(Near(At(19, 25), kBlack));
    EXPECT_TRUE(Near(At(40, 19), kBlack));
    EXPECT_TRUE(Near(At(130, 130), kGreen));

    // A rotated quad cannot be cut as a rectangle: the shader still clips it.
    clip->transform()->GetChild(0)->SetLocalEulerAngles({0, 0, 30});
    Render();
    EXPECT_EQ(UISystem::Current().lastStats.drawCalls, 2);
    EXPECT_TRUE(Near(At(31, 33), kGreen));
    EXPECT_TRUE(Near(At(74, 58), kBlack)) << "outside the clip";
    EXPECT_TRUE(Near(At(130, 130), kGreen));
}

// A picture cut by a clip shows each texel where the uncut picture shows it, in both triangles
// of its quad: four columns, red, green, blue, white, 25 pixels each from x 10, cut at x 20.
TEST_F(ImageRenderTest, APictureCutOnItsLeftKeepsItsTexelsInPlace) {
    auto* clip = Box("clip", top(), {20, 20}, {60, 40});
    clip->Add<RectMask2D>();
    auto columns = std::make_shared<Texture2D>(4, 1);
    columns->SetPixels({Color::red(), Color::green(), Color::blue(), Color::white()});
    columns->SetFilterMode(FilterMode::Point);
    columns->Apply();
    // Cutting the quad must move its texture coordinates too. The visible part, x 20 to 80 of a
    // picture from 10 to 110, has to sample from 0.1 to 0.7 of the width. Squeezing the whole
    // texture into those 60 pixels would give 15 pixels a column and put blue at x 50 instead of
    // green.
    ImageBox("picture", clip->transform(), {-10, 0}, {100, 30}, Color::white())
        ->SetSprite(Sprite::Create(columns, Rect(0, 0, 4, 1), {0.5f, 0.5f}, 100));
    Render();
    // Rows near the bottom, in the middle and near the top of the picture, which spans y 20 to 49.
    for (int y : {22, 35, 48}) {
        EXPECT_TRUE(Near(At(19, y), kBlack)) << "cut, row " << y;
        EXPECT_TRUE(Near(At(25, y), kRed)) << "first column, row " << y;
        EXPECT_TRUE(Near(At(50, y), kGreen)) << "second column, row " << y;
        EXPECT_TRUE(Near(At(70, y), Color32{0, 0, 255, 255})) << "third column, row " << y;
    }
}

// A simple image of a sprite with visible parts draws them alone and shows the same picture,
// its aspect kept or not.
TEST_F(ImageRenderTest, VisiblePartsShowTheSamePictureAsTheWholeSprite) {
    // 40 x 30: a soft disc in a transparent page.
    auto page = std::make_shared<Texture2D>(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Alpha falls from the centre (25.5, 12) to zero at a distance of 7 texels, and max()
            // keeps it from going negative beyond that. The visible texels are therefore columns
            // 19 to 32 and rows 6 to 18.
            const float dx = static_cast<float>(x) - 25.5f, dy = static_cast<float>(y) - 12.0f;
            page->SetPixel(x, y, Color(0.9f, 0.3f, 0.5f, std::max(0.0f, 1.0f - (dx * dx + dy * dy) / 49.0f)));
        }
    page->Apply();
    auto whole = Sprite::Create(page, Rect(0, 0, 40, 30));
    auto parted = Sprite::Create(page, Rect(0, 0, 40, 30));
    // The part covers columns 17 to 34 and rows 4 to 20, two texels more than the disc on each
    // side. The margin keeps smoothed edge pixels from being cut off.
    parted->SetVisibleParts({Rect(17, 4, 18, 17)});
    // The box does not scale the 40 x 30 page by whole numbers: a texel is 3.75 pixels wide and
    // about 3.03 high. With the aspect kept, the picture is 91 high and about 121 wide, so the
    // part has to follow a different placement.
    auto* img = ImageBox("picture", top(), {13, 17}, {150, 91}, Color::white());
    for (bool aspect : {false, true}) {
        img->SetPreserveAspect(aspect);
        img->SetSprite(whole);
        Render();
        // A copy, because the next Render() replaces the pixels in px.
        const std::vector<Color32> expected = px;
        img->SetSprite(parted);
        Render();
        int differing = 0;
        // A difference of 1 is allowed, as the smaller quad may round its interpolated values
        // differently.
        for (size_t i = 0; i < px.size(); ++i) differing += Near(px[i], expected[i], 1) ? 0 : 1;
        EXPECT_EQ(differing, 0) << "aspect kept " << aspect;
        // One visible part makes one quad, hence four vertices.
        EXPECT_EQ(img->mesh().vertices.size(), 4u);
    }
}

}  // namespace

namespace {

// These tests read the mesh an Image builds, without drawing it, so positions can be compared
// exactly and no pixels are needed.
class ImageGeometryTest : public UIFixture {};

TEST_F(ImageGeometryTest, NativeSizeAndPreservedAspect) {
    auto tex = std::make_shared<Texture2D>(40, 20);
    auto sprite = Sprite::Create(tex, Rect(0, 0, 40, 20), {0.5f, 0.5f}, 100);
    auto* o = Box("img", top(), {0, 0}, {10, 10});
    auto* img = o->Add<Image>();
    img->SetSprite(sprite);
    img->SetNativeSize();
    EXPECT_EQ(RT(o)->rect().size(), Vector2(40, 20)) << "one unit per pixel at 100 pixels per unit";
    EXPECT_FLOAT_EQ(img->preferredWidth(), 40);

    RT(o)->SetSizeDelta({100, 100});
    img->SetPreserveAspect(true);
    const UIMesh& m = img->mesh();
    // Vertices 0 and 2 are opposite corners, lower left and upper right, so the two of them fix
    // the whole rectangle. Positions are relative to the pivot.
    ASSERT_EQ(m.quadCount(), 1u);
    // 2:1 in a square: full width, half height, placed by the pivot (bottom-left here).
    EXPECT_EQ(m.vertices[0].position, Vector3(0, 0, 0));
    EXPECT_EQ(m.vertices[2].position, Vector3(100, 50, 0));
    // Moving the pivot to the middle shares the spare height equally above and below, so the same
    // 100 x 50 picture runs from (-50, -25) to (50, 25).
    RT(o)->SetPivot({0.5f, 0.5f});
    const UIMesh& centred = img->mesh();
    EXPECT_EQ(centred.vertices[0].position, Vector3(-50, -25, 0));
    EXPECT_EQ(centred.vertices[2].position, Vector3(50, 25, 0));

    img->SetType(Image::Type::Filled);
    img->SetFillAmount(0);
    EXPECT_EQ(img->mesh().quadCount(), 0u) << "an empty fill draws nothing";
    img->SetFillAmount(2);
    EXPECT_EQ(img->fillAmount(), 1) << "clamped";
}

}  // namespace

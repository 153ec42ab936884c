/*
 * Tests the atlas packer by rules its results must keep, not by stored layouts. Mixed makes
 * repeatable sprite lists; Pack writes a page and position into each item and returns the page
 * sizes, which ExpectSound then checks together. For the pixel scans, Picture draws an image from
 * a predicate and Covered tells whether a texel lies in one of the returned parts.
 */
#include "tools/atlas_packer/packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using AtlasPacker::Item;
using AtlasPacker::PageSize;

// Sprites of repeatable, mixed sizes (a small linear congruential sequence).
std::vector<Item> Mixed(int count, int maxSide, uint32_t seed) {
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same sizes on
        // all platforms.
        seed = seed * 1664525u + 1013904223u;
        // The shift drops the low bits, which repeat in short cycles, and leaves 24, so the int
        // cannot be negative. A maxSide of 200 gives sides from 4 to 203.
        const int w = 4 + static_cast<int>(seed >> 8) % maxSide;
        seed = seed * 1664525u + 1013904223u;
        const int h = 4 + static_cast<int>(seed >> 8) % maxSide;
        items.push_back({"s" + std::to_string(i), w, h});
    }
    return items;
}

// Every placed sprite lies inside its page with the margin kept, and no two come closer than the padding.
void ExpectSound(const std::vector<Item>& items, const std::vector<PageSize>& pages, int maxSize,
                 int padding) {
    for (const PageSize& p : pages) {
        EXPECT_LE(p.width, maxSize);
        EXPECT_LE(p.height, maxSize);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        // A negative page marks a sprite that was left out, so it has no position to check.
        if (a.page < 0) continue;
        // Must stop here on failure, since the page number is used as an index below.
        ASSERT_LT(a.page, static_cast<int>(pages.size()));
        EXPECT_GE(a.x, padding) << a.name;
        EXPECT_GE(a.y, padding) << a.name;
        // A sprite 10 wide at x = 2 with padding 2 needs a page at least 14 wide.
        EXPECT_LE(a.x + a.width + padding, pages[a.page].width) << a.name;
        EXPECT_LE(a.y + a.height + padding, pages[a.page].height) << a.name;
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            if (b.page != a.page) continue;
            // A full padding of space on one side is enough. With padding 2, a sprite 10 wide at x
            // = 2 lets its right-hand neighbour start at 14, not 13.
            const bool apart = a.x + a.width + padding <= b.x || b.x + b.width + padding <= a.x ||
                               a.y + a.height + padding <= b.y || b.y + b.height + padding <= a.y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name << " overlap";
        }
    }
}

int64_t Area(const std::vector<PageSize>& pages) {
    int64_t area = 0;
    // Widened before multiplying, so the product is worked out in 64 bits.
    for (const PageSize& p : pages) area += static_cast<int64_t>(p.width) * p.height;
    return area;
}

TEST(AtlasPackerTest, PlacesEverySpriteApartOnPagesWithinTheLimit) {
    struct Case {
        const char* what;
        int count, maxSide, maxSize, padding;
    };
    for (const Case& c : {Case{"one page", 60, 200, 2048, 2}, Case{"several pages", 120, 400, 1024, 2},
                          Case{"no padding", 40, 100, 512, 0}}) {
        SCOPED_TRACE(c.what);
        std::vector<Item> items = Mixed(c.count, c.maxSide, 7);
        std::vector<PageSize> pages = AtlasPacker::Pack(items, c.maxSize, c.padding);
        for (const Item& it : items) EXPECT_GE(it.page, 0) << it.name;
        ExpectSound(items, pages, c.maxSize, c.padding);
    }
}

TEST(AtlasPackerTest, OneTallSpriteAmongShortOnesLeavesLittleEmpty) {
    // A shelf as tall as the body sprite would leave most of its width empty.
    std::vector<Item> items = {{"body", 1082, 1406}};
    for (int i = 0; i < 24; ++i) items.push_back({"part" + std::to_string(i), 430, 78 + (i % 5) * 40});
    for (int i = 0; i < 6; ++i) items.push_back({"face" + std::to_string(i), 470, 640});
    int64_t used = 0;
    // Counts each sprite with one padding per axis, the least room it can take beside others. The
    // sum here is 4,968,736 texels.
    for (const Item& it : items) used += static_cast<int64_t>(it.width + 2) * (it.height + 2);
    std::vector<PageSize> pages = AtlasPacker::Pack(items, 4096, 2);
    ASSERT_EQ(pages.size(), 1u);
    ExpectSound(items, pages, 4096, 2);
    // Allows 15 percent on top of the sprites' own need: the page must stay below 5,714,046
    // texels.
    EXPECT_LT(Area(pages), used * 115 / 100) << pages[0].width << " x " << pages[0].height;
}

TEST(AtlasPackerTest, SameInputSameLayoutAndOversizedSpritesLeftOut) {
    std::vector<Item> a = Mixed(50, 300, 3);
    a.push_back({"huge", 5000, 10});
    // Copied before packing, because Pack writes its results into the items.
    std::vector<Item> b = a;
    std::vector<PageSize> pa = AtlasPacker::Pack(a, 2048, 2), pb = AtlasPacker::Pack(b, 2048, 2);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].page, b[i].page);
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
    EXPECT_EQ(a.back().page, -1);
    // These items already carry positions from the first run; packing them again must not give a
    // different page count.
    EXPECT_TRUE(AtlasPacker::Pack(a, 2048, 2).size() == pa.size());
}

// A width x height RGBA image, transparent but for the texels `visible` says.
template <class Visible>
std::vector<unsigned char> Picture(int width, int height, Visible visible) {
    // Colours stay 0 and only alpha is set. In a picture 300 wide, the alpha of texel (2, 1) is
    // byte (300 + 2) * 4 + 3 = 1211.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (visible(x, y)) rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = 200;
    return rgba;
}

// Right and bottom edges are exclusive: a part at x = 0 with width 64 covers 63 but not 64.
bool Covered(const std::vector<AtlasPacker::Part>& parts, int x, int y) {
    for (const auto& p : parts)
        if (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) return true;
    return false;
}

TEST(AtlasPackerTest, VisiblePartsCoverEveryVisibleTexelAndItsNeighbours) {
    const int w = 300, h = 260;
    // A disc and a thin diagonal line; a visible texel on the edge of a cell marks its neighbour too.
    auto visible = [](int x, int y) {
        const int dx = x - 120, dy = y - 110;
        // The lone texel at (63, 230) is far from the disc and the line, so nothing else calls for
        // its neighbour at 64, which the last check names.
        return dx * dx + dy * dy < 60 * 60 || (x == y && x > 200) || (x == 63 && y == 230);
    };
    const auto rgba = Picture(w, h, visible);
    const auto parts = AtlasPacker::VisibleParts(rgba.data(), w, h);
    ASSERT_FALSE(parts.empty());
    long area = 0;
    for (const auto& p : parts) {
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.width, w);
        EXPECT_LE(p.y + p.height, h);
        area += static_cast<long>(p.width) * p.height;
        for (const auto& q : parts) {
            // Comparing addresses skips the part itself. The strict tests let parts share an edge.
            const bool overlap = &p != &q && p.x < q.x + q.width && q.x < p.x + p.width &&
                                 p.y < q.y + q.height && q.y < p.y + p.height;
            EXPECT_FALSE(overlap) << "parts overlap";
        }
    }
    // The limit is 39,000 of 78,000 texels, so one rectangle around the whole image would fail.
    EXPECT_LT(area, w * h / 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!visible(x, y)) continue;
            // Clamped to the image, so a texel at a corner has 4 positions to check instead of 9.
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    // Stops at the first miss, where an EXPECT could report thousands of texels.
                    ASSERT_TRUE(Covered(parts, nx, ny)) << nx << "," << ny << " next to " << x << "," << y;
                }
        }
    EXPECT_TRUE(Covered(parts, 64, 230)) << "the cell right of an edge texel";
}

TEST(AtlasPackerTest, SpritesDrawnWholeGetNoParts) {
    // Lambdas that capture nothing convert to plain function pointers, so each case can carry its
    // own picture. The last one shows 191 of 200 columns.
    const struct {
        const char* what;
        int w, h;
        bool (*visible)(int, int);
    } cases[] = {
        {"small", 100, 300, [](int x, int y) { return x < 10 && y < 10; }},
        {"nothing visible", 200, 200, [](int, int) { return false; }},
        {"visible nearly all over", 200, 200, [](int x, int) { return x > 8; }},
    };
    for (const auto& c : cases) {
        const auto rgba = Picture(c.w, c.h, c.visible);
        EXPECT_TRUE(AtlasPacker::VisibleParts(rgba.data(), c.w, c.h).empty()) << c.what;
    }
}

TEST(AtlasPackerTest, OnlyASpriteWithNoSeeThroughTexelIsOpaque) {
    std::vector<unsigned char> rgba(8 * 4 * 4, 255);
    EXPECT_TRUE(AtlasPacker::Opaque(rgba.data(), 8, 4));
    // This is byte 127 of 128, so a scan that ended early would miss it.
    rgba[(3 * 8 + 7) * 4 + 3] = 254;  // the last texel, barely see-through
    EXPECT_FALSE(AtlasPacker::Opaque(rgba.data(), 8, 4));
    EXPECT_FALSE(AtlasPacker::Opaque(rgba.data(), 0, 4)) << "an empty sprite hides nothing";
}

}  // namespace

#pragma once
// Packing of sprite rectangles into pages no larger than a limit, as tight as it finds: each
// sprite goes into the free rectangle that suits it best, and the page width that gives the
// fewest pages and then the least area is kept.
#include <string>
#include <vector>

namespace AtlasPacker {

struct Item {
    std::string name;
    int width = 0, height = 0;
    // Filled by Pack: page index and top-left position in that page (PNG coordinates).
    int page = -1, x = 0, y = 0;
};

struct PageSize {
    int width = 0, height = 0;
};

// The parts of a sprite worth drawing: rectangles (pixels, top-left origin, inside the sprite)
// covering every texel with alpha above 0 and the texel around it, so bilinear sampling at
// their edges reads only transparent texels outside them. Made of square cells of kPartCell
// pixels, merged into rows and then into columns of equal rows. Empty when the sprite is
// smaller than kPartMinSide on a side, has no visible texel, or when the parts would not save
// a tenth of its area (the sprite is then drawn whole).
struct Part {
    int x = 0, y = 0, width = 0, height = 0;
};
inline constexpr int kPartCell = 16;
inline constexpr int kPartMinSide = 128;
std::vector<Part> VisibleParts(const unsigned char* rgba, int width, int height);

// Whether every texel of the sprite is fully opaque (alpha 255): what it covers cannot show
// through it. False for an empty sprite.
bool Opaque(const unsigned char* rgba, int width, int height);

// Places every item; items larger than `maxSize` (after padding) are left with page -1.
// Returns the size of each page, cut down to what it uses (powers of two are not needed on
// GL ES 3). Deterministic: the same input gives the same layout.
std::vector<PageSize> Pack(std::vector<Item>& items, int maxSize, int padding);

}  // namespace AtlasPacker

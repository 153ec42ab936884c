#pragma once
// Shelf packing of sprite rectangles into square-ish pages no larger than a limit.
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

// Places every item; items larger than `maxSize` (after padding) are left with page -1.
// Returns the size of each page, cut down to what it uses (powers of two are not needed on
// GL ES 3). Deterministic: the same input gives the same layout.
std::vector<PageSize> Pack(std::vector<Item>& items, int maxSize, int padding);

}  // namespace AtlasPacker

#include "tools/atlas_packer/packer.h"

#include <algorithm>
#include <numeric>

namespace AtlasPacker {

std::vector<PageSize> Pack(std::vector<Item>& items, int maxSize, int padding) {
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first, then widest, then by name, so shelves fill evenly and layouts are stable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].height != items[b].height) return items[a].height > items[b].height;
        if (items[a].width != items[b].width) return items[a].width > items[b].width;
        return items[a].name < items[b].name;
    });
    std::vector<PageSize> pages;
    int page = -1, shelfX = 0, shelfY = 0, shelfH = 0;
    auto newPage = [&] {
        pages.push_back({0, 0});
        ++page;
        shelfX = padding;
        shelfY = padding;
        shelfH = 0;
    };
    for (size_t idx : order) {
        Item& it = items[idx];
        int w = it.width + padding, h = it.height + padding;
        if (it.width + 2 * padding > maxSize || it.height + 2 * padding > maxSize) continue;
        if (page < 0) newPage();
        if (shelfX + w > maxSize) {  // next shelf
            shelfY += shelfH;
            shelfX = padding;
            shelfH = 0;
        }
        if (shelfY + h > maxSize) newPage();
        it.page = page;
        it.x = shelfX;
        it.y = shelfY;
        shelfX += w;
        shelfH = std::max(shelfH, h);
        pages[page].width = std::max(pages[page].width, it.x + it.width + padding);
        pages[page].height = std::max(pages[page].height, it.y + it.height + padding);
    }
    return pages;
}

}  // namespace AtlasPacker

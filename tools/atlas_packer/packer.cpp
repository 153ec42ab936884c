#include "tools/atlas_packer/packer.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace AtlasPacker {
namespace {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(const Box& o) const {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
    bool Overlaps(const Box& o) const { return o.x < x + w && o.x + o.w > x && o.y < y + h && o.y + o.h > y; }
};

enum class Rule { BottomLeft, ShortSide };

// One page's free space as maximal rectangles: every placement is tried against each of them,
// and the spaces it covers are split into the parts left around it.
class Bin {
  public:
    Bin(int width, int height) { free_.push_back({0, 0, width, height}); }

    bool Place(int w, int h, Rule rule, Box& out) {
        bool found = false;
        int64_t best1 = 0, best2 = 0;
        for (const Box& f : free_) {
            if (w > f.w || h > f.h) continue;
            int64_t s1, s2;
            if (rule == Rule::BottomLeft) {
                s1 = f.y + h;
                s2 = f.x;
            } else {
                s1 = std::min(f.w - w, f.h - h);
                s2 = std::max(f.w - w, f.h - h);
            }
            if (!found || s1 < best1 || (s1 == best1 && s2 < best2)) {
                found = true;
                best1 = s1;
                best2 = s2;
                out = {f.x, f.y, w, h};
            }
        }
        if (found) Cut(out);
        return found;
    }

  private:
    std::vector<Box> free_;

    void Cut(const Box& used) {
        std::vector<Box> next;
        next.reserve(free_.size() + 4);
        for (const Box& f : free_) {
            if (!f.Overlaps(used)) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w)
                next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h)
                next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // Drop the spaces another one holds whole (the first of two equal ones stays).
        std::vector<Box> kept;
        kept.reserve(next.size());
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j)
                if (i != j && next[j].Contains(next[i]) && (!next[i].Contains(next[j]) || j < i))
                    inside = true;
            if (!inside) kept.push_back(next[i]);
        }
        free_ = std::move(kept);
    }
};

struct Layout {
    std::vector<Item> items;
    std::vector<PageSize> pages;
    int64_t area = 0;
};

// Every item in `order` placed on pages `binWidth` wide and `maxSize` tall, a new page when the
// current one has no room; the pages are then cut down to what they use.
Layout Try(const std::vector<Item>& items, const std::vector<size_t>& order, int binWidth, int maxSize,
           int padding, Rule rule) {
    Layout layout;
    layout.items = items;
    std::vector<Bin> bins;
    // Coordinates inside a bin leave out the page's leading margin; every item carries its
    // trailing gap, so neighbours stay `padding` apart and the last one keeps it to the edge.
    const int inner = maxSize - padding;
    for (size_t idx : order) {
        Item& it = layout.items[idx];
        const int w = it.width + padding, h = it.height + padding;
        if (it.width + 2 * padding > maxSize || it.height + 2 * padding > maxSize || w > binWidth - padding)
            continue;
        Box at;
        size_t page = 0;
        for (; page < bins.size(); ++page)
            if (bins[page].Place(w, h, rule, at)) break;
        if (page == bins.size()) {
            bins.emplace_back(binWidth - padding, inner);
            layout.pages.push_back({0, 0});
            bins.back().Place(w, h, rule, at);
        }
        it.page = static_cast<int>(page);
        it.x = at.x + padding;
        it.y = at.y + padding;
        PageSize& size = layout.pages[page];
        size.width = std::max(size.width, it.x + it.width + padding);
        size.height = std::max(size.height, it.y + it.height + padding);
    }
    for (const PageSize& p : layout.pages) layout.area += static_cast<int64_t>(p.width) * p.height;
    return layout;
}

}  // namespace

std::vector<PageSize> Pack(std::vector<Item>& items, int maxSize, int padding) {
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Largest first, then by name, so layouts are stable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int64_t areaA = static_cast<int64_t>(items[a].width) * items[a].height;
        const int64_t areaB = static_cast<int64_t>(items[b].width) * items[b].height;
        if (areaA != areaB) return areaA > areaB;
        if (items[a].height != items[b].height) return items[a].height > items[b].height;
        return items[a].name < items[b].name;
    });
    int widest = 0;
    int64_t total = 0;
    for (const Item& it : items) {
        if (it.width + 2 * padding > maxSize || it.height + 2 * padding > maxSize) continue;
        widest = std::max(widest, it.width + 2 * padding);
        total += static_cast<int64_t>(it.width + padding) * (it.height + padding);
    }
    // Page widths from the widest sprite to the limit: a page as wide as the limit leaves a
    // tall sprite's shelf half empty, a narrow one wastes nothing but may need a second page.
    std::vector<int> widths;
    const int step = std::max(16, (maxSize - widest) / 48);
    for (int w = std::max(widest, 1); w < maxSize; w += step) widths.push_back(w);
    widths.push_back(maxSize);
    Layout best;
    bool have = false;
    for (int w : widths) {
        // A width that cannot hold the sprites in a page of the limit's height gives extra pages.
        if (static_cast<int64_t>(w) * maxSize < total && w != maxSize) continue;
        for (Rule rule : {Rule::BottomLeft, Rule::ShortSide}) {
            Layout l = Try(items, order, w, maxSize, padding, rule);
            if (!have || l.pages.size() < best.pages.size() ||
                (l.pages.size() == best.pages.size() && l.area < best.area)) {
                best = std::move(l);
                have = true;
            }
        }
    }
    if (!have) return {};
    items = std::move(best.items);
    return best.pages;
}

std::vector<Part> VisibleParts(const unsigned char* rgba, int width, int height) {
    if (width < kPartMinSide || height < kPartMinSide) return {};
    const int cols = (width + kPartCell - 1) / kPartCell, rows = (height + kPartCell - 1) / kPartCell;
    std::vector<uint8_t> used(static_cast<size_t>(cols) * rows, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0) continue;
            // The texel and its neighbours: a sample between them reads it.
            const int c0 = std::max(0, x - 1) / kPartCell, c1 = std::min(width - 1, x + 1) / kPartCell;
            const int r0 = std::max(0, y - 1) / kPartCell, r1 = std::min(height - 1, y + 1) / kPartCell;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) used[static_cast<size_t>(r) * cols + c] = 1;
        }
    // Runs of used cells a row, each run grown down while the next row has the same run.
    struct Run {
        int c0, c1, r0, r1;  // cells [c0, c1) x [r0, r1)
    };
    std::vector<Run> done, open;
    for (int r = 0; r < rows; ++r) {
        std::vector<Run> next;
        for (int c = 0; c < cols;) {
            if (!used[static_cast<size_t>(r) * cols + c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < cols && used[static_cast<size_t>(r) * cols + end]) ++end;
            Run run{c, end, r, r + 1};
            for (Run& o : open)
                if (o.c0 == c && o.c1 == end) {
                    run.r0 = o.r0;
                    o.c0 = o.c1 = -1;  // taken over
                }
            next.push_back(run);
            c = end;
        }
        for (const Run& o : open)
            if (o.c0 >= 0) done.push_back(o);
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    if (done.empty()) return {};
    std::vector<Part> parts;
    int64_t area = 0;
    for (const Run& run : done) {
        Part p{run.c0 * kPartCell, run.r0 * kPartCell, 0, 0};
        p.width = std::min(run.c1 * kPartCell, width) - p.x;
        p.height = std::min(run.r1 * kPartCell, height) - p.y;
        area += static_cast<int64_t>(p.width) * p.height;
        parts.push_back(p);
    }
    if (area * 10 > static_cast<int64_t>(width) * height * 9) return {};
    std::sort(parts.begin(), parts.end(),
              [](const Part& a, const Part& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return parts;
}

bool Opaque(const unsigned char* rgba, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < texels; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

}  // namespace AtlasPacker

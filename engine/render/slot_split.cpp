#include "engine/render/slot_split.h"

#include <cmath>

#include "engine/render/shader.h"

namespace Engine {
namespace {

// The pixel centres (i + 0.5) inside [lo, hi] along one axis are those of ceil(lo - 0.5) ..
// floor(hi - 0.5); the closed interval keeps the test on the safe side at exact edges.
bool SpansShareCentres(float loA, float hiA, float loB, float hiB) {
    const float lo = std::max(loA, loB), hi = std::min(hiA, hiB);
    return std::floor(hi - 0.5f) >= std::ceil(lo - 0.5f);
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect::MinMax(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()),
                        std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax()));
}

struct Draw {
    SlotDraw out;
    Rect bounds;
};

}  // namespace

bool BoxesSharePixels(const Rect& a, const Rect& b) {
    return SpansShareCentres(a.xMin(), a.xMax(), b.xMin(), b.xMax()) &&
           SpansShareCentres(a.yMin(), a.yMax(), b.yMin(), b.yMax());
}

std::vector<SlotDraw> SplitBySlot(const std::vector<SlotRunItem>& items, size_t maxDraws) {
    std::vector<Draw> draws;
    // Whether `item` shares a pixel with anything drawn after draw `from`.
    auto coveredAfter = [&](size_t from, const Rect& box) {
        for (size_t d = from + 1; d < draws.size(); ++d) {
            if (!BoxesSharePixels(draws[d].bounds, box)) continue;
            for (size_t other : draws[d].out.items)
                if (BoxesSharePixels(items[other].box, box)) return true;
        }
        return false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const SlotRunItem& item = items[i];
        if (item.slot < 0) return {};
        Draw* into = nullptr;
        if (!draws.empty() && (item.slot == kUntexturedSlot || draws.back().out.slot == item.slot ||
                               draws.back().out.slot == kUntexturedSlot)) {
            // The last draw: nothing is drawn after it, so nothing is passed.
            into = &draws.back();
            if (into->out.slot == kUntexturedSlot) into->out.slot = item.slot;
        } else {
            for (size_t d = draws.size(); d-- > 0;)
                if (draws[d].out.slot == item.slot) {
                    if (!coveredAfter(d, item.box)) into = &draws[d];
                    break;
                }
        }
        if (!into) {
            if (draws.size() == maxDraws) return {};
            draws.push_back({{item.slot, {}}, item.box});
            into = &draws.back();
        }
        into->out.items.push_back(i);
        into->bounds = Union(into->bounds, item.box);
    }
    std::vector<SlotDraw> out;
    out.reserve(draws.size());
    for (Draw& d : draws) out.push_back(std::move(d.out));
    return out;
}

}  // namespace Engine

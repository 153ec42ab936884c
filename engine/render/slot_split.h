#pragma once
// SplitBySlot: how a run that reads several texture slots can be drawn instead as draws of one
// texture each without changing a pixel. A software renderer pays every slot's texture read for
// every fragment of a slotted draw, so a run that covers the target many times over is cheaper
// drawn one texture at a time.
//
// Each item is one submission of the run (a quad or a mesh), in submission order, with the
// slot it reads and its box in target pixels. Items may move ahead of later items they share
// no pixel with; two items that may share a pixel keep their order, so every pixel still sees
// its fragments in the order they were submitted.
#include <cstddef>
#include <vector>

#include "engine/core/rect.h"

namespace Engine {

struct SlotRunItem {
    int slot = 0;  // the texture slot it reads; kUntexturedSlot: white (any draw can take it); -1: several
    Rect box;      // in target pixels
};

struct SlotDraw {
    int slot = 0;               // kUntexturedSlot when every item of it is white
    std::vector<size_t> items;  // indices into the run, in submission order
};

// The draws, in drawing order; empty when an item reads several slots or the run would need
// more than `maxDraws` draws.
std::vector<SlotDraw> SplitBySlot(const std::vector<SlotRunItem>& items, size_t maxDraws);

// Whether the two boxes hold a common pixel centre (touching edges share none).
bool BoxesSharePixels(const Rect& a, const Rect& b);

}  // namespace Engine

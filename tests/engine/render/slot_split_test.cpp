/*
 * Checks how a run of items that use different texture slots is regrouped into fewer draws without
 * changing the picture. SplitBySlot may move an item into an earlier draw only if it passes
 * nothing that it shares pixels with, and BoxesSharePixels is tested separately for that kind of
 * overlap. Both tests walk a table of cases.
 */
#include "engine/render/slot_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/shader.h"

namespace {

using namespace Engine;

constexpr int W = kUntexturedSlot;

// The draws as text: each draw's slot (W for white) and its items, e.g. "0:0,2 1:1".
std::string Describe(const std::vector<SlotDraw>& draws) {
    std::string out;
    for (const SlotDraw& d : draws) {
        if (!out.empty()) out += ' ';
        out += (d.slot == W ? std::string("W") : std::to_string(d.slot)) + ':';
        for (size_t k = 0; k < d.items.size(); ++k) out += (k ? "," : "") + std::to_string(d.items[k]);
    }
    // An empty result prints as "-", which in the table means that the run was not split.
    return out.empty() ? "-" : out;
}

TEST(SlotSplitTest, ItemsMoveAheadOnlyPastWhatTheyDoNotTouch) {
    const Rect all(0, 0, 100, 100), left(0, 0, 50, 100), right(50, 0, 50, 100), middle(40, 40, 20, 20);
    struct Case {
        const char* what;
        std::vector<SlotRunItem> items;
        size_t maxDraws;
        const char* expected;
    };
    // In the third case the last item overlaps the page 1 item before it, so it can't go back into
    // the first draw and needs a third one. White fits any slot: with no draw before it, it joins
    // the first one that comes. Four full overlapping items that alternate pages would need 4
    // draws, over the limit of 3.
    const Case cases[] = {
        {"one page", {{0, all}, {0, all}}, 3, "0:0,1"},
        {"pages apart interleave freely", {{0, left}, {1, right}, {0, left}, {1, right}}, 3, "0:0,2 1:1,3"},
        {"a page over the other keeps its place", {{0, all}, {1, middle}, {0, middle}}, 3, "0:0 1:1 0:2"},
        {"edges that touch share no pixel",
         {{0, left}, {1, right}, {0, Rect(10, 0, 40, 50)}},
         3,
         "0:0,2 1:1"},
        {"white goes with the draw before it",
         {{W, all}, {1, left}, {W, right}, {0, middle}},
         3,
         "1:0,1,2 0:3"},
        {"too many draws: drawn as it is", {{0, all}, {1, all}, {0, all}, {1, all}}, 3, "-"},
        {"an item reading two slots: drawn as it is", {{0, left}, {-1, right}}, 3, "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(SplitBySlot(c.items, c.maxDraws)), c.expected) << c.what;
}

TEST(SlotSplitTest, BoxesSharePixelsOnlyWhereAPixelCentreLiesInBoth) {
    struct Case {
        Rect a, b;
        bool shared;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true},
        {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), false},        // side by side
        {Rect(0, 0, 10.2f, 10), Rect(10.1f, 0, 10, 10), false},  // a sliver without a centre
        {Rect(0, 0, 10.6f, 10), Rect(10.4f, 0, 10, 10), true},   // the sliver holds x = 10.5
        {Rect(0, 0, 10, 10), Rect(0, 20, 10, 10), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxesSharePixels(c.a, c.b), c.shared) << c.a.x << ',' << c.a.width << " / " << c.b.x;
        // The answer must not depend on which box comes first.
        EXPECT_EQ(BoxesSharePixels(c.b, c.a), c.shared);
    }
}

}  // namespace

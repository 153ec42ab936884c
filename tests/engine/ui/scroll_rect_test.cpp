/*
 * Drives a scroll view through normalized positions, dragging, inertia, elastic return, clamping
 * and presses that stop it. The fixture puts 1000-unit content in a 200-unit view, so the
 * content's y runs from 0 at the top to 800 at the bottom. Tests set a position or velocity or
 * feed pointer events, then run frames, because input and movement are handled per frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

class ScrollRectTest : public UIFixture {
  protected:
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    void SetUp() override {
        UIFixture::SetUp();
        auto* view = HitBox("view", top(), {100, 100}, {200, 200});
        view->Add<RectMask2D>();
        // Pinned to the view's top edge with a top pivot, so y is simply how far the content has
        // scrolled.
        content = RT(MakeRect("content", view->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}));
        scroll = view->Add<ScrollRect>();
        scroll->SetContent(content);
        scroll->horizontal = false;
    }
    float y() const { return content->anchoredPosition().y; }
};

TEST_F(ScrollRectTest, NormalizedPositionRunsFromTopToBottom) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    content->SetAnchoredPosition({0, 800});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    // The normalized value counts from the bottom, so 0.25 means y = (1 - 0.25) * 800 = 600.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(y(), 600);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.25f);
}

TEST_F(ScrollRectTest, DragMovesTheContentWithThePointer) {
    std::vector<float> changes;
    scroll->onValueChanged.AddListener([&](Vector2 p) { changes.push_back(p.y); });
    Frames(1);
    // Discards notifications from the settling frame, so those checked below come from the drag.
    changes.clear();
    InputFeed::PointerDown(200, 150);
    Frames(1);
    InputFeed::PointerMove(200, 170);  // past the threshold: the drag starts here
    Frames(1);
    // The distance counts from where the drag began, not from the press: 290 - 170 = 120, and
    // later 250 - 170 = 80.
    InputFeed::PointerMove(200, 290);
    Frames(1);
    EXPECT_FLOAT_EQ(y(), 120);
    EXPECT_TRUE(scroll->dragging());
    InputFeed::PointerMove(230, 250);  // horizontal is off
    Frames(1);
    EXPECT_FLOAT_EQ(y(), 80);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
    EXPECT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back(), 1 - 80.0f / 800, 1e-5f);
    InputFeed::PointerUp(230, 250);
    Frames(1);
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollRectTest, InertiaDeceleratesByTheRatePerSecond) {
    content->SetAnchoredPosition({0, 400});
    scroll->SetVelocity({0, 500});
    Frames(1, 0.1);
    // The velocity decays first and the decayed value moves the content: 500 * 0.135^0.1 is about
    // 409, so y goes from 400 to about 441. Coasting ends near 625, well short of 800, so the
    // elastic end plays no part.
    float v = 500 * std::pow(0.135f, 0.1f);
    EXPECT_NEAR(scroll->velocity().y, v, 1e-3f);
    EXPECT_NEAR(y(), 400 + v * 0.1f, 1e-3f);
    FramesFor(10, 0.1);
    EXPECT_EQ(scroll->velocity().y, 0) << "slower than 1 unit/s stops";
    float rest = y();
    Frames(5);
    EXPECT_EQ(y(), rest);

    scroll->inertia = false;
    scroll->SetVelocity({0, 500});
    Frames(1);
    EXPECT_EQ(scroll->velocity().y, 0);
    EXPECT_EQ(y(), rest);
}

TEST_F(ScrollRectTest, ElasticSpringsBackAfterRelease) {
    content->SetAnchoredPosition({0, -100});  // pulled down past the top
    std::vector<float> ys;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        ys.push_back(y());
    }
    // Each frame must bring the content closer to zero or leave it there; together with the last
    // check this rules out swinging past the top.
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i], ys[i - 1]) << "moves back without overshooting";
    EXPECT_GT(ys[0], -100);
    EXPECT_NEAR(ys[5], 0, 50) << "most of the way back within elasticity-ish time";
    EXPECT_NEAR(ys.back(), 0, 0.05f) << "within a twentieth of a unit after one second";
    EXPECT_LE(ys.back(), 0);
}

TEST_F(ScrollRectTest, DraggingPastTheEndRubberBandsOrClamps) {
    InputFeed::PointerDown(200, 250);
    Frames(1);
    InputFeed::PointerMove(200, 240);
    Frames(1);
    // The drag starts at 240, so an unresisted pull would put y at exactly -100.
    InputFeed::PointerMove(200, 140);  // pull down 100: past the top
    Frames(1);
    EXPECT_LT(y(), 0);
    EXPECT_GT(y(), -100) << "resistance: less than the pointer moved";
    InputFeed::PointerUp(200, 140);
    Frames(1);

    // Puts the content back in range, so the clamped half does not begin with leftovers of the
    // elastic pull.
    content->SetAnchoredPosition({0, 0});
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Frames(1);
    InputFeed::PointerDown(200, 250);
    Frames(1);
    InputFeed::PointerMove(200, 240);
    Frames(1);
    InputFeed::PointerMove(200, 140);
    Frames(1);
    EXPECT_FLOAT_EQ(y(), 0) << "clamped at the top";
    InputFeed::PointerUp(200, 140);
    Frames(1);
}

TEST_F(ScrollRectTest, APressStopsMovingContent) {
    content->SetAnchoredPosition({0, 400});
    scroll->SetVelocity({0, 800});
    Vector2 told;
    // The handler receives the speed from before the stop, since the scroll itself already reads
    // zero; the bound of 700 allows for some deceleration from 800.
    scroll->onPressStop = [&](Vector2 v) { told = v; };
    InputFeed::PointerDown(200, 200);
    Frames(1);
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    EXPECT_GT(told.y, 700);
}

TEST_F(ScrollRectTest, ShortContentSticksToTheTop) {
    // Content of 100 in a view of 200 has no scroll range, so the offset of 50 counts as out of
    // bounds and springs back to zero.
    RT(content->sceneObject())->SetSizeDelta({0, 100});
    content->SetAnchoredPosition({0, 50});
    FramesFor(2);
    EXPECT_NEAR(y(), 0, 0.01f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0) << "no room to scroll";
}

}  // namespace

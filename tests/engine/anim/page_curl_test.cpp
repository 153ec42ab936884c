/*
 * Checks the page curl, both as a component that lives through frames and as a bare sheet whose
 * geometry is computed on the spot. A drag moves a corner of the sheet and sets the progress;
 * letting go decides whether the page turns or falls back, and the following frames settle it. The
 * fixture records the flip and settle events. The last test drives the same path with pointer
 * input through a camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/page_curl.h"
#include "engine/core/mathf.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/render/camera.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// A 2 x 3 sheet centred on the origin: hinge at x = -1, right edge at x = 1.
class PageCurlTest : public TestSupport::EngineTest {
  protected:
    // Pointer input is off, so the page moves only by the calls a test makes. The listeners write
    // to the fixture's counters.
    PageCurl* Make() {
        auto* pc = SceneObject::Create("Page")->Add<PageCurl>();
        pc->sheet().size = {2, 3};
        pc->SetUsePointer(false);
        pc->onFlip.Add([this] { ++flips; });
        pc->onSettled.Add([this](bool turned) { settled.push_back(turned); });
        return pc;
    }
    int flips = 0;
    std::vector<bool> settled;
};

TEST_F(PageCurlTest, ReleaseBelowTheThresholdFallsBack) {
    PageCurl* pc = Make();
    pc->SetDragPoint({-0.2f, -1.5f});
    // Progress is the corner's way from the right edge over twice the width: (1 - -0.2) / 4 = 0.3.
    EXPECT_NEAR(pc->progress(), 0.3f, 1e-6);
    pc->EndDrag();
    EXPECT_EQ(flips, 0);
    // The fall back is animated, so the settled event and progress 0 come some frames after the
    // release, with no flip.
    Frames(10);
    EXPECT_EQ(settled, std::vector<bool>{false});
    EXPECT_EQ(pc->progress(), 0.0f);
    EXPECT_FALSE(pc->turned());
}

TEST_F(PageCurlTest, ReleasePastTheThresholdFlipsOnce) {
    PageCurl* pc = Make();
    pc->SetDragPoint({-1.5f, -1.5f});
    // (1 + 1.5) / 4 = 0.625, enough to turn the page.
    EXPECT_NEAR(pc->progress(), 0.625f, 1e-6);
    pc->EndDrag();
    EXPECT_EQ(flips, 1) << "the flip is raised when the page is let go";
    Frames(20);
    EXPECT_EQ(settled, std::vector<bool>{true});
    EXPECT_TRUE(pc->turned());
    EXPECT_EQ(pc->progress(), 1.0f);
    pc->SetDragPoint({0.5f, 0});  // a turned page takes no drag
    pc->EndDrag();
    EXPECT_EQ(flips, 1);
    // The reset brings the page back to its unturned state, after which it can be grabbed again.
    pc->ResetPage();
    EXPECT_EQ(pc->progress(), 0.0f);
    EXPECT_TRUE(pc->BeginDrag({0.9f, 1.4f}));
}

TEST_F(PageCurlTest, SettlingTakesItsTime) {
    PageCurl* pc = Make();
    pc->sheet().settleDuration = 1;
    pc->SetDragPoint({-1, -1.5f});  // progress 0.5: half a second to go
    pc->EndDrag();
    // The duration is for the whole way from 0 to 1, so the remaining half takes 30 frames: not
    // settled after 29, settled on the next.
    Frames(29);
    EXPECT_TRUE(settled.empty());
    Frames(1);
    EXPECT_EQ(settled, std::vector<bool>{true});
}

TEST_F(PageCurlTest, DragRules) {
    PageCurlSheet s;
    s.size = {2, 3};
    EXPECT_FALSE(s.BeginDrag({-0.5f, 0})) << "the left half is held by the hinge";
    EXPECT_FALSE(s.BeginDrag({1.5f, 0})) << "off the sheet";
    ASSERT_TRUE(s.BeginDrag({0.8f, 1.0f}));
    EXPECT_EQ(s.corner(), Vector2(1, 1.5f)) << "the top corner, from a press on the top half";
    // The press at (0.8, 1) was (0.2, 0.5) away from the corner, and that offset is added to each
    // later point: (0.6, 1) gives (0.8, 1.5).
    s.SetDragPoint({0.6f, 1.0f});
    EXPECT_NEAR(s.dragPoint().x, 0.8f, 1e-6) << "the corner keeps its offset from the finger";
    EXPECT_NEAR(s.dragPoint().y, 1.5f, 1e-6);
    // The hinge is at -1 and the width is 2, so the corner stops at -3.
    s.SetDragPoint({-9, 1.0f});
    EXPECT_NEAR(s.dragPoint().x, -3, 1e-5) << "never further than a width from the hinge";
    EXPECT_EQ(s.progress(), 1.0f);
}

TEST_F(PageCurlTest, TheSheetFoldsAlongTheBisector) {
    PageCurlSheet s;
    s.size = {2, 3};
    s.curlRadius = 0;
    // Taking the corner from x = 1 to x = 0 puts the fold at x = 0.5. Points left of it stay where
    // they are; points right of it are mirrored and show their back.
    s.SetDragPoint({0, -1.5f});
    Vector2 c = s.Deform({1, -1.5f});
    EXPECT_NEAR(c.x, 0, 1e-5) << "a flat fold puts the corner on the drag point";
    EXPECT_NEAR(c.y, -1.5f, 1e-5);
    // Starts as true so that the check for false proves Deform wrote it.
    bool back = true;
    EXPECT_EQ(s.Deform({-0.5f, 0}, nullptr, &back), Vector2(-0.5f, 0));
    EXPECT_FALSE(back);
    s.Deform({0.9f, -1.4f}, nullptr, &back);
    EXPECT_TRUE(back);

    // With a curl the corner falls short by the paper round the cylinder.
    s.curlRadius = 0.1f;
    // Progress is 0.25, so the radius is 0.1 * 2 * 0.75 = 0.15. Half a turn round the cylinder
    // uses up pi * 0.15, about 0.471.
    const float r = 0.1f * 2 * (1 - s.progress());
    c = s.Deform({1, -1.5f});
    EXPECT_NEAR(c.x, Mathf::PI * r, 1e-4);

    std::vector<PageCurlSheet::Cell> cells;
    s.BuildMesh(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Color::white(), cells);
    ASSERT_EQ(cells.size(), static_cast<size_t>(s.columns * s.rows));
    bool seenBack = false;
    // Cells are drawn in list order, so no front cell may follow a back cell.
    for (const auto& cell : cells) {
        if (cell.back)
            seenBack = true;
        else
            EXPECT_FALSE(seenBack) << "the folded part is drawn last, on top";
    }
    EXPECT_TRUE(seenBack);
}

TEST_F(PageCurlTest, PointerDragsThroughTheMainCamera) {
    SceneObject* camObject = SceneObject::Create("Camera");
    camObject->SetTag("MainCamera");
    camObject->transform()->SetPosition({0, 0, -10});
    auto* cam = camObject->Add<Camera>();
    cam->SetOrthographicSize(5);
    if (cam->pixelWidth() <= 0) GTEST_SKIP() << "no screen size without a graphics device";
    PageCurl* pc = Make();
    pc->SetUsePointer(true);
    // Takes a point on the page to screen pixels, so the pointer positions fit whatever screen
    // size the camera has.
    auto screen = [&](Vector2 local) {
        return cam->WorldToScreenPoint(pc->transform()->TransformPoint(Vector3(local)));
    };
    // The press is (0.1, -0.1) from the bottom corner, so the move puts the corner at (-1.5,
    // -1.5), progress 0.625, which is past the threshold.
    Vector3 a = screen({0.9f, -1.4f}), b = screen({-1.6f, -1.4f});
    InputFeed::PointerDown(a.x, a.y);
    // Each pointer event gets a frame of its own, in which the component reads it.
    Frames(1);
    EXPECT_TRUE(pc->sheet().dragging());
    InputFeed::PointerMove(b.x, b.y);
    Frames(1);
    InputFeed::PointerUp(b.x, b.y);
    Frames(1);
    EXPECT_EQ(flips, 1);
}

}  // namespace

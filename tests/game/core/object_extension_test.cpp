/*
 * Drives BindEvent and the show and hide helpers with simulated pointer input. BindEvent makes a
 * scene object clickable: it reuses a button that is there or adds one, and adds an invisible
 * raycast target when the object has neither a button nor a graphic to take hits. Further actions
 * join the earlier ones on the same button. Clicks go through the input feed to the canvas, so the
 * boxes have to lie where the clicks land.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/empty_raycast.h"
#include "game/core/object_extension.h"
#include "engine/input/input_feed.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/game/core/core_fixture.h"

using Engine::SceneObject;

namespace {

// A 1080 x 1920 overlay canvas at scale 1 (canvas units = screen pixels).
class BindEventTest : public CoreTesting::CoreTest {
  protected:
    BindEventTest() {
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        canvasObject = SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvasObject->Add<Engine::Canvas>()->UpdateRoot();
    }
    // A box whose bottom-left corner is at `pos`, `size` big.
    SceneObject* Box(const std::string& name, Engine::Vector2 pos, Engine::Vector2 size) {
        // Anchors and pivot sit at the bottom-left, so pos and size are the pixel rectangle
        // itself: {100, 100} with {300, 200} covers x 100..400 and y 100..300.
        auto* o = SceneObject::CreateWith<Engine::RectTransform>(name, canvasObject->transform());
        auto* rt = static_cast<Engine::RectTransform*>(o->transform());
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return o;
    }
    void Click(float x, float y) {
        Engine::InputFeed::PointerDown(x, y);
        // Press and release get a frame each, so the event system sees them as two steps of one
        // click.
        Frames(1);
        Engine::InputFeed::PointerUp(x, y);
        Frames(1);
    }
    SceneObject* canvasObject = nullptr;
};

TEST_F(BindEventTest, PlainObjectBecomesAnInvisibleButtonOverItsWholeRect) {
    SceneObject* area = Box("BgArea", {100, 100}, {300, 200});
    int clicks = 0;
    EXPECT_TRUE(ObjectExtension::BindEvent(area, [&] { ++clicks; }));
    auto* raycast = area->Get<EmptyRaycast>();
    ASSERT_NE(raycast, nullptr);
    ASSERT_NE(area->Get<Engine::Button>(), nullptr);
    EXPECT_TRUE(raycast->mesh().vertices.empty()) << "draws nothing";
    // These two points lie near opposite corners, so the whole rectangle has to take hits, not
    // just its middle.
    Click(110, 110);
    Click(390, 290);
    EXPECT_EQ(clicks, 2);
    Click(450, 110);  // outside the rect
    EXPECT_EQ(clicks, 2);
}

TEST_F(BindEventTest, ExistingGraphicsAndButtonsAreKept) {
    SceneObject* withImage = Box("Img", {0, 0}, {50, 50});
    withImage->Add<Engine::Image>();
    ObjectExtension::BindEvent(withImage, nullptr);
    EXPECT_EQ(withImage->Get<EmptyRaycast>(), nullptr);
    EXPECT_EQ(withImage->GetAll<Engine::Button>().size(), 1u);

    SceneObject* withButton = Box("Btn", {0, 0}, {50, 50});
    auto* button = withButton->Add<Engine::Button>();
    std::vector<std::string> calls;
    ObjectExtension::BindEvent(withButton->transform(), [&] { calls.push_back("first"); });
    ObjectExtension::BindEvent(
        button, [&] { calls.push_back("second"); }, false);
    EXPECT_EQ(withButton->GetAll<Engine::Button>().size(), 1u);
    EXPECT_EQ(withButton->Get<EmptyRaycast>(), nullptr) << "an object that already is a button gets nothing";
    button->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // The earlier two actions stay bound, so the Press after this adds two more entries and calls
    // grows from 2 to 4.
    ObjectExtension::BindEvent(button, nullptr);  // an empty action is bound and does nothing
    button->Press();
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(BindEventTest, NullButtonIsReportedNotBound) {
    // The casts choose among the overloads, which a bare nullptr could not. The three calls report
    // the same text, hence the count of 3.
    EXPECT_FALSE(ObjectExtension::BindEvent(static_cast<Engine::Button*>(nullptr), [] {}));
    EXPECT_FALSE(ObjectExtension::BindEvent(static_cast<SceneObject*>(nullptr), [] {}));
    EXPECT_FALSE(ObjectExtension::BindEvent(static_cast<Engine::Transform*>(nullptr), [] {}));
    EXPECT_EQ(log.Count("ObjectExtension: BindEvent button is null"), 3);
}

TEST_F(BindEventTest, HiddenByScaleTakesNoClicks) {
    SceneObject* panel = Box("Panel", {0, 0}, {200, 200});
    int clicks = 0;
    ObjectExtension::BindEvent(panel, [&] { ++clicks; });
    ObjectExtension::SetHide(panel);
    Click(50, 50);
    EXPECT_EQ(clicks, 0);
    // The action bound before hiding is still there after SetShow, so no second BindEvent is
    // needed.
    ObjectExtension::SetShow(panel);
    Click(50, 50);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

// The step hint: the text a tool asks for slides down from the top and away again when the tool
// is done; an opening or closing replaces the slide under way.
#include "game/makeover/steps_description_ui.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "game/makeover/tools/tool_kit.h"
#include "tests/game/screens/screens_fixture.h"

namespace {

using namespace ScreensTesting;

class StepHintTest : public ScreensTest {
  protected:
    StepHintTest() {
        lang->OnInit(
            "Key\tEnglish\tChineseSimplified\n"
            "ID_133\tBrush it evenly over her face.\t在脸上均匀地刷一遍。\n"
            "ID_141\tPick a lipstick and paint her lips.\t选一款口红，涂在嘴唇上。\n");
    }
    StepsDescriptionUI* Hint() const { return mgr->GetUI<StepsDescriptionUI>(); }
    float Y() const { return Hint()->transform()->localPosition().y; }
    std::string Text() const { return Hint()->descriptionText ? Hint()->descriptionText->text() : "?"; }
};

TEST_F(StepHintTest, AToolsHintSlidesInAndAwayWhenTheToolIsDone) {
    ToolKit::OpenStepHint("ID_141");
    ASSERT_TRUE(Hint());
    EXPECT_TRUE(Hint()->activeSelf());
    EXPECT_EQ(Text(), "Pick a lipstick and paint her lips.");
    EXPECT_FLOAT_EQ(Y(), StepsDescriptionUI::kAwayY);  // it starts out of sight
    FramesFor(0.25);
    EXPECT_NEAR(Y(), (StepsDescriptionUI::kAwayY + StepsDescriptionUI::kShownY) / 2, 2);  // linear
    FramesFor(0.3);
    EXPECT_FLOAT_EQ(Y(), StepsDescriptionUI::kShownY);

    mgr->OnClose<StepsDescriptionUI>();
    FramesFor(0.25);
    EXPECT_TRUE(Hint()->activeSelf());  // still sliding
    EXPECT_EQ(Text(), "Pick a lipstick and paint her lips.");
    FramesFor(0.3);
    EXPECT_FALSE(Hint()->activeSelf());
    EXPECT_FLOAT_EQ(Y(), StepsDescriptionUI::kAwayY);
    EXPECT_EQ(Text(), "");
}

TEST_F(StepHintTest, AHintOpenedAgainWhileSlidingAwayStaysShownWithTheNewText) {
    ToolKit::OpenStepHint("ID_141");
    FramesFor(0.6);
    mgr->OnClose<StepsDescriptionUI>();
    FramesFor(0.2);
    ToolKit::OpenStepHint("ID_133");
    FramesFor(1.2);  // long past the end of the abandoned close
    EXPECT_TRUE(Hint()->activeSelf());
    EXPECT_FLOAT_EQ(Y(), StepsDescriptionUI::kShownY);
    EXPECT_EQ(Text(), "Brush it evenly over her face.");
}

}  // namespace

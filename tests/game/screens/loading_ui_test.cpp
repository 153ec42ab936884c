// The loading overlay: its fill, the callback exactly at 1, the tip and the fade-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/loading_ui.h"
#include "tests/game/screens/screens_fixture.h"

using Core::Base::UI::UIArgs;

namespace {

// Records the analytics events and counts the end callbacks of an overlay opened through the
// screen manager. Time moves only through the frames a test runs, so the checks can fall just
// before and just after a fill or a fade ends.
class LoadingUITest : public ScreensTesting::ScreensTest {
  protected:
    LoadingUITest() {
        ScreenLinks::hooks().logCustomEvent = [this](const std::string& name,
                                                     const ScreenLinks::EventValues& values) {
            events.push_back({name, values});
        };
    }
    // The callback adds to the shared counter, so a test that opens the overlay several times has
    // to reset ends itself.
    LoadingUI* OpenWithCallback() {
        return mgr->OnOpen<LoadingUI>(UIArgs::Of([this] { ++ends; }));
    }
    struct Event {
        std::string name;
        ScreenLinks::EventValues values;
    };
    std::vector<Event> events;
    int ends = 0;
};

TEST_F(LoadingUITest, OpensFullAndEmptyWithOneOfTheThreeTips) {
    // The overlay does not exist until it is first opened.
    EXPECT_EQ(mgr->GetUI<LoadingUI>(), nullptr);
    LoadingUI* ui = OpenWithCallback();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->canvasGroup->alpha(), 1);
    EXPECT_EQ(ui->imgProgress->fillAmount(), 0);
    const std::string key = ui->tipKey();
    // Which tip is shown may differ from run to run, so the test accepts any of the three keys and
    // looks up the expected text by the key it got.
    EXPECT_TRUE(key == "ID_20" || key == "ID_21" || key == "ID_22") << key;
    EXPECT_EQ(ui->txtTips->text(), lang->GetLocalizedValue(key));
    EXPECT_EQ(ui->txtTips->font(), lang->CurFont());
}

TEST_F(LoadingUITest, TheFillMovesToTheProgressInHalfASecond) {
    LoadingUI* ui = OpenWithCallback();
    ui->UpdateImgProgress(0.4f);
    FramesFor(0.25);
    EXPECT_GT(ui->imgProgress->fillAmount(), 0.0f);
    EXPECT_LT(ui->imgProgress->fillAmount(), 0.4f);
    FramesFor(0.25);
    EXPECT_NEAR(ui->imgProgress->fillAmount(), 0.4f, 1e-5);
    // A new target takes another half second from where the fill stands, here from 0.4 down to 0.
    ui->UpdateImgProgress(-3);
    FramesFor(0.5);
    EXPECT_EQ(ui->imgProgress->fillAmount(), 0.0f) << "clamped to 0";
    EXPECT_EQ(ends, 0);
}

TEST_F(LoadingUITest, TheCallbackRunsWhenTheFillReachesExactlyOne) {
    struct Case {
        float progress;
        int ends;
    };
    // 1.5 is clamped to 1 and counts as full, while 0.999 is not rounded up and never runs the
    // callback. The checks at 0.45 s and 0.55 s enclose the half-second move, and the further
    // second shows that nothing runs late or twice.
    for (Case c : {Case{1.0f, 1}, Case{1.5f, 1}, Case{0.999f, 0}}) {
        ends = 0;
        LoadingUI* ui = OpenWithCallback();
        ui->UpdateImgProgress(c.progress);
        FramesFor(0.45);
        EXPECT_EQ(ends, 0) << c.progress << ": not before the fill arrives";
        FramesFor(0.1);
        EXPECT_EQ(ends, c.ends) << c.progress;
        FramesFor(1.0);
        EXPECT_EQ(ends, c.ends) << c.progress;
    }
}

// The callback is not used up by its first run, and a fill already at 1 still runs it when asked
// for 1 again.
TEST_F(LoadingUITest, EveryCallWithOneRunsTheCallbackAgain) {
    LoadingUI* ui = OpenWithCallback();
    ui->UpdateImgProgress(1);
    FramesFor(0.6);
    ui->UpdateImgProgress(1);
    FramesFor(0.6);
    EXPECT_EQ(ends, 2);
}

TEST_F(LoadingUITest, WithoutACallbackTheFullFillRunsNothing) {
    // Only a single callable argument is taken as the callback: no argument, a string and a pair
    // of callables all leave it empty.
    for (UIArgs args : {UIArgs(), UIArgs::Of("not a callback"), UIArgs::Of([] {}, [] {})}) {
        LoadingUI* ui = mgr->OnOpen<LoadingUI>(args);
        EXPECT_FALSE(ui->_animaEndCb);
        ui->UpdateImgProgress(1);
        FramesFor(0.6);
    }
    EXPECT_EQ(ends, 0);
}

TEST_F(LoadingUITest, CloseFadesForASecondThenHidesAndClearsTheTip) {
    LoadingUI* ui = OpenWithCallback();
    FramesFor(2.0);
    mgr->OnClose<LoadingUI>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "loading");
    ASSERT_EQ(events[0].values.size(), 1u);
    EXPECT_EQ(events[0].values[0].first, "wait");
    // The wait is measured up to the close request, so the fade is not part of it. One frame of
    // tolerance covers the frame steps.
    EXPECT_NEAR(events[0].values[0].second, 2.0, 1.0 / 60 + 1e-6) << "from the open to the close request";
    FramesFor(0.5);
    EXPECT_TRUE(ui->activeSelf()) << "still up (and catching touches) while it fades";
    EXPECT_GT(ui->canvasGroup->alpha(), 0.0f);
    EXPECT_LT(ui->canvasGroup->alpha(), 1.0f);
    mgr->OnClose<LoadingUI>();
    EXPECT_EQ(events.size(), 1u) << "a second close while fading is ignored";
    // This is 1.05 s after the first close. Had the second close restarted the fade at 0.5 s, the
    // overlay would still be up here.
    FramesFor(0.55);
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_EQ(ui->txtTips->text(), "");
    EXPECT_EQ(mgr->GetUI<LoadingUI>(), ui) << "kept for the next load";
}

TEST_F(LoadingUITest, OpeningAgainWhileTheOldCloseFadesKeepsTheNewLoadOnScreen) {
    LoadingUI* ui = OpenWithCallback();
    mgr->OnClose<LoadingUI>();
    FramesFor(0.5);
    OpenWithCallback();
    // Runs to 1.5 s after the close, past the 1 s at which the old fade would have hidden the
    // overlay and cleared its tip.
    FramesFor(1.0);
    EXPECT_TRUE(ui->activeSelf());
    EXPECT_EQ(ui->canvasGroup->alpha(), 1);
    EXPECT_FALSE(ui->txtTips->text().empty());
}

}  // namespace

// Toasts: pooled objects that rise, fade and go back to the pool; and the top banner.
#include <gtest/gtest.h>

#include <string>

#include "game/core/object_pool.h"
#include "game/core/util.h"
#include "engine/audio/audio_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/notification_mgr_ui.h"
#include "game/screens/tips_mgr_ui.h"
#include "tests/game/screens/screens_fixture.h"

using Engine::SceneObject;

namespace {

// The fixture opens the toast layer before the test body runs, so a test starts with an empty
// queue. Only the first test checks the pointer for null; the others use it directly.
class TipsTest : public ScreensTesting::ScreensTest {
  protected:
    TipsTest() { layer = mgr->OnOpen<TipsMgrUI>(); }
    // Counts pooled objects, not toasts on screen: one that has gone back to the pool is inactive
    // but still listed. Tests therefore check activeSelf() as well as the size.
    std::vector<SceneObject*> Toasts() { return ObjectPool::Ins().Members("Tip"); }
    TipsMgrUI* layer = nullptr;
};

TEST_F(TipsTest, TheLayerStaysUpAndUtilShowTipsReachesIt) {
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(TipsMgrUI::Ins(), layer);
    EXPECT_TRUE(layer->activeSelf()) << "the toast layer never hides itself";
    Util::ShowTips("Saved to your album!");
    auto toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->transform()->parent(), layer->transform());
    EXPECT_EQ(toasts[0]->Get<Tip>()->txt->text(), "Saved to your album!");
}

TEST_F(TipsTest, AToastRisesFadesAndReturnsToThePoolAfterThreeAndAHalfSeconds) {
    layer->ShowTip("one");
    Tip* tip = Toasts()[0]->Get<Tip>();
    EXPECT_EQ(tip->rectTrans->anchoredPosition(), (Engine::Vector2{0, 600})) << "nothing to keep clear of";
    EXPECT_EQ(tip->canvasGroup->alpha(), 0);
    FramesFor(0.5);
    EXPECT_NEAR(tip->canvasGroup->alpha(), 1, 1e-4);
    // 2.5 s in all, by which time the rise is complete and the toast stands kRise above its
    // starting 600.
    FramesFor(2.0);
    EXPECT_NEAR(tip->rectTrans->anchoredPosition().y, 600 + Tip::kRise, 1e-3);
    FramesFor(0.5);
    EXPECT_TRUE(tip->sceneObject()->activeSelf()) << "holds for half a second at the top";
    EXPECT_NEAR(tip->canvasGroup->alpha(), 1, 1e-4);
    // 3.45 s in all; the 0.1 s after it makes 3.55 s, so the two checks bracket the 3.5 s end.
    FramesFor(0.45);
    EXPECT_TRUE(tip->sceneObject()->activeSelf());
    FramesFor(0.1);
    EXPECT_FALSE(tip->sceneObject()->activeSelf()) << "back in the pool";
}

// A second toast waits for the first to go, in the same object; the same words asked for again
// while they are up are not shown twice.
TEST_F(TipsTest, OneToastAtATimeTheNextWaitsAndTheSameWordsShowOnce) {
    layer->ShowTip("first");
    FramesFor(1.0);
    layer->ShowTip("second");
    // Both repeats must be dropped: "first" is on screen and "second" is already waiting. If
    // either were queued, the object would still be active at the end of the test.
    layer->ShowTip("first");
    layer->ShowTip("second");
    auto toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u) << "the second waits";
    Tip* tip = toasts[0]->Get<Tip>();
    EXPECT_EQ(tip->txt->text(), "first");
    // 1.0 + 2.55 = 3.55 s, just past the first toast's 3.5 s. The second has then been rising for
    // about 0.05 s, hence the tolerance of a twentieth of kRise.
    FramesFor(2.55);
    EXPECT_TRUE(tip->sceneObject()->activeSelf());
    EXPECT_EQ(tip->txt->text(), "second") << "shown as the first went";
    EXPECT_NEAR(tip->rectTrans->anchoredPosition().y, 600, Tip::kRise * 0.05f) << "rising from the start";
    FramesFor(3.6);
    EXPECT_FALSE(tip->sceneObject()->activeSelf()) << "nothing more was waiting";
    EXPECT_EQ(Toasts().size(), 1u);
}

// A toast whose rise would pass over a button stands clear of it, nearest its own place.
TEST_F(TipsTest, AToastRisesClearOfTheButtonsBelowIt) {
    auto* screen = SceneObject::CreateWith<Engine::RectTransform>("Screen", layer->transform()->parent());
    auto* rt = static_cast<Engine::RectTransform*>(screen->transform());
    rt->SetAnchors({0.5f, 0}, {0.5f, 0});
    rt->SetSizeDelta({600, 160});
    // The button is 160 high and centred on 680, so it covers 600 to 760, the two limits in the
    // check below.
    rt->SetAnchoredPosition({0, 680});  // across the toast's rise from 600
    screen->Add<Engine::Image>();
    screen->Add<Engine::Button>();
    FramesFor(0.1);
    layer->ShowTip("clear of the button");
    Tip* tip = Toasts()[0]->Get<Tip>();
    const float y = tip->rectTrans->anchoredPosition().y;
    const float half = tip->rectTrans->rect().height / 2;
    // The whole path counts, from the toast's lower edge at the start to its upper edge at the top
    // of the rise. It must end at or below 600 or begin at or above 760.
    EXPECT_TRUE(y + Tip::kRise + half <= 600 || y - half >= 760) << y;
    // Lets the first toast leave, since a second one asked for earlier would wait. With the button
    // inactive, the next toast goes back to 600.
    FramesFor(3.6);
    screen->SetActive(false);
    layer->ShowTip("nothing below");
    EXPECT_EQ(Toasts()[0]->Get<Tip>()->rectTrans->anchoredPosition().y, 600);
}

TEST_F(TipsTest, EachToastPlaysItsSoundUnlessSoundsAreSwitchedOff) {
    layer->tipSound = TestSupport::SilentClip("pop", 0.2);
    layer->ShowTip("one");
    // Longer than one toast's 3.5 s, so "two" starts, and sounds, within the call instead of
    // waiting in the queue.
    FramesFor(3.6);
    layer->ShowTip("two");
    EXPECT_EQ(Engine::SilentAudio()->PlayCount("pop"), 2);
    FramesFor(3.6);
    audio->SetSoundsOnOff(false, true);
    layer->ShowTip("three");
    // The count is cumulative, so it staying at 2 shows that the third toast made no sound.
    EXPECT_EQ(Engine::SilentAudio()->PlayCount("pop"), 2);
}

TEST_F(TipsTest, WithoutALayerUtilShowTipsShowsNothing) {
    // Ins() has to be null straight away, with no frame in between. The fixture's layer pointer is
    // dead from here on and must not be used.
    SceneObject::DestroyImmediate(layer->sceneObject());
    EXPECT_EQ(TipsMgrUI::Ins(), nullptr);
    Util::ShowTips("nobody hears this");
    EXPECT_TRUE(Toasts().empty());
}

class BannerTest : public ScreensTesting::ScreensTest {};

TEST_F(BannerTest, TheBannerSlidesDownHoldsSlidesBackAndClosesItselfAfterEightSeconds) {
    auto* banner = mgr->OnOpen<NotificationMgrUI>(Core::Base::UI::UIArgs::Of("Character completed!"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->msgText->text(), "Character completed!");
    EXPECT_EQ(banner->transform()->localPosition().y, 50);
    FramesFor(1.2);
    // The banner starts at y = 50 and comes down to 250 plus the notch size below zero, so a
    // taller notch pushes it further down.
    EXPECT_NEAR(banner->transform()->localPosition().y, -(250 + banner->notchSize), 1e-3)
        << "the eased timeline is in its 3 s hold already";
    // 1.2 + 6.7 = 7.9 s, still open; the next 0.2 s makes 8.1 s, past the close at 8 s.
    FramesFor(6.7);
    EXPECT_TRUE(banner->activeSelf());
    FramesFor(0.2);
    EXPECT_FALSE(banner->activeSelf()) << "closed itself";
    EXPECT_NEAR(banner->transform()->localPosition().y, 50, 1e-3);
}

TEST_F(BannerTest, OpeningAgainRestartsSoTheFirstBannersCloseNeverCutsTheSecondShort) {
    auto* banner = mgr->OnOpen<NotificationMgrUI>(Core::Base::UI::UIArgs::Of("one"));
    FramesFor(6.0);
    mgr->OnOpen<NotificationMgrUI>(Core::Base::UI::UIArgs::Of("two"));
    EXPECT_EQ(banner->transform()->localPosition().y, 50);
    // 9 s after the first opening, when that banner's own close at 8 s would have fired, but just
    // 3 s into the second.
    FramesFor(3.0);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(banner->msgText->text(), "two");
    // 8.1 s after the second opening. The same pointer serves throughout because opening again
    // reuses the banner object.
    FramesFor(5.1);
    EXPECT_FALSE(banner->activeSelf());
}

}  // namespace

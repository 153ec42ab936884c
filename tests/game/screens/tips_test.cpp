// Toasts: pooled objects that rise, fade and go back to the pool; and the top banner.
#include <gtest/gtest.h>

#include <string>

#include "game/core/object_pool.h"
#include "game/core/util.h"
#include "engine/audio/audio_backend.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/notification_mgr_ui.h"
#include "game/screens/tips_mgr_ui.h"
#include "tests/game/screens/screens_fixture.h"

using Engine::SceneObject;

namespace {

class TipsTest : public ScreensTesting::ScreensTest {
  protected:
    TipsTest() { layer = mgr->OnOpen<TipsMgrUI>(); }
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
    EXPECT_EQ(tip->rectTrans->anchoredPosition(), (Engine::Vector2{0, 600}));
    EXPECT_EQ(tip->canvasGroup->alpha(), 0);
    FramesFor(0.5);
    EXPECT_NEAR(tip->canvasGroup->alpha(), 1, 1e-4);
    FramesFor(2.0);
    EXPECT_NEAR(tip->rectTrans->anchoredPosition().y, Tip::hidePosY, 1e-3);
    FramesFor(0.5);
    EXPECT_TRUE(tip->sceneObject()->activeSelf()) << "holds for half a second at the top";
    EXPECT_NEAR(tip->canvasGroup->alpha(), 1, 1e-4);
    FramesFor(0.45);
    EXPECT_TRUE(tip->sceneObject()->activeSelf());
    FramesFor(0.1);
    EXPECT_FALSE(tip->sceneObject()->activeSelf()) << "back in the pool";
}

TEST_F(TipsTest, TwoToastsASecondApartUseTwoObjectsAndAThirdReusesTheFirstFreedOne) {
    layer->ShowTip("first");
    FramesFor(1.0);
    layer->ShowTip("second");
    auto toasts = Toasts();
    ASSERT_EQ(toasts.size(), 2u) << "the first is still up: no reuse";
    Tip* first = toasts[0]->Get<Tip>();
    Tip* second = toasts[1]->Get<Tip>();
    FramesFor(1.5);
    EXPECT_NEAR(first->rectTrans->anchoredPosition().y, Tip::hidePosY, 1e-3);
    FramesFor(1.05);
    EXPECT_FALSE(first->sceneObject()->activeSelf());
    EXPECT_TRUE(second->sceneObject()->activeSelf());
    EXPECT_NEAR(second->rectTrans->anchoredPosition().y, Tip::hidePosY, 1e-3);

    layer->ShowTip("third");
    EXPECT_EQ(Toasts().size(), 2u);
    EXPECT_TRUE(first->sceneObject()->activeSelf()) << "the freed toast is reused";
    EXPECT_EQ(first->txt->text(), "third");
    EXPECT_EQ(first->rectTrans->anchoredPosition(), (Engine::Vector2{0, 600}));
    FramesFor(1.0);
    EXPECT_FALSE(second->sceneObject()->activeSelf());
}

TEST_F(TipsTest, EachToastPlaysItsSoundUnlessSoundsAreSwitchedOff) {
    layer->tipSound = TestSupport::SilentClip("pop", 0.2);
    layer->ShowTip("one");
    layer->ShowTip("two");
    EXPECT_EQ(Engine::SilentAudio()->PlayCount("pop"), 2);
    audio->SetSoundsOnOff(false, true);
    layer->ShowTip("three");
    EXPECT_EQ(Engine::SilentAudio()->PlayCount("pop"), 2);
}

TEST_F(TipsTest, WithoutALayerUtilShowTipsShowsNothing) {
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
    EXPECT_NEAR(banner->transform()->localPosition().y, -(250 + banner->notchSize), 1e-3)
        << "the eased timeline is in its 3 s hold already";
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
    FramesFor(3.0);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(banner->msgText->text(), "two");
    FramesFor(5.1);
    EXPECT_FALSE(banner->activeSelf());
}

}  // namespace

// The grade badge: its arc, its place on the home screen, the fill after the match rate on
// the character result, and the grade rise with its celebration.
#include <gtest/gtest.h>

#include <string>

#include "game/core/util.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/anim/skeleton_data.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/grade_data_model.h"
#include "game/screens/grade_view.h"
#include "game/core/links/model_links.h"
#include "game/screens/upgrade_anim.h"
#include "tests/game/screens/screens_fixture.h"

using namespace VivoZa::Scripts::UI::GradeView;

namespace {

// Fixture that gives each test a reset grade model, reset model links, a language table with two
// grade titles added and a ray mask object whose active flag shows whether input is blocked. A
// test that needs a certain grade calls Store before Badge, so the stored grade and experience are
// in place when the badge initialises.
class GradeViewTest : public ScreensTesting::ScreensTest {
  protected:
    GradeViewTest() {
        GradeDataModel::ResetForTests();
        ModelLinks::ResetForTests();
        lang->OnInit(std::string(ScreensTesting::kLanguageTable) +
                     "ID_175\tBeginner Stylist\t见习造型师\nID_176\tJunior Stylist\t初级造型师\n");
        rayMask = Engine::SceneObject::Create("RayMask");
        // The provider captures this fixture, so the destructor must clear it; a provider left
        // behind would read a member of a fixture that is gone.
        Util::SetRayMaskProvider([this] { return rayMask; });
    }
    ~GradeViewTest() override {
        Util::SetRayMaskProvider({});
        GradeDataModel::ResetForTests();
    }
    // Uses EXPECT_NE and an early return because a gtest ASSERT cannot be used in a function that
    // returns a value. A failed creation therefore comes back as null, and callers have to check
    // the pointer themselves. The skeleton is supplied before OnInit, and only when the
    // celebration has no valid one yet.
    GradeView* Badge(Position where) {
        GradeView* view = GradeView::Create(canvasObject->transform());
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        // The test program has no asset-reference resolver: hand the celebration its skeleton.
        if (view->upgradeAnim && view->upgradeAnim->upgradeAnim && !view->upgradeAnim->upgradeAnim->valid())
            view->upgradeAnim->upgradeAnim->SetSkeletonData(
                Engine::Resources::Load<Engine::SkeletonData>("SpriteAtlas/UpgradeAnim"));
        view->OnInit(where);
        return view;
    }
    static void Store(int grade, int exp) {
        Engine::Prefs::SetInt(GradeDataModel::GradeKey, grade);
        Engine::Prefs::SetInt(GradeDataModel::ExpKey, exp);
    }
    // The raw fill of the image, not the experience ratio. The arc uses only part of the circle,
    // so compare it with ArcFillOf(ratio), not with the ratio itself.
    static float Fill(GradeView* v) { return v->imgProgressbar->fillAmount(); }
    static float Scale(GradeView* v) { return v->bodyRectTransform->localScale().x; }

    Engine::SceneObject* rayMask = nullptr;
};

TEST(GradeViewArc, FillAndMarkerFollowTheRatioWithinItsBounds) {
    struct Case {
        float value, fill, angle;
    } cases[] = {{0, 0.113f, 139},
                 {0.5f, 0.4485f, 18.45f},
                 {1, 0.784f, -102.1f},
                 {-1, 0.113f, 139},
                 {3, 0.784f, -102.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(GradeView::ArcFillOf(c.value), c.fill, 1e-4);
        EXPECT_NEAR(GradeView::MarkerAngleOf(c.value), c.angle, 1e-3);
    }
    // The name is the key looked up in the skeleton data, so this spelling has to stay in step
    // with the asset.
    EXPECT_EQ(UpgradeAnim::AnimationName(3), "leve3");
}

TEST_F(GradeViewTest, TheCelebrationHasAnAnimationForEveryRise) {
    auto data = Engine::Resources::Load<Engine::SkeletonData>("SpriteAtlas/UpgradeAnim");
    ASSERT_NE(data, nullptr);
    // Starts at 2 because the animation is named after the grade reached: the rise from grade 1
    // plays the one for grade 2.
    for (int grade = 2; grade <= GradeDataModel::MaxGrade; ++grade) {
        SCOPED_TRACE(grade);
        EXPECT_TRUE(data->HasAnimation(UpgradeAnim::AnimationName(grade)));
        EXPECT_GT(data->AnimationDuration(UpgradeAnim::AnimationName(grade)), 1.5f);
    }
}

TEST_F(GradeViewTest, TheHomeBadgeSitsTopLeftAndFollowsEveryGainAtOnce) {
    // Grade 1 takes 10 experience, so 5 is a ratio of 0.5.
    Store(1, 5);
    GradeView* view = Badge(Position::HomePageUI);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->txtTitle->text(), "Beginner Stylist");
    EXPECT_NEAR(Fill(view), GradeView::ArcFillOf(0.5f), 1e-4);
    EXPECT_NEAR(view->sliderMask->localEulerAngles().z, GradeView::MarkerAngleOf(0.5f), 1e-2);
    // An anchor of (0, 1) is the parent's top left corner with y pointing up, so the position
    // below means 200 to the right and 150 down.
    EXPECT_EQ(view->bodyRectTransform->anchorMin(), (Engine::Vector2{0, 1}));
    EXPECT_EQ(view->bodyRectTransform->anchoredPosition(), (Engine::Vector2{200, -150}));
    EXPECT_FLOAT_EQ(Scale(view), 0.8f);

    GradeDataModel::Ins().AddExp(6);  // 11 of 10: grade 2 with 1 carried over
    EXPECT_EQ(view->txtTitle->text(), "Junior Stylist") << "off the result screen the badge just refreshes";
    // Grade 2 takes 15, so the 1 carried over gives a fill of 0.113 + 0.671 / 15, about 0.158. No
    // frame runs after AddExp, so the refresh has to happen inside that call.
    EXPECT_NEAR(Fill(view), GradeView::ArcFillOf(1.0f / 15), 1e-4);
}

TEST_F(GradeViewTest, OnTheResultTheArcFillsAfterTheMatchRateThenTheBlockLifts) {
    Store(1, 0);
    GradeView* view = Badge(Position::RoleFinishUI);
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(Fill(view), GradeView::ArcFillOf(0), 1e-4);

    // The call returns the experience granted. A score of 60 gives 5, which is half of grade 1's
    // 10 and so the half arc expected below.
    EXPECT_EQ(GradeDataModel::Ins().AddExpByScore(60), 5);
    FramesFor(0.75);
    EXPECT_NEAR(Scale(view), 1.4f, 1e-3) << "the badge grows before its arc moves";
    EXPECT_LT(Fill(view), GradeView::ArcFillOf(0.5f));
    EXPECT_TRUE(rayMask->activeSelf()) << "input stays blocked while the badge counts";

    // Times add up from the gain: the growth is checked at 0.75 s, the finished arc at 2.95 s, and
    // the return to normal size at 3.75 s.
    FramesFor(2.2);
    EXPECT_NEAR(Fill(view), GradeView::ArcFillOf(0.5f), 1e-4);
    FramesFor(0.8);
    EXPECT_NEAR(Scale(view), 1.0f, 1e-3);
    EXPECT_FALSE(rayMask->activeSelf()) << "the result screen's input block is lifted at the end";
    EXPECT_EQ(view->txtTitle->text(), "Beginner Stylist");
}

TEST_F(GradeViewTest, AGradeRiseFillsTheArcPlaysTheCelebrationAndShowsTheNewGrade) {
    Store(1, 8);
    GradeView* view = Badge(Position::RoleFinishUI);
    ASSERT_NE(view, nullptr);
    UpgradeAnim* anim = view->upgradeAnim.Get();
    ASSERT_NE(anim, nullptr);
    ASSERT_TRUE(anim->canvasGroupBgBlack);
    // The cover is hidden by a scale of 0, so its scale tells whether it shows; the end of the
    // test checks the same value.
    EXPECT_EQ(anim->canvasGroupBgBlack->transform()->localScale().x, 0) << "the cover waits hidden";

    GradeDataModel::Ins().AddExpByScore(95);  // +15: grade 2 with 13 of 15
    // The model reaches grade 2 at once, before a frame has run, while the badge still has the old
    // grade to animate away from. From 8 + 15 = 23, grade 1 uses up 10 and 13 remain.
    ASSERT_EQ(GradeDataModel::Ins().CurGrade(), 2);
    FramesFor(0.3);
    EXPECT_NEAR(Scale(view), 1.0f, 1e-3) << "with a rise the badge waits 0.3 s before it grows";

    // Grow (0.3 + 0.7 s), the arc to full (~1 s), pop and fade (0.8 s).
    for (int i = 0; i < 60 * 4 && !anim->playing(); ++i) Frames(1);
    // The loop above stops after 240 frames, 4 s at 60 a second, against about 2.8 s expected. A
    // celebration that never starts thus fails here instead of hanging the test.
    ASSERT_TRUE(anim->playing()) << "the celebration starts once the badge has faded";
    EXPECT_NEAR(Fill(view), GradeView::ArcFillOf(1), 1e-4) << "the arc fills up to the rise";
    EXPECT_EQ(Scale(view), 0) << "the badge is hidden behind the celebration";
    FramesFor(0.3);
    EXPECT_NEAR(anim->canvasGroupBgBlack->alpha(), 1, 1e-3);
    EXPECT_EQ(anim->canvasGroupBgBlack->transform()->localScale().x, 1);
    ASSERT_TRUE(anim->upgradeAnim && anim->upgradeAnim->valid());
    {
        ASSERT_NE(anim->upgradeAnim->state()->GetCurrent(0), nullptr);
        EXPECT_EQ(anim->upgradeAnim->state()->GetCurrent(0)->animation()->name, "leve2");
    }
    // Both titles are needed at once: the new one moves in while the old one moves out.
    EXPECT_EQ(anim->txtTitleMoveIn->text(), "Junior Stylist");
    EXPECT_EQ(anim->txtTitleMoveOut->text(), "Beginner Stylist");
    EXPECT_TRUE(rayMask->activeSelf());

    for (int i = 0; i < 60 * 6 && anim->playing(); ++i) Frames(1);
    EXPECT_FALSE(anim->playing()) << "the celebration ends";
    EXPECT_EQ(anim->canvasGroupBgBlack->transform()->localScale().x, 0);
    EXPECT_EQ(view->txtTitle->text(), "Junior Stylist");
    // Once the celebration is over the arc shows the new grade's ratio, 0.113 + 0.671 * 13 / 15,
    // about 0.694, and no longer the full arc it had at the rise.
    EXPECT_NEAR(Fill(view), GradeView::ArcFillOf(13.0f / 15), 1e-4);
    EXPECT_NEAR(Scale(view), 1.0f, 1e-3);
    EXPECT_EQ(view->bodyRectTransform->anchoredPosition(), anim->originPos) << "the card lands where it was";
    EXPECT_NEAR(view->bodyCanvasGroup->alpha(), 1, 1e-3);
    EXPECT_FALSE(rayMask->activeSelf());
}

TEST_F(GradeViewTest, ABadgeMissingItsPartsIgnoresGains) {
    Store(1, 0);
    GradeView* view = Badge(Position::RoleFinishUI);
    ASSERT_NE(view, nullptr);
    // Cleared after OnInit, so the badge is already listening when the gain arrives. One missing
    // part is enough to skip the whole animation: a complete badge would have grown to 1.4 by 0.75
    // s, and its arc would move towards 5 of 10.
    view->txtTitle = nullptr;
    GradeDataModel::Ins().AddExp(5);
    FramesFor(1.0);
    EXPECT_NEAR(Scale(view), 1.0f, 1e-3);
    EXPECT_NEAR(Fill(view), GradeView::ArcFillOf(0), 1e-4);
}

TEST_F(GradeViewTest, ADestroyedBadgeLeavesTheModel) {
    GradeView* view = Badge(Position::HomePageUI);
    ASSERT_NE(view, nullptr);
    // Counted after the badge has subscribed and compared with one less, not with zero, so other
    // listeners of the model do not disturb the check.
    const size_t before = GradeDataModel::Ins().OnExpRatioChanged.Count();
    Engine::SceneObject::DestroyImmediate(view->sceneObject());
    EXPECT_EQ(GradeDataModel::Ins().OnExpRatioChanged.Count(), before - 1);
    GradeDataModel::Ins().AddExp(3);  // nothing left to call
}

}  // namespace

// The line-drawing puzzles: the stroke resampled every paintDis along the pointer's path, its
// pinched outline and the collider built from it, the ball released once when the stroke is
// finished and broken by its first contact, and the coverage judge.
#include "game/story/line_draw_components.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_script.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "game/core/jqv_relays.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

class LineDrawTest : public StoryTest {
  protected:
    LineDrawTest() {
        SceneObject* camObj = SceneObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform()->SetLocalPosition({0, 0, -10});
        camera = camObj->Add<Camera>();
        camera->SetOrthographicSize(9.6f);
    }

    // The drop step on a UI object with the drawing panel (a full-screen box) below it and the
    // stroke's line (with an outline collider) as a world object.
    void MakeDrop(bool drawOne = false) {
        SceneObject* lineObj = Build("Line", nullptr, [&](SceneObject& o) {
            strokeLine = o.Add<LineRenderer>();
            strokeLine->SetWidth(0.3f);
            outline = o.Add<PolygonCollider2D>();
        });
        (void)lineObj;
        SceneObject* dropObj = Box("Drop", nullptr, {0, 0, 1080, 1920}, [&](SceneObject& o) {
            drop = o.Add<JQV_Dop>();
            drop->drawOne = drawOne;
            AddRec(o, "called", GameState::OnCall);
            AddRec(o, "right", GameState::OnRight);
        });
        Box("Panel", dropObj->transform(), {0, 0, 1080, 1920}, [&](SceneObject& o) {
            panel = o.Add<PaintPanel>();
            panel->line = strokeLine;
        });
        drop->paintPanel = panel;
        drop->JQV_Start();
    }

    Vector2 Screen(float x, float y) const {
        Vector3 s = camera->WorldToScreenPoint({x, y, 0});
        return {s.x, s.y};
    }

    // Presses at world (x0, y), then moves to each x in turn, one frame each, and releases.
    void Stroke(float x0, float y, const std::vector<float>& xs, bool release = true) {
        InputScript script;
        script.Press(Screen(x0, y));
        for (float x : xs) script.MoveTo(Screen(x, y));
        // The script lets go of what it holds when it ends: a stroke held on waits.
        script.WaitFrames(release ? 1 : 100000);
        if (release) script.Release();
        InputScriptPlayer::Current().Play(std::move(script));
        Frames(static_cast<int>(xs.size()) + 3);
    }

    std::vector<float> Xs() const {
        std::vector<float> xs;
        for (const Vector3& p : panel->drawPoints) xs.push_back(p.x);
        return xs;
    }

    Camera* camera = nullptr;
    LineRenderer* strokeLine = nullptr;
    PolygonCollider2D* outline = nullptr;
    JQV_Dop* drop = nullptr;
    PaintPanel* panel = nullptr;
};

void ExpectXs(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "entry " << i;
}

TEST_F(LineDrawTest, AStrokeIsResampledEveryPaintDisAlongThePointersPath) {
    MakeDrop();
    // 0.3 from the press begins the stroke there; 0.1 more is carried; a move of 0.5 then lays
    // points 0.1 and 0.3 along it and carries 0.2.
    Stroke(0, 0, {0.3f, 0.4f, 0.9f}, false);
    ExpectXs(Xs(), {0.3f, 0.3f, 0.5f, 0.5f, 0.7f, 0.7f});
    EXPECT_NEAR(panel->deltaDisSum, 0.2f, 1e-4f);
    EXPECT_EQ(strokeLine->positionCount(), 6);  // three points, each stored twice
    EXPECT_TRUE(panel->drawing);
    EXPECT_EQ(journal.Take(), "");  // nothing sent before the release

    // The release finishes the stroke (the drop step hears it) and the line stays.
    InputScript up;
    up.Release();
    InputScriptPlayer::Current().Play(std::move(up));
    Frames(2);
    EXPECT_EQ(journal.Take(), "called(Drop)");
    EXPECT_FALSE(panel->drawing);
    EXPECT_FALSE(panel->lastPaintPos.has_value());
    EXPECT_EQ(strokeLine->positionCount(), 6);
}

TEST_F(LineDrawTest, APressWithoutMovementBeyondPaintDisDrawsAndSendsNothing) {
    MakeDrop();
    Stroke(0, 0, {0.1f, 0.15f});
    EXPECT_TRUE(panel->drawPoints.empty());
    EXPECT_EQ(journal.Take(), "");
    EXPECT_FALSE(drop->drawFinish);
}

TEST_F(LineDrawTest, NothingIsDrawnBeforeStartPaint) {
    MakeDrop();
    panel->painting = false;
    Stroke(0, 0, {0.5f, 1.0f});
    EXPECT_TRUE(panel->drawPoints.empty());
    EXPECT_FALSE(drop->drawFinish);
}

TEST_F(LineDrawTest, AZeroSpacingIsRefusedInsteadOfLayingPointsForever) {
    MakeDrop();
    panel->paintDis = 0;
    Stroke(0, 0, {0.5f, 1.0f}, false);
    EXPECT_FLOAT_EQ(panel->paintDis, PaintPanel::kDefaultPaintDis);
    ExpectXs(Xs(), {0.5f, 0.5f, 0.7f, 0.7f, 0.9f, 0.9f});
    EXPECT_TRUE(log.Contains("paintDis"));
}

TEST_F(LineDrawTest, TheOutlineIsPinchedAtEachPointAndGivesOneTrianglePerSegment) {
    MakeDrop();
    Stroke(0, 0, {0.3f, 0.55f, 0.8f}, false);
    ASSERT_EQ(panel->drawPoints.size(), 6u);  // x = 0.3, 0.5, 0.7
    const std::vector<Vector2> path = outline->GetPath(0);
    // Drawn to the right: the right-hand side (y - 0.15) from the end back, then the left.
    const std::vector<Vector2> want = {{0.7f, 0},      {0.7f, 0},     {0.5f, -0.15f}, {0.5f, 0},
                                       {0.3f, -0.15f}, {0.3f, 0},     {0.3f, 0},      {0.3f, 0.15f},
                                       {0.5f, 0},      {0.5f, 0.15f}, {0.7f, 0},      {0.7f, 0}};
    ASSERT_EQ(path.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(path[i].x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(path[i].y, want[i].y, 1e-4f) << i;
    }
    Frames(2);  // into the world
    EXPECT_EQ(outline->shapeCount(), 2);
    // The outline has no width at the points: the collider is a chain of triangles.
    EXPECT_TRUE(outline->OverlapPoint({0.32f, 0.1f}));
    EXPECT_FALSE(outline->OverlapPoint({0.48f, 0.1f}));
}

TEST_F(LineDrawTest, ADegenerateSegmentGivesNoShape) {
    MakeDrop();
    panel->colliderWidth = 0.3f;
    // A point laid twice (two pairs in the same place): that segment has no length.
    std::vector<Vector3> pts = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0},
                                {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}};
    outline->SetPath(0, panel->GetColliderPath(pts));
    Frames(2);
    EXPECT_EQ(outline->shapeCount(), 2);
    outline->SetPath(0, panel->GetColliderPath({}));
    EXPECT_TRUE(outline->GetPath(0).empty());
    Frames(2);
    EXPECT_EQ(outline->shapeCount(), 0);
}

// ---- the ball drop ----

class BallDropTest : public LineDrawTest {
  protected:
    BallDropTest() {
        MakeDrop();
        Transform* root = drop->transform();
        ballObj = Build("Ball", root, [&](SceneObject& o) {
            ballImage = o.Add<Image>();
            ball = o.Add<Rigidbody2D>();
            ball->SetSimulated(false);
            ball->SetGravityScale(0);
            ballCollider = o.Add<CircleCollider2D>();
            ballCollider->SetRadius(0.25f);
            ballCollider->SetSharedMaterial(PhysicsMaterial2D{0.4f, 0.5f});
            o.Add<TapCallBack>();
        });
        ballObj->transform()->SetPosition({0, 3, 0});
        rockObj = Build("Rock", root, [&](SceneObject& o) {
            auto* box = o.Add<BoxCollider2D>();
            box->SetSize({4, 0.5f});
            box->SetIsTrigger(true);
            o.Add<Collider2DCallBack>();
        });
        rockObj->transform()->SetPosition({0, 1, 0});
        drop->ballRigidbody = ball;
        brokenSprite = MakeSprite(8, 8, "broken");
        drop->brokenBall = Build("Broken", root, [&](SceneObject& o) {
                               o.Add<Image>()->SetSprite(brokenSprite);
                           })->Get<Image>();
    }
    SceneObject* ballObj = nullptr;
    SceneObject* rockObj = nullptr;
    Image* ballImage = nullptr;
    Rigidbody2D* ball = nullptr;
    CircleCollider2D* ballCollider = nullptr;
    std::shared_ptr<Sprite> brokenSprite;
};

TEST_F(BallDropTest, TheBallIsReleasedOnceWhenTheFirstStrokeEnds) {
    Stroke(-3, -5, {-2.5f, -2.0f});
    EXPECT_TRUE(drop->drawFinish);
    EXPECT_EQ(journal.Take(), "called(Drop)");
    EXPECT_TRUE(ball->simulated());
    Frames(30);  // it falls onto the rock, which stops it
    EXPECT_EQ(journal.Take(), "right");
    // A second stroke (drawOne off) draws but releases nothing again.
    Stroke(-3, -6, {-2.5f, -2.0f});
    EXPECT_FALSE(ball->simulated());
    EXPECT_EQ(journal.Take(), "");
    EXPECT_TRUE(panel->sceneObject()->activeSelf());
}

TEST_F(BallDropTest, WithDrawOneThePanelGoesAwayAfterTheStroke) {
    drop->drawOne = true;
    drop->DrawFinish();
    EXPECT_FALSE(panel->sceneObject()->activeSelf());
    EXPECT_TRUE(ball->simulated());
    EXPECT_EQ(ball->velocity().y, -JQV_Dop::kDropSpeed);
}

TEST_F(BallDropTest, TheFirstContactBreaksTheBallAndLaterOnesDoNothing) {
    drop->DrawFinish();
    journal.Take();
    // The ball falls at 10 units/s: the rock 1.75 units below is met within a few steps.
    for (int i = 0; i < 30 && !drop->hit; ++i) Frames(1);
    ASSERT_TRUE(drop->hit);
    EXPECT_EQ(journal.Take(), "right");
    EXPECT_EQ(ballImage->sprite(), brokenSprite);
    EXPECT_FALSE(ballCollider->enabled());
    EXPECT_FALSE(ballCollider->sharedMaterial().has_value());
    EXPECT_FALSE(ball->simulated());
    // The relay was destroyed after the physics step, at the end of that frame.
    EXPECT_EQ(ballObj->Get<TapCallBack>(), nullptr);
    // Another contact reaches the step and is ignored.
    drop->TriggerEnter2D(Ref<Collider2D>(rockObj->Get<BoxCollider2D>()));
    Frames(10);
    EXPECT_EQ(journal.Take(), "");
}

TEST_F(BallDropTest, AContactFromAColliderThatIsGoneStillCountsOnce) {
    drop->TriggerEnter2D(Ref<Collider2D>());
    drop->TriggerEnter2D(Ref<Collider2D>());
    EXPECT_TRUE(drop->hit);
    EXPECT_EQ(journal.Take(), "right");
}

// ---- the coverage judge ----

class CoverageTest : public LineDrawTest {
  protected:
    void MakeJudge(float width, float spacing, Vector2 target, float percent) {
        MakeDrop();
        strokeLine->SetWidth(width);
        panel->paintDis = spacing;
        SceneObject* judgeObj = Build("Judge", nullptr, [&](SceneObject& o) {
            judge = o.Add<LevelStuff>();
            judge->areaPercent = percent;
            auto* box = o.Add<BoxCollider2D>();
            box->SetSize(target);
            box->SetIsTrigger(true);
            judge->drawCollider = box;
        });
        judge->sp1 = Build("Before", judgeObj->transform(), [](SceneObject& o) {
                         o.Add<SpriteRenderer>();
                     })->Get<SpriteRenderer>();
        judge->sp2 = Build("After", judgeObj->transform(), [](SceneObject& o) {
                         o.Add<SpriteRenderer>();
                     })->Get<SpriteRenderer>();
        Frames(1);  // the judge starts
    }
    // n laid points (2n stored entries) inside the target, along y = 0.
    void Lay(int n) {
        panel->drawPoints.clear();
        for (int i = 0; i < n; ++i) {
            Vector3 p{-0.4f + 0.07f * static_cast<float>(i), 0, 0};
            panel->drawPoints.push_back(p);
            panel->drawPoints.push_back(p);
        }
    }
    LevelStuff* judge = nullptr;
};

TEST_F(CoverageTest, TheCoveredShareMustExceedTheAreaNeededEvenWhenFloatSumsRoundUp) {
    struct Case {
        float width, spacing;
        Vector2 target;
        float percent;
        int points;
        bool wins;
    };
    // 0.3 x 0.2 over 4 x 3 at 7 %: 0.84 needed. 7 points give exactly 0.84 (a float sum rounds
    // to the very same value); 8 pass. 0.1 x 0.1 over 1 x 4 at 5 %: 0.2 needed; 10 points are
    // exactly that, though a float sum of their areas comes out above it.
    const Case cases[] = {
        {0.3f, 0.2f, {4, 3}, 0.07f, 8, true},   {0.3f, 0.2f, {4, 3}, 0.07f, 7, false},
        {0.1f, 0.1f, {1, 4}, 0.05f, 10, false}, {0.1f, 0.1f, {1, 4}, 0.05f, 11, true},
        {0.3f, 0.2f, {4, 3}, 0.07f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.spacing << ", " << c.points << " points");
        MakeJudge(c.width, c.spacing, c.target, c.percent);
        EXPECT_NEAR(judge->unitArea, c.width * c.spacing, 1e-6f);
        EXPECT_NEAR(judge->drawColliderArea, c.target.x * c.target.y, 1e-6f);
        Lay(c.points);
        EXPECT_EQ(judge->JudgeWin(), c.wins);
        EXPECT_EQ(judge->win, c.wins);
        EXPECT_EQ(judge->sp2->color().a, c.wins ? 1.0f : 0.0f);
        EXPECT_EQ(judge->sp1->color().a, c.wins ? 0.0f : 1.0f);
        if (c.wins) {
            EXPECT_FALSE(judge->JudgeWin());  // once won, never again
        }
        SceneObject::DestroyImmediate(judge->sceneObject());
        SceneObject::DestroyImmediate(drop->sceneObject());
        SceneObject::DestroyImmediate(strokeLine->sceneObject());
    }
}

TEST_F(CoverageTest, PointsOutsideTheTargetDoNotCount) {
    MakeJudge(0.3f, 0.2f, {4, 3}, 0.07f);
    panel->drawPoints.assign(40, Vector3{5, 5, 0});
    EXPECT_FALSE(judge->JudgeWin());
}

TEST_F(CoverageTest, AStrokeTouchingAForbiddenZoneNeverWins) {
    MakeJudge(0.3f, 0.2f, {4, 3}, 0.07f);
    SceneObject* zone = Build("Zone", nullptr, [](SceneObject& o) {
        o.SetLayer(11);
        o.Add<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    });
    zone->transform()->SetPosition({0, 0, 0});
    // A real stroke across the target and through the zone.
    Stroke(-1.5f, 0, {-1.2f, -0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f, 1.5f}, false);
    ASSERT_GT(panel->drawPoints.size(), 16u);
    EXPECT_FALSE(judge->JudgeWin());
    EXPECT_FALSE(judge->win);
    // The same stroke with the zone on another layer wins.
    zone->SetLayer(0);
    EXPECT_TRUE(judge->JudgeWin());
}

TEST_F(CoverageTest, TheJudgeIsReachedByItsSceneMessage) {
    MakeJudge(0.3f, 0.2f, {4, 3}, 0.07f);
    Lay(9);
    judge->sceneObject()->SendMessage("JudgeWin");
    EXPECT_TRUE(judge->win);
}

// ---- the level steps ----

TEST_F(LineDrawTest, TheLevelStepStartsByItselfAndTheBrainStepTakesEachPictureOnce) {
    JQV_LevelStartBrain* brain = nullptr;
    SceneObject* level = Box("Level", nullptr, {0, 0, 1080, 1920}, [&](SceneObject& o) {
        brain = o.Add<JQV_LevelStartBrain>();
        AddRec(o, "start", GameState::Start);
        AddRec(o, "tap", GameState::Tap);
    });
    Frames(1);
    EXPECT_EQ(journal.Take(), "start");
    EXPECT_TRUE(brain->isRunning());
    SceneObject* pic = Box("Pic", level->transform(), {100, 100, 200, 200}, [](SceneObject& o) {
        o.Add<Image>();
        o.Add<Tap2CallBack>();
    });
    PressFrame({200, 200});
    Frames(1);
    EXPECT_EQ(journal.Take(), "tap");
    EXPECT_FALSE(pic->Get<Image>()->raycastTarget());
    brain->JQV_End();
    EXPECT_EQ(brain->gameState, GameState::End);

    // A drop step below the brain step takes its picture to find.
    SceneObject* dropObj = Build("Drop", level->transform(), [](SceneObject& o) { o.Add<JQV_Dop>(); });
    brain->toFindImg = pic->Get<Image>();
    dropObj->Get<JQV_Dop>()->JQV_Start();
    EXPECT_EQ(dropObj->Get<JQV_Dop>()->toFindImg.Get(), pic->Get<Image>());
}

}  // namespace

// The drawing and matching demo levels, played from their level files as a player would: the
// window wiped clear (away from the cactus), the egg's slide drawn into the pan and the egg
// salted with the shaker the level hands out; the pairs joined by dragging the band and the box
// tied in its three stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_script.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/jqv_base.h"
#include "game/story/line_draw_components.h"
#include "game/story/line_match_components.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

class LineLevelsTest : public StoryTest {
  protected:
    // Builds the "level" object of the level file whose name ends with `suffix` as a scene of
    // its own, under a main camera like the game's, and wakes it.
    bool Play(const std::string& suffix, const std::string& rootName) {
        if (!GraphicsDevice::Instance().InitHeadless(540, 960)) return false;
        SceneObject* level = LoadLevelScene(suffix, rootName);
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetLocalPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        camera->SetOrthographicSize(9.6f);
        root = level;
        if (!root) return false;
        root->SetActive(true);
        Frames(2);
        return true;
    }
    // The screen point of a point of the level's canvas (units from its centre).
    Vector2 At(float x, float y) const {
        Vector3 s = camera->WorldToScreenPoint({x / 100, y / 100, 0});
        return {s.x, s.y};
    }
    Vector2 AtObject(const std::string& path) const {
        Vector3 s = camera->WorldToScreenPoint(Part(path)->transform()->position());
        return {s.x, s.y};
    }
    SceneObject* Part(const std::string& path) const {
        Transform* t = root->transform()->Find(path);
        return t ? t->sceneObject() : nullptr;
    }
    void DragThrough(std::vector<Vector2> path, int frames) {
        InputScript s;
        s.Drag(std::move(path), frames);
        InputScriptPlayer::Current().Play(std::move(s));
        Frames(frames + 3);
    }
    // Taps past the pairs level's opening card, once it takes taps, and gives its board.
    SceneObject* PassThePairsCard() {
        FramesFor(1.0);
        PressFrame(At(0, 200));
        FramesFor(0.5);
        return Part("Board");
    }

    Camera* camera = nullptr;
    SceneObject* root = nullptr;
};

TEST_F(LineLevelsTest, TheEggSlideIsWipedDrawnAndWon) {
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(Play("_egg_slide.json", "Level_EggSlide"));
    EXPECT_FALSE(log.Contains("Serial:"));
    auto* wipe = Part("Stages/Wipe")->Get<JQV_Dop>();
    auto* judge = Part("Stages/Wipe/Window/Judge")->Get<LevelStuff>();
    ASSERT_TRUE(wipe && judge);
    ASSERT_TRUE(wipe->isRunning());
    std::vector<Vector2> zigzag;
    for (int row = 0; row < 4; ++row) {
        float y = 360.0f - 70.0f * static_cast<float>(row);
        zigzag.push_back(At(row % 2 ? 170.0f : -170.0f, y));
        zigzag.push_back(At(row % 2 ? -170.0f : 170.0f, y));
    }
    DragThrough(zigzag, 60);
    PressFrame(AtObject("Stages/Wipe/Done"));
    Frames(2);
    EXPECT_TRUE(judge->win) << "the window is clear";
    EXPECT_EQ(wipe->gameState, GameState::End);

    FramesFor(1.0);
    auto* draw = Part("Stages/DrawStage")->Get<JQV_Dop>();
    ASSERT_TRUE(draw->isRunning());
    EXPECT_EQ(PaintPanel::Ins(), Part("Stages/DrawStage/DropPanel")->Get<PaintPanel>());
    DragThrough({At(-440, 470), At(-100, 170), At(220, -120)}, 40);
    EXPECT_TRUE(draw->drawFinish);
    EXPECT_FALSE(Part("Stages/DrawStage/DropPanel")->activeSelf()) << "one stroke only";
    for (int i = 0; i < 60 * 8 && !draw->hit; ++i) Frames(1);
    EXPECT_TRUE(draw->hit) << "the egg rolled into the pan";
    EXPECT_EQ(draw->lastActiveState, std::optional<GameState>(GameState::OnRight));

    // The salt shaker comes in with the egg in the pan and is carried onto the ring over it.
    FramesFor(2.2);
    auto* season = Part("Stages/DrawStage/Season")->Get<JQV_Base>();
    ASSERT_TRUE(season->isRunning());
    Transform* shaker = root->transform()->Find("Tools/SaltShaker");
    ASSERT_TRUE(shaker) << "the launcher made the shaker under the level's Tools";
    ASSERT_TRUE(Part("Stages/DrawStage/Pan/SaltSpot")->activeInHierarchy());
    DragThrough({AtObject("Tools/SaltShaker"), AtObject("Stages/DrawStage/Pan/SaltSpot")}, 30);
    FramesFor(2.3);
    EXPECT_EQ(season->lastActiveState, std::optional<GameState>(GameState::OnRight));
    EXPECT_FALSE(Part("Stages/DrawStage/Pan/SaltSpot")->activeSelf());
    EXPECT_TRUE(Part("Stages/DrawStage/Egg/Salt")->Get<Image>()->enabled());
}

TEST_F(LineLevelsTest, AWipeThatLeavesThePaneDrawsOnlyOnThePane) {
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(Play("_egg_slide.json", "Level_EggSlide"));
    auto* panel = Part("Stages/Wipe/WipePanel")->Get<PaintPanel>();
    auto* stroke = Part("Stages/Wipe/Window/WipeStroke")->Get<LineRenderer>();
    ASSERT_TRUE(panel && stroke);
    // The pane is 400 x 300 canvas units around (0, 250); the band is 60 wide. From its middle
    // out past the right edge, over the top, down the far left past the cactus and back in.
    DragThrough({At(0, 250), At(380, 250), At(380, 600), At(-420, 600), At(-420, 0), At(-100, 200)}, 80);
    ASSERT_GT(panel->drawPoints.size(), 20u);
    float left = 0, right = 0, top = 0, bottom = 4;
    for (const Vector3& p : panel->drawPoints) {
        EXPECT_GE(p.x, -1.7f - 1e-4f);
        EXPECT_LE(p.x, 1.7f + 1e-4f);
        EXPECT_GE(p.y, 1.3f - 1e-4f);
        EXPECT_LE(p.y, 3.7f + 1e-4f);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
    }
    // The stroke went along the edges it was dragged past, with its band just inside them (a
    // laid point falls near a corner, not on it).
    EXPECT_NEAR(right, 1.7f, 0.05f);
    EXPECT_NEAR(top, 3.7f, 0.05f);
    EXPECT_NEAR(left, -1.7f, 0.05f);
    EXPECT_NEAR(bottom, 1.3f, 0.05f);
    ASSERT_TRUE(stroke->clipRect().has_value()) << "a sharp turn's corner is clipped to the pane";
    EXPECT_NEAR(stroke->clipRect()->xMin(), -2, 1e-3f);
    EXPECT_NEAR(stroke->clipRect()->xMax(), 2, 1e-3f);
    EXPECT_NEAR(stroke->clipRect()->yMin(), 1, 1e-3f);
    EXPECT_NEAR(stroke->clipRect()->yMax(), 4, 1e-3f);
}

TEST_F(LineLevelsTest, ThePairsAreJoinedAndTheBoxIsTiedInThreeStages) {
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(Play("_perfect_pairs.json", "Level_PerfectPairs"));
    EXPECT_FALSE(log.Contains("Serial:"));
    PressFrame(At(0, 200));  // too early: the opening card waits a second
    Frames(1);
    EXPECT_TRUE(Part("Intro")->activeSelf());
    SceneObject* board = PassThePairsCard();
    ASSERT_TRUE(board->activeSelf());
    auto* lines = board->Get<LevelStuffLines>();
    DragThrough({AtObject("Board/L0"), AtObject("Board/R1")}, 20);  // a wrong pair first
    for (auto [l, r] : {std::pair{"L0", "R0"}, {"L1", "R1"}, {"L2", "R2"}})
        DragThrough({AtObject(std::string("Board/") + l), AtObject(std::string("Board/") + r)}, 20);
    EXPECT_TRUE(lines->gameFinish);
    FramesFor(1.6);  // the organiser closes in three moves
    EXPECT_FALSE(board->activeSelf());
    SceneObject* pack = Part("Pack");
    ASSERT_TRUE(pack->activeSelf());
    auto* win = Part("Win")->Get<JQV_Base>();
    auto* progress = Part("Pack/Progress")->Get<Text>();
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        FramesFor(0.6);
        EXPECT_EQ(pack->Get<CanvasGroup>()->alpha(), 1.0f);
        PressFrame(At(0, 300));
        Frames(1);
        EXPECT_EQ(progress->text(), std::to_string(stage) + "/3");
        EXPECT_FALSE(Part("Pack/RopeAnchor/Rope1")->activeSelf());
        FramesFor(1.6);
    }
    EXPECT_EQ(win->gameState, GameState::End);
    EXPECT_FALSE(Part("PackBg")->activeSelf());
}

// Mistakes lead on: Done before the window is clear keeps the wiping stage (and says so), and a
// slide that misses the pan brings the egg back for another stroke.
TEST_F(LineLevelsTest, TheEggSlideTakesAnEarlyDoneAndAMissedSlideAndIsStillWon) {
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(Play("_egg_slide.json", "Level_EggSlide"));
    auto* wipe = Part("Stages/Wipe")->Get<JQV_Dop>();
    auto* judge = Part("Stages/Wipe/Window/Judge")->Get<LevelStuff>();
    ASSERT_TRUE(wipe && judge && wipe->isRunning());
    struct Try {
        const char* what;
        std::vector<Vector2> stroke;
        bool passes;
    };
    std::vector<Vector2> zigzag;
    for (int row = 0; row < 4; ++row) {
        float y = 360.0f - 70.0f * static_cast<float>(row);
        zigzag.push_back(At(row % 2 ? 170.0f : -170.0f, y));
        zigzag.push_back(At(row % 2 ? -170.0f : 170.0f, y));
    }
    // The cactus stands at the pane's lower left: a wipe that runs along the pane's bottom edge
    // over it fails however clear the glass is.
    std::vector<Vector2> ontoTheCactus = zigzag;
    ontoTheCactus.push_back(At(-170, 40));
    ontoTheCactus.push_back(At(-60, 40));
    const Try tries[] = {{"nothing wiped", {}, false},
                         {"one short rub", {At(-60, 300), At(60, 300)}, false},
                         {"the whole glass and down onto the cactus", ontoTheCactus, false},
                         {"the whole glass", zigzag, true}};
    for (const Try& t : tries) {
        SCOPED_TRACE(t.what);
        if (!t.stroke.empty()) DragThrough(t.stroke, 30);
        PressFrame(AtObject("Stages/Wipe/Done"));
        Frames(2);
        EXPECT_EQ(judge->win, t.passes);
        EXPECT_EQ(wipe->gameState, t.passes ? GameState::End : GameState::Start);
        EXPECT_EQ(Part("Stages/Wipe/Done")->activeSelf(), !t.passes);
    }

    FramesFor(1.0);
    auto* draw = Part("Stages/DrawStage")->Get<JQV_Dop>();
    ASSERT_TRUE(draw->isRunning());
    SceneObject* egg = Part("Stages/DrawStage/Egg");
    const Vector3 eggStart = egg->transform()->position();
    DragThrough({At(260, 420), At(440, 380)}, 20);  // far from the egg: it drops to the counter
    ASSERT_TRUE(draw->drawFinish);
    for (int i = 0; i < 60 * 8 && draw->drawFinish; ++i) Frames(1);
    ASSERT_FALSE(draw->drawFinish) << "the stage takes another stroke";
    EXPECT_FALSE(draw->hit);
    EXPECT_TRUE(Part("Stages/DrawStage/DropPanel")->activeSelf());
    EXPECT_EQ(egg->transform()->position(), eggStart) << "the egg is back where it was";
    EXPECT_FALSE(egg->Get<Rigidbody2D>()->simulated());

    DragThrough({At(-440, 470), At(-100, 170), At(220, -120)}, 40);
    EXPECT_TRUE(draw->drawFinish);
    for (int i = 0; i < 60 * 8 && !draw->hit; ++i) Frames(1);
    EXPECT_TRUE(draw->hit) << "the second slide takes the egg into the pan";
}

// Every picture joined with two pairs crossed is judged wrong ("Not quite"); the pairs can then
// be joined again, each new line replacing the crossed ones at its ends, and the board is won.
TEST_F(LineLevelsTest, CrossedPairsAreJudgedWrongAndCanBeJoinedAgain) {
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(Play("_perfect_pairs.json", "Level_PerfectPairs"));
    SceneObject* board = PassThePairsCard();
    ASSERT_TRUE(board->activeSelf());
    auto* lines = board->Get<LevelStuffLines>();
    auto* step = board->Get<JQV_Base>();
    auto join = [&](const char* l, const char* r) {
        DragThrough({AtObject(std::string("Board/") + l), AtObject(std::string("Board/") + r)}, 20);
    };
    join("L0", "R1");
    join("L1", "R0");
    join("L2", "R2");
    EXPECT_EQ(step->lastActiveState, std::optional<GameState>(GameState::OnWrong));
    EXPECT_FALSE(lines->gameFinish);
    FramesFor(1.0);
    join("L0", "R0");
    EXPECT_FALSE(lines->gameFinish) << "L1 and R1 lost their crossed lines";
    join("L1", "R1");
    EXPECT_TRUE(lines->gameFinish);
}

}  // namespace

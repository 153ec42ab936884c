// The line-matching puzzle: one connection per picture, a new one replacing the old ones of
// both its ends, the judgement once every picture is joined (row by row), the re-press, the
// background press, and a drag from one column to the other.
#include "game/story/line_match_components.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/input/input_script.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/image.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

class LineMatchTest : public StoryTest {
  protected:
    static constexpr int kRows = 3;

    LineMatchTest() {
        puzzleObj = Box("Puzzle", nullptr, {0, 0, 1080, 1920}, [&](SceneObject& o) {
            o.Add<JQV_Base>()->autoStart = true;
            puzzle = o.Add<LevelStuffLines>();
            AddRec(o, "wrong", GameState::OnWrong);
            AddRec(o, "end", GameState::End);
        });
        puzzle->line = Build("Band", puzzleObj->transform(), [](SceneObject& o) {
                           o.Add<LineRenderer>();
                       })->Get<LineRenderer>();
        for (int i = 0; i < kRows; ++i) {
            for (int col = 0; col < 2; ++col) {
                const float x = col == 0 ? 200.0f : 700.0f;
                const float y = 1400.0f - 400.0f * static_cast<float>(i);
                SceneObject* s = Box((col == 0 ? "L" : "R") + std::to_string(i), puzzleObj->transform(),
                                     {x, y, 200, 200}, [](SceneObject& o) {
                                         o.Add<Image>()->SetColor(Color(1, 1, 1, 0));  // frame off
                                         o.Add<ZuSelectContainer>();
                                     });
                (col == 0 ? puzzle->containerArr1 : puzzle->containerArr2)
                    .emplace_back(s->Get<ZuSelectContainer>());
            }
        }
        Frames(1);  // the puzzle starts and the step runs
    }

    ZuSelectContainer* L(int i) const { return puzzle->containerArr1[static_cast<size_t>(i)].Get(); }
    ZuSelectContainer* R(int i) const { return puzzle->containerArr2[static_cast<size_t>(i)].Get(); }
    static Vector2 Centre(ZuSelectContainer* s) {
        Vector3 p = s->transform()->position();
        return {p.x, p.y};
    }
    static float Frame(ZuSelectContainer* s) { return s->myImg->color().a; }
    // Presses a then b (two taps), the way the slots raise them.
    void Join(ZuSelectContainer* a, ZuSelectContainer* b) {
        a->OnPointerDown();
        b->OnPointerDown();
    }

    SceneObject* puzzleObj = nullptr;
    LevelStuffLines* puzzle = nullptr;
};

TEST_F(LineMatchTest, SlotsAreListedRowByRowLeftThenRight) {
    ASSERT_EQ(puzzle->containerArr.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        ZuSelectContainer* s = puzzle->containerArr[static_cast<size_t>(k)].Get();
        EXPECT_EQ(s, k % 2 == 0 ? L(k / 2) : R(k / 2));
        EXPECT_EQ(s->indexX, k / 2);
        EXPECT_EQ(s->indexY, k % 2);
        EXPECT_TRUE(s->isEdge);
        EXPECT_EQ(Frame(s), 0.0f);
    }
}

TEST_F(LineMatchTest, ANewConnectionReplacesTheOldOneOfItsEnd) {
    Join(L(0), R(1));
    ASSERT_TRUE(L(0)->rightLineStuff.has_value());
    EXPECT_EQ(L(0)->rightLineStuff->otherContainer.Get(), R(1));
    EXPECT_EQ(R(1)->leftLineStuff->otherContainer.Get(), L(0));
    EXPECT_EQ(Frame(L(0)), 1.0f);
    Ref<LineRenderer> first = L(0)->rightLineStuff->line;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->positionCount(), 2);
    EXPECT_EQ(first->GetPosition(0), L(0)->transform()->position());
    EXPECT_EQ(first->GetPosition(1), R(1)->transform()->position());
    EXPECT_EQ(puzzle->line->positionCount(), 0);  // the band is put away

    Join(L(2), R(1));
    EXPECT_EQ(R(1)->leftLineStuff->otherContainer.Get(), L(2));
    EXPECT_FALSE(L(0)->rightLineStuff.has_value());
    EXPECT_EQ(Frame(L(0)), 0.0f);
    EXPECT_EQ(Frame(L(2)), 1.0f);
    Frames(1);
    EXPECT_FALSE(first) << "the replaced line is destroyed";
    EXPECT_EQ(journal.Take(), "");  // not every picture is joined: no judgement
}

TEST_F(LineMatchTest, CrosswiseIsWrongAndStraightWinsOnTheLastConnection) {
    Join(L(0), R(1));
    Join(L(1), R(2));
    Join(L(2), R(0));
    EXPECT_EQ(journal.Take(), "wrong");
    EXPECT_FALSE(puzzle->gameFinish);
    // Re-connected straight: judged again at each connection, won at the last.
    Join(L(0), R(0));  // L2 loses its line: incomplete again
    EXPECT_EQ(journal.Take(), "");
    Join(L(1), R(1));
    EXPECT_EQ(journal.Take(), "");
    Join(R(2), L(2));  // from the right column works the same
    EXPECT_EQ(journal.Take(), "end");
    EXPECT_TRUE(puzzle->gameFinish);
    EXPECT_EQ(puzzle->sceneObject()->Get<JQV_Base>()->gameState, GameState::End);
    EXPECT_EQ(puzzle->JudgeWin(), std::optional<bool>(true));
    // Solved: presses change nothing.
    L(0)->OnPointerDown();
    EXPECT_EQ(puzzle->selecting.Get(), nullptr);
    EXPECT_EQ(L(0)->rightLineStuff->otherContainer.Get(), R(0));
}

TEST_F(LineMatchTest, PressingTheSelectionAgainRemovesItsConnectionAndRestartsTheBand) {
    Join(L(0), R(0));
    L(0)->OnPointerDown();  // selects L0 (connected)
    EXPECT_EQ(puzzle->selecting.Get(), L(0));
    EXPECT_EQ(puzzle->line->positionCount(), 2);
    L(0)->OnPointerDown();  // the same again
    EXPECT_FALSE(L(0)->rightLineStuff.has_value());
    EXPECT_FALSE(R(0)->leftLineStuff.has_value());
    EXPECT_EQ(Frame(R(0)), 0.0f);
    EXPECT_EQ(Frame(L(0)), 1.0f);  // still selected
    EXPECT_EQ(puzzle->line->positionCount(), 2);
    EXPECT_EQ(puzzle->line->GetPosition(0), L(0)->transform()->position());
}

TEST_F(LineMatchTest, APressInTheSameColumnWhileTheBandIsOutIsIgnored) {
    L(0)->OnPointerDown();
    L(1)->OnPointerDown();
    EXPECT_EQ(puzzle->selecting.Get(), L(0));
    EXPECT_FALSE(L(1)->selected);
    // Without the band (released), the other slot becomes the selection.
    puzzle->line->SetPositionCount(0);
    L(1)->OnPointerDown();
    EXPECT_EQ(puzzle->selecting.Get(), L(1));
    EXPECT_FALSE(L(0)->selected);
    EXPECT_EQ(Frame(L(0)), 0.0f);
}

TEST_F(LineMatchTest, ReleasingAfterABackgroundPressDropsTheSelectionAndAfterASlotPressKeepsIt) {
    PressFrame(Centre(L(0)));  // press and release on the slot
    Frames(1);
    EXPECT_EQ(puzzle->selecting.Get(), L(0));
    EXPECT_EQ(puzzle->line->positionCount(), 0);  // the band goes with the release
    EXPECT_TRUE(L(0)->selected);

    PressFrame({1000, 100});  // the background
    Frames(1);
    EXPECT_EQ(puzzle->selecting.Get(), nullptr);
    EXPECT_FALSE(L(0)->selected);
    EXPECT_FALSE(puzzle->bgDown);
}

TEST_F(LineMatchTest, DraggingTheBandOntoAPictureOfTheOtherColumnConnectsIt) {
    InputScript script;
    script.Drag({Centre(L(1)), Centre(R(1))}, 10);
    InputScriptPlayer::Current().Play(std::move(script));
    Frames(14);
    ASSERT_TRUE(L(1)->rightLineStuff.has_value());
    EXPECT_EQ(L(1)->rightLineStuff->otherContainer.Get(), R(1));
    EXPECT_EQ(puzzle->selecting.Get(), nullptr);
    EXPECT_EQ(Frame(R(1)), 1.0f);
}

TEST_F(LineMatchTest, AConnectedSlotPulses) {
    Join(L(0), R(0));
    FramesFor(0.15);
    EXPECT_GT(R(0)->transform()->localScale().x, 1.05f);
    FramesFor(0.2);
    EXPECT_NEAR(R(0)->transform()->localScale().x, 1.0f, 1e-4f);
}

}  // namespace

/*
 * Plays scripted pointer, touch, key and sensor input through InputScriptPlayer and compares what
 * game code sees in Update, frame by frame. Both fixtures add a logging component before a script
 * starts, so the first logged line belongs to the first frame advanced by the test. A test builds
 * an InputScript, hands it to Play, advances with Frames and then reads the logged strings, the
 * Input state or the player's status. Steps progress only as frames run, so the number given to
 * Frames is part of what is expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Records the pointer as game code sees it in Update, one line per frame.
struct PointerLog : Behaviour {
    // Points at the fixture's vector and has to be set before the first frame, because Update
    // dereferences it unchecked.
    std::vector<std::string>* out = nullptr;
    void Update() override {
        // A line reads "frame:edges@x,y": "1:DH@10,20" means that in frame 1 the button went down
        // and is held at (10, 20). A press shows D and H together, a release shows U without H.
        std::string s = std::to_string(Time::frameCount()) + ":";
        if (Input::GetMouseButtonDown(0)) s += "D";
        if (Input::GetMouseButton(0)) s += "H";
        if (Input::GetMouseButtonUp(0)) s += "U";
        Vector3 p = Input::mousePosition();
        s += "@" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
        out->push_back(s);
    }
};

class InputScriptTest : public TestSupport::EngineTest {
  protected:
    std::vector<std::string> lines;
    void SetUp() override {
        auto* o = SceneObject::Create("log");
        o->Add<PointerLog>()->out = &lines;
        // The "test" locator is removed before the test as well as after it, so a locator left by
        // another test cannot answer here.
        ScreenLocators::Remove("test");
    }
    void TearDown() override { ScreenLocators::Remove("test"); }
    InputScriptPlayer& player() { return InputScriptPlayer::Current(); }
};

TEST_F(InputScriptTest, TapIsDownThenUpInTheNextFrame) {
    player().Play(std::move(InputScript().Tap({10, 20})));
    Frames(3);
    // The press and the release take a frame each, so game code sees both edges. The third line
    // shows that the pointer stays where it was and no edge repeats.
    EXPECT_EQ(lines, (std::vector<std::string>{"1:DH@10,20", "2:U@10,20", "3:@10,20"}));
    EXPECT_TRUE(player().succeeded());
}

TEST_F(InputScriptTest, DragMovesEvenlyAlongThePathThenReleases) {
    player().Play(std::move(InputScript().Drag({{0, 0}, {100, 0}, {100, 100}}, 4)));
    Frames(7);
    // The path is 200 long and is covered in 4 moves, 50 per frame: the corner (100, 0) falls
    // exactly on the second move, in frame 3. The press comes before the moves and the release has
    // its own frame after the last one, which makes 6 frames; the seventh shows rest.
    EXPECT_EQ(lines, (std::vector<std::string>{"1:DH@0,0", "2:H@50,0", "3:H@100,0", "4:H@100,50",
                                               "5:H@100,100", "6:U@100,100", "7:@100,100"}));
    EXPECT_TRUE(player().succeeded());
}

TEST_F(InputScriptTest, WaitUntilRunsOnInTheFrameItBecomesTrue) {
    int64_t pressedIn = -1;
    // Neither a condition that has become true nor a Do step uses up a frame. In frame 3 the wait
    // ends, the note is taken and the press goes out, and Release then waits for frame 4.
    player().Play(std::move(InputScript()
                                .WaitUntil(
                                    "frame 3", [] { return Time::frameCount() >= 3; }, 10)
                                .Do("note", [&] { pressedIn = Time::frameCount(); })
                                .Press({5, 5})
                                .Release()));
    Frames(5);
    EXPECT_EQ(pressedIn, 3);
    EXPECT_EQ(lines[2], "3:DH@5,5");
    EXPECT_EQ(lines[3], "4:U@5,5");
    EXPECT_TRUE(player().succeeded());
}

TEST_F(InputScriptTest, ConditionThatNeverHoldsFailsAtItsLimit) {
    bool reported = false;
    std::string why;
    // The callback writes to locals by reference, so the script has to finish inside this test
    // body.
    player().SetOnFinished([&](bool ok, const std::string& f) {
        reported = !ok;
        why = f;
    });
    player().Play(std::move(InputScript().WaitFrames(1).WaitUntil(
        "never", [] { return false; }, 3)));
    // WaitFrames(1) uses up frame 1, so the condition is first tried in frame 2. The limit counts
    // frames waited after that try: 2 + 3 = 5 is the frame in which it fails.
    Frames(4);
    EXPECT_TRUE(player().running()) << "tried in frames 2 to 4; frame 5 is its last chance";
    Frames(1);
    EXPECT_EQ(player().status(), ScriptStatus::Failed);
    EXPECT_TRUE(reported);
    // Steps are counted from 1, so the wait behind WaitFrames is step 2.
    EXPECT_EQ(why, "step 2 (WaitUntil never): still false after 3 frames");
    EXPECT_TRUE(log.Contains("InputScript: step 2"));
}

TEST_F(InputScriptTest, NamedTargetsComeFromTheLocators) {
    ScreenLocators::Add("test", [](std::string_view name) -> std::optional<Vector2> {
        if (name == "Play") return Vector2{40, 60};
        return std::nullopt;
    });
    // The first tap fills frames 1 and 2. The name of the second is not found, and that fails the
    // script instead of tapping at some default position.
    player().Play(std::move(InputScript().TapObject("Play").TapObject("Missing")));
    Frames(3);
    EXPECT_EQ(lines[0], "1:DH@40,60");
    EXPECT_EQ(player().status(), ScriptStatus::Failed);
    EXPECT_EQ(player().failure(), "step 2 (Tap 'Missing'): object not found");
}

TEST_F(InputScriptTest, StoppingReleasesWhatTheScriptHolds) {
    player().Play(std::move(InputScript().Press({1, 1}).WaitFrames(100)));
    Frames(2);
    EXPECT_TRUE(Input::GetMouseButton(0));
    player().Stop();
    // Stop is called between frames, so the release it causes shows in the next one.
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(player().failure(), "stopped");
}

TEST_F(InputScriptTest, KeyPressHoldsForItsFrames) {
    std::vector<int> held;
    player().Play(std::move(InputScript().PressKey(KeyCode::Escape, 2)));
    // Frames advance one at a time so that the key is sampled after each; a single Frames(4) would
    // show just the last state.
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        held.push_back(Input::GetKey(KeyCode::Escape) ? 1 : 0);
    }
    EXPECT_EQ(held, (std::vector<int>{1, 1, 0, 0}));
}

}  // namespace

namespace {

// Records the touches and the sensors as game code sees them in Update.
struct TouchLog : Behaviour {
    std::vector<std::string>* out = nullptr;
    void Update() override {
        // A line is the touch count, then "id:x,y/phase" per finger with the phase as its enum
        // number: "1 3:100,100/0" is one finger with id 3 that has just begun.
        std::string s = std::to_string(Input::touchCount());
        for (const Touch& t : Input::touches())
            s += " " + std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.position.x)) +
                 "," + std::to_string(static_cast<int>(t.position.y)) + "/" +
                 std::to_string(static_cast<int>(t.phase));
        out->push_back(s);
    }
};

class InputScriptTouchTest : public TestSupport::EngineTest {
  protected:
    std::vector<std::string> lines;
    void SetUp() override { SceneObject::Create("touches")->Add<TouchLog>()->out = &lines; }
};

TEST_F(InputScriptTouchTest, APinchMovesTwoFingersApartFrameByFrameAndLiftsThemTogether) {
    InputScript s;
    // The fingers sit on a horizontal line around (500, 800), half the distance to each side.
    // Going from 100 to 300 in 2 moves gives distances 100, 200 and 300, so x is 450/550, then
    // 400/600, then 350/650.
    s.Pinch({500, 800}, 100, 300, 2);
    InputScriptPlayer::Current().Play(std::move(s));
    Frames(5);
    ASSERT_GE(lines.size(), 5u);
    // Began, moved halfway, moved to the end, ended (listed for the frame they end in), gone.
    EXPECT_EQ(lines[0], "2 0:450,800/0 1:550,800/0");
    EXPECT_EQ(lines[1], "2 0:400,800/1 1:600,800/1");
    EXPECT_EQ(lines[2], "2 0:350,800/1 1:650,800/1");
    EXPECT_EQ(lines[3], "2 0:350,800/3 1:650,800/3");
    EXPECT_EQ(lines[4], "0");
    EXPECT_TRUE(InputScriptPlayer::Current().succeeded());
}

TEST_F(InputScriptTouchTest, AStoppedScriptLiftsItsFingersAndSensorStepsTakeNoFrame) {
    InputScript s;
    // The last two arguments of Touches are the number of moves and the first finger id. With 10
    // moves the finger is still down when Stop is called after 2 frames.
    s.SetBattery(0.4f, BatteryStatus::Charging)
        .SetAcceleration({0, 0, -2})
        .SetAttitude(Quaternion::Euler(90, 0, 0))
        .Touches({{{100, 100}, {200, 100}}}, 10, 3);
    InputScriptPlayer::Current().Play(std::move(s));
    Frames(2);
    // The sensor values arrived in the touch's first frame.
    EXPECT_EQ(lines[0], "1 3:100,100/0");
    EXPECT_EQ(Input::batteryStatus(), BatteryStatus::Charging);
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -2));
    EXPECT_EQ(Input::gyro().attitude, Quaternion::Euler(90, 0, 0));
    InputScriptPlayer::Current().Stop();
    // Two frames are needed: a lifted finger is still listed in the frame it ends in and is gone
    // in the one after.
    Frames(2);
    EXPECT_EQ(lines.back(), "0") << "the stopped script left a finger down";
}

}  // namespace

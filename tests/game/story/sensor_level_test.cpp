// The sensor demo level, "The Night Garden", played from its level file as a player would with
// a phone: the jar tipped by tilting to the left, the owl woken by a shake, the robot lamp
// charged by plugging in, the bud opened by spreading two fingers, the latch turned half round,
// the telescope dragged into the clearing; the last step is the win.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/platform/desktop_sensors.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/serial/scene_file.h"
#include "game/core/jqv_base.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

constexpr const char* kRoot = "Level03_NightGarden";

class SensorLevelTest : public StoryTest {
  protected:
    // Opens the level with the phone upright, still and on its battery, unless `sensorsSet`
    // already pinned other values.
    bool Load(bool sensorsSet = false) {
        if (!GraphicsDevice::Instance().InitHeadless(540, 960)) return false;
        root = LoadLevelScene("_night_garden.json", kRoot);
        if (!root) return false;
        if (!sensorsSet) {
            InputFeed::SetGyroAttitude(Upright());
            InputFeed::SetAcceleration({0, -1, 0});
            InputFeed::SetBattery(0.3f, BatteryStatus::Discharging);
        }
        root->SetActive(true);
        Frames(2);
        return true;
    }
    static Quaternion Upright(float turn = 0) {
        return Quaternion::AngleAxis(90, {1, 0, 0}) * Quaternion::AngleAxis(turn, {0, 0, 1});
    }
    SceneObject* Part(const std::string& path) const {
        Transform* t = root->transform()->Find(path);
        return t ? t->sceneObject() : nullptr;
    }
    bool Running(const std::string& path) const {
        SceneObject* o = Part(path);
        return o && o->activeInHierarchy() && o->Get<JQV_Base>()->gameState == GameState::Start;
    }
    // The level's canvas is an overlay: its world points are screen pixels.
    Vector2 At(const std::string& path) const { return Part(path)->transform()->position().xy(); }
    // Waits up to `seconds` for `path` to run.
    bool WaitFor(const std::string& path, double seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (Running(path)) return true;
            Frames(1);
        }
        return Running(path);
    }
    void Script(InputScript s, int frames) {
        InputScriptPlayer::Current().Play(std::move(s));
        Frames(frames);
    }

    SceneObject* root = nullptr;
};

TEST_F(SensorLevelTest, TheNightGardenIsPlayedWithTiltShakePowerPinchTurnAndDrag) {
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(Load());
    EXPECT_FALSE(log.Contains("Serial:")) << "every ref and asset of the level resolves";

    ASSERT_TRUE(WaitFor("Room/Jar"));
    FramesFor(0.5);
    EXPECT_TRUE(Running("Room/Jar")) << "upright, the jar stays";
    InputFeed::SetGyroAttitude(Upright(70));  // the left edge down
    ASSERT_TRUE(WaitFor("Room/Owl"));
    InputFeed::SetGyroAttitude(Upright());
    EXPECT_GT(Part("Room/Jar")->transform()->localEulerAngles().z, 40.0f) << "the jar tipped over";

    FramesFor(0.5);
    EXPECT_TRUE(Running("Room/Owl")) << "a phone held still wakes nobody";
    InputFeed::SetAcceleration({0.8f, -1.6f, 0.4f});
    Frames(2);
    InputFeed::SetAcceleration({0, -1, 0});
    ASSERT_TRUE(WaitFor("Room/Robot"));

    FramesFor(1.2);
    EXPECT_TRUE(Part("Room/Robot/Low")->Get<Image>()->enabled()) << "running on the battery: the low sign";
    InputFeed::SetBattery(0.35f, BatteryStatus::Charging);
    ASSERT_TRUE(WaitFor("Room/Bud"));

    InputScript pinch;
    pinch.Pinch(At("Room/Bud"), 100, 500, 10);
    Script(std::move(pinch), 12);
    ASSERT_TRUE(WaitFor("Room/Dial"));
    EXPECT_TRUE(Part("Room/Flower")->activeSelf());

    // Half a turn round the latch, counter-clockwise from its top.
    Vector2 c = At("Room/Dial");
    std::vector<Vector2> arc;
    for (int k = 0; k <= 12; ++k) {
        float a = (90.0f + 15.0f * static_cast<float>(k)) * 3.14159265f / 180.0f;
        arc.push_back({c.x + 70 * std::cos(a), c.y + 70 * std::sin(a)});
    }
    InputScript turn;
    turn.Drag(arc, 12);
    Script(std::move(turn), 15);
    ASSERT_TRUE(WaitFor("Garden/Telescope"));
    EXPECT_FALSE(Part("Room")->activeSelf()) << "the room slid away";

    InputScript drag;
    drag.Drag({At("Garden/Telescope"), At("Garden/Spot")}, 20);
    Script(std::move(drag), 23);
    ASSERT_TRUE(WaitFor("Sky"));
    ASSERT_TRUE(WaitFor("Win", 4)) << "the last step wins the level";
    EXPECT_EQ(Prefs::GetInt("story_nightgarden_seen", 0), 1);
}

// The sensor steps wait for the player: a phone that is already tilted, jolting and charging
// when the level opens passes none of them. Then the desktop's forms play them: the Left arrow
// tilts, S shakes, C pulls the charger out and plugs it in again, Ctrl and the wheel spread two
// fingers on the bud.
TEST_F(SensorLevelTest, TheSensorStepsWaitForThePlayerAndTakeTheDesktopsKeysAndWheel) {
    if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
    InputFeed::SetGyroAttitude(Upright(70));
    InputFeed::SetAcceleration({0.8f, -1.6f, 0.4f});
    InputFeed::SetBattery(0.6f, BatteryStatus::Charging);
    ASSERT_TRUE(Load(true));
    ASSERT_TRUE(WaitFor("Room/Jar"));
    FramesFor(2);
    EXPECT_TRUE(Running("Room/Jar")) << "held tilted from the start: not the player's tilt";

    DesktopSensors desk;
    double now = 0;
    auto play = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            now += 1.0 / 60.0;
            desk.Update(now);
            Frames(1);
        }
    };
    desk.Start(false, false);
    desk.DesktopBattery(0.6f, BatteryStatus::Charging);
    play(0.3);
    EXPECT_TRUE(Running("Room/Jar")) << "upright again";
    desk.Key(KeyCode::LeftArrow, true);
    play(0.2);
    desk.Key(KeyCode::LeftArrow, false);
    ASSERT_TRUE(WaitFor("Room/Owl"));

    play(1);
    EXPECT_TRUE(Running("Room/Owl")) << "the jolt from the start was no shake";
    desk.Key(KeyCode::S, true);
    desk.Key(KeyCode::S, false);
    play(0.2);
    ASSERT_TRUE(WaitFor("Room/Robot"));

    play(2);
    EXPECT_TRUE(Running("Room/Robot")) << "charging from the start: the robot waits for a plug";
    desk.Key(KeyCode::C, true);
    play(0.3);
    EXPECT_TRUE(Part("Room/Robot/Low")->Get<Image>()->enabled()) << "pulled out: the low sign";
    EXPECT_TRUE(Running("Room/Robot"));
    desk.Key(KeyCode::C, true);
    ASSERT_TRUE(WaitFor("Room/Bud"));

    play(0.5);
    const Vector2 bud = At("Room/Bud");
    ASSERT_TRUE(desk.Wheel(1, bud, true));
    play(0.1);
    for (int notch = 0; notch < 4; ++notch) {
        desk.Wheel(1, bud, true);
        play(0.1);
    }
    ASSERT_TRUE(WaitFor("Room/Dial"));
    EXPECT_TRUE(Part("Room/Flower")->activeSelf());
}

}  // namespace

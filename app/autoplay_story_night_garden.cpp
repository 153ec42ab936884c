// The autoplay's play of story level 3, "The Night Garden", played with the phone's sensors and
// touches as a test script would feed them: the jar tipped over by tilting the phone to the left,
// the owl woken by a shake, the lamp robot charged by plugging the phone in, the bud opened by
// spreading two fingers, the window latch turned half round, the telescope dragged into the
// clearing and a last tilt to the right.
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>
#include <optional>
#include <string>

#include "app/autoplay_story.h"
#include "engine/core/quaternion.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/input_feed.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/jqv_base.h"

namespace {

constexpr const char* kRoot = "Level03_NightGarden";

std::string In(const std::string& path) {
    return std::string(kRoot) + "/" + path;
}

bool Running(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(In(path));
    JQV_Base* step = o ? o->Get<JQV_Base>() : nullptr;
    return step && o->activeInHierarchy() && step->gameState == GameState::Start;
}

// The phone held upright, facing the player, then turned about its screen's normal (degrees,
// counter-clockwise: a positive turn lowers the left edge).
Engine::Quaternion Upright(float turn = 0) {
    return Engine::Quaternion::AngleAxis(90, {1, 0, 0}) * Engine::Quaternion::AngleAxis(turn, {0, 0, 1});
}

// A pointer drag along `points` (screen pixels), one point a frame: down at the first, up at
// the last.
void Drag(AutoplayStory::StoryPlay& play, const std::string& what,
          const std::function<std::vector<Engine::Vector2>()>& points, int steps) {
    auto path = std::make_shared<std::vector<Engine::Vector2>>();
    play.Do(what, [path, points] {
        *path = points();
        if (path->empty()) throw std::runtime_error("nothing to drag");
        Engine::InputFeed::PointerDown(path->front().x, path->front().y, 0);
    });
    for (int i = 1; i <= steps; ++i)
        play.Do(what, [path, i, steps] {
            size_t k = std::min(path->size() - 1, static_cast<size_t>(i) * (path->size() - 1) / steps);
            Engine::InputFeed::PointerMove((*path)[k].x, (*path)[k].y);
        });
    play.Do(what, [path] { Engine::InputFeed::PointerUp(path->back().x, path->back().y, 0); });
}

Engine::Vector2 Centre(const std::string& path) {
    std::optional<Engine::Vector2> c = AutoplayStory::ScreenCentre(In(path));
    if (!c) throw std::runtime_error("'" + path + "' is not on screen");
    return *c;
}

// The on-screen height of a UI object: a window may show the level smaller than the headless
// screen, and a turn drawn in fixed pixels would then start off the object.
float ScreenHeight(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(In(path));
    auto* rt = o ? dynamic_cast<Engine::RectTransform*>(o->transform()) : nullptr;
    Engine::Canvas* canvas = o ? Engine::Canvas::NearestTo(o) : nullptr;
    if (!rt || !canvas) throw std::runtime_error("'" + path + "' is not on screen");
    Engine::Rect r = rt->rect();
    Engine::Vector2 top =
        canvas->WorldToScreenPoint(rt->TransformPoint(Engine::Vector3(r.center().x, r.yMax(), 0)));
    Engine::Vector2 bottom =
        canvas->WorldToScreenPoint(rt->TransformPoint(Engine::Vector3(r.center().x, r.yMin(), 0)));
    return std::abs(top.y - bottom.y);
}

const AutoplayStory::Registrar kPlay("Level03_NightGarden", [](AutoplayStory::StoryPlay& play,
                                                               Engine::App& app) {
    play.Do("the phone upright and running on its battery",
            [] {
                Engine::InputFeed::SetGyroAttitude(Upright());
                Engine::InputFeed::SetAcceleration({0, -1, 0});
                Engine::InputFeed::SetBattery(0.3f, Engine::BatteryStatus::Discharging);
            })
        .WaitUntil("the jar waits for a tilt", [] { return Running("Room/Jar"); })
        .WaitSeconds(1.0f)
        .Screenshot(app, "story_level3_room")
        .Do("tilt the phone to the left", [] { Engine::InputFeed::SetGyroAttitude(Upright(70)); })
        .WaitUntil("the owl asleep", [] { return Running("Room/Owl"); })
        .Do("the phone upright again", [] { Engine::InputFeed::SetGyroAttitude(Upright()); })
        .WaitSeconds(0.5f)
        .Screenshot(app, "story_level3_fireflies")
        .Do("shake the phone",
            [] {
                Engine::InputFeed::SetAcceleration({0.8f, -1.6f, 0.4f});
            })
        .WaitFrames(2)
        .Do("the phone still",
            [] {
                Engine::InputFeed::SetAcceleration({0, -1, 0});
            })
        .WaitUntil("the robot waits for power", [] { return Running("Room/Robot"); })
        .WaitSeconds(1.2f)
        .Screenshot(app, "story_level3_battery_low")
        .Do("plug the phone in",
            [] { Engine::InputFeed::SetBattery(0.35f, Engine::BatteryStatus::Charging); })
        .WaitUntil("the bud waits for two fingers", [] { return Running("Room/Bud"); });

    // Two fingers 100 px apart on the bud, spread to 500 px over ten frames.
    auto bud = std::make_shared<Engine::Vector2>();
    play.Do("two fingers on the bud", [bud] {
        *bud = Centre("Room/Bud");
        Engine::InputFeed::TouchDown(0, bud->x - 50, bud->y);
        Engine::InputFeed::TouchDown(1, bud->x + 50, bud->y);
    });
    for (int i = 1; i <= 10; ++i)
        play.Do("spread the fingers", [bud, i] {
            float d = 50.0f + 20.0f * static_cast<float>(i);
            Engine::InputFeed::TouchMove(0, bud->x - d, bud->y);
            Engine::InputFeed::TouchMove(1, bud->x + d, bud->y);
        });
    play.Do("lift the fingers",
            [bud] {
                Engine::InputFeed::TouchUp(0, bud->x - 250, bud->y);
                Engine::InputFeed::TouchUp(1, bud->x + 250, bud->y);
            })
        .WaitUntil("the latch waits for a turn", [] { return Running("Room/Dial"); })
        .WaitSeconds(0.3f)
        .Screenshot(app, "story_level3_bloom");

    // Half a turn round the latch, counter-clockwise from its top.
    Drag(
        play, "turn the latch",
        [] {
            Engine::Vector2 c = Centre("Room/Dial");
            // Inside the latch's face, wherever the level is drawn at what size.
            const float radius = 0.36f * ScreenHeight("Room/Dial");
            std::vector<Engine::Vector2> arc;
            for (int k = 0; k <= 12; ++k) {
                float a = (90.0f + 15.0f * static_cast<float>(k)) * 3.14159265f / 180.0f;
                arc.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
            }
            return arc;
        },
        12);
    play.WaitUntil("the garden", [] { return Running("Garden/Telescope"); })
        .WaitSeconds(1.0f)
        .Screenshot(app, "story_level3_garden");

    Drag(
        play, "drag the telescope into the clearing",
        [] {
            Engine::Vector2 from = Centre("Garden/Telescope"), to = Centre("Garden/Spot");
            std::vector<Engine::Vector2> line;
            for (int k = 0; k <= 20; ++k)
                line.push_back(from + (to - from) * (static_cast<float>(k) / 20.0f));
            return line;
        },
        20);
    play.WaitUntil("the sky", [] { return Running("Sky"); })
        .Do("tilt the phone to the right", [] { Engine::InputFeed::SetGyroAttitude(Upright(-70)); })
        .WaitFrames(10)
        .Do("the phone upright again", [] { Engine::InputFeed::SetGyroAttitude(Upright()); })
        .WaitSeconds(1.0f)
        .Screenshot(app, "story_level3_sky");
});

}  // namespace

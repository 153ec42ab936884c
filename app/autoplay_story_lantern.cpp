// The autoplay's play of story level 5, "The Lantern Festival": the lantern tapped until it
// dances at full speed, its blue paper, the light-up, two timed shots at the breathing target
// (the second with the arrow button), the focus ring and its firework, the paper onto its frame,
// a stone and then the candle into the basket, three candles into the jar, coins worth 3 and 5
// onto the pan, both keys into their locks, and a tap on the lantern that opens the gate.
#include <string>

#include "app/autoplay_story.h"
#include "app/autoplay_story_gestures.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/core/scene_object.h"
#include "game/story/skeleton_steps.h"

namespace {

constexpr const char* kRoot = "Level05_Lantern";

std::string In(const std::string& path) {
    return std::string(kRoot) + "/" + path;
}

bool Shown(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(path);
    return o && o->activeInHierarchy();
}

// The target of the timing step at `path` is at its biggest: its loop plays inside the window.
bool WindowOpen(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(path);
    auto* shoot = o ? o->Get<JQV_SpineShoot>() : nullptr;
    auto* view = o ? o->Get<Engine::SkeletonGraphic>() : nullptr;
    Engine::TrackEntry* e = view && view->state() ? view->state()->GetCurrent(0) : nullptr;
    return shoot && e && e->animationName() == "1" && shoot->isOn && e->animationTime() > 0.6f &&
           e->animationTime() < 1.0f;
}

const AutoplayStory::Registrar kPlay("Level05_Lantern", [](AutoplayStory::StoryPlay& play, Engine::App& app) {
    using namespace StoryGestures;
    play.WaitUntil("the lantern", [] { return Shown(In("S1/Lantern")); }).WaitSeconds(1.0f);
    for (int i = 0; i < 4; ++i) play.TapObject("the lantern", In("S1/Lantern")).WaitSeconds(0.3f);
    play.TapObject("the blue paper", In("S1/Paint")).WaitSeconds(1.0f);
    play.Screenshot(app, "story_level5_lit");
    play.WaitUntil("the target", [] { return Shown(In("S2/Target")); })
        .WaitUntil("the target at its biggest", [] { return WindowOpen(In("S2/Target")); })
        .TapObject("the target", In("S2/Target"))
        .WaitUntil("the second target", [] { return Shown(In("S2/Second/Target2")); })
        .WaitSeconds(0.2f)
        .WaitUntil("the second target at its biggest", [] { return WindowOpen(In("S2/Second/Target2")); })
        .TapObject("the arrow button", In("S2/Second/Shoot"));
    play.WaitUntil("the focus ring", [] { return Shown(In("S3/Focus")); })
        .WaitSeconds(2.7f)
        .Screenshot(app, "story_level5_firework");
    play.WaitUntil("the lantern paper", [] { return Shown(In("S4/Paper")); }).WaitSeconds(0.3f);
    DragOnto(play, "the paper onto the frame", In("S4/Paper"), In("S4/Frame"));
    play.WaitUntil("the gifts", [] { return Shown(In("S4/Gifts/Candle")); }).WaitSeconds(0.3f);
    DragOnto(play, "the stone into the basket", In("S4/Gifts/Stone"), In("S4/Gifts/Basket"));
    DragOnto(play, "the candle into the basket", In("S4/Gifts/Candle"), In("S4/Gifts/Basket"));
    play.WaitUntil("the jar and the pan", [] { return Shown(In("S5/Jar")); }).WaitSeconds(0.3f);
    for (int i = 0; i < 3; ++i)
        DragOnto(play, "a candle into the jar", In("S5/Candle" + std::to_string(i)), In("S5/Jar"));
    DragOnto(play, "the 3 coin onto the pan", In("S5/Coin3"), In("S5/Pan"));
    play.Screenshot(app, "story_level5_pan");
    DragOnto(play, "the 5 coin onto the pan", In("S5/Coin5"), In("S5/Pan"));
    play.WaitUntil("the gate", [] { return Shown(In("S6/KeyA")); }).WaitSeconds(0.3f);
    DragOnto(play, "the first key into its lock", In("S6/KeyA"), In("S6/Gate/LockA"));
    DragOnto(play, "the second key into its lock", In("S6/KeyB"), In("S6/Gate/LockB"));
    play.WaitUntil("the lantern door", [] { return Shown(In("S6/Door")); })
        .WaitSeconds(0.3f)
        .TapObject("the lantern door", In("S6/Door"));
});

}  // namespace

// The autoplay's play of story level 4, "The Toy Workshop": the memory pairs (each card with its
// partner, found by the picture the deal gave it, after one wrong pair), the gear and the bear put together,
// the window rubbed clean, the tiles swapped into the card's order, the wrench found, the bell rung three
// times, the balloon blown up, the pump pressed, and the gadgets: the key into its lock, the bear into the
// toy box, the car driven across the shelf, both knobs slid, and the magnet held under the lamp and then on
// the plate.
#include <stdexcept>
#include <string>

#include "app/autoplay_story.h"
#include "app/autoplay_story_gestures.h"
#include "engine/core/scene_object.h"
#include "game/story/judge_pictures.h"

namespace {

constexpr const char* kRoot = "Level04_Workshop";

std::string In(const std::string& path) {
    return std::string(kRoot) + "/" + path;
}

bool Shown(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(path);
    return o && o->activeInHierarchy();
}

std::string CardPath(int i) {
    return In("S1/Board/Card" + std::to_string(i));
}

// The memory board as the player sees it: the first card still there, then the one showing
// the same picture.
struct Board {
    std::string chosen;
    static Engine::SceneObject* Card(int i) { return Engine::SceneObject::Find(CardPath(i)); }
    std::string First() {
        for (int i = 0; i < 6; ++i)
            if (Card(i) && Card(i)->activeSelf()) return chosen = CardPath(i);
        throw std::runtime_error("the memory board has no card left");
    }
    std::string Partner() const {
        Engine::SceneObject* first = Engine::SceneObject::Find(chosen);
        auto* mine = first ? first->Get<ItemCompare>() : nullptr;
        for (int i = 0; i < 6; ++i) {
            Engine::SceneObject* c = Card(i);
            if (mine && c && c != first && c->activeSelf() && c->Get<ItemCompare>()->compare == mine->compare)
                return CardPath(i);
        }
        throw std::runtime_error("the card '" + chosen + "' has no partner left");
    }
    std::string Stranger() const {
        const std::string partner = Partner();
        for (int i = 0; i < 6; ++i)
            if (CardPath(i) != chosen && CardPath(i) != partner && Card(i) && Card(i)->activeSelf())
                return CardPath(i);
        throw std::runtime_error("the card '" + chosen + "' has no card left that is not its partner");
    }
};

const AutoplayStory::Registrar kPlay("Level04_Workshop", [](AutoplayStory::StoryPlay& play,
                                                            Engine::App& app) {
    using namespace StoryGestures;
    play.WaitUntil("the memory cards", [] { return Shown(CardPath(0)); }).WaitSeconds(0.5f);
    auto board = std::make_shared<Board>();
    // A wrong pair first: the first card shows it is picked until the pair is judged.
    TapPicked(play, "a memory card", [board] { return board->First(); });
    play.WaitUntil("the card shown picked", [board] { return Shown(board->chosen + "/Picked"); })
        .Screenshot(app, "story_level4_card_picked");
    TapPicked(play, "a card that is not its partner", [board] { return board->Stranger(); });
    play.WaitUntil("no card shown picked after the wrong pair", [] {
        for (int i = 0; i < 6; ++i)
            if (Shown(CardPath(i) + "/Picked")) return false;
        return true;
    });
    play.WaitSeconds(0.3f);
    for (int k = 0; k < 3; ++k) {
        TapPicked(play, "a memory card", [board] { return board->First(); });
        play.WaitSeconds(0.2f);
        TapPicked(play, "its partner", [board] { return board->Partner(); });
        play.WaitSeconds(0.3f);
    }
    play.WaitUntil("the toy halves", [] { return Shown(In("S2/GearL")); }).WaitSeconds(0.3f);
    play.Screenshot(app, "story_level4_halves");
    DragOnto(play, "the gear's left half onto its right half", In("S2/GearL"), In("S2/GearR"));
    DragOnto(play, "the bear's body onto its head", In("S2/BearBody"), In("S2/BearHead"));
    play.WaitUntil("the dusty window", [] { return Shown(In("S3/Window")); }).WaitSeconds(0.3f);
    Stroke(
        play, "rubbing the window", In("S3/Window"),
        {{-200, 120}, {200, 120}, {-200, 0}, {200, 0}, {-200, -120}, {200, -120}, {-200, 120}, {200, -120}},
        90);
    play.WaitUntil("the colour tiles", [] { return Shown(In("S4/Tile0")); }).WaitSeconds(0.3f);
    play.Screenshot(app, "story_level4_tiles");
    DragOnto(play, "the blue tile onto the red one", In("S4/Tile0"), In("S4/Tile2"));
    play.WaitUntil("the toolbox", [] { return Shown(In("S5/Wrench")); }).WaitSeconds(0.3f);
    play.TapObject("the hammer (not the wrench)", In("S5/Hammer"))
        .TapObject("the wrench", In("S5/Wrench"))
        .WaitSeconds(0.2f);
    for (int i = 0; i < 3; ++i) play.TapObject("the bell", In("S5/Bell")).WaitSeconds(0.15f);
    for (int i = 0; i < 3; ++i) play.TapObject("the balloon", In("S5/Balloon")).WaitSeconds(0.15f);
    play.TapObject("the pump", In("S5/Pump"));
    play.WaitUntil("the gadgets", [] { return Shown(In("S6/Key")); }).WaitSeconds(0.3f);
    play.Screenshot(app, "story_level4_gadgets");
    DragOnto(play, "the key into the lock", In("S6/Key"), In("S6/Lock"));
    DragOnto(play, "the bear into the toy box", In("S6/Bear"), In("S6/Toybox"));
    Stroke(play, "driving the car", In("S6/Car"), {{-700, 0}, {100, 0}, {-700, 0}, {0, 0}}, 50);
    Stroke(play, "the first knob", In("S6/KnobA"), {{300, 0}}, 14);
    Stroke(play, "the second knob", In("S6/KnobB"), {{300, 0}}, 14);
    HoldOn(play, "the magnet under the lamp, then on the plate", In("S6/Magnet"),
           {In("S6/Lamp"), In("S6/Plate")}, 90);
});

}  // namespace

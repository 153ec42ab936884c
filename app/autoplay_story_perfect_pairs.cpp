// The autoplay's play of the perfect-pairs level: the opening card tapped away, two pairs joined
// crosswise and judged wrong, then joined again straight by dragging the band, then, once the
// organiser has closed, the box tied in its three stages by a tap each.
#include "app/autoplay_story.h"
#include "app/autoplay_story_strokes.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "game/core/jqv_base.h"
#include "game/story/line_match_components.h"

namespace {

using AutoplayStoryStrokes::Spot;

constexpr const char* kRoot = "Level_PerfectPairs";

Engine::SceneObject* Part(const std::string& path) {
    return Engine::SceneObject::Find(std::string(kRoot) + "/" + path);
}

bool Shown(const std::string& path) {
    Engine::SceneObject* o = Part(path);
    return o && o->activeInHierarchy();
}

// The packing stage waits for a tap once its card has faded fully in.
bool PackReady() {
    Engine::SceneObject* pack = Part("Pack");
    auto* group = pack && pack->activeInHierarchy() ? pack->Get<Engine::CanvasGroup>() : nullptr;
    return group && group->alpha() >= 1.0f;
}

const AutoplayStory::Registrar kPlay("Level_PerfectPairs", [](AutoplayStory::StoryPlay& play,
                                                              Engine::App& app) {
    // The opening card takes a tap after a second.
    play.WaitUntil("the opening card", [] { return Shown("Intro"); }).WaitSeconds(1.2f);
    AutoplayStoryStrokes::TapAt(play, "the opening card", kRoot, Spot::At(0, 200));
    play.WaitUntil("the board", [] { return Shown("Board") && !Shown("Intro"); }).WaitSeconds(0.5f);
    auto join = [&play](const std::string& left, const std::string& right) {
        AutoplayStoryStrokes::DragThrough(play, "join L" + left + " to R" + right, kRoot,
                                          {Spot::On("Board/L" + left), Spot::On("Board/R" + right)}, 20);
        play.WaitFrames(3);
    };
    // First two pairs crossed: every picture joined, and the board says "Not quite".
    join("0", "1");
    join("1", "0");
    join("2", "2");
    play.WaitSeconds(0.5f)
        .WaitUntil("the crossed pairs judged wrong",
                   [] {
                       Engine::SceneObject* board = Part("Board");
                       auto* lines = board ? board->Get<LevelStuffLines>() : nullptr;
                       auto* step = board ? board->Get<JQV_Base>() : nullptr;
                       return lines && !lines->gameFinish && step &&
                              step->lastActiveState == GameState::OnWrong;
                   })
        .Screenshot(app, "story_level_perfect_pairs_not_quite");
    // Joined again straight: each new line replaces the crossed ones at its two ends.
    join("0", "0");
    play.Screenshot(app, "story_level_perfect_pairs_joined");
    join("1", "1");
    play.WaitUntil("every pair joined", [] {
        Engine::SceneObject* board = Part("Board");
        auto* lines = board ? board->Get<LevelStuffLines>() : nullptr;
        return lines && lines->gameFinish;
    });
    play.WaitUntil("the box to tie", [] { return !Shown("Board") && PackReady(); });
    for (int stage = 1; stage <= 3; ++stage) {
        play.WaitSeconds(0.6f).WaitUntil("the box card shown", PackReady);
        AutoplayStoryStrokes::TapAt(play, "a knot of the box", kRoot, Spot::At(0, 300));
        if (stage == 2) play.WaitSeconds(0.3f).Screenshot(app, "story_level_perfect_pairs_tying");
        play.WaitSeconds(1.6f);
    }
});

}  // namespace

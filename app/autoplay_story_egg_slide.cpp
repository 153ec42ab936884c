// The autoplay's play of the egg-slide level: Done tapped once too early, the kitchen window
// wiped clear in rows (away from the cactus) and confirmed with Done, one slide drawn that
// misses, then one stroke drawn from the egg down to the pan for the egg to slide along, then
// the salt shaker dragged from the floor onto the ring over the pan.
#include "app/autoplay_story.h"
#include "app/autoplay_story_strokes.h"
#include "engine/core/scene_object.h"
#include "game/core/jqv_base.h"
#include "game/makeover/tools/common_anim_tool.h"
#include "game/story/line_draw_components.h"

namespace {

using AutoplayStoryStrokes::Spot;

constexpr const char* kRoot = "Level_EggSlide";

JQV_Dop* Stage(const char* name) {
    Engine::SceneObject* o = Engine::SceneObject::Find(std::string(kRoot) + "/Stages/" + name);
    return o && o->activeInHierarchy() ? o->Get<JQV_Dop>() : nullptr;
}

bool Running(const char* name) {
    JQV_Dop* stage = Stage(name);
    return stage && stage->isRunning();
}

const AutoplayStory::Registrar kPlay("Level_EggSlide", [](AutoplayStory::StoryPlay& play, Engine::App& app) {
    // Four rows across the window's glass, left and right in turn.
    std::vector<Spot> rows;
    for (int row = 0; row < 4; ++row) {
        const float y = 360.0f - 70.0f * static_cast<float>(row);
        rows.push_back(Spot::At(row % 2 ? 170.0f : -170.0f, y));
        rows.push_back(Spot::At(row % 2 ? -170.0f : 170.0f, y));
    }
    play.WaitUntil("the window to wipe", [] { return Running("Wipe"); }).WaitSeconds(0.5f);
    // Done before anything is wiped: the window stays to be wiped, and the level says so.
    AutoplayStoryStrokes::TapAt(play, "Done too early", kRoot, Spot::On("Stages/Wipe/Done"));
    play.WaitSeconds(0.6f)
        .WaitUntil("the window still to wipe", [] { return Running("Wipe") && !Running("DrawStage"); })
        .Screenshot(app, "story_level_egg_slide_still_foggy");
    AutoplayStoryStrokes::DragThrough(play, "the window wiped", kRoot, rows, 60);
    play.WaitFrames(3).Screenshot(app, "story_level_egg_slide_wiped");
    AutoplayStoryStrokes::TapAt(play, "Done", kRoot, Spot::On("Stages/Wipe/Done"));
    play.WaitUntil("the slide to draw", [] { return Running("DrawStage"); }).WaitSeconds(0.5f);
    play.Screenshot(app, "story_level_egg_slide_draw");
    // A slide far from the egg: it drops onto the counter, and the stage takes another stroke.
    AutoplayStoryStrokes::DragThrough(play, "a slide that misses", kRoot,
                                      {Spot::At(260, 420), Spot::At(440, 380)}, 20);
    play.WaitUntil("the egg dropped",
                   [] {
                       JQV_Dop* draw = Stage("DrawStage");
                       return draw && draw->drawFinish;
                   })
        .WaitUntil("the egg back for another slide",
                   [] {
                       JQV_Dop* draw = Stage("DrawStage");
                       return draw && !draw->drawFinish && !draw->hit && draw->paintPanel &&
                              draw->paintPanel->sceneObject()->activeInHierarchy();
                   })
        .WaitSeconds(0.4f)
        .Screenshot(app, "story_level_egg_slide_missed");
    AutoplayStoryStrokes::DragThrough(play, "the egg's slide drawn into the pan", kRoot,
                                      {Spot::At(-440, 470), Spot::At(-100, 170), Spot::At(220, -120)}, 40);
    play.WaitUntil("the egg in the pan",
                   [] {
                       JQV_Dop* draw = Stage("DrawStage");
                       return draw && draw->hit;
                   })
        .Screenshot(app, "story_level_egg_slide_pan");

    play.WaitUntil("the salt shaker ready",
                   [] {
                       Engine::SceneObject* shaker =
                           Engine::SceneObject::Find(std::string(kRoot) + "/Tools/SaltShaker");
                       auto* tool = shaker ? shaker->Get<CommonAnimTool>() : nullptr;
                       return tool && tool->isReady;
                   })
        .Screenshot(app, "story_level_egg_slide_shaker");
    AutoplayStoryStrokes::DragThrough(
        play, "the shaker carried onto the pan", kRoot,
        {Spot::On("Tools/SaltShaker"), Spot::On("Stages/DrawStage/Pan/SaltSpot")}, 40);
    play.WaitSeconds(1.2f)
        .Screenshot(app, "story_level_egg_slide_salting")
        .WaitUntil("the egg salted",
                   [] {
                       Engine::SceneObject* season =
                           Engine::SceneObject::Find(std::string(kRoot) + "/Stages/DrawStage/Season");
                       auto* step = season ? season->Get<JQV_Base>() : nullptr;
                       return step && step->lastActiveState == GameState::OnRight;
                   })
        .WaitSeconds(0.3f)
        .Screenshot(app, "story_level_egg_slide_salted");
});

}  // namespace

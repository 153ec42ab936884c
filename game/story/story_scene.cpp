#include "game/story/story_scene.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/serial/scene_file.h"
#include "game/story/story_level_keeper.h"

namespace Story {

int AddStoryObjects(Engine::Scene& scene) {
    int built = 0;
    for (const std::string& path : kStoryScenes) {
        auto text = Engine::Resources::Load<Engine::TextAsset>(path);
        if (!text) {
            Engine::Log::Error("Story", "no story scene '" + path + "': the story mode is left out");
            continue;
        }
        auto file = Engine::SceneFile::FromJson(text->text(), path + ".json");
        if (!file) {
            Engine::Log::Error("Story",
                               "story scene '" + path + "' does not load: the story mode is left out");
            continue;
        }
        file.value()->BuildInto(scene);
        ++built;
    }
    // Taken now, before any level wakes: the levels' first states.
    if (built > 0) StoryLevelKeeper::AddTo(scene);
    return built;
}

}  // namespace Story

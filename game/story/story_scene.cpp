#include "game/story/story_scene.h"

#include <map>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/background_job.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/io/text_asset.h"
#include "engine/serial/scene_file.h"
#include "game/story/story_level_keeper.h"

namespace Story {
namespace {

using Parsed = std::shared_ptr<const Engine::ParsedSceneText>;

// The story scenes read ahead, by path; `asked` stays true from the read's start until the
// scenes are built, so a read that ends after that is dropped.
struct ReadAhead {
    bool asked = false;
    int waiting = 0;
    std::map<std::string, Parsed> parsed;
};

ReadAhead& Ahead() {
    static ReadAhead ahead;
    return ahead;
}

}  // namespace

void ReadStoryScenesAhead() {
    ReadAhead& ahead = Ahead();
    if (ahead.asked) return;
    ahead.asked = true;
    std::shared_ptr<const Engine::ContentSource> files = Engine::Resources::source();
    if (!files) return;
    for (const std::string& path : kStoryScenes) {
        ++ahead.waiting;
        Engine::BackgroundJob::Run<std::optional<Parsed>>(
            [files, path]() -> std::optional<Parsed> {
                const std::string file = path + ".json";
                Engine::FileSystem::ReadResult read = files->Read(file);
                if (!read.ok()) return std::nullopt;  // the build reads it again and says why
                return Engine::SceneFile::Parse(
                    std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()),
                    file);
            },
            [path](std::optional<Parsed> parsed) {
                ReadAhead& a = Ahead();
                if (!a.asked) return;
                --a.waiting;
                if (parsed) a.parsed[path] = std::move(*parsed);
            },
            "Story", "reading the story scene '" + path + "' ahead");
    }
}

bool StoryScenesReadAhead() {
    return Ahead().waiting <= 0;
}

int AddStoryObjects(Engine::Scene& scene) {
    ReadAhead ahead = std::move(Ahead());
    Ahead() = ReadAhead{};
    int built = 0;
    for (const std::string& path : kStoryScenes) {
        auto found = ahead.parsed.find(path);
        Parsed parsed = found == ahead.parsed.end() ? nullptr : found->second;
        if (!parsed) {
            auto text = Engine::Resources::Load<Engine::TextAsset>(path);
            if (!text) {
                Engine::Log::Error("Story", "no story scene '" + path + "': the story mode is left out");
                continue;
            }
            parsed = Engine::SceneFile::Parse(text->text(), path + ".json");
        }
        auto file = Engine::SceneFile::FromParsed(*parsed);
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

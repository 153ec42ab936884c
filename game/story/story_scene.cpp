#include "game/story/story_scene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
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
    std::map<std::string, Engine::SceneFile::Result> made;  // made from `parsed`, ready to copy
    int64_t madeInFrame = -1;
    int generation = 0;  // a read ending after its build (and another read) is told apart
};

// The runtime's: what was made ahead goes with the game, also when it ends during the splash.
struct ReadAheadService : Engine::RuntimeService {
    ReadAhead state;
};

int& NextGeneration() {
    static int last = 0;
    return last;
}

ReadAhead& Ahead() {
    return Engine::Runtime::Current().Service<ReadAheadService>().state;
}

}  // namespace

void ReadStoryScenesAhead() {
    ReadAhead& ahead = Ahead();
    if (ahead.asked) return;
    ahead.asked = true;
    const int generation = ++NextGeneration();
    ahead.generation = generation;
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
            [path, generation](std::optional<Parsed> parsed) {
                ReadAhead& a = Ahead();
                if (!a.asked || a.generation != generation) return;
                --a.waiting;
                if (parsed) a.parsed[path] = std::move(*parsed);
            },
            "Story", "reading the story scene '" + path + "' ahead");
    }
}

bool StoryScenesReadAhead() {
    return Ahead().waiting <= 0;
}

bool PrepareStoryScenesAhead() {
    ReadAhead& ahead = Ahead();
    const int64_t frame = Engine::Time::frameCount();
    if (ahead.waiting > 0 || ahead.madeInFrame == frame) return false;
    if (ahead.parsed.empty()) return true;
    auto next = ahead.parsed.begin();  // one file a frame
    ahead.made.emplace(next->first, Engine::SceneFile::FromParsed(*next->second));
    ahead.parsed.erase(next);
    ahead.madeInFrame = frame;
    return false;
}

int AddStoryObjects(Engine::Scene& scene) {
    ReadAhead ahead;
    if (Engine::Runtime::TryCurrent()) {
        ahead = std::move(Ahead());
        Ahead() = ReadAhead{};
    }
    int built = 0;
    for (const std::string& path : kStoryScenes) {
        auto made = ahead.made.find(path);
        auto found = ahead.parsed.find(path);
        Parsed parsed = found == ahead.parsed.end() ? nullptr : found->second;
        if (made == ahead.made.end() && !parsed) {
            auto text = Engine::Resources::Load<Engine::TextAsset>(path);
            if (!text) {
                Engine::Log::Error("Story", "no story scene '" + path + "': the story mode is left out");
                continue;
            }
            parsed = Engine::SceneFile::Parse(text->text(), path + ".json");
        }
        auto file =
            made != ahead.made.end() ? std::move(made->second) : Engine::SceneFile::FromParsed(*parsed);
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

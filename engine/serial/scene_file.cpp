/*
 * Loads scene files into template roots and registers scenes that are built from them. Text goes
 * through Parse, which only produces a JSON document, and FromParsed, which checks it and creates
 * the objects. BuildInto copies those templates into a scene, so one SceneFile can fill several
 * scenes. The Register functions wrap this in callbacks for the SceneManager, with either a ready
 * file or a source that is read when the callback runs.
 */
#include "engine/serial/scene_file.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/serial/tree_io.h"

namespace Engine {

// The Object base is initialized first and copies the name, so moving it into sceneName_
// afterwards is fine.
SceneFile::SceneFile(std::string sceneName, std::string sourceName,
                     std::vector<std::unique_ptr<SceneObject>> roots)
    : Object(sceneName),
      sceneName_(std::move(sceneName)),
      sourceName_(std::move(sourceName)),
      roots_(std::move(roots)) {}

SceneFile::~SceneFile() = default;

// Carries a parse result or its error from Parse to FromParsed, so a syntax error can be reported
// later.
struct ParsedSceneText {
    std::string sourceName;
    nlohmann::json document;
    std::string error;  // the syntax error Parse met; empty when the text parsed
};

// Creates no scene objects. A syntax error does not escape as an exception but is kept in `error`.
std::shared_ptr<const ParsedSceneText> SceneFile::Parse(std::string_view text, std::string sourceName) {
    auto parsed = std::make_shared<ParsedSceneText>();
    try {
        parsed->document = detail::ParseJson(text, sourceName);
    } catch (const detail::LoadFailure& f) {
        parsed->error = f.message;
    } catch (const std::exception& e) {
        parsed->error = Log::Cat(sourceName, ": ", e.what());
    }
    // Moved only now, because the parser and the handler above still use the name.
    parsed->sourceName = std::move(sourceName);
    return parsed;
}

SceneFile::Result SceneFile::FromParsed(const ParsedSceneText& parsed) {
    const std::string& sourceName = parsed.sourceName;
    return detail::GuardedLoad<Result>(sourceName, [&] {
        // Thrown again inside GuardedLoad, so a syntax error ends in the same kind of failed
        // result as a bad key or a missing root list.
        if (!parsed.error.empty()) throw detail::LoadFailure{parsed.error};
        const nlohmann::json& j = parsed.document;
        // Does not return, so the code after each check can rely on what was checked, such as
        // `scene` being a string.
        auto fail = [&](const std::string& what) {
            throw detail::LoadFailure{Log::Cat(sourceName, ": ", what)};
        };
        if (!j.is_object()) fail("a scene file is an object {\"scene\": name, \"roots\": [...]}");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "scene" && it.key() != "roots") fail(Log::Cat("unknown key '", it.key(), "'"));
        auto scene = j.find("scene");
        if (scene == j.end() || !scene->is_string()) fail("missing \"scene\": the scene's name");
        auto roots = j.find("roots");
        if (roots == j.end() || !roots->is_array()) fail("missing \"roots\": an array of objects");
        // Points into parsed.document, which the caller keeps alive for the whole call.
        std::vector<const nlohmann::json*> list;
        for (const auto& r : *roots) list.push_back(&r);
        auto built = detail::ReadTrees(list, sourceName);
        return Result::Success(std::shared_ptr<SceneFile>(
            new SceneFile(scene->get<std::string>(), sourceName, std::move(built))));
    });
}

SceneFile::Result SceneFile::FromJson(std::string_view text, std::string sourceName) {
    // The temporary from Parse lives until this full expression ends, so the reference stays valid
    // throughout FromParsed.
    return FromParsed(*Parse(text, std::move(sourceName)));
}

SceneFile::Result SceneFile::FromFile(const std::string& path) {
    return detail::LoadFile<Result>(
        path, [](const std::string& text, const std::string& p) { return FromJson(text, p); });
}

void SceneFile::BuildInto(Scene& scene) const {
    // One copy for all roots, so refs from one root to another are remapped too.
    detail::TreeCopy copy;
    std::vector<std::unique_ptr<SceneObject>> built;
    // All roots are copied before any field is, so a reference from the first root to the last
    // already finds its counterpart.
    for (auto& r : roots_) built.push_back(detail::CopyObject(*r, copy));
    detail::CopyFields(copy);
    // Attach everything asleep, then wake in file order: Awake sees the whole scene.
    std::vector<Ref<SceneObject>> wake;
    for (auto& r : built) {
        // Only active roots are noted for waking. With A active, B inactive and C active, `wake`
        // holds A and C, and B stays asleep.
        if (r->activeSelf()) {
            r->SetActive(false);
            wake.emplace_back(r.get());
        }
        SceneObject::Attach(std::move(r), nullptr, &scene);
    }
    // Waking one root may destroy a later one; its Ref then gives null and it is skipped.
    for (auto& r : wake)
        if (SceneObject* o = r.Get()) o->SetActive(true);
}

void RegisterScene(SceneManager& scenes, std::shared_ptr<const SceneFile> file) {
    if (!file) return;
    const std::string name = file->sceneName();
    // The callback shares ownership of the file, which keeps the templates alive for as long as it
    // is registered.
    scenes.Register(name, [file](Scene& scene) {
        file->BuildInto(scene);
        return true;
    });
}

void RegisterSceneSource(SceneManager& scenes, const std::string& sceneName, std::string sourceName,
                         std::function<std::optional<std::string>()> read) {
    // Reading and parsing happen on each run of the callback, so a changed source is picked up and
    // errors appear then, not at registration.
    scenes.Register(sceneName, [sceneName, sourceName, read = std::move(read)](Scene& scene) {
        // An empty `read` function is treated like a source that cannot be read.
        std::optional<std::string> text = read ? read() : std::nullopt;
        if (!text) {
            Log::Error("Serial", Log::Cat(sourceName, ": cannot be read"));
            return false;
        }
        auto file = SceneFile::FromJson(*text, sourceName);
        if (!file) return false;
        // A different name in the file only warns; the scene is still built under the registered
        // name.
        if (file.value()->sceneName() != sceneName)
            Log::Warning("Serial", Log::Cat(sourceName, ": names scene '", file.value()->sceneName(),
                                            "' but is registered as '", sceneName, "'"));
        file.value()->BuildInto(scene);
        return true;
    });
}

void RegisterSceneFile(SceneManager& scenes, const std::string& sceneName, std::string path) {
    // A separate copy for messages, since `path` itself is moved into the reader below.
    std::string source = path;
    RegisterSceneSource(scenes, sceneName, std::move(source),
                        [path = std::move(path)]() -> std::optional<std::string> {
                            std::string text;
                            if (!detail::ReadTextFile(path, text)) return std::nullopt;
                            return text;
                        });
}

}  // namespace Engine

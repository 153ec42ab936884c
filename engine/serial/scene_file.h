#pragma once
// Scene files: {"scene": "Name", "roots": [ ...objects in the prefab format... ]}.
// Ref paths start at a root's name ("Level/Door"); refs may cross from one root to another.
// Loading a scene builds every root detached with all fields and refs set, attaches them all
// (asleep) in file order, then wakes the active ones in file order. So an Awake sees every root
// in the scene's root list and every ref already set, but SceneObject::Find (which finds active
// objects only) does not yet find roots later in the file.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/serial/serial_result.h"

namespace Engine {

// A scene file's text parsed into a document, with no objects built yet (scene_file.cpp).
struct ParsedSceneText;

class SceneFile final : public Object {
  public:
    using Result = SerialResult<std::shared_ptr<SceneFile>>;

    // Checks everything, exactly like Prefab::FromJson.
    static Result FromJson(std::string_view text, std::string sourceName);
    static Result FromFile(const std::string& path);
    // The two halves of FromJson, for a large file read on a loading thread: Parse only reads
    // the text (any thread; logs nothing, a syntax error is kept for FromParsed), FromParsed
    // builds the objects (main thread) and fails and logs exactly as FromJson would.
    static std::shared_ptr<const ParsedSceneText> Parse(std::string_view text, std::string sourceName);
    static Result FromParsed(const ParsedSceneText& parsed);

    ~SceneFile() override;
    const std::string& sceneName() const { return sceneName_; }
    const std::string& sourceName() const { return sourceName_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // Copies the roots into `scene` (see above). Always succeeds for a loaded file.
    void BuildInto(Scene& scene) const;

  private:
    SceneFile(std::string sceneName, std::string sourceName, std::vector<std::unique_ptr<SceneObject>> roots);
    std::string sceneName_;
    std::string sourceName_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Registers `sceneName` with the scene manager; every load reads and builds the file at
// `path` again (a broken file fails that load with "Serial: " lines and leaves no objects).
void RegisterSceneFile(SceneManager& scenes, const std::string& sceneName, std::string path);
// Same, reading the text through `read` (packaged files, bundles); nullopt: the text is missing.
void RegisterSceneSource(SceneManager& scenes, const std::string& sceneName, std::string sourceName,
                         std::function<std::optional<std::string>()> read);
// Registers an already loaded file under its own scene name; each load copies it.
void RegisterScene(SceneManager& scenes, std::shared_ptr<const SceneFile> file);

}  // namespace Engine

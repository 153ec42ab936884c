#pragma once
// Scenes and scene loading by name. A scene is registered with a builder (code, or a scene
// file through engine/serial) and loaded singly (every other scene but the persistent one is
// unloaded first) or additively. Outside a frame (start-up, tests) a load or unload happens at
// once. Inside a frame, or from code running in a hook, a routine or a message, or from a
// builder, it is queued and happens at the end of the current frame or right after the
// current build, in the order asked — so no object is unloaded under code that is running.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    std::vector<SceneObject*> GetRootObjects() const;
    size_t rootCount() const { return roots_.size(); }
    bool isLoaded() const { return loaded_; }

  private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Transform;
    friend class Lifecycle;
    void DestroyAllRoots();
    std::string name_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
  public:
    // Fills a freshly created scene; returns false when the scene could not be built (its
    // objects are then removed and the load reports failure in the log).
    using Builder = std::function<bool(Scene&)>;

    SceneManager();
    ~SceneManager();
    void Register(const std::string& name, Builder builder);
    bool IsRegistered(const std::string& name) const;
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    void UnloadScene(Scene* scene);

    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene* scene);
    Scene* GetSceneByName(std::string_view name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // Holds objects that survive single loads ("don't destroy on load"). Only a root can be
    // moved there; anything else is refused with a log line.
    Scene& persistentScene();
    void DontDestroyOnLoad(SceneObject* root);

    // The first active object named `name` (pre-order over the loaded scenes); a path "A/B"
    // starts at a root named A.
    SceneObject* Find(std::string_view nameOrPath) const;

    // Runs the loads requested during the frame (called by the frame loop).
    void ProcessPendingLoads();
    void DestroyAll();

  private:
    struct Pending {
        std::string name;  // a load, or
        LoadSceneMode mode = LoadSceneMode::Single;
        Scene* unload = nullptr;  // an unload
    };
    bool MustQueue() const;
    void DoLoad(const std::string& name, LoadSceneMode mode);
    void DoUnload(Scene* scene);
    void RunPending();
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::pair<std::string, Builder>> builders_;
    std::vector<Pending> pending_;
    int loading_ = 0;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
};

}  // namespace Engine

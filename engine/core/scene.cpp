/*
 * Builds, tears down and searches scenes. SceneManager owns them in scenes_; active_ and
 * persistent_ are plain pointers into that list, so whatever removes a scene must mend them.
 * LoadScene and UnloadScene act at once when nothing else is going on. Otherwise they queue in
 * pending_, which RunPending empties after the current load or, through ProcessPendingLoads, at
 * the end of the frame. loading_ is raised while builders and unloads run, so requests from inside
 * them join the queue instead of nesting.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() {
    roots_.clear();
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

// Takes the last root each time and reads the list afresh, because code run by DestroyNow may add
// or remove roots.
void Scene::DestroyAllRoots() {
    Lifecycle& lc = Runtime::Current().lifecycle();
    while (!roots_.empty()) {
        SceneObject* last = roots_.back().get();
        lc.DestroyNow(last);
        // Deferred because its own code is running: it leaves the scene now and is freed once
        // the frame's destroys have run.
        if (!roots_.empty() && roots_.back().get() == last) {
            std::unique_ptr<SceneObject> owned = std::move(roots_.back());
            roots_.pop_back();
            owned->scene_ = nullptr;
            lc.Bury(std::move(owned));
        }
    }
}

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() = default;

void SceneManager::DestroyAll() {
    // Teardown hooks may make objects again (into the persistent scene): go round until none
    // are left, within reason.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        // Newest scene first. Teardown code may change scenes_, hence the index and the bounds
        // check.
        for (size_t i = scenes_.size(); i-- > 0;) {
            if (i >= scenes_.size() || scenes_[i]->rootCount() == 0) continue;
            any = true;
            scenes_[i]->DestroyAllRoots();
        }
        if (!any) break;
    }
    pending_.clear();
    scenes_.clear();
    active_ = nullptr;
    persistent_ = nullptr;
}

void SceneManager::Register(const std::string& name, Builder builder) {
    for (auto& [n, b] : builders_)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    builders_.emplace_back(name, std::move(builder));
}

bool SceneManager::IsRegistered(const std::string& name) const {
    return std::any_of(builders_.begin(), builders_.end(), [&](auto& p) { return p.first == name; });
}

// Made on first use. Single-mode loads and DoUnload both pass it over, which is what lets its
// objects outlive scene changes.
Scene& SceneManager::persistentScene() {
    if (!persistent_) {
        auto s = std::make_unique<Scene>("DontDestroyOnLoad");
        s->loaded_ = true;
        persistent_ = s.get();
        scenes_.push_back(std::move(s));
    }
    return *persistent_;
}

void SceneManager::DontDestroyOnLoad(SceneObject* root) {
    if (!root) return;
    if (root->parent()) {
        Log::Warning("Scene",
                     Log::Cat("DontDestroyOnLoad works on root objects only ('", root->name(), "')"));
        return;
    }
    Scene& p = persistentScene();
    Scene* from = root->scene();
    if (!from || from == &p) return;
    auto it =
        std::find_if(from->roots_.begin(), from->roots_.end(), [root](auto& r) { return r.get() == root; });
    if (it == from->roots_.end()) return;
    // Ownership moves with the pointer, so the object keeps its address; the emptied slot must
    // then leave the old scene's list.
    auto owned = std::move(*it);
    from->roots_.erase(it);
    owned->scene_ = &p;
    p.roots_.push_back(std::move(owned));
}

void SceneManager::SetActiveScene(Scene* scene) {
    if (scene && scene->isLoaded()) active_ = scene;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

// Inside a frame, a load or running component code, a scene change could destroy objects whose
// code is still on the call stack.
bool SceneManager::MustQueue() const {
    Runtime& rt = Runtime::Current();
    return rt.inFrame() || loading_ > 0 || rt.lifecycle().IsExecuting();
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (MustQueue()) {
        pending_.push_back({name, mode, nullptr});
        return;
    }
    DoLoad(name, mode);
    RunPending();
}

void SceneManager::UnloadScene(Scene* scene) {
    if (!scene || scene == persistent_) return;
    if (MustQueue()) {
        // The mode is a filler here: a non-null scene marks the entry as an unload.
        pending_.push_back({std::string(), LoadSceneMode::Single, scene});
        return;
    }
    DoUnload(scene);
    RunPending();
}

void SceneManager::ProcessPendingLoads() {
    if (loading_ > 0) return;
    RunPending();
}

void SceneManager::RunPending() {
    // Loads asked for by the loads themselves (a builder, an Awake) join the queue; a chain
    // that never ends is cut.
    for (int round = 0; !pending_.empty(); ++round) {
        // Requests made during one round form the next. Rounds 0 to 15 run; if loads are still
        // being asked for after those sixteen, the queue is thrown away.
        if (round == 16) {
            Log::Error("Scene", "scene loads keep requesting loads; the rest were dropped");
            pending_.clear();
            return;
        }
        // Moved out so that new requests go into an empty pending_ and not into the vector being
        // walked.
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& p : pending) {
            if (!p.unload) {
                DoLoad(p.name, p.mode);
                continue;
            }
            // The scene may have gone meanwhile (a single load unloads everything).
            bool present =
                std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == p.unload; });
            if (present) DoUnload(p.unload);
        }
    }
}

void SceneManager::DoUnload(Scene* scene) {
    if (!scene || scene == persistent_) return;
    ++loading_;
    scene->DestroyAllRoots();
    --loading_;
    // Looked up only now, since code run by the teardown may have added a scene and moved the
    // list.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; });
    if (it != scenes_.end()) scenes_.erase(it);
    // The loop has no break, so the last scene in the list other than the persistent one takes
    // over; with none left, active_ stays null.
    if (active_ == scene) {
        active_ = nullptr;
        for (auto& s : scenes_)
            if (s.get() != persistent_) active_ = s.get();
    }
}

void SceneManager::DoLoad(const std::string& name, LoadSceneMode mode) {
    // An unknown name is refused before anything is unloaded, so the present scenes stay.
    auto b = std::find_if(builders_.begin(), builders_.end(), [&](auto& p) { return p.first == name; });
    if (b == builders_.end()) {
        Log::Error("Scene", Log::Cat("no scene named '", name, "' is registered"));
        return;
    }
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (s.get() != persistent_) old.push_back(s.get());
        for (Scene* s : old) DoUnload(s);
    }
    auto scene = std::make_unique<Scene>(name);
    Scene* raw = scene.get();
    raw->loaded_ = true;
    scenes_.push_back(std::move(scene));
    // Read after the unloads above, so it cannot name a scene they removed.
    Scene* previousActive = active_;
    // Objects the builder creates without a parent land in the scene being built.
    active_ = raw;
    bool ok = false;
    ++loading_;
    // A copy: a builder may register scenes, which may move the list it lives in.
    Builder build = b->second;
    try {
        ok = build(*raw);
    } catch (const std::exception& e) {
        Log::Error("Scene", Log::Cat("building scene '", name, "' threw: ", e.what()));
    } catch (...) {
        Log::Error("Scene", Log::Cat("building scene '", name, "' threw"));
    }
    --loading_;
    // The builder returned false or threw, so the half-built scene is taken down again. In single
    // mode the old scenes are already gone and do not come back.
    if (!ok) {
        Log::Error("Scene", Log::Cat("scene '", name, "' failed to load"));
        DoUnload(raw);
        active_ = previousActive;
        return;
    }
    // An additive load leaves the former scene active, unless there was none.
    if (mode == LoadSceneMode::Additive && previousActive) active_ = previousActive;
    Log::Info("Scene", Log::Cat("loaded '", name, "'", mode == LoadSceneMode::Additive ? " (additive)" : ""));
}

// Depth first, parent before children; an inactive object hides its whole subtree.
static SceneObject* FindByName(SceneObject* o, std::string_view name) {
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (auto& ch : o->children())
        if (SceneObject* f = FindByName(ch.get(), name)) return f;
    return nullptr;
}

// The first active object down `path` from `o` (already matched), trying every child of the
// right name, so an inactive namesake does not hide an active one.
static SceneObject* FindByPath(SceneObject* o, std::string_view path) {
    // Find("A/B/C") enters with root A and "B/C"; matching B leaves "C", and matching C leaves an
    // empty path, which ends the search at C. A trailing slash also leaves an empty path, so "A/"
    // finds A.
    if (path.empty()) return o;
    size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& ch : o->children())
        if (ch->name() == segment && ch->activeInHierarchy())
            if (SceneObject* f = FindByPath(ch.get(), rest)) return f;
    return nullptr;
}

// Searches scenes in list order and returns the first match. A name without a slash may sit at any
// depth, while a path must start at a root.
SceneObject* SceneManager::Find(std::string_view nameOrPath) const {
    if (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    if (nameOrPath.empty()) return nullptr;
    size_t slash = nameOrPath.find('/');
    for (auto& s : scenes_) {
        for (auto& r : s->roots_) {
            if (slash == std::string_view::npos) {
                if (SceneObject* f = FindByName(r.get(), nameOrPath)) return f;
            } else if (r->name() == nameOrPath.substr(0, slash) && r->activeInHierarchy()) {
                if (SceneObject* f = FindByPath(r.get(), nameOrPath.substr(slash + 1))) return f;
            }
        }
    }
    return nullptr;
}

}  // namespace Engine

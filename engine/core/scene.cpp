#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() { roots_.clear(); }

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

void Scene::DestroyAllRoots() {
    Lifecycle& lc = Runtime::Current().lifecycle();
    while (!roots_.empty()) {
        SceneObject* last = roots_.back().get();
        lc.DestroyNow(last);
        if (!roots_.empty() && roots_.back().get() == last) roots_.pop_back();  // deferred by a hook: drop it
    }
}

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() = default;

void SceneManager::DestroyAll() {
    for (size_t i = scenes_.size(); i-- > 0;)
        if (i < scenes_.size()) scenes_[i]->DestroyAllRoots();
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
    if (!root || root->parent()) return;
    Scene& p = persistentScene();
    Scene* from = root->scene();
    if (!from || from == &p) return;
    auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [root](auto& r) { return r.get() == root; });
    if (it == from->roots_.end()) return;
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

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (Runtime::Current().inFrame()) pending_.emplace_back(name, mode);
    else DoLoad(name, mode);
}

void SceneManager::ProcessPendingLoads() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [name, mode] : pending) DoLoad(name, mode);
}

void SceneManager::UnloadScene(Scene* scene) {
    if (!scene || scene == persistent_) return;
    scene->DestroyAllRoots();
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; });
    if (it != scenes_.end()) scenes_.erase(it);
    if (active_ == scene) {
        active_ = nullptr;
        for (auto& s : scenes_)
            if (s.get() != persistent_) active_ = s.get();
    }
}

void SceneManager::DoLoad(const std::string& name, LoadSceneMode mode) {
    auto b = std::find_if(builders_.begin(), builders_.end(), [&](auto& p) { return p.first == name; });
    if (b == builders_.end()) {
        Log::Error("Scene", Log::Cat("no scene named '", name, "' is registered"));
        return;
    }
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (s.get() != persistent_) old.push_back(s.get());
        for (Scene* s : old) UnloadScene(s);
    }
    auto scene = std::make_unique<Scene>(name);
    Scene* raw = scene.get();
    raw->loaded_ = true;
    scenes_.push_back(std::move(scene));
    Scene* previousActive = active_;
    // Objects the builder creates without a parent land in the scene being built.
    active_ = raw;
    bool ok = false;
    try {
        ok = b->second(*raw);
    } catch (const std::exception& e) {
        Log::Error("Scene", Log::Cat("building scene '", name, "' threw: ", e.what()));
    }
    if (!ok) {
        Log::Error("Scene", Log::Cat("scene '", name, "' failed to load"));
        active_ = previousActive;
        UnloadScene(raw);
        return;
    }
    if (mode == LoadSceneMode::Additive && previousActive) active_ = previousActive;
    Log::Info("Scene", Log::Cat("loaded '", name, "'", mode == LoadSceneMode::Additive ? " (additive)" : ""));
}

static SceneObject* FindByName(SceneObject* o, std::string_view name) {
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (auto& ch : o->children())
        if (SceneObject* f = FindByName(ch.get(), name)) return f;
    return nullptr;
}

SceneObject* SceneManager::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    for (auto& s : scenes_) {
        for (auto& r : s->roots_) {
            if (slash == std::string_view::npos) {
                if (SceneObject* f = FindByName(r.get(), nameOrPath)) return f;
            } else if (r->name() == nameOrPath.substr(0, slash) && r->activeInHierarchy()) {
                Transform* t = r->transform()->Find(nameOrPath.substr(slash + 1));
                if (t && t->sceneObject()->activeInHierarchy()) return t->sceneObject();
            }
        }
    }
    return nullptr;
}

}  // namespace Engine

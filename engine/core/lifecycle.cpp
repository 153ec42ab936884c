#include "engine/core/lifecycle.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Engine {

template <class F>
void Lifecycle::Call(Component* c, const char* hook, F&& f) {
    executing_.push_back(c);
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("Lifecycle", Log::Cat(hook, " of a component on '", c->objectName(), "' threw: ", e.what()));
    } catch (...) {
        Log::Error("Lifecycle", Log::Cat(hook, " of a component on '", c->objectName(), "' threw"));
    }
    executing_.pop_back();
}

void Lifecycle::MarkActive(SceneObject* o) {
    bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    o->activeInHierarchy_ = parentActive && o->activeSelf_ && !o->IsDetached();
    if (!o->activeInHierarchy_) return;
    for (size_t i = 0; i < o->children_.size(); ++i) MarkActive(o->children_[i].get());
}

void Lifecycle::ActivateTree(SceneObject* root) {
    MarkActive(root);
    if (root->activeInHierarchy_) WakeAndEnable(root);
}

void Lifecycle::WakeAndEnable(SceneObject* o) {
    Ref<SceneObject> keep(o);
    for (size_t i = 0; i < o->components_.size(); ++i) {
        if (!keep || !o->activeInHierarchy_) return;
        Component* c = o->components_[i].get();
        if (c->destroyRequested_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            Call(c, "Awake", [c] { c->Awake(); });
        }
        if (keep && o->activeInHierarchy_ && c->IsAlive() && c->enabledSelf() && !c->enabledNotified_) Enable(c);
    }
    for (size_t i = 0; keep && i < o->children_.size(); ++i) {
        SceneObject* child = o->children_[i].get();
        if (child->activeInHierarchy_) WakeAndEnable(child);
    }
}

void Lifecycle::DeactivateTree(SceneObject* root) {
    // Everything below reads inactive before any OnDisable runs, as the engine it mirrors does.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = false;
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
    DisableAll(root);
}

void Lifecycle::DisableAll(SceneObject* o) {
    Ref<SceneObject> keep(o);
    for (size_t i = o->children_.size(); i-- > 0;) {
        if (!keep) return;
        if (i < o->children_.size()) DisableAll(o->children_[i].get());
    }
    if (!keep) return;
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->enabledNotified_) Disable(c);
        if (auto* b = dynamic_cast<Behaviour*>(c)) Runtime::Current().routines().StopAllFor(b);
    }
}

void Lifecycle::Enable(Component* c) {
    c->enabledNotified_ = true;
    c->liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(c);
    if (!c->started_ && c->startIndex_ < 0) {
        c->startIndex_ = 1;
        pendingStart_.emplace_back(c);
    }
    Call(c, "OnEnable", [c] { c->OnEnable(); });
}

void Lifecycle::Disable(Component* c) {
    c->enabledNotified_ = false;
    Unlink(c);
    Call(c, "OnDisable", [c] { c->OnDisable(); });
}

void Lifecycle::Unlink(Component* c) {
    if (c->liveIndex_ >= 0 && c->liveIndex_ < static_cast<int>(live_.size()) && live_[c->liveIndex_] == c) {
        live_[c->liveIndex_] = nullptr;
        ++liveHoles_;
    }
    c->liveIndex_ = -1;
    if (updating_ == 0) CompactLive();
}

void Lifecycle::CompactLive() {
    if (liveHoles_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < live_.size(); ++r) {
        if (!live_[r]) continue;
        live_[r]->liveIndex_ = static_cast<int>(w);
        live_[w++] = live_[r];
    }
    live_.resize(w);
    liveHoles_ = 0;
}

size_t Lifecycle::liveCount() const { return live_.size() - static_cast<size_t>(liveHoles_); }

void Lifecycle::ComponentAdded(Component* c) {
    SceneObject* o = c->sceneObject();
    if (!o || !o->activeInHierarchy_) return;
    c->awoken_ = true;
    Call(c, "Awake", [c] { c->Awake(); });
    if (c->IsAlive() && o->activeInHierarchy_ && c->enabledSelf() && !c->enabledNotified_) Enable(c);
}

void Lifecycle::BehaviourEnabledChanged(Component* c) {
    SceneObject* o = c->sceneObject();
    if (!o || !o->activeInHierarchy_ || !c->awoken_) return;
    if (c->enabledSelf() && !c->enabledNotified_) Enable(c);
    else if (!c->enabledSelf() && c->enabledNotified_) Disable(c);
}

void Lifecycle::RunStarts() {
    // Starts may enable more components; those join the list and start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;
        c->started_ = true;
        Call(c, "Start", [c] { c->Start(); });
    }
    std::erase_if(pendingStart_, [](const Ref<Component>& r) {
        Component* c = r.Get();
        if (!c || c->started_) {
            if (c) c->startIndex_ = -1;
            return true;
        }
        return false;
    });
}

#define GD_RUN_LIVE(HOOK)                                                   \
    ++updating_;                                                            \
    size_t n = live_.size();                                                \
    for (size_t i = 0; i < n; ++i) {                                        \
        Component* c = live_[i];                                            \
        if (!c || !c->started_ || c->destroyRequested_) continue;           \
        Call(c, #HOOK, [c] { c->HOOK(); });                                 \
    }                                                                       \
    --updating_;                                                            \
    if (updating_ == 0) CompactLive();

void Lifecycle::RunFixedUpdate() { GD_RUN_LIVE(FixedUpdate) }
void Lifecycle::RunUpdate() { GD_RUN_LIVE(Update) }
void Lifecycle::RunLateUpdate() { GD_RUN_LIVE(LateUpdate) }
#undef GD_RUN_LIVE

// ---------------------------------------------------------------------------------------------
// Destruction

void Lifecycle::RequestDestroy(SceneObject* o) {
    if (!o || o->destroyRequested_) return;
    o->destroyRequested_ = true;
    destroyObjects_.emplace_back(o);
}

void Lifecycle::RequestDestroy(Component* c) {
    if (!c || c->destroyRequested_) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Lifecycle", Log::Cat("a Transform cannot be destroyed on its own ('", c->objectName(), "')"));
        return;
    }
    c->destroyRequested_ = true;
    destroyComponents_.emplace_back(c);
}

bool Lifecycle::ExecutingInside(const SceneObject* root) const {
    for (Component* c : executing_) {
        if (!c->IsAlive()) continue;
        for (const SceneObject* o = c->sceneObject(); o; o = o->parent_)
            if (o == root) return true;
    }
    return false;
}

void Lifecycle::DestroyComponents(SceneObject* o) {
    for (size_t i = o->children_.size(); i-- > 0;)
        if (i < o->children_.size()) DestroyComponents(o->children_[i].get());
    for (size_t i = o->components_.size(); i-- > 0;) {
        if (i >= o->components_.size()) continue;
        Component* c = o->components_[i].get();
        if (c->awoken_ && c->IsAlive()) {
            c->awoken_ = false;  // OnDestroy exactly once
            Call(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
}

void Lifecycle::DestroyNow(SceneObject* o) {
    if (!o || !o->IsAlive()) return;
    if (ExecutingInside(o)) {
        Log::Warning("Lifecycle", Log::Cat("DestroyImmediate of '", o->name(),
                                           "' from its own code was deferred to the end of the frame"));
        o->destroyRequested_ = false;
        RequestDestroy(o);
        return;
    }
    Ref<SceneObject> keep(o);
    o->destroyRequested_ = true;
    if (o->activeInHierarchy_) DeactivateTree(o);
    if (!keep) return;
    DestroyComponents(o);
    if (!keep) return;
    // Handles read absent from here on; then the owner lets go of the subtree.
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        for (auto& c : s->components_) {
            Unlink(c.get());
            c->MarkDestroyed();
        }
        s->MarkDestroyed();
        for (auto& ch : s->children_) stack.push_back(ch.get());
    }
    std::unique_ptr<SceneObject> owned;
    if (o->parent_) {
        auto& list = o->parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
        o->parent_->transform_->Touch();
    } else if (o->scene_) {
        auto& list = o->scene_->roots_;
        auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    }
    // Detached objects are owned by whoever holds their unique_ptr; they only lose their hooks.
}

void Lifecycle::DestroyNow(Component* c) {
    if (!c || !c->IsAlive()) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Lifecycle", Log::Cat("a Transform cannot be destroyed on its own ('", c->objectName(), "')"));
        return;
    }
    SceneObject* o = c->sceneObject();
    if (std::find(executing_.begin(), executing_.end(), c) != executing_.end()) {
        c->destroyRequested_ = false;
        RequestDestroy(c);
        return;
    }
    Ref<Component> keep(c);
    if (c->enabledNotified_) Disable(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) Runtime::Current().routines().StopAllFor(b);
    if (keep && c->awoken_) {
        c->awoken_ = false;
        Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    if (!keep) return;
    Unlink(c);
    c->MarkDestroyed();
    auto& list = o->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void Lifecycle::RunDeferredDestroys() {
    // Destroys requested by OnDestroy handlers run in the same pass.
    for (size_t i = 0; i < destroyComponents_.size(); ++i)
        if (Component* c = destroyComponents_[i].Get()) DestroyNow(c);
    destroyComponents_.clear();
    for (size_t i = 0; i < destroyObjects_.size(); ++i)
        if (SceneObject* o = destroyObjects_[i].Get()) DestroyNow(o);
    destroyObjects_.clear();
}

}  // namespace Engine

#include "engine/core/lifecycle.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Engine {

namespace {
// Handles to the children / components as they are now: hooks called during a walk may
// change the lists under it.
std::vector<Ref<SceneObject>> ChildSnapshot(const SceneObject* o) {
    std::vector<Ref<SceneObject>> out;
    out.reserve(o->children().size());
    for (auto& ch : o->children()) out.emplace_back(ch.get());
    return out;
}
std::vector<Ref<Component>> ComponentSnapshot(const SceneObject* o) {
    std::vector<Ref<Component>> out;
    out.reserve(o->components().size());
    for (auto& c : o->components()) out.emplace_back(c.get());
    return out;
}
// A destroy pass that keeps making new destroys (an OnDestroy that creates and destroys) is
// cut after this many rounds; the rest waits for the next frame.
constexpr int kMaxDestroyRounds = 64;
}  // namespace

Lifecycle::Lifecycle() = default;
Lifecycle::~Lifecycle() = default;

template <class F>
void Lifecycle::Call(Component* c, const char* hook, F&& f) {
    executing_.push_back(c);
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("Lifecycle",
                   Log::Cat(hook, " of a component on '", c->objectName(), "' threw: ", e.what()));
    } catch (...) {
        Log::Error("Lifecycle", Log::Cat(hook, " of a component on '", c->objectName(), "' threw"));
    }
    executing_.pop_back();
}

bool Lifecycle::Guarded(Component* c, std::string_view module, std::string_view what,
                        const std::function<void()>& f) {
    ExecutingScope scope(*this, c);
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Log::Error(module, Log::Cat(what, " on '", c->objectName(), "' threw: ", e.what()));
    } catch (...) {
        Log::Error(module, Log::Cat(what, " on '", c->objectName(), "' threw"));
    }
    return false;
}

void Lifecycle::MarkActive(SceneObject* o) {
    bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    o->activeInHierarchy_ = parentActive && o->activeSelf_ && !o->tearingDown_ && !o->IsDetached();
    if (!o->activeInHierarchy_) return;
    for (auto& ch : o->children_) MarkActive(ch.get());
}

void Lifecycle::ActivateTree(SceneObject* root) {
    MarkActive(root);
    if (root->activeInHierarchy_) WakeAndEnable(root);
}

void Lifecycle::WakeAndEnable(SceneObject* o) {
    Ref<SceneObject> keep(o);
    for (auto& ref : ComponentSnapshot(o)) {
        if (!keep || !o->activeInHierarchy_) return;
        Component* c = ref.Get();
        if (!c || c->destroyRequested_ || c->sceneObject() != o) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            Call(c, "Awake", [c] { c->Awake(); });
        }
        if (ref && keep && o->activeInHierarchy_ && c->enabledSelf() && !c->enabledNotified_) Enable(c);
    }
    for (auto& ref : ChildSnapshot(o)) {
        if (!keep || !o->activeInHierarchy_) return;
        SceneObject* child = ref.Get();
        // A child moved elsewhere by an earlier hook was woken (or not) by that move.
        if (child && child->parent_ == o && child->activeInHierarchy_) WakeAndEnable(child);
    }
}

void Lifecycle::DeactivateTree(SceneObject* root) {
    // Everything below reads inactive before any OnDisable runs, so a handler never sees a
    // half-deactivated subtree.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->activeInHierarchy_ = false;
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
    DisableAll(root);
}

void Lifecycle::DisableAll(SceneObject* o) {
    Ref<SceneObject> keep(o);
    auto children = ChildSnapshot(o);
    for (size_t i = children.size(); i-- > 0;) {
        if (!keep) return;
        SceneObject* child = children[i].Get();
        if (child && child->parent_ == o) DisableAll(child);
    }
    if (!keep) return;
    for (auto& ref : ComponentSnapshot(o)) {
        Component* c = ref.Get();
        if (!c || c->sceneObject() != o) continue;
        // Only what is inactive now: a hook may have switched the object on again meanwhile.
        if (c->enabledNotified_ && !o->activeInHierarchy_) Disable(c);
        if (ref && !o->activeInHierarchy_) StopRoutines(c);
    }
}

void Lifecycle::StopRoutines(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) Runtime::Current().routines().StopAllFor(b);
}

void Lifecycle::Enable(Component* c) {
    c->enabledNotified_ = true;
    // Transforms have no per-frame work: they stay out of the Start and update lists.
    if (dynamic_cast<Transform*>(c)) {
        c->started_ = true;
        Call(c, "OnEnable", [c] { c->OnEnable(); });
        return;
    }
    c->liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(c);
    // Queue for Start unless it is queued at a place the running Start pass has yet to reach.
    if (!c->started_ && (c->startIndex_ < 0 || (startCursor_ >= 0 && c->startIndex_ <= startCursor_))) {
        c->startIndex_ = static_cast<int>(pendingStart_.size());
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
}

void Lifecycle::Forget(Component* c) {
    if (!c) return;
    Unlink(c);
    c->enabledNotified_ = false;
    if (Behaviour* b = dynamic_cast<Behaviour*>(c)) Runtime::Current().routines().StopAllFor(b);
}

void Lifecycle::CompactLive() {
    // Holes are swept between walks only, so a walk's indices stay valid.
    if (liveHoles_ == 0 || updating_ > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < live_.size(); ++r) {
        if (!live_[r]) continue;
        live_[r]->liveIndex_ = static_cast<int>(w);
        live_[w++] = live_[r];
    }
    live_.resize(w);
    liveHoles_ = 0;
}

size_t Lifecycle::liveCount() const {
    return live_.size() - static_cast<size_t>(liveHoles_);
}

void Lifecycle::ComponentAdded(Component* c) {
    SceneObject* o = c->sceneObject();
    if (!o || !o->activeInHierarchy_) return;
    c->awoken_ = true;
    Ref<Component> keep(c);
    Call(c, "Awake", [c] { c->Awake(); });
    if (keep && o->activeInHierarchy_ && c->enabledSelf() && !c->enabledNotified_) Enable(c);
}

void Lifecycle::BehaviourEnabledChanged(Component* c) {
    SceneObject* o = c->sceneObject();
    if (!o || !o->activeInHierarchy_ || !c->awoken_) return;
    if (c->enabledSelf() && !c->enabledNotified_ && !c->destroyRequested_)
        Enable(c);
    else if (!c->enabledSelf() && c->enabledNotified_)
        Disable(c);
}

void Lifecycle::RunStarts() {
    // A component enabled during this pass (by another's Start, say) is appended and starts in
    // this same pass, so it too has started before its first Update.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        startCursor_ = static_cast<int>(i);
        Component* c = pendingStart_[i].Get();
        if (!c || c->started_ || c->startIndex_ != static_cast<int>(i)) continue;
        if (!c->isActiveAndEnabled()) continue;
        c->started_ = true;
        Call(c, "Start", [c] { c->Start(); });
    }
    startCursor_ = -1;
    CompactStarts();
}

void Lifecycle::CompactStarts() {
    // Keep the ones still waiting (inactive or disabled), each once, in order.
    size_t w = 0;
    for (size_t r = 0; r < pendingStart_.size(); ++r) {
        Component* c = pendingStart_[r].Get();
        if (!c) continue;
        if (c->started_ || c->startIndex_ != static_cast<int>(r)) {
            if (c->started_) c->startIndex_ = -1;
            continue;
        }
        c->startIndex_ = static_cast<int>(w);
        if (w != r) pendingStart_[w] = std::move(pendingStart_[r]);
        ++w;
    }
    pendingStart_.resize(w);
}

// Components enabled during a walk are appended past `n` and first run in the next frame;
// ones disabled or destroyed leave a hole that the walk skips.
#define GD_RUN_LIVE(HOOK)                                         \
    CompactLive();                                                \
    ++updating_;                                                  \
    size_t n = live_.size();                                      \
    for (size_t i = 0; i < n; ++i) {                              \
        Component* c = live_[i];                                  \
        if (!c || !c->started_ || c->destroyRequested_) continue; \
        Call(c, #HOOK, [c] { c->HOOK(); });                       \
    }                                                             \
    --updating_;                                                  \
    CompactLive();

void Lifecycle::RunFixedUpdate() {
    GD_RUN_LIVE(FixedUpdate)
}
void Lifecycle::RunUpdate() {
    GD_RUN_LIVE(Update)
}
void Lifecycle::RunLateUpdate() {
    GD_RUN_LIVE(LateUpdate)
}
#undef GD_RUN_LIVE

// ---------------------------------------------------------------------------------------------
// Destruction

void Lifecycle::RequestDestroy(SceneObject* o) {
    if (!o || o->destroyRequested_ || o->tearingDown_) return;
    o->destroyRequested_ = true;
    destroyObjects_.emplace_back(o);
}

void Lifecycle::RequestDestroy(Component* c) {
    if (!c || c->destroyRequested_) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Lifecycle",
                   Log::Cat("a Transform cannot be destroyed on its own ('", c->objectName(), "')"));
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
    auto children = ChildSnapshot(o);
    for (size_t i = children.size(); i-- > 0;)
        if (SceneObject* child = children[i].Get(); child && child->parent_ == o) DestroyComponents(child);
    auto comps = ComponentSnapshot(o);
    for (size_t i = comps.size(); i-- > 0;) {
        Component* c = comps[i].Get();
        if (c && c->awoken_ && c->sceneObject() == o) {
            c->awoken_ = false;  // OnDestroy exactly once
            Call(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
}

void Lifecycle::DestroyNow(SceneObject* o) {
    if (!o || !o->IsAlive() || o->tearingDown_) return;  // already on its way out
    if (ExecutingInside(o)) {
        Log::Warning("Lifecycle", Log::Cat("DestroyImmediate of '", o->name(),
                                           "' from its own code was deferred to the end of the frame"));
        o->destroyRequested_ = false;
        RequestDestroy(o);
        return;
    }
    Ref<SceneObject> keep(o);
    o->destroyRequested_ = true;
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        s->tearingDown_ = true;  // no reactivation, no second destroy from the hooks below
        for (auto& ch : s->children_) stack.push_back(ch.get());
    }
    // OnDisable for everything still enabled, children first. Components enabled under an
    // object that was already inactive (by an earlier hook of this same walk) are included.
    DeactivateTree(o);
    if (!keep) return;
    DestroyComponents(o);
    if (!keep) return;
    // Handles read absent from here on; then the owner lets go of the subtree.
    stack.push_back(o);
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        for (auto& c : s->components_) {
            Unlink(c.get());
            c->enabledNotified_ = false;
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
        Log::Error("Lifecycle",
                   Log::Cat("a Transform cannot be destroyed on its own ('", c->objectName(), "')"));
        return;
    }
    SceneObject* o = c->sceneObject();
    if (!o || o->tearingDown_) return;  // goes with its object
    if (std::find(executing_.begin(), executing_.end(), c) != executing_.end()) {
        c->destroyRequested_ = false;
        RequestDestroy(c);
        return;
    }
    Ref<Component> keep(c);
    c->destroyRequested_ = true;
    if (c->enabledNotified_) Disable(c);
    if (keep) StopRoutines(c);
    if (keep && c->awoken_) {
        c->awoken_ = false;
        Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    if (!keep) return;
    Unlink(c);
    c->enabledNotified_ = false;
    c->MarkDestroyed();
    auto& list = c->sceneObject()->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
    }
}

void Lifecycle::Bury(std::unique_ptr<SceneObject> object) {
    if (object) buried_.push_back(std::move(object));
}

void Lifecycle::RunDeferredDestroys() {
    if (destroyPass_ > 0) return;  // a hook of this pass asked for another: this one covers it
    ++destroyPass_;
    // Destroys requested by OnDisable/OnDestroy handlers run in the same pass, components first
    // in each round.
    for (int round = 0; !destroyComponents_.empty() || !destroyObjects_.empty(); ++round) {
        if (round == kMaxDestroyRounds) {
            Log::Warning("Lifecycle", "destroys keep requesting destroys; the rest waits for the next frame");
            break;
        }
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : components)
            if (Component* c = r.Get()) DestroyNow(c);
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objects)
            if (SceneObject* o = r.Get()) DestroyNow(o);
    }
    if (!buried_.empty() && !IsExecuting()) {
        auto buried = std::move(buried_);
        buried_.clear();
        for (auto& b : buried) DestroyNow(b.get());
    }
    --destroyPass_;
}

}  // namespace Engine

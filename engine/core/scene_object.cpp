/*
 * Builds the nodes of a scene tree, links them under a parent or a scene, and passes named
 * messages along the tree. A node starts detached, owning a transform and nothing else, and can be
 * filled with components before Attach hands it to its owner and wakes it through the runtime's
 * Lifecycle. Waking, sleeping and destroying are left to Lifecycle; the code here keeps the
 * ownership lists, back pointers and active flags it works from. Message delivery works on
 * snapshots of handles, because a receiver may change the tree while it runs.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace Engine {

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() {
    // Marked before any member is freed, so the object already counts as destroyed while its
    // children and components go. The transform sits in slot 0 and is therefore the last component
    // to be freed.
    MarkDestroyed();
    // Children first, then components in reverse, so nothing outlives what it hangs on.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

std::unique_ptr<SceneObject> SceneObject::NewDetached(std::string name) {
    return NewDetached(std::move(name), std::make_unique<Transform>());
}

// The transform must not be null. It goes into slot 0 of the component list, which AddComponent
// relies on when it swaps transforms. With neither parent nor scene set, the new object reads as
// detached and inactive.
std::unique_ptr<SceneObject> SceneObject::NewDetached(std::string name,
                                                      std::unique_ptr<Transform> transform) {
    std::unique_ptr<SceneObject> o(new SceneObject(std::move(name)));
    o->transform_ = transform.get();
    transform->owner_ = o.get();
    transform->SetName(o->name());
    o->components_.push_back(std::move(transform));
    return o;
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    return Attach(NewDetached(std::move(name)), parent);
}

// Takes ownership and returns the raw pointer, or null for a null object. `scene` counts only when
// there is no parent; without either, the active scene is used, then the persistent one.
SceneObject* SceneObject::Attach(std::unique_ptr<SceneObject> object, Transform* parent, Scene* scene) {
    if (!object) return nullptr;
    SceneObject* raw = object.get();
    if (parent && !parent->sceneObject()) {
        Log::Error("SceneObject",
                   Log::Cat("'", raw->name(), "' attached under a transform of no object; made a root"));
        parent = nullptr;
    }
    if (parent) {
        SceneObject* p = parent->sceneObject();
        raw->parent_ = p;
        // Only roots store a scene; scene() and IsDetached() climb to the root and read it there.
        raw->scene_ = nullptr;
        p->children_.push_back(std::move(object));
        p->transform_->Touch();
    } else {
        Scene* target = scene ? scene : Runtime::Current().scenes().activeScene();
        if (!target) target = &Runtime::Current().scenes().persistentScene();
        raw->parent_ = nullptr;
        raw->scene_ = target;
        target->roots_.push_back(std::move(object));
    }
    raw->transform_->Touch();
    // Comes after the linking, so code woken here already finds its parent and scene.
    Runtime::Current().lifecycle().ActivateTree(raw);
    return raw;
}

bool SceneObject::IsDetached() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_ == nullptr;
}

Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root in a scene counts as having an active parent, a detached one does not. Switching on a
    // child of an inactive parent thus changes activeSelf_ alone and wakes nothing.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : !IsDetached();
    if (!parentActive) return;
    if (active)
        Runtime::Current().lifecycle().ActivateTree(this);
    else if (activeInHierarchy_)
        Runtime::Current().lifecycle().DeactivateTree(this);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    // The check below compares exact types: a second transform of the same type is dropped and the
    // current one returned, while a plain Transform does replace a subclass.
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
        // A transform subclass takes the place of the plain transform, keeping its local values.
        if (typeid(*t) == typeid(*transform_)) return transform_;
        t->owner_ = this;
        t->SetName(name());
        t->CopyLocalFrom(*transform_);
        Runtime* rt = Runtime::TryCurrent();
        Component* old = components_[0].get();
        if (rt) rt->lifecycle().Forget(old);  // out of the update lists before it is freed
        old->MarkDestroyed();
        transform_ = t;
        // The old transform is held here until slot 0 has its successor, so its destructor never
        // runs while the slot is empty. ComponentAdded follows once transform_ and the slot agree.
        std::unique_ptr<Component> previous = std::move(components_[0]);
        components_[0] = std::move(component);
        previous.reset();
        if (rt) rt->lifecycle().ComponentAdded(t);
        return t;
    }
    return AddInternal(std::move(component));
}

Component* SceneObject::AddInternal(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    raw->SetName(name());
    components_.push_back(std::move(component));
    // Owner, name and list entry are set first, since Lifecycle may look at them. Without a
    // runtime the component is simply stored.
    if (Runtime* rt = Runtime::TryCurrent()) rt->lifecycle().ComponentAdded(raw);
    return raw;
}

namespace {
bool AnyRegistered(const SceneObject& o, const std::string& method) {
    for (auto& c : o.components())
        if (MessageTable::Has(*c, method)) return true;
    return false;
}

// Ignores active flags, unlike BroadcastFrom, so it can tell a sleeping receiver from an unknown
// name.
bool AnyRegisteredBelow(const SceneObject& o, const std::string& method) {
    if (AnyRegistered(o, method)) return true;
    for (auto& ch : o.children())
        if (AnyRegisteredBelow(*ch, method)) return true;
    return false;
}

// Calls `method` on every component of `o` that registered it; true when one did.
bool Deliver(const SceneObject& o, const std::string& method, const MessageArg& arg) {
    // A snapshot: a receiver may add or remove components of this object.
    std::vector<Ref<Component>> comps;
    comps.reserve(o.components().size());
    for (auto& c : o.components()) comps.emplace_back(c.get());
    Runtime* rt = Runtime::TryCurrent();
    bool any = false;
    for (auto& r : comps) {
        // Reads null when an earlier receiver destroyed this component. Components added during
        // the delivery are not in the snapshot and miss this message.
        Component* c = r.Get();
        if (!c || !MessageTable::Has(*c, method)) continue;
        // Set before the call, so a receiver that throws under Guarded still counts as reached.
        any = true;
        if (rt)
            rt->lifecycle().Guarded(c, "Messages", method, [&] { MessageTable::Invoke(*c, method, arg); });
        else
            MessageTable::Invoke(*c, method, arg);
    }
    return any;
}

// An inactive object cuts off its whole subtree. Children that a receiver moved to another parent
// meanwhile are skipped, and `|=` does not short-circuit, so siblings still get the message after
// one has taken it.
bool BroadcastFrom(const SceneObject& o, const std::string& method, const MessageArg& arg) {
    if (!o.activeInHierarchy()) return false;
    bool any = Deliver(o, method, arg);
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(o.children().size());
    for (auto& ch : o.children()) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (SceneObject* c = k.Get(); c && c->parent() == &o) any |= BroadcastFrom(*c, method, arg);
    return any;
}
}  // namespace

bool SceneObject::TrySendMessage(const std::string& method, const MessageArg& arg) const {
    if (!activeInHierarchy_) return false;
    return Deliver(*this, method, arg);
}

void SceneObject::SendMessage(const std::string& method, const MessageArg& arg) const {
    if (TrySendMessage(method, arg)) return;
    if (!activeInHierarchy_ && AnyRegistered(*this, method)) return;  // asleep, not unknown
    Log::Warning("Messages", Log::Cat("'", name(), "' has no receiver for ", method));
}

void SceneObject::SendMessageUpwards(const std::string& method, const MessageArg& arg) const {
    bool any = false;
    std::vector<Ref<SceneObject>> chain;
    // The ancestors are collected before anything is delivered, so a receiver that reparents the
    // object does not change who is asked.
    for (const SceneObject* o = this; o; o = o->parent_) chain.emplace_back(const_cast<SceneObject*>(o));
    for (auto& r : chain) {
        SceneObject* o = r.Get();
        if (!o) continue;
        if (o->activeInHierarchy_)
            any |= Deliver(*o, method, arg);
        else
            any |= AnyRegistered(*o, method);
    }
    if (!any)
        Log::Warning("Messages", Log::Cat("'", name(), "' and its parents have no receiver for ", method));
}

void SceneObject::BroadcastMessage(const std::string& method, const MessageArg& arg) const {
    if (BroadcastFrom(*this, method, arg)) return;
    // This second walk runs only when nothing was delivered, so a successful broadcast does not
    // pay for it.
    if (AnyRegisteredBelow(*this, method)) return;  // only asleep receivers
    Log::Warning("Messages", Log::Cat("'", name(), "' and its children have no receiver for ", method));
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    return Runtime::Current().scenes().Find(nameOrPath);
}

void SceneObject::Destroy(SceneObject* object) {
    if (object) Runtime::Current().lifecycle().RequestDestroy(object);
}
void SceneObject::Destroy(Component* component) {
    if (component) Runtime::Current().lifecycle().RequestDestroy(component);
}
void SceneObject::DestroyImmediate(SceneObject* object) {
    if (object) Runtime::Current().lifecycle().DestroyNow(object);
}
void SceneObject::DestroyImmediate(Component* component) {
    if (component) Runtime::Current().lifecycle().DestroyNow(component);
}

}  // namespace Engine

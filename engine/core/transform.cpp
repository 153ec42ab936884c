/*
 * Stores an object's position, rotation and scale relative to its parent and works out world
 * values on demand by walking up the parent chain. Setters write the local fields and finish in
 * Touch, which stamps the change; world setters first convert into the parent's space, then go
 * through the local setters. Child lists and scene root lists own the objects, so a hierarchy edit
 * moves the owning pointer between or within those lists. A transform without a scene object
 * counts as parentless, and hierarchy edits on it do nothing.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace Engine {
namespace {
// Shared by all transforms, so a new stamp is higher than every earlier one and stamps of
// different transforms can be compared.
std::atomic<uint64_t> stampCounter{1};

// fmod keeps the sign, so -90 stays -90 and is then lifted to 270. The last check turns near-full
// turns into 0: -0.0001 would otherwise read back as about 359.9999.
float Wrap360(float d) {
    float r = std::fmod(d, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0;
    return r;
}
}  // namespace

// The stamp is raised before the callback, so an override that reads changeStamp sees the new
// value. Descendants get no callback.
void Transform::Touch() {
    stamp_ = ++stampCounter;
    OnTransformChanged();
}

// Takes the highest stamp on the path to the root: with 5 here and 9 on the parent the result is
// 9. Moving an ancestor thus shows up here without visiting its descendants.
uint64_t Transform::changeStamp() const {
    uint64_t s = stamp_;
    for (const SceneObject* o = sceneObject() ? sceneObject()->parent() : nullptr; o; o = o->parent())
        s = std::max(s, o->transform()->stamp_);
    return s;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
}

Vector3 Transform::localEulerAngles() const {
    return {Wrap360(localEuler_.x), Wrap360(localEuler_.y), Wrap360(localEuler_.z)};
}

void Transform::SetLocalEulerAngles(Vector3 d) {
    localEuler_ = d;
    localRotation_ = Quaternion::Euler(d);
    Touch();
}

// Angles set earlier are replaced by those derived from the quaternion, so both forms keep
// describing the same rotation.
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    localEuler_ = q.EulerAngles();
    Touch();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
}

// Copies both rotation forms directly, so angles outside 0 to 360 survive. The stamp is new, not
// copied.
void Transform::CopyLocalFrom(const Transform& o) {
    localPosition_ = o.localPosition_;
    localEuler_ = o.localEuler_;
    localRotation_ = o.localRotation_;
    localScale_ = o.localScale_;
    Touch();
}

Matrix4x4 Transform::localMatrix() const {
    return Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = localMatrix();
    // Each ancestor goes on the left, so a point passes through the local matrix first and the
    // root's last.
    for (const SceneObject* o = sceneObject() ? sceneObject()->parent() : nullptr; o; o = o->parent())
        m = o->transform()->localMatrix() * m;
    return m;
}

Vector3 Transform::position() const {
    if (Transform* p = parent()) return p->localToWorldMatrix().MultiplyPoint(localPosition_);
    return localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    if (Transform* p = parent())
        SetLocalPosition(p->worldToLocalMatrix().MultiplyPoint(world));
    else
        SetLocalPosition(world);
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (const SceneObject* o = sceneObject() ? sceneObject()->parent() : nullptr; o; o = o->parent())
        q = o->transform()->localRotation_ * q;
    return q;
}

// World rotation is parent times local, so the local one is the parent's inverse times world, in
// that order.
void Transform::SetRotation(Quaternion world) {
    if (Transform* p = parent())
        SetLocalRotation(p->rotation().Inverse() * world);
    else
        SetLocalRotation(world);
}

// Multiplies component by component and ignores rotation, so skew from a rotated child under an
// unevenly scaled parent is not represented.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const SceneObject* o = sceneObject() ? sceneObject()->parent() : nullptr; o; o = o->parent())
        s = Vector3::Scale(s, o->transform()->localScale_);
    return s;
}

Transform* Transform::parent() const {
    SceneObject* p = sceneObject() ? sceneObject()->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

static std::vector<std::unique_ptr<SceneObject>>* SiblingList(SceneObject* o) {
    if (o->parent()) return const_cast<std::vector<std::unique_ptr<SceneObject>>*>(&o->parent()->children());
    return nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* self = sceneObject();
    if (!self) return;
    if (newParent == parent()) return;
    if (newParent && !newParent->sceneObject()) {
        Log::Error("Transform",
                   Log::Cat("cannot parent '", self->name(), "' under a transform of no object"));
        return;
    }
    if (self->tearingDown_ || (newParent && newParent->sceneObject()->tearingDown_)) {
        Log::Error("Transform", Log::Cat("cannot reparent '", self->name(),
                                         "' while it or its new parent is being destroyed"));
        return;
    }
    // IsChildOf is also true for the transform itself, so this stops self-parenting too. A cycle
    // would make the upward walks endless.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Transform", Log::Cat("cannot parent '", self->name(), "' under its own descendant"));
        return;
    }
    // These must be read before the links change, since they depend on the old parent chain.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = self->activeInHierarchy();
    Scene* oldScene = self->scene();

    // Take ownership out of the old place.
    std::unique_ptr<SceneObject> owned;
    // The local pointer keeps the object alive between leaving the old list and joining the new
    // one.
    if (SceneObject* op = self->parent_) {
        auto& list = op->children_;
        auto it = std::find_if(list.begin(), list.end(), [self](auto& p) { return p.get() == self; });
        owned = std::move(*it);
        list.erase(it);
        op->transform_->Touch();
    } else if (self->scene_) {
        auto& list = self->scene_->roots_;
        auto it = std::find_if(list.begin(), list.end(), [self](auto& p) { return p.get() == self; });
        owned = std::move(*it);
        list.erase(it);
    } else {
        Log::Error("Transform", "SetParent on a detached object: attach it first");
        return;
    }
    if (newParent) {
        SceneObject* np = newParent->sceneObject();
        self->parent_ = np;
        // Only a root holds its scene directly; here the object becomes a child.
        self->scene_ = nullptr;
        np->children_.push_back(std::move(owned));
        np->transform_->Touch();
    } else {
        // A root of the scene it was in (of the active scene when it came from a detached tree).
        Scene* s = oldScene ? oldScene : Runtime::Current().scenes().activeScene();
        if (!s) s = &Runtime::Current().scenes().persistentScene();
        self->parent_ = nullptr;
        self->scene_ = s;
        s->roots_.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 3 gives local 2. For a parent scale near zero the
        // world value is used undivided.
        auto safe = [](float a, float b) { return std::fabs(b) < 1e-6f ? a : a / b; };
        SetLocalScale({safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)});
    } else {
        Touch();
    }
    // Runs last, so lifecycle work starts with the new links and local values in place, and only
    // when the active state really flips.
    bool nowActive = self->activeSelf() && (newParent ? newParent->sceneObject()->activeInHierarchy() : true);
    if (wasActive && !nowActive)
        Runtime::Current().lifecycle().DeactivateTree(self);
    else if (!wasActive && nowActive)
        Runtime::Current().lifecycle().ActivateTree(self);
}

int Transform::childCount() const {
    return sceneObject() ? static_cast<int>(sceneObject()->children().size()) : 0;
}

Transform* Transform::GetChild(int index) const {
    if (!sceneObject() || index < 0 || index >= childCount()) return nullptr;
    return sceneObject()->children()[index]->transform();
}

// An object in no list also gives 0, the same as a first sibling.
int Transform::GetSiblingIndex() const {
    SceneObject* self = sceneObject();
    if (!self) return 0;
    const auto* list =
        self->parent() ? &self->parent()->children() : (self->scene_ ? &self->scene_->roots_ : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == self) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject* self = sceneObject();
    if (!self) return;
    auto* list = SiblingList(self);
    if (!list && self->scene_) list = &self->scene_->roots_;
    if (!list || list->empty()) return;
    int from = GetSiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto item = std::move((*list)[from]);
    list->erase(list->begin() + from);
    // The target is the index after removal: moving A from 0 to 2 in A B C D leaves B C D, then
    // gives B C A D.
    list->insert(list->begin() + to, std::move(item));
    Touch();
    if (self->parent()) self->parent()->transform()->Touch();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// The first child with a matching name is taken with no backtracking: if two children are named A
// and only the second has B, "A/B" finds nothing. A trailing slash is harmless, as the rest is
// then empty.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        if (!cur->sceneObject()) return nullptr;
        for (auto& ch : cur->sceneObject()->children())
            if (ch->name() == seg) {
                next = ch->transform();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

}  // namespace Engine

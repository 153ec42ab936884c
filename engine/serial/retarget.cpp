/*
 * Redirects object references held in described fields, and uses that to swap a live object for a
 * fresh prefab copy. RetargetRefs walks a tree and rewrites fields through a RefRemap.
 * ReplaceWithCopy attaches the copy asleep, pairs old objects with new ones through MapByPath,
 * retargets the loaded scenes, destroys the old object and only then wakes the copy.
 */
#include "engine/serial/retarget.h"

#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/tree_io.h"

namespace Engine {
namespace {

// Maps the refs inside `v` in place; true when one changed.
bool RemapValue(FieldValue& v, const RefRemap& remap) {
    if (Ref<Object>* r = v.As<Ref<Object>>()) {
        Object* to = remap.Map(r->Get());
        if (!to) return false;
        *r = Ref<Object>(to);
        return true;
    }
    if (PersistentEvent* e = v.As<PersistentEvent>()) {
        bool changed = false;
        // Looks before changing anything, because RemapEvent does not report whether it found
        // something and the caller must not run the setter for an unchanged event.
        for (const PersistentCall& call : e->calls()) {
            if (remap.Map(call.target.Get())) changed = true;
            if (auto* arg = std::get_if<Ref<Object>>(&call.arg))
                if (remap.Map(arg->Get())) changed = true;
        }
        if (changed) detail::RemapEvent(*e, remap);
        return changed;
    }
    if (FieldValue::List* list = v.As<FieldValue::List>()) {
        bool changed = false;
        // RemapValue stands first so that || cannot skip it. With two mapped refs in the list, the
        // reverse order would stop after the first.
        for (FieldValue& e : *list) changed = RemapValue(e, remap) || changed;
        return changed;
    }
    return false;
}

int RetargetComponent(Component& c, const RefRemap& remap) {
    const ComponentType* type = ComponentRegistry::FindFor(c);
    if (!type) return 0;
    int changed = 0;
    for (const FieldInfo* f : type->fields()) {
        // For a list, `kind` is that of its elements, so lists of references and events pass this
        // test too.
        FieldKind kind = f->type().kind;
        if (kind != FieldKind::ObjectRef && kind != FieldKind::Event) continue;
        // Works on a FieldValue and writes it back through Set, which can refuse it; a refused
        // field is not counted.
        FieldValue v = f->Get(c);
        if (!RemapValue(v, remap)) continue;
        if (f->Set(c, v))
            ++changed;
        else
            Log::Warning("Serial",
                         Log::Cat("RetargetRefs: ", type->name(), ".", f->name(), " refused its new value"));
    }
    return changed;
}

// old -> copy for an object, its transform and its components; then its children by name.
void MapByPath(const SceneObject& old, SceneObject& copy, RefRemap& remap) {
    remap.Add(&old, &copy);
    for (const auto& c : old.components()) {
        // The n-th component of this class on `old` maps to the n-th of that class on the copy.
        int place = 0;
        // Counts the components of exactly this class before `c`. For the third one `place` is 2,
        // and the loop below counts 2, 1, 0 over the copy's components of that class, taking the
        // one it meets at 0.
        for (const auto& earlier : old.components()) {
            if (earlier.get() == c.get()) break;
            if (typeid(*earlier) == typeid(*c)) ++place;
        }
        for (const auto& candidate : copy.components())
            if (typeid(*candidate) == typeid(*c) && place-- == 0) {
                remap.Add(c.get(), candidate.get());
                break;
            }
    }
    // Candidates already paired. With two children named "Slot" on each side, the first maps to
    // the first and the second to the second; a third old "Slot" finds none left and stays
    // unmapped with everything below it.
    std::vector<const SceneObject*> used;
    for (const auto& child : old.children()) {
        for (const auto& candidate : copy.children()) {
            if (candidate->name() != child->name()) continue;
            bool seen = false;
            for (const SceneObject* u : used) seen = seen || u == candidate.get();
            if (seen) continue;
            used.push_back(candidate.get());
            MapByPath(*child, *candidate, remap);
            break;
        }
    }
}

void RetargetTree(SceneObject& root, const RefRemap& remap, int& changed) {
    for (const auto& c : root.components()) changed += RetargetComponent(*c, remap);
    for (const auto& child : root.children()) RetargetTree(*child, remap, changed);
}

}  // namespace

int RetargetRefs(SceneObject& root, const RefRemap& remap) {
    int changed = 0;
    if (!remap.empty()) RetargetTree(root, remap, changed);
    return changed;
}

SceneObject* ReplaceWithCopy(SceneObject& old, const Prefab& prefab) {
    if (!prefab.isValid()) {
        Log::Error("Serial",
                   Log::Cat("ReplaceWithCopy: the prefab '", prefab.sourceName(), "' did not load"));
        return nullptr;
    }
    detail::TreeCopy copy;
    auto built = detail::CopyObject(prefab.root(), copy);
    detail::CopyFields(copy);
    // Parent, index and scene are read while `old` is still in place; the scene is passed on so
    // that a root without a parent stays in its own scene.
    Transform* parent = old.parent() ? old.parent()->transform() : nullptr;
    const int place = old.transform()->GetSiblingIndex();
    Scene* scene = old.scene();
    // Built asleep and attached inactive, so the references can follow before anything wakes.
    const bool wantActive = built->activeSelf();
    built->SetActive(false);
    SceneObject* fresh = SceneObject::Attach(std::move(built), parent, scene);
    // Attach appends last, so the copy is moved to the old index. If `old` was at 2, the copy
    // takes 2 and `old` shifts to 3 until it is destroyed.
    fresh->transform()->SetSiblingIndex(place);

    RefRemap remap;
    MapByPath(old, *fresh, remap);
    std::vector<SceneObject*> roots;
    if (Runtime* rt = Runtime::TryCurrent())
        for (const auto& s : rt->scenes().scenes())
            for (SceneObject* r : s->GetRootObjects()) roots.push_back(r);
    // Used when there is no Runtime, or its scenes have no root objects: only the scene of `old`
    // is searched.
    if (scene && roots.empty()) roots = scene->GetRootObjects();
    for (SceneObject* r : roots)
        if (r != fresh) RetargetRefs(*r, remap);
    SceneObject::DestroyImmediate(&old);
    // A template whose root is inactive leaves the copy asleep.
    if (wantActive) fresh->SetActive(true);
    return fresh;
}

}  // namespace Engine

// The deep copy behind Instantiate: structure first (so every original -> copy pair is known),
// then the described fields, remapping references that point into the copied tree.
#include <typeinfo>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/serial/tree_io.h"

namespace Engine::detail {
namespace {

// typeid of the reference gives the object's own class, not Component, so each unregistered class
// is reported with the name of the first object it was met on.
void WarnUnregistered(const Component& c) {
    // Once per class: a copy loop over hundreds of objects must not flood the log.
    static std::unordered_set<std::type_index> warned;
    if (warned.insert(typeid(c)).second)
        Log::Warning("Serial", Log::Cat("a component of class ", typeid(c).name(), " on '", c.objectName(),
                                        "' is not registered; copies leave it out"));
}

}  // namespace

std::unique_ptr<SceneObject> CopyNode(const SceneObject& original, TreeCopy& copy);

// The most entries the copy can record: the object, its components (the transform is one of them),
// then the same for its children. An object with a transform and one more component, plus a bare
// child, gives 3 + 2 = 5.
size_t CountParts(const SceneObject& o) {
    size_t n = 1 + o.components().size();
    for (auto& c : o.children()) n += CountParts(*c);
    return n;
}

std::unique_ptr<SceneObject> CopyObject(const SceneObject& original, TreeCopy& copy) {
    // Only the outermost object counts and reserves. CopyNode recurses into itself rather than
    // through here, so the tree is not counted again at every level.
    if (copy.pairs.empty()) {
        size_t parts = CountParts(original);
        copy.remap.Reserve(copy.remap.size() + parts);
        copy.pairs.reserve(parts);
    }
    return CopyNode(original, copy);
}

std::unique_ptr<SceneObject> CopyNode(const SceneObject& original, TreeCopy& copy) {
    const Transform* fromTransform = original.transform();
    const ComponentType* transformType = ComponentRegistry::FindFor(*fromTransform);
    std::unique_ptr<SceneObject> o;
    // An object is built around its transform, so a registered subclass has to be created first
    // and handed over. A plain, unregistered or abstract one takes the other branch and becomes a
    // plain Transform.
    if (transformType && typeid(*fromTransform) != typeid(Transform) && !transformType->isAbstract()) {
        std::unique_ptr<Component> t = transformType->Create();
        o = SceneObject::NewDetached(original.name(),
                                     std::unique_ptr<Transform>(static_cast<Transform*>(t.release())));
    } else {
        if (!transformType) WarnUnregistered(*fromTransform);
        o = SceneObject::NewDetached(original.name());
        // Pairing with the plain Transform description still copies the base fields when the
        // original's own class is not registered.
        transformType = ComponentRegistry::Find<Transform>();
    }
    copy.remap.Add(&original, o.get());
    copy.remap.Add(fromTransform, o->transform());
    if (transformType) copy.pairs.push_back({fromTransform, o->transform(), transformType});

    for (auto& c : original.components()) {
        // Already made and paired above, so it must not be added a second time.
        if (c.get() == fromTransform) continue;
        const ComponentType* type = ComponentRegistry::FindFor(*c);
        if (!type) {
            WarnUnregistered(*c);
            continue;
        }
        Component* made = o->AddComponent(type->Create());
        copy.remap.Add(c.get(), made);
        copy.pairs.push_back({c.get(), made, type});
    }
    o->SetLayer(original.layer());
    if (o->tag() != original.tag()) o->SetTag(original.tag());
    if (!original.activeSelf()) o->SetActive(false);
    for (auto& child : original.children()) SceneObject::Attach(CopyNode(*child, copy), o->transform());
    return o;
}

void CopyFields(const TreeCopy& copy) {
    for (const TreeCopy::Pair& p : copy.pairs) {
        for (const FieldInfo* f : p.type->fields()) {
            // A field that throws is logged and skipped; the remaining fields and components are
            // still copied.
            try {
                f->Copy(*p.from, *p.to, copy.remap);
            } catch (const std::exception& e) {
                Log::Error("Serial", Log::Cat("copying ", p.type->name(), ".", f->name(), " of '",
                                              p.from->objectName(), "' threw: ", e.what()));
            }
        }
    }
}

}  // namespace Engine::detail

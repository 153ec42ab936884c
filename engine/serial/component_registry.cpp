/*
 * Holds the component types in registration order, with indexes by name and by class, and
 * completes them lazily. Add only stores a type and marks the registry pending; the next lookup
 * runs the describe functions not yet run and rebuilds each type's full field list, bases first.
 * Everything shares one registry and one lock. The pointers handed out stay valid because types
 * are never removed.
 */
#include "engine/serial/component_registry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"

namespace Engine {
namespace {

struct Registry {
    // Recursive because describe functions run with the lock held, and TypeBuilder::Enum calls
    // AddEnumNames, which locks again.
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<ComponentType>> types;
    std::map<std::string, ComponentType*, std::less<>> byName;
    std::unordered_map<std::type_index, ComponentType*> byType;
    // type_index hashes the class name; copies ask per component, so remember by address too.
    std::unordered_map<const std::type_info*, const ComponentType*> byInfo;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enumNames;
    // Set by Add, cleared by Finish: some type has not been described or flattened yet.
    bool pending = false;
};

Registry& R() {
    static Registry registry;
    return registry;
}

}  // namespace

// Also used by Flatten on a list still being built, where it sees just the fields gathered so far.
const FieldInfo* ComponentType::FindField(std::string_view name) const {
    for (const FieldInfo* f : all_)
        if (f->name() == name) return f;
    return nullptr;
}

// A type is refused when either its name or its class is taken, and the refused one is destroyed
// on return.
void ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    if (r.byName.count(type->name()) || r.byType.count(type->type())) {
        Log::Error("Serial",
                   Log::Cat("component type '", type->name(), "' is registered twice; the first one stays"));
        return;
    }
    ComponentType* raw = type.get();
    r.types.push_back(std::move(type));
    r.byName.emplace(raw->name(), raw);
    r.byType.emplace(raw->type(), raw);
    r.byInfo.clear();  // a class seen before as unregistered may be this one
    r.pending = true;
}

// Describe functions run here rather than while the program loads: a base may be registered
// in a file that initialises after its subclass.
class RegistryFinisher {
  public:
    static void Finish(Registry& r) {
        if (!r.pending) return;
        // Cleared before any describe function runs, so one that looks something up gets through
        // Finish at once instead of starting it again.
        r.pending = false;
        for (auto& t : r.types) {
            if (t->described_) continue;
            // Set before the call, so a describe function that throws is not run again; the fields
            // it added before throwing stay.
            t->described_ = true;
            try {
                t->describe_(*t);
            } catch (const std::exception& e) {
                Log::Error("Serial", Log::Cat("describing '", t->name(), "' threw: ", e.what()));
            }
        }
        // Every list is rebuilt, not just the new ones: a type registered since the last pass may
        // be the base an older type was missing.
        for (auto& t : r.types) t->flattened_ = false;
        std::vector<ComponentType*> visiting;
        for (auto& t : r.types) Flatten(r, *t, visiting);
    }

  private:
    // Works depth first: a base is completed before its fields are copied, so types may be
    // registered in any order. `visiting` holds the types on the current path, and meeting one of
    // them again means a cycle.
    static void Flatten(Registry& r, ComponentType& t, std::vector<ComponentType*>& visiting) {
        if (t.flattened_) return;
        if (std::find(visiting.begin(), visiting.end(), &t) != visiting.end()) {
            Log::Error("Serial", Log::Cat("component type '", t.name(), "' is its own base"));
            return;
        }
        visiting.push_back(&t);
        t.base_ = nullptr;
        t.all_.clear();
        for (size_t i = 0; i < t.baseTypes_.size(); ++i) {
            auto it = r.byType.find(t.baseTypes_[i]);
            if (it == r.byType.end()) {
                Log::Error("Serial", Log::Cat("'", t.name(), "' names a base that is not registered"));
                continue;
            }
            if (t.base_) {
                Log::Error("Serial",
                           Log::Cat("'", t.name(), "' names more than one base; the first one counts"));
                continue;
            }
            t.base_ = it->second;
        }
        if (t.base_) {
            Flatten(r, *const_cast<ComponentType*>(t.base_), visiting);
            // Copies pointers only; the FieldInfo objects stay owned by the base's own_.
            t.all_ = t.base_->all_;
        }
        // Behaviours and transforms always carry their engine fields, even when a subclass
        // forgets Base<...>(): losing `enabled` or a position in every copy is too easy a mistake.
        auto ensure = [&](std::type_index engineType) {
            auto it = r.byType.find(engineType);
            if (it == r.byType.end() || it->second == &t) return;
            ComponentType& e = *it->second;
            Flatten(r, e, visiting);
            // One shared field means the engine type was already inherited: a type that names
            // Base<Behaviour>() holds the very pointer to "enabled", so nothing is added. The
            // match is by address, not by name.
            for (const FieldInfo* f : e.all_)
                if (std::find(t.all_.begin(), t.all_.end(), f) != t.all_.end()) return;
            // They go in front, which keeps the rule that base fields are read and set before a
            // type's own.
            t.all_.insert(t.all_.begin(), e.all_.begin(), e.all_.end());
        };
        if (t.isBehaviour_) ensure(typeid(Behaviour));
        if (t.isTransform_) ensure(typeid(Transform));
        for (auto& f : t.own_) {
            if (f->name() == "type") {
                Log::Error("Serial",
                           Log::Cat("'", t.name(), "' describes a field named 'type', which is reserved"));
                continue;
            }
            // all_ already holds the inherited fields, so a subclass that reuses a base's field
            // name loses its own field and keeps the base's.
            if (t.FindField(f->name())) {
                Log::Error("Serial", Log::Cat("'", t.name(), "' describes field '", f->name(),
                                              "' twice; the first one counts"));
                continue;
            }
            t.all_.push_back(f.get());
        }
        visiting.pop_back();
        t.flattened_ = true;
    }
};

// Finish comes first in each lookup, so a caller never gets a type whose fields are still missing.
const ComponentType* ComponentRegistry::Find(std::string_view name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    RegistryFinisher::Finish(r);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    RegistryFinisher::Finish(r);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

// typeid gives the object's dynamic class, so a subclass that registered nothing yields nullptr
// rather than its base's entry.
const ComponentType* ComponentRegistry::FindFor(const Component& c) {
    const std::type_info& info = typeid(c);
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    RegistryFinisher::Finish(r);
    auto hit = r.byInfo.find(&info);
    if (hit != r.byInfo.end()) return hit->second;
    auto it = r.byType.find(std::type_index(info));
    const ComponentType* found = it == r.byType.end() ? nullptr : it->second;
    // Misses are cached as nullptr too; Add clears the cache so that they cannot outlive a later
    // registration.
    r.byInfo.emplace(&info, found);
    return found;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    const ComponentType* t = Find(name);
    return t ? t->Create() : nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    RegistryFinisher::Finish(r);
    std::vector<const ComponentType*> out;
    for (auto& t : r.types) out.push_back(t.get());
    return out;
}

void ComponentRegistry::AddEnumNames(std::type_index type, std::vector<std::pair<std::string, int>> names) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    r.enumNames[type] = std::move(names);
}

const std::vector<std::pair<std::string, int>>* ComponentRegistry::EnumNames(std::type_index type) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    // Enum names are added by describe functions, so these have to run before the lookup can find
    // them.
    RegistryFinisher::Finish(r);
    auto it = r.enumNames.find(type);
    // The list stays in place after the lock is released, until AddEnumNames replaces the names of
    // the same enum.
    return it == r.enumNames.end() ? nullptr : &it->second;
}

}  // namespace Engine

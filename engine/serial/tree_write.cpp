// Writing object trees in the file format, so a template or a live object can be saved and
// read back to the same values.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/tree_io.h"

namespace Engine::detail {
namespace {

using nlohmann::json;

// The shortest decimal that reads back as the same float, so files stay readable ("0.1", not
// "0.10000000149011612").
json Number(float f) {
    // JSON has no form for NaN or infinity, so they become null.
    if (!std::isfinite(f)) return nullptr;
    char buf[64];
    // to_chars does not end its text with a zero, so one is added by hand for strtod. The shortest
    // form of a float is far below 64 characters, which leaves room for it.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    *r.ptr = '\0';
    // 0.1f gives the text 0.1 and then the double nearest to 0.1, which prints as 0.1 again.
    // Returning f itself would carry the float's rounding error into the double.
    return std::strtod(buf, nullptr);
}

// Works in two passes: the constructor records a path for each object under the roots, then
// Object() walks a tree and writes references as those paths. The keys are bare pointers, so the
// objects must stay alive, and keep their names and parents, while the writer is in use.
class Writer {
  public:
    // All roots are indexed before anything is written, so a reference may point forwards or into
    // another root's tree.
    explicit Writer(const std::vector<const SceneObject*>& roots) {
        for (const SceneObject* r : roots) Index(*r, "");
    }

    // Expects o to be a root or to lie below one; for another object, paths_[&o] would add an
    // empty path.
    json Object(const SceneObject& o) {
        json j = json::object();
        j["name"] = o.name();
        j["active"] = o.activeSelf();
        j["layer"] = o.layer();
        j["tag"] = o.tag();
        json comps = json::array();
        for (auto& c : o.components()) {
            const ComponentType* type = ComponentRegistry::FindFor(*c);
            if (!type) {
                Log::Warning("Serial", Log::Cat("'", paths_[&o],
                                                "': a component of an unregistered class is not saved"));
                continue;
            }
            json entry = json::object();
            entry["type"] = type->name();
            // The place text, such as "Menu/Ok, Button.onClick", is passed down only to be shown
            // in warnings.
            for (const FieldInfo* f : type->fields())
                entry[f->name()] =
                    Value(f->Get(*c), f->type(), Log::Cat(paths_[&o], ", ", type->name(), ".", f->name()));
            comps.push_back(std::move(entry));
        }
        j["components"] = std::move(comps);
        json children = json::array();
        for (auto& ch : o.children()) children.push_back(Object(*ch));
        j["children"] = std::move(children);
        return j;
    }

  private:
    // A root's path is its name, and each level below adds a slash and a name: Ok under Menu gives
    // Menu/Ok.
    void Index(const SceneObject& o, const std::string& parentPath) {
        std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
        paths_[&o] = path;
        for (auto& ch : o.children()) Index(*ch, path);
    }

    // Uses find() because operator[] would add an entry for an unknown object, which would then
    // pass for a saved one. Null is never a key, so it gives null too.
    const std::string* PathOf(const SceneObject* o) const {
        auto it = paths_.find(o);
        return it == paths_.end() ? nullptr : &it->second;
    }

    // {"ref": path} or {"ref": path, "component": type, "index": n}; null when outside.
    json Ref(const Engine::Object* target, const FieldType* t, const std::string& place) const {
        if (!target) return nullptr;
        if (auto* so = dynamic_cast<const SceneObject*>(target)) {
            const std::string* path = PathOf(so);
            if (!path) return Outside(place);
            return json{{"ref", *path}};
        }
        // A target that is neither an object nor a component has no path and is treated as
        // outside.
        auto* c = dynamic_cast<const Component*>(target);
        const std::string* path = c ? PathOf(c->sceneObject()) : nullptr;
        if (!path) return Outside(place);
        const ComponentType* named = ComponentRegistry::FindFor(*c);
        // Counts the earlier components that fit both the field's type and the target's registered
        // type. With Image A, Text, Image B on one object, a reference to B passes over the Text
        // and gets index 1.
        int index = 0;
        for (auto& other : c->sceneObject()->components()) {
            if (other.get() == c) break;
            if (t && t->accepts && !t->accepts(*other)) continue;
            if (named && !named->IsInstance(*other)) continue;
            ++index;
        }
        json j{{"ref", *path}};
        if (named)
            j["component"] = named->name();
        else if (!t || t->accepts(*c->sceneObject()))
            return Outside(place);  // would read back as the object
        // The first match is written without an index.
        if (index > 0) j["index"] = index;
        return j;
    }

    static json Outside(const std::string& place) {
        Log::Warning("Serial",
                     Log::Cat(place, ": refers to something outside the saved objects; saved as null"));
        return nullptr;
    }

    // An asset for which the resolver gives no reference is written by its name instead.
    static json Asset(const std::shared_ptr<Engine::Object>& a) {
        if (!a) return nullptr;
        std::string ref = AssetResolver::RefOf(*a);
        return ref.empty() ? json(a->name()) : json(ref);
    }

    // Chooses the JSON form by the type held in the variant. A null result, from an empty argument
    // or a reference outside the roots, makes Event() leave out "arg".
    json Arg(const PersistentCall& call, const std::string& place) const {
        return std::visit(
            [&](const auto& v) -> json {
                using V = std::decay_t<decltype(v)>;
                // A float is wrapped in an object so the file shows its type. NaN therefore gives
                // {"float": null}, which is not itself null, and Event() keeps it.
                if constexpr (std::is_same_v<V, std::monostate>)
                    return nullptr;
                else if constexpr (std::is_same_v<V, float>)
                    return json{{"float", Number(v)}};
                else if constexpr (std::is_same_v<V, Engine::Ref<Engine::Object>>) {
                    // The asset held by the call has to be recognised before Ref(), which looks
                    // only among the saved objects.
                    if (call.heldAsset && v.Get() == call.heldAsset.get()) {
                        json j{{"asset", Asset(call.heldAsset)}};
                        if (const std::string* n = AssetTypes::NameOf(typeid(*call.heldAsset)))
                            j["type"] = *n;
                        return j;
                    }
                    // There is no field type to narrow the count here, so the index depends on the
                    // target's registered type alone.
                    return Ref(v.Get(), nullptr, place);
                } else
                    return json(v);
            },
            call.arg);
    }

    // Calls keep their order. A call without a saved target is dropped whole, while one that only
    // loses its argument is still written.
    json Event(const PersistentEvent& e, const std::string& place) const {
        json calls = json::array();
        for (size_t i = 0; i < e.calls().size(); ++i) {
            const PersistentCall& call = e.calls()[i];
            // i is the position in the event, not in the output: if call 0 is dropped, the next is
            // still reported as [1].
            std::string callPlace = Log::Cat(place, "[", i, "]");
            const std::string* target = PathOf(call.target.Get());
            if (!target) {
                Log::Warning("Serial",
                             Log::Cat(callPlace,
                                      ": its target is not among the saved objects; the call is not saved"));
                continue;
            }
            json j{{"target", *target}, {"method", call.method}};
            if (!call.component.empty()) j["component"] = call.component;
            if (call.dynamic) j["dynamic"] = true;
            json arg = Arg(call, callPlace);
            if (!arg.is_null()) j["arg"] = std::move(arg);
            calls.push_back(std::move(j));
        }
        return calls;
    }

    // The plain kinds dereference As() directly, so v must hold the C++ type that belongs to
    // t.kind.
    json Value(const FieldValue& v, const FieldType& t, const std::string& place) const {
        if (t.list) {
            json out = json::array();
            // The element type is a copy with the list flag cleared, so the recursion does not
            // take the elements for lists again.
            FieldType element = t;
            element.list = false;
            if (const auto* list = v.As<FieldValue::List>())
                for (size_t i = 0; i < list->size(); ++i)
                    out.push_back(Value((*list)[i], element, Log::Cat(place, "[", i, "]")));
            return out;
        }
        switch (t.kind) {
            case FieldKind::Bool:
                return *v.As<bool>();
            case FieldKind::Int:
                return *v.As<int>();
            case FieldKind::Float:
                return Number(*v.As<float>());
            case FieldKind::Double:
                return *v.As<double>();
            case FieldKind::String:
                return *v.As<std::string>();
            case FieldKind::Vector2: {
                auto p = *v.As<Vector2>();
                return json::array({Number(p.x), Number(p.y)});
            }
            case FieldKind::Vector3: {
                auto p = *v.As<Vector3>();
                return json::array({Number(p.x), Number(p.y), Number(p.z)});
            }
            case FieldKind::Vector4: {
                auto p = *v.As<Vector4>();
                return json::array({Number(p.x), Number(p.y), Number(p.z), Number(p.w)});
            }
            case FieldKind::Vector2Int: {
                auto p = *v.As<Vector2Int>();
                return json::array({p.x, p.y});
            }
            case FieldKind::Color: {
                auto c = *v.As<Color>();
                return json::array({Number(c.r), Number(c.g), Number(c.b), Number(c.a)});
            }
            case FieldKind::Rect: {
                auto r = *v.As<Engine::Rect>();
                return json::array({Number(r.x), Number(r.y), Number(r.width), Number(r.height)});
            }
            case FieldKind::Enum: {
                // Enums are held as ints and written by name where one is registered. If several
                // names share a value the first is used, and a value without a name is written as
                // its number.
                int value = *v.As<int>();
                if (const auto* names = ComponentRegistry::EnumNames(t.target))
                    for (auto& [n, e] : *names)
                        if (e == value) return n;
                return value;
            }
            case FieldKind::ObjectRef: {
                const auto* r = v.As<Engine::Ref<Engine::Object>>();
                return Ref(r ? r->Get() : nullptr, &t, place);
            }
            case FieldKind::Asset: {
                const auto* a = v.As<std::shared_ptr<Engine::Object>>();
                return a ? Asset(*a) : json(nullptr);
            }
            // A missing event gives an empty array, just like an event without calls.
            case FieldKind::Event: {
                const auto* e = v.As<PersistentEvent>();
                return e ? Event(*e, place) : json::array();
            }
        }
        return nullptr;
    }

    std::unordered_map<const SceneObject*, std::string> paths_;
};

}  // namespace

// One Writer serves all the roots, so links between them are kept. No root may be null; result i
// belongs to roots[i], and an empty list gives an empty result.
std::vector<json> WriteTrees(const std::vector<const SceneObject*>& roots) {
    Writer w(roots);
    std::vector<json> out;
    for (const SceneObject* r : roots) out.push_back(w.Object(*r));
    return out;
}

}  // namespace Engine::detail

// Reading object trees: everything is checked and built detached; refs are resolved once the
// whole tree exists; field values are applied last, in description order.
#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/io/json.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/tree_io.h"

namespace Engine::detail {
namespace {

using nlohmann::json;

// Wording for the "got ..." half of error messages. Both integer kinds share one name because
// nlohmann stores non-negative whole numbers as unsigned and negative ones as signed; 2.0 is a
// float to it and reads "a number".
const char* JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Names and values from the file go into error lines as short escaped excerpts.
std::string Quote(std::string_view s) {
    return "'" + Log::Excerpt(s) + "'";
}

// Place names are made for every field read, so they are plain appends, not streams.
inline void Append(std::string& s, std::string_view v) {
    s += v;
}
inline void Append(std::string& s, const std::string& v) {
    s += v;
}
inline void Append(std::string& s, const char* v) {
    s += v;
}
inline void Append(std::string& s, size_t n) {
    s += std::to_string(n);
}
// The fold appends the parts from left to right: "roots[", 2 and "]" give "roots[2]".
template <class... A>
std::string Str(const A&... parts) {
    std::string s;
    (Append(s, parts), ...);
    return s;
}

// Objects may nest this deep in a file; the reader recurses once per level.
constexpr int kMaxObjectDepth = 100;

// Holds the state of one load: the trees built so far, the values waiting to be set and the refs
// waiting for a target. Nothing is reset between calls and Read moves the roots out, so a Reader
// serves one Read. Roots already read are owned by roots_ and those in progress by local pointers,
// so a throw at any depth destroys them all.
class Reader {
  public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    // The order of the passes matters. Refs may point forward or into another root, so they wait
    // until all roots are in roots_. Fixups write through pointers into pending_, so they must run
    // before the sort moves those values to other slots. Fields are set only after that, so a
    // setter receives its refs already filled in.
    std::vector<std::unique_ptr<SceneObject>> Read(const std::vector<const json*>& roots) {
        for (size_t i = 0; i < roots.size(); ++i) {
            // No node exists yet for a root, so its place is only a tail: "root" when there is a
            // single one, otherwise "roots[0]", "roots[1]" and so on.
            Place where{-1, roots.size() == 1 ? std::string("root") : Str("roots[", i, "]")};
            roots_.push_back(ReadObject(*roots[i], -1, where, 1));
        }
        for (Fixup& f : fixups_) Resolve(f);
        // nlohmann's default object keeps keys sorted by name, so the file's own order is lost and
        // fields were collected alphabetically. This restores description order inside each
        // component: entries (0,1), (0,0), (1,0) of (componentSeq, order) become (0,0), (0,1),
        // (1,0).
        std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            return a.componentSeq != b.componentSeq ? a.componentSeq < b.componentSeq : a.order < b.order;
        });
        for (Pending& p : pending_) Apply(p);
        // The move is needed because roots_ is a member, which a return would otherwise try to
        // copy, and unique_ptrs cannot be copied.
        return std::move(roots_);
    }

  private:
    // Where something is in the file: an object (an index into nodes_, -1 for none) and a short
    // tail (", components[2] (Probe), field 'x'"). The object's path is spelled out only for an
    // error, so deep trees cost no more than flat ones.
    struct Place {
        int node = -1;
        std::string tail;
        // Returns a longer place and leaves this one as it was, so a caller can go on using its
        // own place for the next element.
        Place Plus(std::string_view more) const { return {node, tail + std::string(more)}; }
    };
    // One entry per object read, linked to its parent by index. Indexes stay valid when nodes_
    // grows, where pointers to its elements would not.
    struct Node {
        int parent;
        std::string name;
    };
    // A field value read from the file but not yet set. The component pointer is not owning; the
    // tree being built keeps the component alive until Apply. componentSeq and order are the two
    // sort keys, and place is kept so that a late failure can still say where the value came from.
    struct Pending {
        Component* component;
        const FieldInfo* field;
        size_t componentSeq;
        size_t order;
        Place place;
        FieldValue value;
    };
    // A ref whose path can be followed only when all roots exist. Resolve either passes assign a
    // non-null target or fails the load, so assign needs no case for a missing one.
    struct Fixup {
        std::string path;
        std::string component;  // registered type name, or empty
        // Zero-based, and counted only among the components that match, not among all components
        // of the object.
        int index = 0;
        Place place;
        std::optional<FieldType> type;  // none: any object or component (message arguments)
        bool objectOnly = false;        // persistent call targets
        std::function<void(Object*)> assign;
    };

    // Walks from the node up to its root through the parent indexes, then writes the names in
    // reverse. A "Handle" under "Door" under "Level" is collected as Handle, Door, Level and comes
    // out as "Level/Door/Handle". For -1 the result is empty and the place's tail stands alone.
    std::string PathOf(int node) const {
        std::vector<const std::string*> names;
        for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].parent)
            names.push_back(&nodes_[static_cast<size_t>(n)].name);
        std::string out;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!out.empty()) out += '/';
            out += Log::Excerpt(**it);
        }
        return out;
    }
    std::string Text(const Place& place) const { return PathOf(place.node) + place.tail; }

    // Every check of the reader ends here, with a throw that unwinds the whole load. Being
    // noreturn, it can also stand as the last statement of a function that returns a value, as in
    // ReadEnum.
    [[noreturn]] void Fail(const Place& place, const std::string& what) const {
        throw LoadFailure{Log::Cat(source_, ": ", Text(place), ": ", what)};
    }

    // A null result means the key is absent. A key that is present with a JSON null gives a valid
    // pointer to that null, so "tag": null fails its type check instead of counting as left out.
    // The pointer is into the document and lasts as long as that does.
    static const json* Member(const json& j, const char* key) {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }

    // A misspelt key fails the load instead of being ignored, so "actve": false cannot leave an
    // object active without notice. A new key in the format has to be added to the list at the
    // matching call.
    void OnlyKeys(const json& j, std::initializer_list<const char*> keys, const Place& place) const {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
            if (!known) Fail(place, Log::Cat("unknown key ", Quote(it.key())));
        }
    }

    // Reads one object and, through recursion, its children. Errors use `where` until the name is
    // known and the object's own path after that. Its components are read before its children, so
    // a parent's fields are numbered, and later set, before those of its descendants.
    std::unique_ptr<SceneObject> ReadObject(const json& j, int parent, const Place& where, int depth) {
        if (!j.is_object()) Fail(where, Log::Cat("expected an object, got ", JsonTypeName(j)));
        // Roots come in with depth 1, so 100 levels pass and an object on level 101 fails.
        if (depth > kMaxObjectDepth)
            Fail(where, Log::Cat("objects nested deeper than ", kMaxObjectDepth, " levels"));
        const json* name = Member(j, "name");
        if (!name) Fail(where, "missing \"name\"");
        if (!name->is_string()) Fail(where, Log::Cat("\"name\" must be a string, got ", JsonTypeName(*name)));
        // The node is added before anything below can fail, so errors about components, fields and
        // children can spell out this object's name.
        const int node = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{parent, name->get<std::string>()});
        const Place path{node, {}};
        OnlyKeys(j, {"name", "active", "layer", "tag", "components", "children"}, path);

        const json* comps = Member(j, "components");
        if (comps && !comps->is_array())
            Fail(path, Log::Cat("\"components\" must be an array, got ", JsonTypeName(*comps)));
        // Types first: a transform subclass decides how the object is made.
        std::vector<const ComponentType*> types;
        // Index in "components" of the entry that describes the transform, or -1 when there is
        // none and the object keeps the default one.
        int transformEntry = -1;
        if (comps) {
            for (size_t i = 0; i < comps->size(); ++i) {
                const json& c = (*comps)[i];
                Place place{node, Str(", components[", i, "]")};
                if (!c.is_object()) Fail(place, Log::Cat("expected an object, got ", JsonTypeName(c)));
                const json* type = Member(c, "type");
                if (!type) Fail(place, "missing \"type\"");
                if (!type->is_string())
                    Fail(place, Log::Cat("\"type\" must be a string, got ", JsonTypeName(*type)));
                const ComponentType* t = ComponentRegistry::Find(type->get<std::string>());
                if (!t) Fail(place, Log::Cat("unknown component type ", Quote(type->get<std::string>())));
                if (t->isAbstract())
                    Fail(place, Log::Cat(Quote(t->name()), " is abstract and cannot be created"));
                if (t->isTransform()) {
                    // An object has exactly one transform, so a second entry for it fails rather
                    // than overwriting the first.
                    if (transformEntry >= 0)
                        Fail(place,
                             Log::Cat("a second transform (the first is components[", transformEntry, "])"));
                    transformEntry = static_cast<int>(i);
                }
                // Each pass of the loop either adds one type or throws, so types[i] always belongs
                // to components[i]. The loops below rely on this.
                types.push_back(t);
            }
        }

        std::unique_ptr<SceneObject> o;
        // Only a subclass has to be created here and handed to the new object. A plain Transform
        // entry needs nothing special, as NewDetached already supplies one; its fields are read
        // into that below.
        if (transformEntry >= 0 && types[transformEntry]->type() != typeid(Transform)) {
            std::unique_ptr<Component> c = types[transformEntry]->Create();
            o = SceneObject::NewDetached(name->get<std::string>(),
                                         std::unique_ptr<Transform>(static_cast<Transform*>(c.release())));
        } else {
            o = SceneObject::NewDetached(name->get<std::string>());
        }

        for (size_t i = 0; i < types.size(); ++i) {
            // The transform entry refers to the transform the object already has; the others are
            // added in file order. ReadFields only collects values at this point, so no setter
            // runs while the tree is incomplete.
            Component* c =
                static_cast<int>(i) == transformEntry ? o->transform() : o->AddComponent(types[i]->Create());
            ReadFields((*comps)[i], *c, *types[i],
                       Place{node, Str(", components[", i, "] (", types[i]->name(), ")")});
        }

        if (const json* active = Member(j, "active")) {
            if (!active->is_boolean())
                Fail(path, Log::Cat("\"active\" must be true or false, got ", JsonTypeName(*active)));
            o->SetActive(active->get<bool>());
        }
        if (const json* layer = Member(j, "layer")) o->SetLayer(ReadInt(*layer, path.Plus(", \"layer\"")));
        if (const json* tag = Member(j, "tag")) {
            if (!tag->is_string()) Fail(path, Log::Cat("\"tag\" must be a string, got ", JsonTypeName(*tag)));
            o->SetTag(tag->get<std::string>());
        }
        if (const json* children = Member(j, "children")) {
            if (!children->is_array())
                Fail(path, Log::Cat("\"children\" must be an array, got ", JsonTypeName(*children)));
            // Until a child's own name has been read, its errors are placed by the parent's path
            // and its position, such as "Level, children[1]".
            for (size_t i = 0; i < children->size(); ++i) {
                auto child =
                    ReadObject((*children)[i], node, Place{node, Str(", children[", i, "]")}, depth + 1);
                SceneObject::Attach(std::move(child), o->transform());  // stays detached: o is
            }
        }
        return o;
    }

    // Checks one component entry against the type's description and queues a Pending for each
    // field named in it. Fields the entry does not mention are not queued, so they keep what the
    // component was created with.
    void ReadFields(const json& entry, Component& c, const ComponentType& type, const Place& place) {
        // Components are numbered in the order they are read across the whole load, and this
        // number is the first sort key in Read.
        const size_t seq = componentSeq_++;
        const auto& fields = type.fields();
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (it.key() == "type") continue;
            auto f = std::find_if(fields.begin(), fields.end(),
                                  [&](const FieldInfo* fi) { return fi->name() == it.key(); });
            if (f == fields.end()) Fail(place, Log::Cat("unknown field ", Quote(it.key())));
            Place fieldPlace = place.Plus(Str(", field '", Log::Excerpt(it.key()), "'"));
            // The entry goes into pending_ before its value is read, because ReadValue may
            // register fixups that hold the address of that value. Reading into a local and moving
            // it in afterwards would leave those pointers dangling. The field's index in the
            // description becomes the second sort key.
            pending_.push_back(Pending{&c, *f, seq, static_cast<size_t>(f - fields.begin()), fieldPlace, {}});
            ReadValue(it.value(), (*f)->type(), pending_.back().value, fieldPlace);
        }
    }

    // Accepts whole numbers that fit an int and fails on the rest: 2147483647 passes, 2147483648
    // does not, and 3.0 is refused because it is stored as a float.
    int ReadInt(const json& j, const Place& place) const {
        // Unsigned values are tested in their own type first. Read as int64_t,
        // 18446744073709551615 would turn into -1 and slip through the range check below.
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(INT_MAX)) Fail(place, "integer out of range");
            return static_cast<int>(v);
        }
        if (!j.is_number_integer()) Fail(place, Log::Cat("expected an integer, got ", JsonTypeName(j)));
        auto v = j.get<int64_t>();
        if (v < INT_MIN || v > INT_MAX) Fail(place, "integer out of range");
        return static_cast<int>(v);
    }

    // Takes integers as well as floats, so a file may write 2 for 2.0. Double fields use the
    // result as it is; float values also pass through ToFloat.
    double ReadNumber(const json& j, const Place& place) const {
        if (!j.is_number()) Fail(place, Log::Cat("expected a number, got ", JsonTypeName(j)));
        return j.get<double>();
    }

    // A number past float's range would become an infinity, which no file can hold (the writer
    // would write it as null and the file would not read again): refused like an int out of range.
    float ToFloat(double d, const Place& place) const {
        // Compared as doubles, before the cast: 3.4e38 passes and 1e39 fails. The absolute value
        // covers both signs.
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            Fail(place, "number out of range");
        return static_cast<float>(d);
    }
    float ReadFloat(const json& j, const Place& place) const { return ToFloat(ReadNumber(j, place), place); }

    // [a, b, ...] of exactly one of the allowed lengths, each a float.
    std::vector<float> Numbers(const json& j, std::initializer_list<size_t> lengths, const char* shape,
                               const Place& place) const {
        // The length is looked at only when the value is an array, and the elements only when the
        // length fits, so the get<double>() calls below cannot meet a non-number. Each element
        // then goes through the float range check.
        bool fits = j.is_array() && std::find(lengths.begin(), lengths.end(), j.size()) != lengths.end();
        if (fits) fits = std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_number(); });
        if (!fits) Fail(place, Log::Cat("expected ", shape, ", got ", JsonTypeName(j)));
        std::vector<float> out;
        for (const json& e : j) out.push_back(ToFloat(e.get<double>(), place));
        return out;
    }

    // Gives 0 to 15 for a digit in either case ('b' and 'B' are both 11) and -1 for any other
    // character.
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A string gives channels between 0 and 1. The array form takes the numbers as written, with
    // no limit to that range. In both forms alpha is 1 when it is left out.
    Color ReadColor(const json& j, const Place& place) const {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // The length check has to come first: with 7 or 9 characters the digits after '#' form
            // whole pairs, so s[i + 1] below stays inside the string.
            bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
            float parts[4] = {0, 0, 0, 1};
            // Each pair fills one channel, at (i - 1) / 2. For "#FF8000", i = 1 gives 255 / 255 =
            // 1, i = 3 gives 128 / 255, about 0.502, and i = 5 gives 0; alpha keeps its preset 1.
            for (size_t i = 1; ok && i < s.size(); i += 2) {
                int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    parts[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (!ok) Fail(place, Log::Cat("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got ", Quote(s)));
            return {parts[0], parts[1], parts[2], parts[3]};
        }
        auto n = Numbers(j, {3, 4}, "[r, g, b] or [r, g, b, a]", place);
        return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
    }

    // An integer is taken as it stands, without looking for it among the names. A string must
    // match a registered name exactly. The names passed on the way are gathered, so a miss can
    // list all the accepted ones.
    int ReadEnum(const json& j, const FieldType& t, const Place& place) const {
        if (j.is_number_integer()) return ReadInt(j, place);
        const auto* names = ComponentRegistry::EnumNames(t.target);
        if (!j.is_string())
            Fail(place,
                 Log::Cat("expected ", names ? "a name or " : "", "an integer, got ", JsonTypeName(j)));
        const std::string s = j.get<std::string>();
        std::string known;
        if (names)
            for (auto& [n, v] : *names) {
                if (n == s) return v;
                known += known.empty() ? n : ", " + n;
            }
        Fail(place, names ? Log::Cat("unknown value ", Quote(s), " (one of: ", known, ")")
                          : Log::Cat("this enum has no names; expected an integer, got ", Quote(s)));
    }

    // Converts one JSON value into `out` according to the field's type. `out` must already be in
    // its final storage, since the ref and event cases register fixups that write into it after
    // this returns.
    void ReadValue(const json& j, const FieldType& t, FieldValue& out, const Place& place) {
        if (t.list) {
            if (!j.is_array()) Fail(place, Log::Cat("expected an array, got ", JsonTypeName(j)));
            // The same type without the list flag describes one element, so each recursive call
            // reads a single value. An error in the third element of field 'x' is placed at "field
            // 'x'[2]".
            FieldType element = t;
            element.list = false;
            out = FieldValue::List(j.size());
            auto& list = *out.As<FieldValue::List>();  // never resized again: fixups point into it
            for (size_t i = 0; i < j.size(); ++i)
                ReadValue(j[i], element, list[i], place.Plus(Str("[", i, "]")));
            return;
        }
        switch (t.kind) {
            case FieldKind::Bool:
                if (!j.is_boolean()) Fail(place, Log::Cat("expected true or false, got ", JsonTypeName(j)));
                out = j.get<bool>();
                return;
            case FieldKind::Int:
                out = ReadInt(j, place);
                return;
            case FieldKind::Float:
                out = ReadFloat(j, place);
                return;
            case FieldKind::Double:
                out = ReadNumber(j, place);
                return;
            case FieldKind::String:
                if (!j.is_string()) Fail(place, Log::Cat("expected a string, got ", JsonTypeName(j)));
                out = j.get<std::string>();
                return;
            case FieldKind::Vector2: {
                auto n = Numbers(j, {2}, "[x, y]", place);
                out = Vector2(n[0], n[1]);
                return;
            }
            case FieldKind::Vector3: {
                auto n = Numbers(j, {3}, "[x, y, z]", place);
                out = Vector3(n[0], n[1], n[2]);
                return;
            }
            case FieldKind::Vector4: {
                auto n = Numbers(j, {4}, "[x, y, z, w]", place);
                out = Vector4(n[0], n[1], n[2], n[3]);
                return;
            }
            case FieldKind::Vector2Int: {
                // Does not use Numbers, because that would turn the values into floats, and large
                // integers would lose digits. ReadInt also refuses fractions.
                if (!j.is_array() || j.size() != 2)
                    Fail(place, Log::Cat("expected [x, y] integers, got ", JsonTypeName(j)));
                out = Vector2Int{ReadInt(j[0], place), ReadInt(j[1], place)};
                return;
            }
            case FieldKind::Color:
                out = ReadColor(j, place);
                return;
            case FieldKind::Rect: {
                auto n = Numbers(j, {4}, "[x, y, width, height]", place);
                out = Rect(n[0], n[1], n[2], n[3]);
                return;
            }
            case FieldKind::Enum:
                out = ReadEnum(j, t, place);
                return;
            case FieldKind::ObjectRef:
                ReadObjectRef(j, t, out, place);
                return;
            case FieldKind::Asset:
                ReadAsset(j, t, out, place);
                return;
            case FieldKind::Event:
                ReadEvent(j, out, place);
                return;
        }
    }

    // {"ref": path, "component"?: name, "index"?: n}; registers a fixup that fills `assign` later.
    void ReadRefObject(const json& j, const FieldType* t, bool objectOnly, const Place& place,
                       std::function<void(Object*)> assign) {
        if (!j.is_object()) Fail(place, Log::Cat("expected {\"ref\": path}, got ", JsonTypeName(j)));
        OnlyKeys(j, {"ref", "component", "index"}, place);
        const json* ref = Member(j, "ref");
        if (!ref || !ref->is_string()) Fail(place, "expected {\"ref\": path} with a string path");
        Fixup f;
        f.path = ref->get<std::string>();
        f.place = place;
        if (t) f.type = *t;
        f.objectOnly = objectOnly || (t && t->targetIsSceneObject);
        if (const json* comp = Member(j, "component")) {
            if (!comp->is_string())
                Fail(place, Log::Cat("\"component\" must be a string, got ", JsonTypeName(*comp)));
            // The target is the object itself here, so a component name or an index would have no
            // meaning and is refused.
            if (f.objectOnly) Fail(place, "refers to an object, so it cannot name a component");
            f.component = comp->get<std::string>();
            if (!ComponentRegistry::Find(f.component))
                Fail(place, Log::Cat("unknown component type ", Quote(f.component)));
        }
        if (const json* index = Member(j, "index")) {
            if (f.objectOnly) Fail(place, "refers to an object, so it cannot take an \"index\"");
            f.index = ReadInt(*index, place.Plus(", \"index\""));
            if (f.index < 0) Fail(place, "\"index\" must not be negative");
        }
        f.assign = std::move(assign);
        fixups_.push_back(std::move(f));
    }

    // null is a valid empty ref and needs no fixup. Otherwise the field holds an empty ref until
    // Resolve calls the lambda, which writes through the captured reference to `out`.
    void ReadObjectRef(const json& j, const FieldType& t, FieldValue& out, const Place& place) {
        out = Ref<Object>();
        if (j.is_null()) return;
        ReadRefObject(j, &t, false, place, [&out](Object* o) { out = Ref<Object>(o); });
    }

    // Unlike a broken ref, a missing asset does not fail the load. An unregistered asset class, an
    // asset that is not found and one of the wrong class are each logged, and the result is null.
    // `accepts` may be null, which skips the class check.
    std::shared_ptr<Object> ResolveAsset(const std::string& ref, std::type_index type,
                                         bool (*accepts)(const Object&), const Place& place,
                                         std::string* typeNameOut = nullptr) const {
        const std::string* typeName = AssetTypes::NameOf(type);
        if (!typeName) {
            Log::Error("Serial",
                       Log::Cat(source_, ": ", Text(place), ": asset ", Quote(ref),
                                " has a class that is not registered as an asset type; left empty"));
            return nullptr;
        }
        if (typeNameOut) *typeNameOut = *typeName;
        std::shared_ptr<Object> a = AssetResolver::Resolve(*typeName, ref);
        if (!a) {
            Log::Warning("Serial", Log::Cat(source_, ": ", Text(place), ": ", *typeName, " ", Quote(ref),
                                            " not found; left empty"));
            return nullptr;
        }
        if (accepts && !accepts(*a)) {
            Log::Warning("Serial", Log::Cat(source_, ": ", Text(place), ": ", Quote(ref), " is not a ",
                                            *typeName, "; left empty"));
            return nullptr;
        }
        return a;
    }

    // null and an empty string both mean no asset, without a log line.
    void ReadAsset(const json& j, const FieldType& t, FieldValue& out, const Place& place) {
        out = std::shared_ptr<Object>();
        if (j.is_null()) return;
        if (!j.is_string())
            Fail(place,
                 Log::Cat("expected an asset \"bundle-or-folder:name\" or null, got ", JsonTypeName(j)));
        const std::string ref = j.get<std::string>();
        if (ref.empty()) return;
        out = ResolveAsset(ref, t.target, t.accepts, place);
    }

    void ReadEvent(const json& j, FieldValue& out, const Place& place) {
        if (!j.is_array()) Fail(place, Log::Cat("expected an array of calls, got ", JsonTypeName(j)));
        out = PersistentEvent();
        auto& calls = out.As<PersistentEvent>()->calls();
        calls.resize(j.size());  // never resized again: fixups point into it
        for (size_t i = 0; i < j.size(); ++i) ReadCall(j[i], calls[i], place.Plus(Str("[", i, "]")));
    }

    // Reads one persistent call straight into its slot in the event's list. "method" and "target"
    // are required; "component", "dynamic" and "arg" may be left out. The method name is only
    // checked for being a non-empty string, not looked up on the target.
    void ReadCall(const json& j, PersistentCall& call, const Place& place) {
        if (!j.is_object()) Fail(place, Log::Cat("expected a call object, got ", JsonTypeName(j)));
        OnlyKeys(j, {"target", "component", "method", "arg", "dynamic"}, place);
        const json* method = Member(j, "method");
        if (!method || !method->is_string() || method->get<std::string>().empty())
            Fail(place, "expected \"method\": a method name");
        call.method = method->get<std::string>();
        if (const json* comp = Member(j, "component")) {
            if (!comp->is_string())
                Fail(place, Log::Cat("\"component\" must be a string, got ", JsonTypeName(*comp)));
            call.component = comp->get<std::string>();
            if (!ComponentRegistry::Find(call.component))
                Fail(place, Log::Cat("unknown component type ", Quote(call.component)));
        }
        if (const json* dyn = Member(j, "dynamic")) {
            if (!dyn->is_boolean())
                Fail(place, Log::Cat("\"dynamic\" must be true or false, got ", JsonTypeName(*dyn)));
            call.dynamic = dyn->get<bool>();
        }
        const json* target = Member(j, "target");
        if (!target) Fail(place, "missing \"target\"");
        // Fixups run long after this function has returned, so they capture the address of the
        // call in the list, which stays put until Read sorts pending_.
        PersistentCall* slot = &call;
        auto assignTarget = [slot](Object* o) {
            slot->target = Ref<SceneObject>(dynamic_cast<SceneObject*>(o));
        };
        // A plain string is short for {"ref": string}. Both forms end in an object-only fixup, so
        // naming a component inside the target fails. A null target is not accepted either.
        if (target->is_string()) {
            Fixup f;
            f.path = target->get<std::string>();
            f.place = place.Plus(", \"target\"");
            f.objectOnly = true;
            f.assign = assignTarget;
            fixups_.push_back(std::move(f));
        } else {
            ReadRefObject(*target, nullptr, true, place.Plus(", \"target\""), assignTarget);
        }
        if (const json* arg = Member(j, "arg")) ReadArg(*arg, call, place.Plus(", \"arg\""));
    }

    // The JSON type picks the argument type, so 2 passes an int and 2.0 a float. {"float": 2}
    // states the type outright, so that a whole number still arrives as a float. null leaves the
    // argument as it was.
    void ReadArg(const json& j, PersistentCall& call, const Place& place) {
        if (j.is_boolean())
            call.arg = j.get<bool>();
        else if (j.is_number_integer())
            call.arg = ReadInt(j, place);
        else if (j.is_number_float())
            call.arg = ReadFloat(j, place);
        else if (j.is_string())
            call.arg = j.get<std::string>();
        else if (j.is_object() && j.size() == 1 && j.begin().key() != "ref") {
            const std::string key = j.begin().key();
            const json& v = j.begin().value();
            if (key == "int")
                call.arg = ReadInt(v, place);
            else if (key == "float")
                call.arg = ReadFloat(v, place);
            else if (key == "bool") {
                if (!v.is_boolean()) Fail(place, Log::Cat("expected true or false, got ", JsonTypeName(v)));
                call.arg = v.get<bool>();
            } else if (key == "string") {
                if (!v.is_string()) Fail(place, Log::Cat("expected a string, got ", JsonTypeName(v)));
                call.arg = v.get<std::string>();
            } else if (key == "asset") {
                Fail(place, "an asset argument needs {\"asset\": ref, \"type\": asset type name}");
            } else {
                Fail(place, Log::Cat("unknown argument kind ", Quote(key)));
            }
        } else if (j.is_object() && j.contains("asset")) {
            OnlyKeys(j, {"asset", "type"}, place);
            const json* ref = Member(j, "asset");
            const json* type = Member(j, "type");
            // `ref` needs no null test, as this branch is entered only when "asset" is present;
            // "type" may be absent.
            if (!ref->is_string() || !type || !type->is_string())
                Fail(place, "expected {\"asset\": \"bundle-or-folder:name\", \"type\": asset type name}");
            auto assetType = AssetTypes::Find(type->get<std::string>());
            if (!assetType) Fail(place, Log::Cat("unknown asset type ", Quote(type->get<std::string>())));
            // The call holds the shared_ptr next to the Ref, which is made from a bare pointer. If
            // the asset was not found, the argument is a Ref to nothing.
            call.heldAsset = ResolveAsset(ref->get<std::string>(), *assetType, nullptr, place);
            call.arg = Ref<Object>(call.heldAsset.get());
        } else if (j.is_object()) {
            PersistentCall* slot = &call;
            ReadRefObject(j, nullptr, false, place, [slot](Object* o) { slot->arg = Ref<Object>(o); });
        } else if (!j.is_null()) {
            Fail(place, Log::Cat("cannot pass ", JsonTypeName(j), " as an argument"));
        }
    }

    // Follows a path by name from a root downwards and returns null when a step finds nothing.
    // Among siblings of the same name the first in file order wins, and there is no going back: if
    // the first "Door" has no "Handle", a second "Door" is not tried.
    SceneObject* FindPath(const std::string& path) const {
        if (path.empty()) return nullptr;
        std::vector<std::string_view> parts;
        std::string_view rest(path);
        // "Level/Door" is split into "Level" and "Door". The loop ends on the piece without a
        // slash, so there is always at least one part and parts[0] below is valid. The parts are
        // views into `path`, which outlives them.
        while (true) {
            size_t slash = rest.find('/');
            parts.push_back(rest.substr(0, slash));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        SceneObject* o = nullptr;
        for (auto& r : roots_)
            if (r->name() == parts[0]) {
                o = r.get();
                break;
            }
        for (size_t i = 1; o && i < parts.size(); ++i) {
            SceneObject* next = nullptr;
            for (auto& c : o->children())
                if (c->name() == parts[i]) {
                    next = c.get();
                    break;
                }
            o = next;
        }
        return o;
    }

    // Turns a path into the object or component the ref means. Without a component name, the
    // object itself is the target if the field can hold one; otherwise the object's components are
    // searched for one that fits.
    void Resolve(Fixup& f) const {
        SceneObject* o = FindPath(f.path);
        if (!o) Fail(f.place, Log::Cat("ref ", Quote(f.path), " leads to no object in this file"));
        Object* target = nullptr;
        if (f.objectOnly) {
            target = o;
        } else if (f.component.empty() && (!f.type || f.type->accepts(*o))) {
            target = o;  // a Ref<Object> field or message argument naming the object itself
        } else {
            const ComponentType* named = f.component.empty() ? nullptr : ComponentRegistry::Find(f.component);
            int seen = 0;
            for (auto& c : o->components()) {
                if (f.type && !f.type->accepts(*c)) continue;
                if (named && !named->IsInstance(*c)) continue;
                // Only components that passed both filters are counted. With a Light, a Probe,
                // another Light and "Light" asked for, index 1 skips the first Light and picks the
                // third component.
                if (seen++ == f.index) {
                    target = c.get();
                    break;
                }
            }
            if (!target) {
                // f.type is set whenever the component name is empty here: with neither of them,
                // the branch above would have taken the object itself.
                std::string what = !f.component.empty() ? f.component : TypeLabel(*f.type);
                Fail(f.place, f.index > 0 ? Log::Cat(Quote(f.path), " has no ", what, " #", f.index)
                                          : Log::Cat(Quote(f.path), " has no ", what));
            }
            if (named && f.type && !f.type->accepts(*target))
                Fail(f.place,
                     Log::Cat("the ", f.component, " on ", Quote(f.path), " does not fit this field"));
        }
        f.assign(target);
    }

    // Names the wanted component in an error when the ref gave only a path. The field's type may
    // have no registered name, hence the general wording.
    static std::string TypeLabel(const FieldType& t) {
        if (const ComponentType* c = ComponentRegistry::Find(t.target)) return c->name();
        return "component of the field's type";
    }

    // Sets one value on its component. A refusal by Set and an exception from it both become a
    // load failure that carries the field's place, so one bad value rejects the whole file.
    void Apply(Pending& p) const {
        try {
            if (!p.field->Set(*p.component, p.value)) Fail(p.place, "the value does not fit the field");
        } catch (const LoadFailure&) {
            throw;
        } catch (const std::exception& e) {
            Fail(p.place, Log::Cat("setting it threw: ", e.what()));
        }
    }

    std::string source_;
    std::vector<Node> nodes_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::deque<Pending> pending_;  // a deque: values stay put while fixups point into them
    std::vector<Fixup> fixups_;
    size_t componentSeq_ = 0;
};

}  // namespace

json ParseJson(std::string_view text, const std::string& source) {
    // nlohmann parses deep text without recursing, but copying or writing the document would
    // not: hostile nesting is refused before anything is built.
    if (auto deep = Json::NestingError(text)) {
        std::string what = *deep;
        // Drops the 12 characters of "parse error ", so the message does not announce the error
        // twice.
        if (what.rfind("parse error ", 0) == 0) what.erase(0, 12);  // "at line 1, column 9: nested ..."
        throw LoadFailure{Log::Cat(source, ": JSON syntax error ", what)};
    }
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // nlohmann reports the byte after the last one read (1-based); turn it into line:column.
        size_t at = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
        size_t line = 1, lineStart = 0;
        for (size_t i = 0; i < at; ++i)
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        size_t column = at - lineStart + 1;
        std::string what = Json::ParseErrorText(e);
        // The library's text may carry a position of its own. Everything up to the ": " after
        // "column" is cut, since the line and column worked out above replace it. Text without
        // such a position is kept whole.
        size_t detail = what.find(": ", what.find("column"));
        if (what.find("column") != std::string::npos && detail != std::string::npos)
            what = what.substr(detail + 2);
        throw LoadFailure{
            Log::Cat(source, ": JSON syntax error at line ", line, ", column ", column, ": ", what)};
    }
}

std::vector<std::unique_ptr<SceneObject>> ReadTrees(const std::vector<const json*>& roots,
                                                    const std::string& source) {
    Reader reader(source);
    return reader.Read(roots);
}

// `out` is written only on success, so a failed read leaves the caller's string as it was.
bool ReadTextFile(const std::string& path, std::string& out) {
    // Binary mode keeps the bytes as they are, with no line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    // Only a real read error counts. An empty file sets the fail flag of `s`, not the bad flag of
    // `in`, so it returns true with empty text and is left for the parser to refuse.
    if (in.bad()) return false;
    out = s.str();
    return true;
}

}  // namespace Engine::detail

#pragma once
// FieldValue: one described field's value, whatever its kind, for code that handles fields by
// name (loading, saving, debugging, tests). Components keep their fields as ordinary members;
// the registry converts between a member and a FieldValue.
//
// Kinds and the C++ types they stand for:
//   Bool bool, Int int, Float float, Double double, String std::string,
//   Vector2 Vector3 Vector4 Vector2Int Color Rect (engine/core value types),
//   Enum   any enum, held as its int value,
//   ObjectRef  Ref<SceneObject>, Ref<Transform>, Ref<any component type> (held as Ref<Object>),
//   Asset  std::shared_ptr<asset type> (held as std::shared_ptr<Object>),
//   Event  PersistentEvent,
//   a list of any of these: std::vector<T> (held as FieldValue::List).
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/serial/persistent_call.h"

namespace Engine {

class Component;
class SceneObject;

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Vector2Int,
    Color,
    Rect,
    Enum,
    ObjectRef,
    Asset,
    Event,
};

// The declared shape of a field, fixed by its C++ type when it is described.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    bool list = false;  // std::vector<element>
    // ObjectRef: the referenced class; Asset: the asset class; Enum: the enum type.
    std::type_index target = typeid(void);
    // ObjectRef and Asset: whether an object, component or asset fits the field's class.
    bool (*accepts)(const Object&) = nullptr;
    bool targetIsSceneObject = false;  // Ref<SceneObject>: the object itself, never a component
};

class FieldValue {
  public:
    using List = std::vector<FieldValue>;
    using Storage =
        std::variant<std::monostate, bool, int, float, double, std::string, Vector2, Vector3, Vector4,
                     Vector2Int, Color, Rect, Ref<Object>, std::shared_ptr<Object>, PersistentEvent, List>;

    FieldValue() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, FieldValue> && std::is_constructible_v<Storage, T&&>)
        FieldValue(T&& v)  // NOLINT: values convert implicitly, like the variant they wrap
        : v_(std::forward<T>(v)) {}

    // nullptr when the value holds another kind.
    template <class T>
    const T* As() const {
        return std::get_if<T>(&v_);
    }
    template <class T>
    T* As() {
        return std::get_if<T>(&v_);
    }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(v_);
    }
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    const Storage& storage() const { return v_; }
    Storage& storage() { return v_; }
    bool operator==(const FieldValue& o) const { return v_ == o.v_; }

  private:
    Storage v_;
};

// Original -> copy, for the objects and components of one deep copy. References to objects
// that were not copied map to nothing and stay as they are.
class RefRemap {
  public:
    void Reserve(size_t n) { map_.reserve(n); }
    void Add(const Object* original, Object* copy) { map_[original] = copy; }
    Object* Map(const Object* original) const {
        if (!original) return nullptr;
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    bool empty() const { return map_.empty(); }
    size_t size() const { return map_.size(); }

  private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace Engine

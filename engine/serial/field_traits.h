/*
 * Converts between C++ members and FieldValue, one specialisation per kind of field. Each offers
 * the same set: Type describes the field, ToValue reads it, FromValue writes it, and Remap
 * redirects references after a copy. TypeBuilder builds its getters, setters and copiers from
 * these, and calls Remap only where hasRefs is true. FromValue returns false and leaves `out`
 * alone when the value does not fit.
 */
#pragma once
// How each supported C++ field type maps to a FieldValue. Used by TypeBuilder; components
// never name these. An unsupported field type stops the build at its Field/Property line.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/serial/field_value.h"

namespace Engine::detail {

template <class T>
struct FieldTraits {
    // The condition depends on T, so it fails only when an unsupported type is really used, not
    // when this header is read.
    static_assert(sizeof(T) == 0, "this field type cannot be described (see engine/serial/field_value.h)");
};

// Plain values: held in FieldValue as themselves.
template <class T, FieldKind K>
struct PlainTraits {
    static constexpr bool hasRefs = false;
    static FieldType Type() { return FieldType{K}; }
    static FieldValue ToValue(const T& v) { return FieldValue(v); }
    static bool FromValue(const FieldValue& v, T& out) {
        if (const T* p = v.As<T>()) {
            out = *p;
            return true;
        }
        return false;
    }
    static void Remap(T&, const RefRemap&) {}
};

template <>
struct FieldTraits<bool> : PlainTraits<bool, FieldKind::Bool> {};
template <>
struct FieldTraits<int> : PlainTraits<int, FieldKind::Int> {};
template <>
struct FieldTraits<float> : PlainTraits<float, FieldKind::Float> {};
template <>
struct FieldTraits<double> : PlainTraits<double, FieldKind::Double> {};
template <>
struct FieldTraits<std::string> : PlainTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<Vector2> : PlainTraits<Vector2, FieldKind::Vector2> {};
template <>
struct FieldTraits<Vector3> : PlainTraits<Vector3, FieldKind::Vector3> {};
template <>
struct FieldTraits<Vector4> : PlainTraits<Vector4, FieldKind::Vector4> {};
template <>
struct FieldTraits<Vector2Int> : PlainTraits<Vector2Int, FieldKind::Vector2Int> {};
template <>
struct FieldTraits<Color> : PlainTraits<Color, FieldKind::Color> {};
template <>
struct FieldTraits<Rect> : PlainTraits<Rect, FieldKind::Rect> {};

// An enum travels as its int value. FromValue takes any int, without checking that E names it; the
// names come from ComponentRegistry::AddEnumNames.
template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static constexpr bool hasRefs = false;
    static FieldType Type() {
        FieldType t{FieldKind::Enum};
        t.target = typeid(E);
        return t;
    }
    static FieldValue ToValue(const E& v) { return FieldValue(static_cast<int>(v)); }
    static bool FromValue(const FieldValue& v, E& out) {
        if (const int* p = v.As<int>()) {
            out = static_cast<E>(*p);
            return true;
        }
        return false;
    }
    static void Remap(E&, const RefRemap&) {}
};

// References to scene objects, components or plain Objects. They are held in a FieldValue as
// Ref<Object>, so the concrete class is checked again on the way back.
template <class X>
requires(std::is_same_v<X, SceneObject> || std::is_base_of_v<Component, X> ||
         std::is_same_v<X, Object>) struct FieldTraits<Ref<X>> {
    static constexpr bool hasRefs = true;
    static bool Accepts(const Object& o) {
        if constexpr (std::is_same_v<X, Object>)
            return true;
        else
            return dynamic_cast<const X*>(&o) != nullptr;
    }
    static FieldType Type() {
        FieldType t{FieldKind::ObjectRef};
        t.target = typeid(X);
        // Lets code that knows only the FieldType test an object against X.
        t.accepts = &Accepts;
        t.targetIsSceneObject = std::is_same_v<X, SceneObject>;
        return t;
    }
    // A reference whose Get gives null is stored as an empty Ref<Object>.
    static FieldValue ToValue(const Ref<X>& v) {
        X* p = v.Get();
        return FieldValue(p ? Ref<Object>(static_cast<Object*>(p)) : Ref<Object>());
    }
    static bool FromValue(const FieldValue& v, Ref<X>& out) {
        // An empty value is a valid "none": it clears the reference and counts as success.
        if (v.IsEmpty()) {
            out.Reset();
            return true;
        }
        const Ref<Object>* r = v.As<Ref<Object>>();
        if (!r) return false;
        Object* o = r->Get();
        X* x = o ? dynamic_cast<X*>(o) : nullptr;
        // Only a live object of the wrong class is refused; a null one passes and leaves `out`
        // null.
        if (o && !x) return false;
        out = Ref<X>(x);
        return true;
    }
    static void Remap(Ref<X>& v, const RefRemap& remap) {
        // Map gives null when the target was not copied along, and the reference then keeps
        // pointing at the original object.
        if (Object* copy = remap.Map(v.Get())) v = Ref<X>(dynamic_cast<X*>(copy));
    }
};

// Assets are held strongly and shared: a copied component points at the same asset as its source,
// so Remap has nothing to do.
template <class A>
requires std::is_base_of_v<Object, A>
struct FieldTraits<std::shared_ptr<A>> {
    static constexpr bool hasRefs = false;  // assets are shared, never copied
    static bool Accepts(const Object& o) { return dynamic_cast<const A*>(&o) != nullptr; }
    static FieldType Type() {
        FieldType t{FieldKind::Asset};
        t.target = typeid(A);
        t.accepts = &Accepts;
        return t;
    }
    static FieldValue ToValue(const std::shared_ptr<A>& v) { return FieldValue(std::shared_ptr<Object>(v)); }
    static bool FromValue(const FieldValue& v, std::shared_ptr<A>& out) {
        if (v.IsEmpty()) {
            out.reset();
            return true;
        }
        const std::shared_ptr<Object>* p = v.As<std::shared_ptr<Object>>();
        if (!p) return false;
        auto a = std::dynamic_pointer_cast<A>(*p);
        // Fails only for an asset of another class; a null pointer passes and clears `out`.
        if (*p && !a) return false;
        out = std::move(a);
        return true;
    }
    static void Remap(std::shared_ptr<A>&, const RefRemap&) {}
};

void RemapEvent(PersistentEvent& e, const RefRemap& remap);

template <>
struct FieldTraits<PersistentEvent> {
    // An event can hold references to objects, so a copied one goes through RemapEvent as well.
    static constexpr bool hasRefs = true;
    static FieldType Type() { return FieldType{FieldKind::Event}; }
    static FieldValue ToValue(const PersistentEvent& v) { return FieldValue(v); }
    static bool FromValue(const FieldValue& v, PersistentEvent& out) {
        if (const PersistentEvent* p = v.As<PersistentEvent>()) {
            out = *p;
            return true;
        }
        return false;
    }
    static void Remap(PersistentEvent& v, const RefRemap& remap) { RemapEvent(v, remap); }
};

// Tells vectors apart so that the list traits below can refuse a vector of vectors.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// A list applies the element's traits to each item. Lists of lists are excluded because FieldType
// marks a list with a single flag, which cannot express a second level.
template <class T>
requires(!IsVector<T>::value) struct FieldTraits<std::vector<T>> {
    using Element = FieldTraits<T>;
    static constexpr bool hasRefs = Element::hasRefs;
    static FieldType Type() {
        // Keeps the element's kind, target and accepts, and only adds the flag: std::vector<int>
        // gives kind Int with list set.
        FieldType t = Element::Type();
        t.list = true;
        return t;
    }
    static FieldValue ToValue(const std::vector<T>& v) {
        FieldValue::List list;
        list.reserve(v.size());
        for (const auto& e : v) list.push_back(Element::ToValue(e));
        return FieldValue(std::move(list));
    }
    static bool FromValue(const FieldValue& v, std::vector<T>& out) {
        const FieldValue::List* list = v.As<FieldValue::List>();
        if (!list) return false;
        // Built aside and moved in at the end, so if the third of five items does not fit, `out`
        // still holds its old contents.
        std::vector<T> result;
        result.reserve(list->size());
        for (const FieldValue& e : *list) {
            T item{};
            if (!Element::FromValue(e, item)) return false;
            result.push_back(std::move(item));
        }
        out = std::move(result);
        return true;
    }
    // Each element is remapped by itself, so one list may mix references to copied objects with
    // references to objects outside the copy.
    static void Remap(std::vector<T>& v, const RefRemap& remap) {
        if constexpr (hasRefs)
            for (auto& e : v) Element::Remap(e, remap);
    }
};

}  // namespace Engine::detail

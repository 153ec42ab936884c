#pragma once
// The component registry: every component type that can live in a file or be copied by
// Instantiate registers its name, a default factory and its fields once.
//
//   // header
//   class SpriteRenderer : public Engine::Behaviour {
//   public:
//       static void Describe(Engine::TypeBuilder<SpriteRenderer>& t);  // a member: may name privates
//   };
//   // .cpp
//   ENGINE_COMPONENT(SpriteRenderer, "SpriteRenderer")
//   void SpriteRenderer::Describe(Engine::TypeBuilder<SpriteRenderer>& t) {
//       t.Base<Engine::Behaviour>()                      // the base's fields first
//        .Field("color", &SpriteRenderer::color_)        // a member
//        .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::SetSprite)  // getter, setter
//        .Field("mode", &SpriteRenderer::mode_)          // an enum: an int in files...
//        .Enum<SpriteRenderer::Mode>({{"Simple", Mode::Simple}, {"Sliced", Mode::Sliced}});  // ...or by name
//   }
//   ENGINE_ABSTRACT_COMPONENT(Graphic, "Graphic")       // a base with fields but no factory
//
// Field types: see engine/serial/field_value.h. Fields are read, written and copied in the
// order they are described (a setter may rely on an earlier field), base fields first.
// Describe functions run on first use of the registry, after every file has registered, so
// the order of files does not matter. A Behaviour's "enabled" and a Transform's
// "localPosition", "localEulerAngles", "localScale" are always described even when a type
// forgets Base<...>(). Field names are unique per type; "type" is reserved.
//
// Lookups are for the main thread (registration happens while the program loads).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_init.h"
#include "engine/core/transform.h"
#include "engine/serial/field_traits.h"
#include "engine/serial/field_value.h"

namespace Engine {

template <class C>
class TypeBuilder;

// One described field of a component type.
class FieldInfo {
  public:
    using Getter = std::function<FieldValue(const Component&)>;
    using Setter = std::function<bool(Component&, const FieldValue&)>;
    using Copier = std::function<void(const Component& from, Component& to, const RefRemap&)>;

    FieldInfo(std::string name, FieldType type, Getter get, Setter set, Copier copy)
        : name_(std::move(name)),
          type_(type),
          get_(std::move(get)),
          set_(std::move(set)),
          copy_(std::move(copy)) {}

    const std::string& name() const { return name_; }
    const FieldType& type() const { return type_; }
    // `c` must be an instance of the type that described this field (or a subclass).
    FieldValue Get(const Component& c) const { return get_(c); }
    // False (and nothing changed) when the value is of another kind.
    bool Set(Component& c, const FieldValue& v) const { return set_(c, v); }
    // Copies the field from one instance to another; references to copied objects are remapped.
    void Copy(const Component& from, Component& to, const RefRemap& remap) const { copy_(from, to, remap); }

  private:
    std::string name_;
    FieldType type_;
    Getter get_;
    Setter set_;
    Copier copy_;
};

class ComponentType {
  public:
    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    bool isAbstract() const { return !factory_; }
    bool isTransform() const { return isTransform_; }
    bool isBehaviour() const { return isBehaviour_; }
    // The type named by Base<...>() (nullptr when none).
    const ComponentType* base() const { return base_; }
    // Every field, the bases' first.
    const std::vector<const FieldInfo*>& fields() const { return all_; }
    const FieldInfo* FindField(std::string_view name) const;
    // True when `c` is of this type or a subclass.
    bool IsInstance(const Component& c) const { return isA_(c); }
    // A new default-constructed instance; nullptr for an abstract type.
    std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }

  private:
    template <class C>
    friend class TypeBuilder;
    friend class ComponentRegistry;
    friend class RegistryFinisher;
    ComponentType(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}
    std::string name_;
    std::type_index type_;
    bool (*isA_)(const Component&) = nullptr;
    std::function<std::unique_ptr<Component>()> factory_;
    std::function<void(ComponentType&)> describe_;
    bool isTransform_ = false;
    bool isBehaviour_ = false;
    bool described_ = false;
    bool flattened_ = false;
    std::vector<std::type_index> baseTypes_;  // as given to Base<...>()
    const ComponentType* base_ = nullptr;
    std::vector<std::unique_ptr<FieldInfo>> own_;
    std::vector<const FieldInfo*> all_;
};

class ComponentRegistry {
  public:
    template <class T>
    static void Register(std::string name, void (*describe)(TypeBuilder<T>&));
    template <class T>
    static void RegisterAbstract(std::string name, void (*describe)(TypeBuilder<T>&));

    // nullptr when nothing is registered under that name / for exactly that class.
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    template <class T>
    static const ComponentType* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // The registration of the component's exact class (nullptr when it registered none).
    static const ComponentType* FindFor(const Component& c);
    // A new instance by registered name; nullptr for unknown or abstract names.
    static std::unique_ptr<Component> Create(std::string_view name);
    static std::vector<const ComponentType*> All();

    // Enum names used in files for every field of enum type `type` (an int is accepted too).
    static void AddEnumNames(std::type_index type, std::vector<std::pair<std::string, int>> names);
    static const std::vector<std::pair<std::string, int>>* EnumNames(std::type_index type);

  private:
    template <class T>
    static void RegisterWith(std::string name, void (*describe)(TypeBuilder<T>&),
                             std::function<std::unique_ptr<Component>()> factory);
    static void Add(std::unique_ptr<ComponentType> type);
};

template <class C>
class TypeBuilder {
  public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    // Inherit the fields `B` describes (B registered with ENGINE_COMPONENT or ENGINE_ABSTRACT_COMPONENT).
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, C> && !std::is_same_v<B, C>, "Base<B>: B must be a base class");
        type_.baseTypes_.push_back(typeid(B));
        return *this;
    }

    template <class M, class Owner>
    TypeBuilder& Field(std::string name, M Owner::*member) {
        static_assert(!std::is_function_v<M>,
                      "Field takes a data member; use Property for getter/setter pairs");
        static_assert(std::is_base_of_v<Owner, C>, "Field: the member belongs to another class");
        using Tr = detail::FieldTraits<M>;
        Add(
            std::move(name), Tr::Type(),
            [member](const Component& c) { return Tr::ToValue(static_cast<const C&>(c).*member); },
            [member](Component& c, const FieldValue& v) {
                M value{};
                if (!Tr::FromValue(v, value)) return false;
                static_cast<C&>(c).*member = std::move(value);
                return true;
            },
            [member](const Component& from, Component& to, const RefRemap& remap) {
                M& target = static_cast<C&>(to).*member;
                target = static_cast<const C&>(from).*member;
                if constexpr (Tr::hasRefs) Tr::Remap(target, remap);
            });
        return *this;
    }

    // getter: callable on const C& (a const member function); setter: callable with (C&, T).
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using T = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;
        static_assert(std::is_invocable_v<S, C&, T>, "Property: the setter does not take the getter's type");
        using Tr = detail::FieldTraits<T>;
        Add(
            std::move(name), Tr::Type(),
            [getter](const Component& c) {
                return Tr::ToValue(std::invoke(getter, static_cast<const C&>(c)));
            },
            [setter](Component& c, const FieldValue& v) {
                T value{};
                if (!Tr::FromValue(v, value)) return false;
                std::invoke(setter, static_cast<C&>(c), std::move(value));
                return true;
            },
            [getter, setter](const Component& from, Component& to, const RefRemap& remap) {
                T value = std::invoke(getter, static_cast<const C&>(from));
                if constexpr (Tr::hasRefs) Tr::Remap(value, remap);
                std::invoke(setter, static_cast<C&>(to), std::move(value));
            });
        return *this;
    }

    // Names for the values of enum E, used in files by every field of type E.
    template <class E>
    TypeBuilder& Enum(std::initializer_list<std::pair<const char*, E>> names) {
        static_assert(std::is_enum_v<E>);
        std::vector<std::pair<std::string, int>> list;
        for (auto& [n, v] : names) list.emplace_back(n, static_cast<int>(v));
        ComponentRegistry::AddEnumNames(typeid(E), std::move(list));
        return *this;
    }

  private:
    void Add(std::string name, FieldType type, FieldInfo::Getter g, FieldInfo::Setter s,
             FieldInfo::Copier c) {
        type_.own_.push_back(
            std::make_unique<FieldInfo>(std::move(name), type, std::move(g), std::move(s), std::move(c)));
    }
    ComponentType& type_;
};

template <class T>
void ComponentRegistry::RegisterWith(std::string name, void (*describe)(TypeBuilder<T>&),
                                     std::function<std::unique_ptr<Component>()> factory) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    std::unique_ptr<ComponentType> t(new ComponentType(std::move(name), typeid(T)));
    t->isA_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    t->factory_ = std::move(factory);
    t->describe_ = [describe](ComponentType& self) {
        TypeBuilder<T> builder(self);
        if (describe) describe(builder);
    };
    t->isTransform_ = std::is_base_of_v<Transform, T>;
    t->isBehaviour_ = std::is_base_of_v<Behaviour, T>;
    Add(std::move(t));
}

template <class T>
void ComponentRegistry::Register(std::string name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                  "ENGINE_COMPONENT needs a default constructor; use ENGINE_ABSTRACT_COMPONENT for bases");
    RegisterWith<T>(std::move(name), describe, [] { return std::unique_ptr<Component>(new T()); });
}

template <class T>
void ComponentRegistry::RegisterAbstract(std::string name, void (*describe)(TypeBuilder<T>&)) {
    RegisterWith<T>(std::move(name), describe, nullptr);
}

}  // namespace Engine

#define ENGINE_COMPONENT(Type, Name)                                        \
    ENGINE_ON_LOAD {                                                        \
        ::Engine::ComponentRegistry::Register<Type>(Name, &Type::Describe); \
    }
#define ENGINE_ABSTRACT_COMPONENT(Type, Name)                                       \
    ENGINE_ON_LOAD {                                                                \
        ::Engine::ComponentRegistry::RegisterAbstract<Type>(Name, &Type::Describe); \
    }

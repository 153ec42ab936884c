#pragma once
// Messages by method name. A component class registers the methods that may be called by
// name; SendMessage and its relatives reach only those. An unknown name is logged once per
// call and dropped. Registration is by class: a method registered on a base class is found for
// every subclass.
//
//   ENGINE_ON_LOAD { Engine::MessageTable::Register("OnUse", &MyStep::OnUse); }
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>

#include "engine/core/object.h"
#include "engine/core/static_init.h"

namespace Engine {

class Component;

// The one argument a message may carry (none, or a value of one of these kinds).
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

class MessageTable {
  public:
    using Invoker = std::function<bool(Component&, const MessageArg&)>;  // false: not this class

    template <class T>
    static void Register(const std::string& name, void (T::*method)()) {
        Add(name, typeid(T), &Matches<T>, [method](Component& c, const MessageArg&) {
            auto* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            (t->*method)();
            return true;
        });
    }
    template <class T, class A>
    static void Register(const std::string& name, void (T::*method)(A)) {
        using V = std::remove_cvref_t<A>;
        Add(name, typeid(T), &Matches<T>, [method](Component& c, const MessageArg& arg) {
            auto* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            if constexpr (std::is_same_v<V, MessageArg>) {
                (t->*method)(arg);
            } else {
                (t->*method)(ArgAs<V>(arg));
            }
            return true;
        });
    }
    // The argument as the receiver's parameter type: the value itself; a number of another
    // kind (bool, int, float) converted; otherwise (none, or text for a number) the default.
    template <class V>
    static V ArgAs(const MessageArg& arg) {
        if constexpr (IsAlternative<V, MessageArg>::value) {
            if (const V* v = std::get_if<V>(&arg)) return *v;
        } else if constexpr (IsRef<V>::value) {
            if (auto* r = std::get_if<Ref<Object>>(&arg)) return r->template As<typename IsRef<V>::Target>();
        }
        if constexpr (std::is_arithmetic_v<V>) {
            if (auto* i = std::get_if<int>(&arg)) return static_cast<V>(*i);
            if (auto* f = std::get_if<float>(&arg)) return static_cast<V>(*f);
            if (auto* b = std::get_if<bool>(&arg)) return static_cast<V>(*b);
        }
        return V{};
    }
    // Calls `name` on `c` when its class (or a base) registered it. Returns whether it was found.
    // An exception from the method reaches the caller (SceneObject's senders catch and log it).
    static bool Invoke(Component& c, const std::string& name, const MessageArg& arg);
    static bool Has(const Component& c, const std::string& name);

  private:
    template <class V, class Var>
    struct IsAlternative : std::false_type {};
    template <class V, class... Ts>
    struct IsAlternative<V, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<V, Ts> || ...)> {};
    template <class V>
    struct IsRef : std::false_type {};
    template <class T>
    struct IsRef<Ref<T>> : std::true_type {
        using Target = T;
    };
    using Matcher = bool (*)(const Component&);
    template <class T>
    static bool Matches(const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }
    static void Add(const std::string& name, std::type_index type, Matcher matches, Invoker invoker);
};

}  // namespace Engine
